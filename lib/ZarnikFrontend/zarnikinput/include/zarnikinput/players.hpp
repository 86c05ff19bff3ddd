#pragma once
// Who plays: the single-player flag and player count, and the player assignment of the
// assign-players dialog.
//
// While an assignment runs, every controller whose button is pressed and the keyboard (on a key
// other than an arrow or Escape) join as the next player in the order of their first press.
// Confirming commits the pending table and gives each player the input profile of its device.
//
// Threads: the event hook runs on the main thread inside the event handler; start, stop,
// confirm and every reader run on the UI's present thread. The tables sit behind one mutex and
// the flags are atomics; a stop or confirm raises the finished flag, and the next event on the
// main thread closes the dialog.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <cstdint>

namespace zarnik::input {

// Set once by the program's main before anything reads it.
void set_single_player_mode(bool on);
bool is_single_player_mode();
// 1 in single-player mode, else 4.
int get_player_count();

} // namespace zarnik::input

namespace zarnikui {

inline constexpr uint32_t max_assigned_players = 128;

struct AssignedPlayer {
    SDL_GameController* controller = nullptr;  // null for the keyboard
    bool is_keyboard = false;
    int64_t last_input_ns = 0;  // current_time_ns of the slot's latest press
};

// ---- The dialog's operations (UI thread) ----

// Starts collecting presses with an empty pending table.
void start_player_assignment();
// Stops without committing; the dialog closes on the next event.
void stop_player_assignment();
// Commits the pending table and each player's input profile; the dialog closes on the next
// event. A controller without an assigned profile keeps its player's profile.
void confirm_player_assignment();
// Appends the keyboard as the next player (the player card's add-player pill).
void assign_keyboard_to_next_player();

// ---- The event hook (main thread, from the event handler after every event) ----

void process_player_assignment_event(const SDL_Event& event);

// ---- Readers. `pending` chooses the table being filled (true) or the committed one (false).
// A slot of 128 or more, or not below the table's count, reads as none. ----

bool is_player_assignment_active();
// Active and no player has joined yet.
bool is_player_assignment_incomplete();
bool is_pending_assignment_complete();
bool are_all_players_assigned();
uint64_t get_assigned_player_count();
AssignedPlayer get_assigned_player(uint32_t slot, bool pending);
bool is_player_slot_assigned(uint32_t slot, bool pending);
// 0 controller, 1 keyboard, 2 none (the values of zarnik::input::InputDevice).
int32_t get_player_assignment_state(uint32_t slot, bool pending);
// An assignment runs and the slot is the next to join.
bool is_next_player_slot(int32_t slot);
bool is_keyboard_assigned();
// Nanoseconds since the pending slot's latest press; 0 for a slot that is none.
int64_t get_time_since_player_input(uint32_t slot);

// Back to the start state, both tables empty (tests only).
void reset_player_assignment_for_tests();

} // namespace zarnikui
