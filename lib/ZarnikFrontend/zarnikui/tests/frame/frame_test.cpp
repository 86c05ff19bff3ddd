// The UI frame driven the way the program drives it: SDL events go through the hand-off queue
// and the frame routes them, on the fake clock of the key repeat.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include "frame_fixture.hpp"
#include "uiengine/event.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikinput/game_input.hpp"

namespace zarnikui::test {
namespace {

namespace KI = uiengine::Input;
using zarnik::input::InputDevice;
using zarnik::input::InputField;
using zarnik::input::InputType;

// Every keydown that reaches a document.
struct KeyLog : uiengine::EventListener {
    std::vector<int> keys;
    void ProcessEvent(uiengine::Event& event) override {
        keys.push_back(event.GetParameter<int>("key_identifier", -1));
    }
};

// SDL's own table from scancodes to keys needs its video subsystem; the test names both.
SDL_Event key_down(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: e.key.keysym.sym = SDLK_ESCAPE; break;
    case SDL_SCANCODE_DOWN: e.key.keysym.sym = SDLK_DOWN; break;
    case SDL_SCANCODE_F8: e.key.keysym.sym = SDLK_F8; break;
    case SDL_SCANCODE_A: e.key.keysym.sym = SDLK_a; break;
    default: ADD_FAILURE() << "no key for scancode " << scancode;
    }
    return e;
}
SDL_Event button(uint32_t type, int b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<uint8_t>(b);
    return e;
}
SDL_Event axis(int a, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<uint8_t>(a);
    e.caxis.value = static_cast<int16_t>(std::max(-32768, std::min(32767, value)));
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

class UiFrameInputTest : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        // Player 0's controller profile binds A to ACCEPT_MENU and Start to TOGGLE_MENU.
        int32_t profile = zarnik::input::add_input_profile("pad", "Pad", InputDevice::Controller, false);
        zarnik::input::set_input_binding(profile, zarnikinput::GameInput::ACCEPT_MENU, 0,
                                         {InputType::ControllerDigital, SDL_CONTROLLER_BUTTON_A});
        zarnik::input::set_input_binding(profile, zarnikinput::GameInput::TOGGLE_MENU, 1,
                                         {InputType::ControllerDigital, SDL_CONTROLLER_BUTTON_START});
        zarnik::input::set_player_profile_index(0, profile, InputDevice::Controller);
        zarnik::input::set_sp_profile_indices(-1, profile);
        zarnik::input::set_single_player_mode(true);
        context = create_context();
        show_context(context);
        context.get_document()->AddEventListener("keydown", &log);
    }
    void TearDown() override {
        if (uiengine::ElementDocument* d = context.get_document()) d->RemoveEventListener("keydown", &log);
        zarnik::input::set_single_player_mode(false);
        UiFrameTest::TearDown();
    }
    // Queues the events and runs one frame; the keys that reached the engine in it.
    std::vector<int> run(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) queue_sdl_event(e);
        log.keys.clear();
        frame();
        return log.keys;
    }
    ContextId context;
    KeyLog log;
};

TEST_F(UiFrameInputTest, LauncherShowsWheneverNothingIsShownBeforeAGameStarts) {
    hide_context(context);
    frame();
    EXPECT_TRUE(is_context_shown(get_launcher_context()));
    hide_context(get_launcher_context());
    frame();
    EXPECT_TRUE(is_context_shown(get_launcher_context())) << "hiding lasts only until the next frame";
    hide_all_contexts();
    ozarur::set_start_request("game", "");
    frame();
    EXPECT_FALSE(is_any_context_shown());
}

TEST_F(UiFrameInputTest, EscapeOpensTheSettingsOnlyDuringAGame) {
    EXPECT_EQ(run({key_down(SDL_SCANCODE_ESCAPE)}), std::vector<int>{KI::KI_ESCAPE});
    EXPECT_FALSE(is_context_shown(config::get_config_modal_context()));
    ozarur::set_start_request("game", "");
    run({key_down(SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(is_context_shown(config::get_config_modal_context()));
    ShownBoxes::take();
    run({key_down(SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(ShownBoxes::take().empty()) << "a shown modal is not shown again";
}

TEST_F(UiFrameInputTest, PointerMovesOnlyCountFromAHundredPixelsInNavigationMode) {
    struct Case {
        std::vector<SDL_Event> events;
        bool mouse_after;
    };
    run({key_down(SDL_SCANCODE_DOWN)});
    const Case cases[] = {
        {{motion(99, 0)}, false},
        {{motion(60, 80)}, true},                  // exactly 100 pixels away
        {{motion(61, 80)}, true},                  // in mouse mode every move counts
        {{key_down(SDL_SCANCODE_DOWN), motion(500, 500)}, false},  // navigation wins a mixed frame
        {{motion(550, 500)}, false},               // counted from where mouse mode last counted it
    };
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events) queue_sdl_event(e);
        frame();
        EXPECT_EQ(state().mouse_active, c.mouse_after) << "after the move to " << c.events.back().motion.x;
        EXPECT_EQ(is_mouse_mode_active(), c.mouse_after);
    }
}

TEST_F(UiFrameInputTest, HeldAcceptRepeatsAfterHalfASecondThenEveryFiftyMilliseconds) {
    std::vector<int> once{KI::KI_RETURN};
    EXPECT_EQ(run({button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}), once);
    EXPECT_TRUE(state().controller_navigation);
    advance_ms(499);
    EXPECT_TRUE(run({}).empty());
    advance_ms(1);
    EXPECT_EQ(run({}), once);
    advance_ms(49);
    EXPECT_TRUE(run({}).empty());
    advance_ms(1);
    EXPECT_EQ(run({}), once);
    advance_ms(50);
    EXPECT_TRUE(run({button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}).empty());
    advance_ms(500);
    EXPECT_TRUE(run({}).empty());
}

TEST_F(UiFrameInputTest, ButtonsWithoutMenuBindingsOnlyTheDpadGivesKeys) {
    EXPECT_EQ(run({button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT)}), std::vector<int>{KI::KI_LEFT});
    run({key_down(SDL_SCANCODE_A), motion(900, 500)});
    EXPECT_FALSE(state().controller_navigation);
    EXPECT_TRUE(run({button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X)}).empty());
    EXPECT_TRUE(state().controller_navigation) << "a press without a key still counts as controller input";
}

TEST_F(UiFrameInputTest, LeftStickStepsPastHalfAndStopsBelowFifteenPercent) {
    struct Step {
        SDL_Event event;
        int64_t wait_ms;
        std::vector<int> keys;
    };
    const Step steps[] = {
        {axis(1, 16384), 0, {}},               // exactly 0.5: no step
        {axis(1, -32768), 0, {KI::KI_UP}},     // -1.0 on axis 1: up
        {axis(1, -30000), 0, {}},              // still held: no new step
        {axis(1, -30000), 500, {KI::KI_UP}},   // the repeat
        {axis(1, -9000), 50, {KI::KI_UP}},     // 0.27: still held, still repeating
        {axis(1, -4000), 50, {}},              // below 0.15: released, the repeat stops
        {axis(0, 20000), 0, {KI::KI_RIGHT}},
    };
    for (const Step& s : steps) {
        advance_ms(s.wait_ms);
        EXPECT_EQ(run({s.event}), s.keys) << "axis " << int(s.event.caxis.axis) << " value " << s.event.caxis.value;
    }
}

// Both kinds of raw capture: the player assignment and a binding capture of the game's input layer.
TEST_F(UiFrameInputTest, RawCaptureKeepsEventsFromTheEngineButStillStopsRepeatsAndOpensTheMenu) {
    static bool binding_capture = false;
    const std::pair<const char*, std::function<void()>> captures[] = {
        {"player assignment", [] { start_player_assignment(); }},
        {"binding capture", [] { binding_capture = true; }},
    };
    zarnik::input::set_binding_capture_query([] { return binding_capture; });
    for (const auto& [name, start_capture] : captures) {
        SCOPED_TRACE(name);
        ozarur::reset_start_request();
        if (is_context_shown(config::get_config_modal_context())) hide_context(config::get_config_modal_context());
        EXPECT_EQ(run({button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}), std::vector<int>{KI::KI_RETURN});
        run({button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)});
        start_capture();
        EXPECT_TRUE(run({key_down(SDL_SCANCODE_DOWN), button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}).empty());
        advance_ms(600);
        EXPECT_TRUE(run({}).empty()) << "the release stopped the repeat";
        ozarur::set_start_request("game", "");
        run({button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)});
        EXPECT_TRUE(is_context_shown(config::get_config_modal_context()));
        stop_player_assignment();
        binding_capture = false;
    }
    zarnik::input::set_binding_capture_query(nullptr);
}

TEST_F(UiFrameInputTest, FramebufferHeightSetsThePixelRatio) {
    for (auto [height, ratio] : {std::pair{1080, 1.0f}, {2160, 2.0f}, {540, 0.5f}}) {
        frame(height);
        EXPECT_FLOAT_EQ(engine().GetDensityIndependentPixelRatio(), ratio);
    }
}

TEST_F(UiFrameInputTest, F8CountsAsNavigationAndTogglesNothingOutsideDebugMode) {
    queue_sdl_event(motion(800, 400));
    frame();
    ASSERT_TRUE(state().mouse_active);
    int documents = engine().GetNumDocuments();
    run({key_down(SDL_SCANCODE_F8)});
    EXPECT_FALSE(state().mouse_active);
    EXPECT_EQ(engine().GetNumDocuments(), documents);
}

TEST_F(UiFrameInputTest, EmptyQueuedCallbackIsSkippedAndTheRestRun) {
    int ran = 0;
    std::function<void()> empty;
    queue_ui_callback(std::move(empty));
    queue_ui_callback([&] { ++ran; });
    EXPECT_NO_THROW(frame());
    EXPECT_EQ(ran, 1);
}

TEST_F(UiFrameInputTest, ShownListMisuseIsReportedAndCarriedOut) {
    show_context(context);
    EXPECT_EQ(ShownBoxes::take(), std::vector<std::string>{"Attemped to show the same context twice"});
    hide_context(context);
    EXPECT_FALSE(is_context_shown(context)) << "one hide takes both entries off";
    EXPECT_TRUE(ShownBoxes::take().empty());
    hide_context(context);
    EXPECT_EQ(ShownBoxes::take(), std::vector<std::string>{"Attemped to hide a context that isn't shown"});
}

TEST_F(UiFrameInputTest, ErrorBoxOnThePresentationThreadDoesNotWait) {
    // The box's thread waits at the gate until the frame is over: a frame that waited for the
    // box would never end.
    static std::mutex gate;
    gate.lock();
    set_message_box_handler([](const std::string& title, const std::string& text) {
        std::lock_guard wait(gate);
        ShownBoxes::record(title, text);
    });
    queue_ui_callback([] { show_error_message_box("from a callback"); });
    frame();
    EXPECT_TRUE(is_presentation_thread());
    gate.unlock();
    EXPECT_EQ(ShownBoxes::wait_for(1), std::vector<std::string>{"from a callback"});
}

} // namespace
} // namespace zarnikui::test
