// The port table and the poll: controllers and the keyboard joining free ports, leaving when
// unplugged or switched off, and the connected-controller list.
#include "vessik/input/ports.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/input/control_profiles.hpp"
#include "vessik/input/player_controllers.hpp"
#include "vessik/input/rumble.hpp"
#include "vessik/input/steam_filter.hpp"
#include "vessik/input/test_inputs.hpp"
#include "vessik/online/race_players.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikui/config/settings.hpp"

namespace vessik::input {

namespace {

constexpr uint32_t game_state_word = 0x8010C0D0;
constexpr uint32_t pause_byte = 0x8002305C;
constexpr uint32_t player_records = 0x800C2140;
constexpr uint32_t player_record_size = 40;
constexpr uint32_t player_count_half = 0x8010C3E2;
constexpr int trigger_pressed = 0x4000;

template <class T, std::size_t N>
void fill_atomics(std::array<std::atomic<T>, N>& values, T value) {
    for (auto& v : values) v.store(value);
}

struct PortTable {
    std::recursive_mutex controller_mutex;
    std::array<std::atomic<int32_t>, 4> port_controller{};
    std::atomic<int32_t> keyboard_port{-1};
    std::atomic<int32_t> last_active_controller{-1};
    std::array<std::atomic<uint8_t>, 4> pending{};
    std::array<std::atomic<uint8_t>, 4> scripted{};
    std::atomic<bool> test_inputs_set_up{false};
    std::atomic<uint8_t*> game_memory{nullptr};
    std::atomic<bool> ports_unsettled{false};

    std::mutex connected_mutex;
    std::vector<ControllerInfo> connected;
    std::vector<int32_t> disabled_ids;

    // Rumble feeds of the engine's five slots (slot 4 only by the engine's test).
    std::array<RumbleFeed, rumble_slot_count> rumble_feeds;
    std::atomic<bool> debug_rumble{false};
    std::atomic<bool> scripted_input_mode{false};

    std::atomic<HostQueries*> queries{nullptr};

    PortTable() { fill_atomics(port_controller, -1); }
};

PortTable& table() {
    static PortTable* t = new PortTable();  // outlives every thread that reads it
    return *t;
}

bool valid_port(int port) { return port >= 0 && port < 4; }

bool sdl_window_has_focus() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr; }

bool general_background_input() {
    try {
        return zarnikui::config::get_background_input_enabled();
    } catch (...) {
        return false;  // the general settings do not exist yet
    }
}

int32_t general_rumble_strength() {
    try {
        return zarnikui::config::get_rumble_strength();
    } catch (...) {
        return 0;
    }
}

bool is_playstation_type(SDL_GameControllerType type) {
    return type == SDL_CONTROLLER_TYPE_PS3 || type == SDL_CONTROLLER_TYPE_PS4 || type == SDL_CONTROLLER_TYPE_PS5;
}

bool controller_pressed(SDL_GameController* controller) {
    for (int button = 0; button <= 20; button++) {
        if (SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0) return true;
    }
    return SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > trigger_pressed ||
           SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > trigger_pressed;
}

// Port 0 when neither a controller nor the keyboard has it, else 1, 2, 3 by the same test; -1.
int first_free_port() {
    PortTable& t = table();
    for (int port = 0; port < 4; port++) {
        if (t.port_controller[port].load() < 0 && t.keyboard_port.load() != port) return port;
    }
    return -1;
}

bool contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void print_joined(int32_t id, int port) {
    if (SDL_GameController* controller = zarnik::input::get_controller_by_instance_id(id)) {
        const char* name = SDL_GameControllerName(controller);
        std::printf("[Input] Controller %d (%s, %04X:%04X, type %d, rumble %d, trigger rumble %d) joined port %d\n", id,
                    name != nullptr ? name : "Controller", SDL_GameControllerGetVendor(controller),
                    SDL_GameControllerGetProduct(controller), int(SDL_GameControllerGetType(controller)),
                    int(SDL_GameControllerHasRumble(controller)), int(SDL_GameControllerHasRumbleTriggers(controller)),
                    port + 1);
    } else {
        std::printf("[Input] Controller %d (?) joined port %d\n", id, port + 1);
    }
    std::fflush(stdout);
}

constexpr std::array<int, 8> keyboard_joining_keys = {44, 225, 42, 40, 82, 81, 80, 79};

void poll_under_lock() {
    PortTable& t = table();
    std::vector<DisabledController> disabled_entries;
    bool keyboard_enabled = true;
    copy_player_controllers(disabled_entries, keyboard_enabled);

    std::vector<ConnectedController> listed = list_connected_controllers();
    std::vector<int32_t> disabled_ids;
    std::vector<ControllerInfo> infos;
    infos.reserve(listed.size());
    for (const ConnectedController& c : listed) {
        for (const DisabledController& entry : disabled_entries) {
            if (controller_keys_match(entry.key, c.key)) {
                disabled_ids.push_back(c.id);
                break;
            }
        }
        const char* name = SDL_GameControllerName(c.controller);
        SDL_GameControllerType type = SDL_GameControllerGetType(c.controller);
        infos.push_back({c.id, name != nullptr ? name : "Controller", c.key, is_playstation_type(type),
                         type == SDL_CONTROLLER_TYPE_PS5});
    }
    {
        std::lock_guard lock(t.connected_mutex);
        t.connected = std::move(infos);
        t.disabled_ids = disabled_ids;
    }
    set_steam_controller_connected(std::any_of(listed.begin(), listed.end(), [](const ConnectedController& c) {
        return SDL_GameControllerGetVendor(c.controller) == 0x28DE && SDL_GameControllerGetProduct(c.controller) != 0x11FF;
    }));

    // Leaving.
    for (int port = 0; port < 4; port++) {
        int32_t id = t.port_controller[port].load();
        if (id == -1) continue;
        if (zarnik::input::get_controller_by_instance_id(id) == nullptr || contains(disabled_ids, id) ||
            std::none_of(listed.begin(), listed.end(), [id](const ConnectedController& c) { return c.id == id; })) {
            std::printf("[Input] Controller %d left port %d\n", id, port + 1);
            std::fflush(stdout);
            t.rumble_feeds[port].game_motor = 0;
            t.port_controller[port] = -1;
        }
    }
    if (!keyboard_enabled) t.keyboard_port = -1;

    for (const ConnectedController& c : listed) {
        if (!contains(disabled_ids, c.id) && controller_pressed(c.controller)) {
            t.last_active_controller = c.id;
            break;
        }
    }

    if (!is_input_allowed()) return;
    for (const ConnectedController& c : listed) {
        bool on_port = false;
        for (int port = 0; port < 4; port++) on_port |= t.port_controller[port].load() == c.id;
        if (on_port || contains(disabled_ids, c.id) || !controller_pressed(c.controller)) continue;
        int port = first_free_port();
        if (port < 0) continue;
        t.port_controller[port] = c.id;
        print_joined(c.id, port);
    }
    if (keyboard_enabled && t.keyboard_port.load() < 0) {
        int count = 0;
        const uint8_t* keys = get_keyboard_state(&count);
        bool pressed = false;
        for (int key : keyboard_joining_keys) pressed |= key < count && keys[key] != 0;
        int port = pressed ? first_free_port() : -1;
        if (port >= 0) {
            t.keyboard_port = port;
            std::printf("[Input] The keyboard joined port %d\n", port + 1);
            std::fflush(stdout);
        }
    }
}

} // namespace

// ---- Poll ----

void poll_input() {
    PortTable& t = table();
    if (!t.test_inputs_set_up.exchange(true)) {
        setup_test_inputs();  // the test scripts count from the game's first controller read
    }
    std::unique_lock lock(t.controller_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;  // the event pump is handling SDL events
    poll_under_lock();
}

void set_port_rumble(int port, bool on) {
    if (valid_port(port)) table().rumble_feeds[port].game_motor = on ? 1 : 0;
}
bool port_rumble_requested(int port) { return valid_port(port) && table().rumble_feeds[port].game_motor != 0; }

// ---- Ports ----

int32_t get_port_controller(int port) { return valid_port(port) ? table().port_controller[port].load() : -1; }
int32_t get_keyboard_port() { return table().keyboard_port.load(); }

bool is_port_occupied(int port) {
    return valid_port(port) && (table().port_controller[port].load() >= 0 || table().keyboard_port.load() == port);
}

bool is_player_port_active(int port) { return port == 0 || (port > 0 && is_port_occupied(port)); }

bool is_port_test_driven(int port) {
    if (!valid_port(port)) return false;
    if (test_keys_active() && table().keyboard_port.load() == port) return true;
    int32_t pad = test_pad_id();
    return pad >= 0 && table().port_controller[port].load() == pad;
}

bool is_playstation_controller_on_port(int port) {
    int32_t id = get_port_controller(port);
    SDL_GameController* controller = id >= 0 ? zarnik::input::get_controller_by_instance_id(id) : nullptr;
    return controller != nullptr && is_playstation_type(SDL_GameControllerGetType(controller));
}

bool is_input_allowed() {
    if (zarnik::input::is_ui_capturing_input()) return false;
    HostQueries q = current_host_queries();
    return q.background_input() || q.window_has_focus();
}

const uint8_t* get_keyboard_state(int* count_out) {
    int count = 0;
    const uint8_t* sdl_keys = SDL_GetKeyboardState(&count);
    if (!test_keys_active()) {
        *count_out = count;
        return sdl_keys;
    }
    thread_local std::array<uint8_t, scripted_key_count> merged;
    for (int key = 0; key < scripted_key_count; key++) {
        merged[key] = uint8_t((key < count && sdl_keys[key] != 0) || is_scripted_key_down(key));
    }
    *count_out = scripted_key_count;
    return merged.data();
}

int32_t get_port_player(int port) {
    PortTable& t = table();
    uint8_t* rdram = t.game_memory.load();
    if (!valid_port(port) || rdram == nullptr || t.ports_unsettled.load()) return -1;
    if (vessik::online::first_local_race_player() >= 0) {
        return vessik::online::race_player_of_local(port);
    }
    int16_t players = int16_t(ozarur::game_half(rdram, player_count_half));
    for (int player = 0; player < 4; player++) {
        if (player == 1 && players < 2) continue;
        if (ozarur::game_byte(rdram, player_records + player_record_size * uint32_t(player) + 1) == port) {
            return player;
        }
    }
    return -1;
}

void set_player_ports_unsettled(bool unsettled) { table().ports_unsettled = unsettled; }

void set_port_pending_flag(int port) {
    if (valid_port(port)) table().pending[port] = 1;
}
bool port_pending_flag(int port) { return valid_port(port) && table().pending[port] != 0; }
void clear_port_pending_flag(int port) {
    if (valid_port(port)) table().pending[port] = 0;
}

void mark_port_scripted(int port) {
    if (valid_port(port)) table().scripted[port] = 1;
}
bool is_port_scripted(int port) { return valid_port(port) && table().scripted[port] != 0; }

void release_keyboard_port() { table().keyboard_port = -1; }

int32_t get_last_active_controller() { return table().last_active_controller.load(); }

// ---- Game memory ----

void set_game_memory(uint8_t* rdram) {
    table().game_memory = rdram;
    refresh_port_profiles(rdram);
}
uint8_t* get_game_memory() { return table().game_memory.load(); }

bool is_race_mapping_active() {
    uint8_t* rdram = get_game_memory();
    if (rdram == nullptr) return false;
    uint32_t state = ozarur::game_word(rdram, game_state_word);
    return (state == 3 || state == 9 || state == 10) && ozarur::game_byte(rdram, pause_byte) == 0;
}

// ---- Locks and the connected list ----

std::recursive_mutex& get_controller_mutex() { return table().controller_mutex; }

std::vector<ControllerInfo> get_connected_controllers() {
    std::lock_guard lock(table().connected_mutex);
    return table().connected;
}

std::vector<ConnectedController> list_connected_controllers() {
    std::lock_guard lock(table().controller_mutex);
    std::vector<ConnectedController> out;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return out;
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; index++) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0) continue;
        SDL_GameController* controller = zarnik::input::get_controller_by_instance_id(id);
        if (controller == nullptr) continue;
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const char* serial = SDL_GameControllerGetSerial(controller);
        out.push_back({id, controller, std::string(guid) + ":" + (serial != nullptr ? serial : "")});
    }
    return out;
}

bool is_controller_enabled(int32_t id) {
    std::lock_guard lock(table().connected_mutex);
    return !contains(table().disabled_ids, id);
}

std::string controller_model_key(const std::string& key) {
    std::string guid = key.substr(0, key.find(':'));
    return guid.size() < 24 ? guid : key.substr(8, 16);
}

bool controller_keys_match(const std::string& stored, const std::string& connected) {
    if (stored == connected) return true;
    std::size_t a = stored.find(':');
    std::size_t b = connected.find(':');
    if (a == std::string::npos || b == std::string::npos) return false;
    std::string serial_a = stored.substr(a + 1);
    return !serial_a.empty() && serial_a == connected.substr(b + 1) &&
           controller_model_key(stored) == controller_model_key(connected);
}

// ---- Rumble inputs ----

RumbleFeed& rumble_feed(int slot) { return table().rumble_feeds[size_t(std::clamp(slot, 0, rumble_slot_count - 1))]; }

void set_port_screech(int port, float slide) {
    if (valid_port(port)) table().rumble_feeds[port].slide = slide;
}
void set_port_touch_tick(int port, float level) {
    if (valid_port(port)) table().rumble_feeds[port].touch_tick = level;
}
void set_port_grind(int port, float side, float strength) {
    if (!valid_port(port)) return;
    table().rumble_feeds[port].wall_side = side;
    table().rumble_feeds[port].wall_strength = strength;
}

void post_port_thump(int port, float side, bool hard) {
    if (!valid_port(port)) return;
    uint64_t value = uint64_t(std::bit_cast<uint32_t>(side)) | crash_present | (hard ? crash_hard : 0);
    std::atomic<uint64_t>& slot = table().rumble_feeds[port].crash;
    uint64_t old = slot.load();
    while ((hard || (old & crash_hard) == 0) && !slot.compare_exchange_weak(old, value)) {
    }
}
uint64_t port_thump_slot(int port) { return valid_port(port) ? table().rumble_feeds[port].crash.load() : 0; }

bool take_port_rumble_reset(int port) {
    return valid_port(port) && table().rumble_feeds[port].reset.exchange(0) != 0;
}
void set_debug_rumble(bool on) { table().debug_rumble = on; }
bool is_debug_rumble() { return table().debug_rumble; }
void set_scripted_input_mode(bool on) { table().scripted_input_mode = on; }
bool is_scripted_input_mode() { return table().scripted_input_mode; }

// ---- Host queries ----

HostQueries current_host_queries() {
    HostQueries q{sdl_window_has_focus, general_background_input, general_rumble_strength};
    if (HostQueries* set = table().queries.load()) {
        if (set->window_has_focus) q.window_has_focus = set->window_has_focus;
        if (set->background_input) q.background_input = set->background_input;
        if (set->rumble_strength) q.rumble_strength = set->rumble_strength;
    }
    return q;
}

void set_host_queries(const HostQueries& queries) {
    static HostQueries stored;
    stored = queries;
    table().queries = &stored;
}

void reset_ports_for_tests() {
    PortTable& t = table();
    fill_atomics(t.port_controller, -1);
    t.keyboard_port = -1;
    t.last_active_controller = -1;
    fill_atomics<uint8_t>(t.pending, 0);
    fill_atomics<uint8_t>(t.scripted, 0);
    for (RumbleFeed& feed : t.rumble_feeds) {
        feed.game_motor = 0;
        feed.crash = 0;
        feed.slide = 0;
        feed.touch_tick = 0;
        feed.wall_side = 0;
        feed.wall_strength = 0;
        feed.reset = 0;
    }
    t.test_inputs_set_up = false;
    t.game_memory = nullptr;
    t.ports_unsettled = false;
    t.debug_rumble = false;
    t.scripted_input_mode = false;
    t.queries = nullptr;
    std::lock_guard lock(t.connected_mutex);
    t.connected.clear();
    t.disabled_ids.clear();
}

} // namespace vessik::input

namespace vessik::touch {
TouchPadState get_touch_pad_state() { return {}; }
bool is_test_script_active() { return false; }
void update_touch_overlay() {
    // First pump: the program's one SDL event filter (SDL keeps only one).
    static std::once_flag installed;
    std::call_once(installed, [] { SDL_SetEventFilter(event_filter, nullptr); });
}
int SDLCALL event_filter(void*, SDL_Event* event) { return vessik::input::take_injected_event(*event) ? 0 : 1; }
} // namespace vessik::touch
