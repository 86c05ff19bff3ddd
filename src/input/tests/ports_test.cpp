// Ports joining and leaving on virtual pads and scripted keys, and the players' controllers file.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "input_fixture.hpp"
#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "vessik/input/player_controllers.hpp"

namespace vessik::input::testing {
namespace {

using testing_support::ScopedDataFolder;

class PortsTest : public InputTest {};

TEST_F(PortsTest, KeyboardAndPadsJoinFreePortsAndLeaveWhenUnplugged) {
    Pad pad = attach_pad("Pad One");
    EXPECT_EQ(printed_by(poll_input), "");  // nothing pressed: nobody joins
    hold_keys("0:Return:9");
    EXPECT_EQ(printed_by(poll_input), "[Input] The keyboard joined port 1\n");
    EXPECT_EQ(get_keyboard_port(), 0);

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    std::string joined = printed_by(poll_input);
    EXPECT_EQ(joined, "[Input] Controller " + std::to_string(pad.id) +
                          " (Pad One, 0000:0000, type " +
                          std::to_string(SDL_GameControllerGetType(SDL_GameControllerFromInstanceID(pad.id))) +
                          ", rumble 0, trigger rumble 0) joined port 2\n");
    EXPECT_EQ(get_port_controller(1), pad.id);
    EXPECT_TRUE(is_player_port_active(1));
    EXPECT_FALSE(is_player_port_active(2));
    EXPECT_EQ(get_last_active_controller(), pad.id);

    set_port_rumble(1, true);
    unplug(pad);
    EXPECT_EQ(printed_by(poll_input), "[Input] Controller " + std::to_string(pad.id) + " left port 2\n");
    EXPECT_EQ(get_port_controller(1), -1);
    EXPECT_FALSE(port_rumble_requested(1));

    Pad again = attach_pad("Pad One");
    again.button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_NE(printed_by(poll_input).find("joined port 2"), std::string::npos);
}

TEST_F(PortsTest, NothingJoinsWithoutFocusButHeldPortsStay) {
    Pad first = attach_pad();
    Pad second = attach_pad();
    first.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0x4001);  // a trigger past half counts as a press
    poll_input();
    ASSERT_EQ(get_port_controller(0), first.id);

    focus = false;
    second.button(SDL_CONTROLLER_BUTTON_X, true);
    hold_keys("0:Space:9");
    EXPECT_EQ(printed_by(poll_input), "");
    EXPECT_EQ(get_port_controller(0), first.id);
    EXPECT_EQ(get_port_controller(1), -1);
    EXPECT_EQ(get_keyboard_port(), -1);

    focus = true;
    capturing = true;  // a UI context takes the input
    poll_input();
    EXPECT_EQ(get_port_controller(1), -1);
    capturing = false;
    poll_input();
    EXPECT_EQ(get_port_controller(1), second.id);
    EXPECT_EQ(get_keyboard_port(), 2);
}

TEST_F(PortsTest, APollThatMeetsTheBusyPumpChangesNothing) {
    Pad pad = attach_pad();
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    std::promise<void> locked;
    std::promise<void> done;
    std::thread pump([&] {
        std::lock_guard lock(get_controller_mutex());
        locked.set_value();
        done.get_future().wait();
    });
    locked.get_future().wait();
    poll_input();
    EXPECT_EQ(get_port_controller(0), -1);
    EXPECT_TRUE(get_connected_controllers().empty());
    done.set_value();
    pump.join();
    poll_input();
    EXPECT_EQ(get_port_controller(0), pad.id);
}

TEST_F(PortsTest, DisabledDevicesLeaveAndNeverJoin) {
    ScopedDataFolder folder;
    Pad pad = attach_pad("Pad");
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    hold_keys("0:Up:9");
    poll_input();
    ASSERT_EQ(get_port_controller(0), pad.id);
    ASSERT_EQ(get_keyboard_port(), 1);
    std::vector<ControllerInfo> connected = get_connected_controllers();
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].name, "Pad");
    EXPECT_EQ(connected[0].key.size(), 33u);  // GUID, ":" and no serial

    set_keyboard_enabled(false);  // frees its port at once
    EXPECT_EQ(get_keyboard_port(), -1);
    set_controller_enabled(connected[0].key, "Pad", false);
    set_controller_enabled(connected[0].key, "Pad", false);
    EXPECT_EQ(get_disabled_controllers().size(), 1u);
    EXPECT_NE(printed_by(poll_input).find("left port 1"), std::string::npos);
    poll_input();
    EXPECT_EQ(get_port_controller(0), -1);
    EXPECT_EQ(get_keyboard_port(), -1);
    EXPECT_FALSE(is_controller_enabled(pad.id));
    EXPECT_TRUE(is_player_port_active(0));  // port 0 counts as there even empty
    EXPECT_FALSE(is_port_occupied(0));
}

TEST(ControllerKeys, TheSameSerialOnTheSameModelMatchesOverAnotherBus) {
    const std::string usb = "03000000" "5e040000" "e002" "00000b00" "0000:SN1";
    struct Case {
        std::string connected;
        bool match;
    } cases[] = {
        {usb, true},
        {"05000000" "5e040000" "e002" "00000f00" "0000:SN1", true},   // Bluetooth, other firmware
        {"05000000" "5e040000" "e002" "00000f00" "0000:SN2", false},  // another pad of the model
        {"05000000" "4c050000" "e60c" "00000f00" "0000:SN1", false},  // another model
        {"05000000" "5e040000" "e002" "00000f00" "0000:", false},     // no serial
    };
    for (const Case& c : cases) EXPECT_EQ(controller_keys_match(usb, c.connected), c.match) << c.connected;
    EXPECT_FALSE(controller_keys_match("05000000" "5e040000" "e002" "00000f00" "0000:", "05000000" "5e040000" "e002" "00000b00" "0000:"));
    EXPECT_EQ(controller_model_key(usb), "5e040000e0020000");
    EXPECT_EQ(controller_model_key("short:SN"), "short");
}

TEST_F(PortsTest, PortsMapToPlayersThroughTheirRecords) {
    EXPECT_EQ(get_port_player(0), -1);  // no game memory yet
    uint8_t* rdram = race_memory(0);
    const uint8_t port_bytes[4] = {2, 0, 5, 1};
    for (uint32_t p = 0; p < 4; p++) ozarur::game_byte(rdram, 0x800C2141 + 40 * p) = port_bytes[p];
    ozarur::game_half(rdram, 0x8010C3E2) = 1;  // one player: player 1's record is not consulted
    EXPECT_EQ(get_port_player(2), 0);
    EXPECT_EQ(get_port_player(0), -1);
    EXPECT_EQ(get_port_player(1), 3);
    ozarur::game_half(rdram, 0x8010C3E2) = 2;
    EXPECT_EQ(get_port_player(0), 1);
    set_player_ports_unsettled(true);
    EXPECT_EQ(get_port_player(0), -1);
    set_player_ports_unsettled(false);
    EXPECT_EQ(get_port_player(4), -1);
    for (uint32_t p = 0; p < 4; p++) ozarur::game_byte(rdram, 0x800C2141 + 40 * p) = 0;
    ozarur::game_half(rdram, 0x8010C3E2) = 0;
}

TEST_F(PortsTest, PollTellsTheSteamFilterWhetherASteamControllerIsConnected) {
    attach_pad("Steam Virtual Gamepad", 0x28DE, 0x11FF);  // Steam's own pad for other controllers
    EXPECT_EQ(printed_by(poll_input), "");
    Pad steam = attach_pad("Steam Controller", 0x28DE, 0x1102);
    const std::string line = "[Input] Steam Controller connected: ignoring the keys and clicks Steam types for it\n";
    EXPECT_EQ(printed_by(poll_input), line);
    EXPECT_EQ(printed_by(poll_input), "") << "once per connection";
    unplug(steam);
    poll_input();
    attach_pad("Steam Controller", 0x28DE, 0x1102);
    EXPECT_EQ(printed_by(poll_input), line);
}

} // namespace
} // namespace vessik::input::testing
