#include "input_fixture.hpp"

#include <algorithm>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/input/car_feeds.hpp"
#include "vessik/input/control_profiles.hpp"
#include "vessik/input/player_controllers.hpp"
#include "vessik/input/rumble.hpp"
#include "vessik/input/steam_filter.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikinput/hooks.hpp"

namespace vessik::input::testing {

namespace {

int64_t still_clock() { return 0; }

int record_rumble(void* userdata, Uint16 low, Uint16 high) {
    auto* outputs = static_cast<PadOutputs*>(userdata);
    outputs->rumble_calls++;
    if (outputs->reject_rumble) return -1;
    outputs->rumble_log.emplace_back(low, high);
    return 0;
}

int record_triggers(void* userdata, Uint16 left, Uint16 right) {
    static_cast<PadOutputs*>(userdata)->trigger_log.emplace_back(left, right);
    return 0;
}

int record_led(void* userdata, Uint8 red, Uint8 green, Uint8 blue) {
    static_cast<PadOutputs*>(userdata)->led_log.push_back({red, green, blue});
    return 0;
}

void reset_all() {
    reset_ports_for_tests();
    reset_pad_read_for_tests();
    reset_bindings_for_tests();
    reset_captures_for_tests();
    reset_player_controllers_for_tests();
    reset_profiles_for_tests();
    reset_test_inputs_for_tests();
    reset_rumble_for_tests();
    reset_car_feeds_for_tests();
    reset_steam_filter_for_tests();
    zarnik::input::reset_sdl_event_state_for_tests();
    zarnik::input::set_input_hooks({});
}

} // namespace

void Pad::button(int b, bool down) const {
    SDL_JoystickSetVirtualButton(joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickUpdate();
}

void Pad::axis(int a, int16_t value) const {
    // SDL maps a trigger's whole raw range onto 0..32767: ask for the raw value that reads back.
    bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    int32_t raw = trigger ? std::min((int32_t(value) * 65535 + 32766) / 32767 - 32768, 32767) : value;
    SDL_JoystickSetVirtualAxis(joystick, a, int16_t(raw));
    SDL_JoystickUpdate();
}

void InputTest::SetUp() {
    reset_all();
    focus = true;
    capturing = false;
    rumble_option = 100;
    set_host_queries({[] { return focus; }, [] { return false; }, [] { return rumble_option; }});
    zarnik::input::InputHooks hooks;
    hooks.is_any_context_capturing_input = [] { return capturing; };
    hooks.get_joystick_deadzone = [] { return 0.0; };
    zarnik::input::set_input_hooks(hooks);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Every port starts on the defaults, as after the start-up load.
    for (uint32_t port = 0; port < 4; port++) {
        reset_bindings(port, device_controller);
        reset_bindings(port, device_keyboard);
    }
}

void InputTest::TearDown() {
    keys_.reset();
    SDL_Quit();
    reset_all();
}

Pad InputTest::attach_pad(const char* name, uint16_t vendor, uint16_t product, PadOutputs* outputs) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    if (outputs != nullptr) {
        desc.userdata = outputs;
        if (outputs->rumble) desc.Rumble = record_rumble;
        if (outputs->triggers) desc.RumbleTriggers = record_triggers;
        if (outputs->led) desc.SetLED = record_led;
    }
    Pad pad;
    pad.device_index = SDL_JoystickAttachVirtualEx(&desc);
    pad.id = SDL_JoystickGetDeviceInstanceID(pad.device_index);
    ::testing::internal::CaptureStdout();
    zarnik::input::poll_sdl_events();  // the handler opens it
    ::testing::internal::GetCapturedStdout();
    SDL_GameController* controller = zarnik::input::get_controller_by_instance_id(pad.id);
    EXPECT_NE(controller, nullptr);
    pad.joystick = SDL_GameControllerGetJoystick(controller);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    return pad;
}

Pad InputTest::join_pad(uint16_t vendor, uint16_t product, PadOutputs* outputs) {
    Pad pad = attach_pad("Pad", vendor, product, outputs);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    printed_by(poll_input);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    return pad;
}

void InputTest::unplug(Pad& pad) {
    SDL_JoystickDetachVirtual(pad.device_index);
    ::testing::internal::CaptureStdout();
    zarnik::input::poll_sdl_events();
    ::testing::internal::GetCapturedStdout();
}

void InputTest::hold_keys(const char* script) {
    keys_ = std::make_unique<ScriptedKeys>(parse_key_script(script), still_clock);
    keys_->step();
    set_test_keys_active_for_tests(true);
}

void InputTest::release_keys() {
    keys_ = std::make_unique<ScriptedKeys>(std::vector<ScriptedKeyPress>{}, still_clock);
    keys_->step();
}

uint8_t* InputTest::race_memory(uint32_t state_word, uint8_t pause) {
    uint8_t* rdram = testsupport::bench_memory();
    ozarur::game_word(rdram, 0x8010C0D0) = state_word;
    ozarur::game_byte(rdram, 0x8002305C) = pause;
    set_game_memory(rdram);
    return rdram;
}

} // namespace vessik::input::testing
