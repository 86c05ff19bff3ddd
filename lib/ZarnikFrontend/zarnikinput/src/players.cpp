#include "zarnikinput/players.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <mutex>

#include "ozarur/clock.hpp"
#include "zarnikinput/controller_identity.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikinput/hooks.hpp"
#include "zarnikinput/profiles.hpp"

namespace zarnik::input {

namespace {
std::atomic<bool> single_player{false};
constexpr int player_count_setting = 4;
} // namespace

void set_single_player_mode(bool on) { single_player = on; }
bool is_single_player_mode() { return single_player; }
int get_player_count() { return single_player ? 1 : player_count_setting; }

} // namespace zarnik::input

namespace zarnikui {

namespace {

// An assignment is complete as soon as one player has joined.
constexpr uint64_t players_required = 1;

struct AssignmentTable {
    std::array<AssignedPlayer, max_assigned_players> slots{};
    uint64_t count = 0;

    bool append(AssignedPlayer player) {
        if (count >= max_assigned_players) return false;  // a 129th device is ignored
        slots[count++] = player;
        return true;
    }
    bool has(uint32_t slot) const { return slot < max_assigned_players && slot < count; }
};

struct PlayerAssignment {
    std::mutex mutex;  // the two tables
    AssignmentTable pending;
    AssignmentTable committed;
    std::atomic<bool> active{false};
    // Raised by stop and confirm on the UI thread; the next event on the main thread closes
    // the dialog.
    std::atomic<bool> finished{false};
};

PlayerAssignment& assignment() {
    static PlayerAssignment instance;
    return instance;
}

int64_t now_ns() { return int64_t(ozarur::current_time_ns()); }

// Under the mutex.
void press_controller(AssignmentTable& pending, SDL_GameController* controller) {
    for (uint64_t i = 0; i < max_assigned_players; i++) {
        if (pending.slots[i].controller == controller) {
            pending.slots[i].last_input_ns = now_ns();
            return;
        }
    }
    pending.append({controller, false, now_ns()});
}

void press_key(PlayerAssignment& a, SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_UP:
        return;
    case SDL_SCANCODE_ESCAPE:
        // Ends the collecting but leaves the dialog open, showing that nothing runs.
        a.active = false;
        return;
    default:
        break;
    }
    std::lock_guard lock(a.mutex);
    bool keyboard_joined = false;
    for (AssignedPlayer& slot : a.pending.slots) {
        if (slot.is_keyboard) {
            keyboard_joined = true;
            if (slot.controller == nullptr) slot.last_input_ns = now_ns();
        }
    }
    if (!keyboard_joined) {
        a.pending.append({nullptr, true, now_ns()});
    }
}

} // namespace

void start_player_assignment() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    a.pending = {};
    a.active = true;
}

void stop_player_assignment() {
    PlayerAssignment& a = assignment();
    a.active = false;
    a.finished = true;
}

void confirm_player_assignment() {
    PlayerAssignment& a = assignment();
    a.active = false;
    a.finished = true;
    AssignmentTable committed;
    {
        std::lock_guard lock(a.mutex);
        a.committed = a.pending;
        committed = a.committed;
    }
    using zarnik::input::InputDevice;
    for (uint64_t i = 0; i < committed.count; i++) {
        int32_t player = int32_t(i);
        if (SDL_GameController* controller = committed.slots[i].controller) {
            int32_t profile = zarnik::input::get_controller_profile_index(controller);
            if (profile >= 0) {
                zarnik::input::set_player_profile_index(player, profile, InputDevice::Controller);
            }
        } else {
            zarnik::input::set_player_profile_index(player, zarnik::input::get_or_create_mp_keyboard_profile(player),
                                                    InputDevice::Keyboard);
        }
    }
}

void assign_keyboard_to_next_player() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    a.pending.append({nullptr, true, now_ns()});
}

void process_player_assignment_event(const SDL_Event& event) {
    PlayerAssignment& a = assignment();
    if (a.finished.exchange(false)) {
        if (void (*close)() = zarnik::input::get_input_hooks().close_assign_players_modal) close();
        return;
    }
    if (!a.active) {
        return;
    }
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN: {
        // A press of a controller the registry does not hold (one that failed to open) joins
        // nobody: a null handle would match the keyboard's slot.
        SDL_GameController* controller = zarnik::input::get_controller_by_instance_id(event.cbutton.which);
        if (controller != nullptr) {
            std::lock_guard lock(a.mutex);
            press_controller(a.pending, controller);
        }
        break;
    }
    case SDL_KEYDOWN:
        press_key(a, event.key.keysym.scancode);
        break;
    default:
        break;
    }
}

bool is_player_assignment_active() { return assignment().active; }

bool is_player_assignment_incomplete() {
    PlayerAssignment& a = assignment();
    if (!a.active) return false;
    std::lock_guard lock(a.mutex);
    return a.pending.count < players_required;
}

bool is_pending_assignment_complete() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    return a.pending.count >= players_required;
}

bool are_all_players_assigned() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    return a.committed.count >= players_required;
}

uint64_t get_assigned_player_count() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    return a.committed.count;
}

AssignedPlayer get_assigned_player(uint32_t slot, bool pending) {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    const AssignmentTable& table = pending ? a.pending : a.committed;
    return slot < max_assigned_players ? table.slots[slot] : AssignedPlayer{};
}

bool is_player_slot_assigned(uint32_t slot, bool pending) {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    return (pending ? a.pending : a.committed).has(slot);
}

int32_t get_player_assignment_state(uint32_t slot, bool pending) {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    const AssignmentTable& table = pending ? a.pending : a.committed;
    if (!table.has(slot)) return 2;
    if (table.slots[slot].controller != nullptr) return 0;
    return table.slots[slot].is_keyboard ? 1 : 2;
}

bool is_next_player_slot(int32_t slot) {
    PlayerAssignment& a = assignment();
    if (!a.active || slot < 0) return false;
    std::lock_guard lock(a.mutex);
    return uint64_t(slot) == a.pending.count;
}

bool is_keyboard_assigned() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    for (const AssignedPlayer& slot : a.pending.slots) {
        if (slot.is_keyboard) return true;
    }
    return false;
}

int64_t get_time_since_player_input(uint32_t slot) {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    if (!a.pending.has(slot)) return 0;
    return now_ns() - a.pending.slots[slot].last_input_ns;
}

void reset_player_assignment_for_tests() {
    PlayerAssignment& a = assignment();
    std::lock_guard lock(a.mutex);
    a.pending = {};
    a.committed = {};
    a.active = false;
    a.finished = false;
}

} // namespace zarnikui
