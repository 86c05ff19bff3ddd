#include "zarnikinput/events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "input_fixture.hpp"

namespace zarnik::input::testing {
namespace {

namespace fs = std::filesystem;

using EventsTest = InputTest;

struct EventCase {
    const char* name;
    SDL_Event event;
    bool ui_hooks = true;
    bool capturing = false;
    bool game_started = false;
    bool result = false;
    int forwarded = 0;
    int toggles = 0;
    int quit_prompts = 0;
    bool exit_requested = false;
};

SDL_Event quit_event() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

TEST_F(EventsTest, KeysAndQuitRequests) {
    const EventCase cases[] = {
        {"repeat outside a menu is ignored", key_down(SDL_SCANCODE_F11, KMOD_NONE, 1)},
        {"repeat in a menu acts as a press", key_down(SDL_SCANCODE_F11, KMOD_NONE, 1), true, true, false, false, 1, 1},
        {"F11 toggles and is forwarded", key_down(SDL_SCANCODE_F11), true, false, false, false, 1, 1},
        {"left Alt+Enter toggles only", key_down(SDL_SCANCODE_RETURN, KMOD_LALT), true, false, false, false, 0, 1},
        {"right Alt+Enter toggles only", key_down(SDL_SCANCODE_RETURN, KMOD_RALT), true, false, false, false, 0, 1},
        {"Enter is forwarded", key_down(SDL_SCANCODE_RETURN), true, false, false, false, 1, 0},
        {"Ctrl+Enter is forwarded", key_down(SDL_SCANCODE_RETURN, KMOD_LCTRL), true, false, false, false, 1, 0},
        {"quit before a game ends the program", quit_event(), true, false, false, true, 0, 0, 0, true},
        {"quit during a game asks", quit_event(), true, false, true, false, 0, 0, 1, false},
        {"quit during a game without a UI ends it", quit_event(), false, false, true, true, 0, 0, 0, true},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_input_state();
        if (c.ui_hooks) set_input_hooks(recording_hooks());
        hook_log().capturing = c.capturing;
        if (c.game_started) ozarur::set_start_request("game", "");
        // A finished assignment closes its dialog on the next event the handler passes on.
        zarnikui::stop_player_assignment();

        EXPECT_EQ(handle_sdl_event(c.event), c.result);
        EXPECT_EQ(int(hook_log().forwarded.size()), c.forwarded);
        EXPECT_EQ(hook_log().fullscreen_toggles, c.toggles);
        EXPECT_EQ(hook_log().quit_prompts, c.quit_prompts);
        EXPECT_EQ(hook_log().mouse_switches, c.quit_prompts);
        EXPECT_EQ(ozarur::exit_requested(), c.exit_requested);
        // Only the request that ends the program skips the assignment hook.
        EXPECT_EQ(hook_log().dialog_closes, c.ui_hooks && !c.result ? 1 : 0);
    }
}

TEST_F(EventsTest, AfterAQuitEachPumpDropsOneEventUnhandled) {
    set_input_hooks(recording_hooks());
    SDL_Event quit = quit_event();
    SDL_Event key = key_down(SDL_SCANCODE_A);
    SDL_PushEvent(&quit);
    SDL_PushEvent(&key);
    SDL_PushEvent(&key);
    poll_sdl_events();
    EXPECT_TRUE(ozarur::exit_requested());
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
    poll_sdl_events();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0);
    EXPECT_TRUE(hook_log().forwarded.empty());
}

TEST_F(EventsTest, WhileAnAssignmentWaitsForItsFirstPlayerOnlyButtonReleasesReachTheUi) {
    set_input_hooks(recording_hooks());
    std::vector<SDL_Event> events(6);
    events[0] = key_down(SDL_SCANCODE_LEFT);  // an arrow key joins nobody
    events[1].type = SDL_MOUSEMOTION;
    events[2].type = SDL_WINDOWEVENT;
    events[3].type = SDL_CONTROLLERAXISMOTION;
    events[4].type = SDL_CONTROLLERBUTTONDOWN;
    events[4].cbutton.which = 1234;  // no such controller
    events[5].type = SDL_CONTROLLERBUTTONUP;
    zarnikui::start_player_assignment();
    for (const SDL_Event& event : events) handle_sdl_event(event);
    EXPECT_EQ(forwarded_types(), std::vector<Uint32>{SDL_CONTROLLERBUTTONUP});

    hook_log().forwarded.clear();
    zarnikui::assign_keyboard_to_next_player();
    for (const SDL_Event& event : events) handle_sdl_event(event);
    EXPECT_EQ(hook_log().forwarded.size(), events.size());

    // A binding capture of the game's input layer holds the events back the same way.
    static bool binding_capture = true;
    set_binding_capture_query([] { return binding_capture; });
    zarnikui::stop_player_assignment();
    hook_log().forwarded.clear();
    for (const SDL_Event& event : events) handle_sdl_event(event);
    EXPECT_TRUE(is_input_capture_active());
    EXPECT_EQ(forwarded_types(), std::vector<Uint32>{SDL_CONTROLLERBUTTONUP});
    binding_capture = false;
    EXPECT_FALSE(is_input_capture_active());
    set_binding_capture_query(nullptr);
}

TEST_F(EventsTest, DroppedFilesArriveAsOneListInDropOrder) {
    set_input_hooks(recording_hooks());
    auto drop = [](Uint32 type, const char* file = nullptr) {
        SDL_Event event{};
        event.type = type;
        event.drop.file = file != nullptr ? SDL_strdup(file) : nullptr;  // the handler frees it
        handle_sdl_event(event);
    };
    drop(SDL_DROPBEGIN);
    drop(SDL_DROPFILE, "/mods/one.nzm");
    drop(SDL_DROPFILE, "/mods/d\xc3\xa9j\xc3\xa0 vu.nzm");
    drop(SDL_DROPFILE, "/mods/three");
    drop(SDL_DROPCOMPLETE);
    drop(SDL_DROPBEGIN);
    drop(SDL_DROPFILE, "/mods/four.nzm");
    drop(SDL_DROPCOMPLETE);

    ASSERT_EQ(hook_log().drops.size(), 2u);
    std::vector<fs::path> first{"/mods/one.nzm", "/mods/d\xc3\xa9j\xc3\xa0 vu.nzm", "/mods/three"};
    EXPECT_EQ(hook_log().drops[0], first);
    EXPECT_EQ(hook_log().drops[1], std::vector<fs::path>{"/mods/four.nzm"});
    EXPECT_TRUE(hook_log().forwarded.empty());
}

TEST_F(EventsTest, DeadzoneRescalesWhatLiesOutsideIt) {
    struct Case {
        bool hook;
        double percent;
        float in, out;
    };
    const Case cases[] = {
        {false, 0, 0.04f, 0.0f},  {false, 0, 0.05f, 0.0f},  {false, 0, 0.525f, 0.5f}, {false, 0, -1.0f, -1.0f},
        {false, 0, 1.0f, 1.0f},   {true, 5, -0.525f, -0.5f}, {true, 0, 0.0f, 0.0f},    {true, 0, 0.01f, 0.01f},
        {true, 0, -0.3f, -0.3f},  {true, 100, 1.0f, 0.0f},   {true, 100, -1.0f, 0.0f}, {true, 50, 0.75f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hook " << c.hook << ", " << c.percent << " %, " << c.in);
        set_input_hooks(c.hook ? recording_hooks() : InputHooks{});
        hook_log().deadzone_percent = c.percent;
        float x = NAN, y = NAN;
        float deadzone = apply_joystick_deadzone(c.in, -c.in, &x, &y);
        EXPECT_FLOAT_EQ(deadzone, float((c.hook ? c.percent : 5.0) / 100.0));
        EXPECT_NEAR(x, c.out, 1e-6);
        EXPECT_NEAR(y, -c.out, 1e-6);
    }
}

TEST_F(EventsTest, HotPlugRegistersAndForgetsControllersWhileHandlesStayUsable) {
    ::testing::internal::CaptureStdout();
    VirtualPad pad = attach_pad("Hot Plug Pad");
    poll_sdl_events();
    std::string added = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(added, "Controller added: " + std::to_string(pad.device_index) + "\n  Instance ID: " +
                         std::to_string(pad.instance_id) + "\n  Path: \n");

    SDL_GameController* seen_elsewhere = nullptr;
    std::thread([&] { seen_elsewhere = get_controller_by_instance_id(pad.instance_id); }).join();
    ASSERT_NE(seen_elsewhere, nullptr);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(seen_elsewhere)), pad.instance_id);

    ::testing::internal::CaptureStdout();
    SDL_JoystickDetachVirtual(pad.device_index);
    poll_sdl_events();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Controller removed: " + std::to_string(pad.instance_id) + "\n");
    EXPECT_EQ(get_controller_by_instance_id(pad.instance_id), nullptr);
    // Never closed: the old handle answers, as a controller that is gone.
    EXPECT_FALSE(SDL_GameControllerGetAttached(seen_elsewhere));
    EXPECT_EQ(SDL_GameControllerGetButton(seen_elsewhere, SDL_CONTROLLER_BUTTON_A), 0);
}

TEST_F(EventsTest, AControllerThatFailsToOpenIsNeverRegistered) {
    VirtualPad pad = attach_pad("Registered Pad");
    poll_sdl_events();
    SDL_GameController* registered = get_controller_by_instance_id(pad.instance_id);
    ASSERT_NE(registered, nullptr);

    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 42;  // no device has this index
    ::testing::internal::CaptureStdout();
    handle_sdl_event(added);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Controller added: 42\n");
    for (SDL_JoystickID id = -1; id < 64; id++) {
        if (id != pad.instance_id) {
            EXPECT_EQ(get_controller_by_instance_id(id), nullptr) << id;
        }
    }
    unregister_controller(pad.instance_id + 100);  // never registered
    EXPECT_EQ(get_controller_by_instance_id(pad.instance_id), registered);
}

TEST_F(EventsTest, TheModMenuIsRefreshedOnceOnTheFirstPumpAfterTheGameStarted) {
    set_input_hooks(recording_hooks());
    poll_sdl_events();
    EXPECT_EQ(hook_log().mod_menu_refreshes, 0);
    ozarur::set_start_request("game", "");
    poll_sdl_events();
    poll_sdl_events();
    EXPECT_EQ(hook_log().mod_menu_refreshes, 1);
}

} // namespace
} // namespace zarnik::input::testing
