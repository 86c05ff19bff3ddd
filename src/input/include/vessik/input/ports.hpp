#pragma once
// The game's four controller ports: which device drives each (SDL game controllers join a free
// port on a press, the keyboard on one of its joining keys; a device leaves only when unplugged
// or switched off), the connected-controller list, and small per-port flags and values that the
// other input code exchanges through here.
//
// Threads: `poll_input` runs on the game thread that starts a controller read; it only
// try-locks the controller mutex, which the host's event pump holds while it pumps SDL events,
// so a poll that meets a busy pump is skipped. Lock order: controller mutex, then the
// players'-controllers mutex, then the connected-list mutex. Every port field is an atomic of
// its own; a reader may see a port change between two reads and re-checks what it reads.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vessik::input {

struct ControllerInfo {
    int32_t id = -1;
    std::string name;
    std::string key;  // GUID hex, ":", serial (empty when SDL has none)
    bool is_playstation = false;
    bool is_dualsense = false;
};

struct ConnectedController {
    int32_t id = -1;
    SDL_GameController* controller = nullptr;
    std::string key;
};

// ---- Host callbacks (handed to the runtime at start-up) ----
// The first call sets up the test inputs; then leaving, joining and the connected list.
void poll_input();
// The runtime's rumble pak request for the port (the game motor of the rumble engine's feed);
// ports above 3 are ignored.
void set_port_rumble(int port, bool on);
bool port_rumble_requested(int port);

// ---- Ports ----
int32_t get_port_controller(int port);  // -1 for none or above 3
int32_t get_keyboard_port();
bool is_port_occupied(int port);
bool is_player_port_active(int port);  // port 0 always
bool is_port_test_driven(int port);
bool is_playstation_controller_on_port(int port);
// No UI context captures input, and background input is on or the window has keyboard focus.
bool is_input_allowed();
// SDL's keyboard state; while scripted keys run, a per-thread 512-key copy with them merged in.
const uint8_t* get_keyboard_state(int* count_out);
// The game's player (0..3) on the port, -1 for none (Algorithms of the poll's notes).
int32_t get_port_player(int port);
void set_player_ports_unsettled(bool unsettled);
void set_port_pending_flag(int port);
bool port_pending_flag(int port);
void clear_port_pending_flag(int port);
void mark_port_scripted(int port);
bool is_port_scripted(int port);
// Frees the keyboard's port at once (disabling the keyboard).
void release_keyboard_port();

// The controller whose button or trigger was last seen pressed first in a poll; -1 until then.
int32_t get_last_active_controller();

// ---- Game memory (from the race loop's native) ----
void set_game_memory(uint8_t* rdram);
uint8_t* get_game_memory();
// Game memory is known, the state word is 3, 9 or 10 and the pause byte is 0.
bool is_race_mapping_active();

// ---- Locks and the connected list ----
std::recursive_mutex& get_controller_mutex();
std::vector<ControllerInfo> get_connected_controllers();
std::vector<ConnectedController> list_connected_controllers();
bool is_controller_enabled(int32_t id);
// Exact key, or the same non-empty serial on the same model (another bus or firmware).
bool controller_keys_match(const std::string& stored, const std::string& connected);
std::string controller_model_key(const std::string& key);

// ---- Rumble feeds and switches (read by the rumble engine, rumble.hpp); ports above 3 ignored ----
void set_port_screech(int port, float slide);
void set_port_touch_tick(int port, float level);
void set_port_grind(int port, float side, float strength);
// A hard crash always replaces the pending one; a soft one only while no hard one is pending.
void post_port_thump(int port, float side, bool hard);
uint64_t port_thump_slot(int port);
bool take_port_rumble_reset(int port);
void set_debug_rumble(bool on);
bool is_debug_rumble();
void set_scripted_input_mode(bool on);
bool is_scripted_input_mode();
// Scripted A and B count as full throttle and full brake.
void force_full_pedals(int port, uint16_t buttons);

// ---- What the poll and the pad read ask of the host, replaceable by tests ----
struct HostQueries {
    bool (*window_has_focus)() = nullptr;     // SDL's keyboard focus is a window of ours
    bool (*background_input)() = nullptr;     // the general setting; false while it is missing
    int32_t (*rumble_strength)() = nullptr;   // the general setting; 0 while it is missing
};
void set_host_queries(const HostQueries& queries);
// The queries in force: the set ones, the real ones for entries left null.
HostQueries current_host_queries();
// Frees every port and flag, forgets the connected list and the game memory (tests only).
void reset_ports_for_tests();

} // namespace vessik::input

namespace vessik::touch {
// The touch overlay's state merged into port 0: action bits by action index, console buttons,
// stick. Nothing while the overlay does not exist.
struct TouchPadState {
    uint32_t actions = 0;
    uint16_t buttons = 0;
    float x = 0.0f;
    float y = 0.0f;
};
TouchPadState get_touch_pad_state();
bool is_test_script_active();
// Once per host event pump, after the SDL poll loop; the first call installs `event_filter`.
void update_touch_overlay();
// The program's SDL event filter: 0 drops the event (the keys and clicks Steam types for a Steam
// Controller), 1 keeps it. SDL calls it on the pumping thread and on threads that push events.
int SDLCALL event_filter(void* userdata, SDL_Event* event);
} // namespace vessik::touch
