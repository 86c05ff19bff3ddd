#include "zarnikinput/players.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "input_fixture.hpp"

namespace zarnik::input::testing {
namespace {

using zarnikui::get_assigned_player;
using zarnikui::get_player_assignment_state;

using PlayersTest = InputTest;

constexpr int64_t one_second_ns = 1'000'000'000;

TEST_F(PlayersTest, ControllersAndTheKeyboardJoinInTheOrderOfTheirFirstPress) {
    set_input_hooks(recording_hooks());
    VirtualPad x = attach_pad("Pad X");
    VirtualPad y = attach_pad("Pad Y");
    poll_sdl_events();
    SDL_GameController* pad_x = get_controller_by_instance_id(x.instance_id);
    SDL_GameController* pad_y = get_controller_by_instance_id(y.instance_id);

    zarnikui::start_player_assignment();
    EXPECT_TRUE(zarnikui::is_player_assignment_incomplete());
    EXPECT_TRUE(zarnikui::is_next_player_slot(0));
    press_button(x, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(zarnikui::is_player_assignment_incomplete());
    EXPECT_TRUE(zarnikui::is_pending_assignment_complete());
    push_key(SDL_SCANCODE_UP);  // arrows never join the keyboard
    press_button(y, SDL_CONTROLLER_BUTTON_B);
    push_key(SDL_SCANCODE_SPACE);
    int64_t keyboard_joined = get_assigned_player(2, true).last_input_ns;
    push_key(SDL_SCANCODE_W);  // refreshes the keyboard's slot
    press_button(x, SDL_CONTROLLER_BUTTON_Y);

    EXPECT_EQ(get_assigned_player(0, true).controller, pad_x);
    EXPECT_EQ(get_assigned_player(1, true).controller, pad_y);
    EXPECT_TRUE(get_assigned_player(2, true).is_keyboard);
    EXPECT_GE(get_assigned_player(2, true).last_input_ns, keyboard_joined);
    EXPECT_EQ(get_player_assignment_state(0, true), 0);
    EXPECT_EQ(get_player_assignment_state(2, true), 1);
    EXPECT_EQ(get_player_assignment_state(3, true), 2);
    EXPECT_TRUE(zarnikui::is_keyboard_assigned());
    EXPECT_TRUE(zarnikui::is_next_player_slot(3));
    EXPECT_LT(zarnikui::get_time_since_player_input(0), one_second_ns);
    EXPECT_EQ(zarnikui::get_time_since_player_input(3), 0);
    EXPECT_EQ(zarnikui::get_time_since_player_input(200), 0);
    // Nothing is committed before the Confirm button.
    EXPECT_EQ(zarnikui::get_assigned_player_count(), 0u);
    EXPECT_FALSE(zarnikui::are_all_players_assigned());
}

TEST_F(PlayersTest, EscapeEndsTheCollectingButLeavesTheDialogAndTheCommittedTable) {
    set_input_hooks(recording_hooks());
    zarnikui::start_player_assignment();
    push_key(SDL_SCANCODE_RETURN);
    zarnikui::confirm_player_assignment();
    poll_sdl_events();  // nothing queued: the dialog closes on an actual event
    push_key(SDL_SCANCODE_A);
    EXPECT_EQ(hook_log().dialog_closes, 1);

    zarnikui::start_player_assignment();
    push_key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(zarnikui::is_player_assignment_active());
    push_key(SDL_SCANCODE_B);
    EXPECT_EQ(hook_log().dialog_closes, 1);
    EXPECT_EQ(zarnikui::get_assigned_player_count(), 1u);
    EXPECT_EQ(get_player_assignment_state(0, false), 1);
    EXPECT_FALSE(zarnikui::is_next_player_slot(0));
}

TEST_F(PlayersTest, ConfirmGivesEachPlayerTheProfileOfItsDevice) {
    VirtualPad known = attach_pad("Known Pad", 0x045E, 0x028E);
    VirtualPad unknown = attach_pad("Unknown Pad", 0x1234, 0x0001);
    poll_sdl_events();
    int32_t pad_profile = add_input_profile("pad_profile", "Pad profile", InputDevice::Controller, true);
    set_controller_profile_index(get_controller_guid(get_controller_by_instance_id(known.instance_id)), pad_profile);
    set_player_profile_index(2, 7, InputDevice::Controller);

    zarnikui::start_player_assignment();
    push_key(SDL_SCANCODE_K);
    press_button(known, SDL_CONTROLLER_BUTTON_A);
    press_button(unknown, SDL_CONTROLLER_BUTTON_A);
    zarnikui::confirm_player_assignment();

    int32_t keyboard_profile = get_mp_keyboard_profile_index(0);
    ASSERT_GE(keyboard_profile, 0);
    EXPECT_EQ(get_input_profile_name(keyboard_profile), "Keyboard (Player 1)");
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Keyboard), keyboard_profile);
    EXPECT_EQ(get_player_profile_index(1, InputDevice::Controller), pad_profile);
    EXPECT_EQ(get_player_profile_index(2, InputDevice::Controller), 7);  // no profile for its model
    EXPECT_EQ(zarnikui::get_assigned_player_count(), 3u);
    EXPECT_TRUE(zarnikui::are_all_players_assigned());
    EXPECT_FALSE(zarnikui::is_player_assignment_active());
}

TEST_F(PlayersTest, SlotsOutsideATableReadAsNone) {
    zarnikui::start_player_assignment();
    zarnikui::assign_keyboard_to_next_player();
    zarnikui::assign_keyboard_to_next_player();
    zarnikui::confirm_player_assignment();
    EXPECT_EQ(get_player_assignment_state(1, false), 1);
    EXPECT_EQ(get_player_assignment_state(5, false), 2);
    EXPECT_EQ(get_player_assignment_state(200, true), 2);
    EXPECT_FALSE(zarnikui::is_player_slot_assigned(2, false));
    EXPECT_FALSE(zarnikui::is_player_slot_assigned(128, true));

    // A full table ignores the next device.
    zarnikui::start_player_assignment();
    for (int i = 0; i < 130; i++) zarnikui::assign_keyboard_to_next_player();
    EXPECT_TRUE(zarnikui::is_player_slot_assigned(127, true));
    EXPECT_FALSE(zarnikui::is_player_slot_assigned(128, true));
    EXPECT_EQ(zarnikui::get_time_since_player_input(128), 0);
    EXPECT_FALSE(zarnikui::is_next_player_slot(-1));
}

// The dialog's buttons and cards on the UI thread while the main thread hands the assignment
// its events: every reader sees a whole table (run under ThreadSanitizer by the test script).
TEST_F(PlayersTest, TheUiThreadAndTheEventHandlerShareTheTables) {
    set_input_hooks(recording_hooks());
    zarnikui::start_player_assignment();
    std::atomic<bool> done{false};
    std::thread ui([&] {
        int rounds = 0;
        while (!done) {
            if (++rounds % 64 == 0) {
                zarnikui::confirm_player_assignment();
                zarnikui::start_player_assignment();
            }
            uint64_t count = zarnikui::get_assigned_player_count();
            EXPECT_LE(count, 1u);
            for (uint32_t slot = 0; slot < 4; slot++) {
                int32_t state = get_player_assignment_state(slot, true);
                EXPECT_TRUE(state == 1 || state == 2);
                zarnikui::get_time_since_player_input(slot);
                zarnikui::is_next_player_slot(int32_t(slot));
            }
            zarnikui::is_keyboard_assigned();
        }
    });
    for (int i = 0; i < 2000; i++) {
        handle_sdl_event(key_down(SDL_SCANCODE_SPACE));
    }
    done = true;
    ui.join();
}

TEST_F(PlayersTest, SinglePlayerModeMeansOnePlayer) {
    EXPECT_EQ(get_player_count(), 4);
    set_single_player_mode(true);
    EXPECT_TRUE(is_single_player_mode());
    EXPECT_EQ(get_player_count(), 1);
}

} // namespace
} // namespace zarnik::input::testing
