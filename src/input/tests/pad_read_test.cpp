// The pad read on virtual pads and scripted keys: the race mapping over synthetic game memory,
// the menu mapping, the release latch and the suppression rules.
#include <gtest/gtest.h>

#include "input_fixture.hpp"
#include "temp_data_folder.hpp"
#include "vessik/input/control_profiles.hpp"

namespace vessik::input::testing {
namespace {

using testing_support::ScopedDataFolder;

struct Read {
    bool connected;
    uint16_t buttons;
    float x;
    float y;
};

Read read(int port) {
    Read r{};
    r.connected = get_port_input(port, &r.buttons, &r.x, &r.y);
    return r;
}

class PadReadTest : public InputTest {
protected:
    Pad joined_pad() {
        Pad pad = attach_pad();
        pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);
        poll_input();
        pad.button(SDL_CONTROLLER_BUTTON_GUIDE, false);
        EXPECT_EQ(get_port_controller(0), pad.id);
        return pad;
    }
    void release(const Pad& pad) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) pad.button(b, false);
        for (int a = 0; a < 4; a++) pad.axis(a, 0);
        pad.axis(4, 0);
        pad.axis(5, 0);
    }
};

TEST_F(PadReadTest, RaceMappingThroughTheBindingsAndProfile) {
    ScopedDataFolder folder;
    Pad pad = joined_pad();
    race_memory(3);
    read(0);  // the first race read takes the latch's mode
    struct Case {
        const char* what;
        int32_t steering;
        int32_t reverse;
        float deadzone;
        int button;
        int axis;
        int16_t value;
        uint16_t buttons;
        float x;
        float throttle;
    } cases[] = {
        {"trigger at 6 %", 0, 0, 5, -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1966, 0, 0, 0},
        {"trigger at 100 %", 0, 0, 5, -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, n64::a, 0, 1},
        {"left trigger brakes", 0, 0, 5, -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, n64::b, 0, 0},
        {"reverse as a gear", 0, 0, 5, SDL_CONTROLLER_BUTTON_X, -1, 0, n64::c_down, 0, 0},
        {"reverse held drives", 0, 1, 5, SDL_CONTROLLER_BUTTON_X, -1, 0, n64::c_down | n64::a, 0, 1},
        {"inside the deadzone", 0, 0, 5, -1, SDL_CONTROLLER_AXIS_LEFTX, 1500, 0, 0, 0},
        {"original, full left", 0, 0, 5, -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, 0, -1, 0},
        {"balanced, full right", 1, 0, 5, -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1, 0},
        {"linear, full right", 2, 0, 20, -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1, 0},
        {"linear, half way", 2, 0, 0, -1, SDL_CONTROLLER_AXIS_LEFTX, 16384, 0, 0.7937f, 0},
        {"shoulders shift", 0, 0, 5, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, n64::z, 0, 0},
        {"start", 0, 0, 5, SDL_CONTROLLER_BUTTON_START, -1, 0, n64::start, 0, 0},
        {"d-pad up", 0, 0, 5, SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, 0, 0, 0},  // d-pad buttons are bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSettings settings;
        settings.steering = c.steering;
        settings.reverse = c.reverse;
        settings.deadzone = c.deadzone;
        set_profile_settings("", settings);
        if (c.button >= 0) pad.button(c.button, true);
        if (c.axis >= 0) pad.axis(c.axis, c.value);
        Read r = read(0);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_NEAR(r.x, c.x, 1e-3);
        EXPECT_NEAR(port_throttle(0), c.throttle, 1e-6);
        release(pad);
        read(0);
    }
}

TEST_F(PadReadTest, BoundDpadButtonsLeaveTheDpadOutOfRacesOnly) {
    Pad pad = joined_pad();
    clear_binding_slot(0, device_controller, uint8_t(Action::drop_weapon), 0);
    clear_binding_slot(0, device_controller, uint8_t(Action::look_back), 0);
    race_memory(3);
    read(0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(read(0).buttons, n64::d_right);
    store_captured_binding(0, uint8_t(Action::horn), 0, {BindingKind::button, SDL_CONTROLLER_BUTTON_DPAD_UP});
    EXPECT_EQ(read(0).buttons, 0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(read(0).buttons, n64::c_right);  // horn
    race_memory(3, 1);  // paused: the menu mapping
    read(0);
    release(pad);
    read(0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(read(0).buttons, n64::d_right);
}

TEST_F(PadReadTest, KeyboardPedalsPushTheStick) {
    hold_keys("0:Return:1");
    poll_input();
    ASSERT_EQ(get_keyboard_port(), 0);
    race_memory(9);
    release_keys();
    read(0);
    hold_keys("0:Up:1,0:Right:1");
    Read r = read(0);
    EXPECT_EQ(r.buttons, n64::a);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 1.0f);
    hold_keys("0:Down:1,0:Left:1,0:Space:1");
    r = read(0);
    EXPECT_EQ(r.buttons, n64::b | n64::c_left);  // Space is the wings key
    EXPECT_EQ(r.x, -1.0f);
    EXPECT_EQ(r.y, -1.0f);
    EXPECT_EQ(get_port_state_byte(0), 4);  // steering pulled down
}

TEST_F(PadReadTest, MenuMapping) {
    Pad pad = joined_pad();
    struct Case {
        int button;
        int axis;
        int16_t value;
        uint16_t buttons;
        float x;
        float y;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, -1, 0, n64::a, 0, 0},
        {SDL_CONTROLLER_BUTTON_B, -1, 0, n64::b, 0, 0},
        {SDL_CONTROLLER_BUTTON_X, -1, 0, n64::c_left, 0, 0},
        {SDL_CONTROLLER_BUTTON_Y, -1, 0, n64::c_up, 0, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, n64::l, 0, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, n64::d_left, 0, 0},
        {-1, SDL_CONTROLLER_AXIS_RIGHTX, 20000, n64::c_right, 0, 0},
        {-1, SDL_CONTROLLER_AXIS_RIGHTY, 20000, n64::c_down, 0, 0},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000, n64::z, 0, 0},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, -32768, 0, 0, 1},
        {-1, SDL_CONTROLLER_AXIS_LEFTX, 16384, 0, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 100 + c.axis);
        if (c.button >= 0) pad.button(c.button, true);
        if (c.axis >= 0) pad.axis(c.axis, c.value);
        Read r = read(0);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.y, c.y);
        release(pad);
    }
    release(pad);
    EXPECT_EQ(read(0).buttons, 0);
}

TEST_F(PadReadTest, KeyboardMenuKeys) {
    hold_keys("0:Return:1");
    poll_input();
    hold_keys("0:Space:1,0:Backspace:1,0:Q:1,0:Z:1,0:K:1,0:Up:1,0:D:1,0:W:1");
    Read r = read(0);
    EXPECT_EQ(r.buttons, n64::a | n64::b | n64::l | n64::z | n64::c_down | n64::d_up);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 1.0f);
}

TEST_F(PadReadTest, ButtonsHeldAcrossAMappingChangeWaitForARelease) {
    Pad pad = joined_pad();
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(read(0).buttons, n64::c_up | n64::r);
    race_memory(3);
    EXPECT_EQ(read(0).buttons, n64::a);  // gas passes at once, the view button (L) is held back
    EXPECT_EQ(read(0).buttons, n64::a);
    pad.button(SDL_CONTROLLER_BUTTON_Y, false);
    EXPECT_EQ(read(0).buttons, n64::a);
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(read(0).buttons, n64::a | n64::l);
    race_memory(0);  // back in a menu: everything held waits
    EXPECT_EQ(read(0).buttons, 0);
}

TEST_F(PadReadTest, SuppressionAndDisconnectedPorts) {
    Pad pad = joined_pad();
    EXPECT_TRUE(read(0).connected);
    EXPECT_FALSE(read(1).connected);
    EXPECT_FALSE(read(4).connected);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    capturing = true;
    Read r = read(0);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(r.buttons, 0);
    capturing = false;
    focus = false;  // no focus, no background input
    EXPECT_EQ(read(0).buttons, 0);
    focus = true;
    EXPECT_EQ(read(0).buttons, n64::a);

    set_port_pending_flag(0);  // held until everything is let go
    EXPECT_EQ(read(0).buttons, 0);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(read(0).buttons, 0);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(read(0).buttons, n64::a);
}

} // namespace
} // namespace vessik::input::testing
