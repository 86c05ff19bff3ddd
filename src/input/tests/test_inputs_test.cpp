#include "vessik/input/test_inputs.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "zarnikinput/events.hpp"

namespace vessik::input {
namespace {

constexpr int64_t ns_per_second = 1'000'000'000;

// The scripts' clock in tests: it stands still until the test moves it.
int64_t fake_now_ns = 0;
int64_t fake_clock() { return fake_now_ns; }
void set_fake_seconds(double seconds) { fake_now_ns = 1000 * ns_per_second + int64_t(seconds * 1e9); }

class TestInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_test_inputs_for_tests();
        zarnik::input::reset_sdl_event_state_for_tests();
        ::unsetenv("VESSIK_TEST_VPAD");
        ::unsetenv("VESSIK_TEST_KEYS");
        set_fake_seconds(0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        reset_test_inputs_for_tests();  // before SDL goes: the pad's thread uses it
        SDL_Quit();
        zarnik::input::reset_sdl_event_state_for_tests();
        ::unsetenv("VESSIK_TEST_VPAD");
        ::unsetenv("VESSIK_TEST_KEYS");
    }
};

TEST(TestInputScriptTest, PadScriptsOverTime) {
    std::vector<ScriptedPadEvent> events = parse_pad_script("0.5:A,1:SR:2");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(events[0].duration, 0.15);
    std::vector<ScriptedPadEvent> others = parse_pad_script("0:a,x,:B,0.1:LT,0.2:SL:1,0.3:SR:1,2:RS:0.5,bad:START");
    struct Case {
        const std::vector<ScriptedPadEvent>* script;
        double at;
        int button;  // the only button pressed, -1 for none, -2 not looked at
        int axis;
        int16_t value;
    };
    const Case cases[] = {
        {&events, 0.4, -1, SDL_CONTROLLER_AXIS_LEFTX, 0},
        {&events, 0.5, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_LEFTX, 0},
        {&events, 0.64, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_LEFTX, 0},
        {&events, 0.66, -1, SDL_CONTROLLER_AXIS_LEFTX, 0},
        {&events, 1.0, -1, SDL_CONTROLLER_AXIS_LEFTX, 32767},
        {&events, 2.99, -1, SDL_CONTROLLER_AXIS_LEFTX, 32767},
        {&events, 3.0, -1, SDL_CONTROLLER_AXIS_LEFTX, 0},
        {&events, 3.0, -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768},
        // ":B" starts at 0; a bad start reads as 0 too; lower case and no colon are skipped.
        {&others, 0.0, -2, SDL_CONTROLLER_AXIS_LEFTX, 0},
        {&others, 0.1, -2, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767},
        {&others, 0.25, -1, SDL_CONTROLLER_AXIS_LEFTX, -32768},
        {&others, 0.35, -1, SDL_CONTROLLER_AXIS_LEFTX, 32767},  // the later event wins
        {&others, 2.2, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_AXIS_LEFTX, 0},
    };
    EXPECT_EQ(others.size(), 6u);
    PadFrame start = pad_frame_at(others, 0.0);
    EXPECT_TRUE(start.buttons[SDL_CONTROLLER_BUTTON_B] && start.buttons[SDL_CONTROLLER_BUTTON_START]);
    EXPECT_FALSE(start.buttons[SDL_CONTROLLER_BUTTON_A]);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.at << " s, button " << c.button);
        PadFrame frame = pad_frame_at(*c.script, c.at);
        for (int button = 0; button < test_pad_buttons && c.button != -2; button++) {
            EXPECT_EQ(frame.buttons[button], button == c.button) << button;
        }
        EXPECT_EQ(frame.axes[c.axis], c.value);
    }
}

TEST(TestInputScriptTest, KeyScriptsOverTime) {
    ::testing::internal::CaptureStdout();
    std::vector<ScriptedKeyPress> events = parse_key_script("1:Return,1.5:Nope,2:Up:0.5,3");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Input] VESSIK_TEST_KEYS: no key named Nope\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(keys_at(events, 0.99)[SDL_SCANCODE_RETURN], 0);
    EXPECT_EQ(keys_at(events, 1.0)[SDL_SCANCODE_RETURN], 1);
    EXPECT_EQ(keys_at(events, 2.2)[SDL_SCANCODE_UP], 1);
    EXPECT_EQ(keys_at(events, 2.2)[SDL_SCANCODE_RETURN], 0);
    EXPECT_EQ(keys_at(events, 2.5)[SDL_SCANCODE_UP], 0);
}

TEST_F(TestInputsTest, TheVirtualPadPlaysItsScriptThroughSdl) {
    ::testing::internal::CaptureStdout();
    std::unique_ptr<VirtualTestPad> pad = VirtualTestPad::attach(parse_pad_script("0.5:A,1:SR:2,1:LT:2"), fake_clock);
    zarnik::input::poll_sdl_events();  // the event handler opens it as a game controller
    std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(printed.rfind("[Input] VESSIK_TEST_VPAD: virtual controller attached\nController added: ", 0), 0u) << printed;
    SDL_GameController* controller = zarnik::input::get_controller_by_instance_id(pad->instance_id());
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(SDL_GameControllerName(controller), "Vessik Test Pad");

    auto at = [&](double seconds) {
        set_fake_seconds(seconds);
        pad->step();
        SDL_GameControllerUpdate();
    };
    at(0.5);
    EXPECT_EQ(SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_A), 1);
    EXPECT_EQ(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);
    at(1.5);
    EXPECT_EQ(SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_A), 0);
    EXPECT_EQ(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX), 32767);
    EXPECT_EQ(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 32767);
    at(3.0);
    EXPECT_EQ(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX), 0);
    EXPECT_EQ(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);
}

TEST_F(TestInputsTest, TheSetUpReadsTheVariablesOnce) {
    ::setenv("VESSIK_TEST_VPAD", "0:a", 1);  // lower case: skipped, the pad still comes
    ::setenv("VESSIK_TEST_KEYS", "", 1);
    ::testing::internal::CaptureStdout();
    setup_test_inputs();
    ::setenv("VESSIK_TEST_KEYS", "0:Return", 1);
    setup_test_inputs();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Input] VESSIK_TEST_VPAD: virtual controller attached\n[Input] VESSIK_TEST_KEYS: 0 key presses\n");
    EXPECT_GE(test_pad_id(), 0);
    EXPECT_TRUE(test_keys_active());
}

} // namespace
} // namespace vessik::input
