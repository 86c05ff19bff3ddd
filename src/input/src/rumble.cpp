// The rumble engine, one tick per VI interrupt: gate, test request, slot set-up, test feeds,
// slot update and output.
#include "vessik/input/rumble.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vessik/input/car_feeds.hpp"
#include "vessik/input/haptics.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input/steam_tones.hpp"
#include "zarnikinput/events.hpp"

namespace vessik::input {

namespace {

constexpr uint32_t hold_ms = 1000000;  // every command holds until the next one
constexpr int32_t backoff_ticks = 120;
constexpr int32_t test_ticks = 90;
constexpr uint16_t valve_vendor = 0x28DE;
constexpr uint16_t steam_virtual_gamepad = 0x11FF;

struct RumbleSlot {
    float envelope = 0;
    float thump_amplitude = 0;
    float thump_side = 0;
    int32_t confirm = -1;
    int32_t crash_hold = 0;
    int32_t since_hard = 0;
    float smoothed_slide = 0;
    float smoothed_wall = 0;
    float latched_wall_side = 0;
    float tick_level = 0;
    int32_t tick_ticks = 0;
    int32_t motor_backoff = 0;
    bool triggers_active = false;
    bool special_active = false;
    bool special_tones = false;
    std::string special_path;
    int32_t debug_counter = 0;
};

// What step 4 finds out about a slot for this tick.
struct SlotSetup {
    SDL_GameController* controller = nullptr;
    ProfileSettings settings;
    bool enhanced = false;
    RumbleOutput kind = RumbleOutput::GripMotors;
    std::string path;  // for Haptics and SteamTones
};

struct TestRequest {
    RumbleTest test = RumbleTest::left_crash;
    ProfileSettings settings;
    int32_t ticks = 0;
};

struct Engine {
    std::array<RumbleSlot, rumble_slot_count> slots;
    int32_t slot4_controller = -1;
    bool stopped = false;
    int steam_deck = -1;  // -1 not read yet
    std::atomic<bool> feed_wanted{false};

    std::mutex test_mutex;
    TestRequest request;

    std::mutex devices_mutex;
    RumbleDevices devices;
};

Engine& engine() {
    static Engine* e = new Engine();  // the VI Thread may tick while the program ends
    return *e;
}

std::string sdl_controller_path(SDL_GameController* controller) {
    const char* path = SDL_GameControllerPath(controller);
    return path != nullptr ? path : "";
}

RumbleDevices real_devices() {
    return {sdl_controller_path, ensure_haptics_players, is_haptics_ready, set_haptics_levels,
            keep_tone_players,   is_playing_tones,       set_tones};
}

RumbleDevices current_devices() {
    Engine& e = engine();
    std::lock_guard lock(e.devices_mutex);
    return e.devices.controller_path != nullptr ? e.devices : real_devices();
}

const char* debug_name(RumbleOutput kind) {
    switch (kind) {
        case RumbleOutput::Haptics: return "haptics";
        case RumbleOutput::SteamTones: return "steam tones";
        case RumbleOutput::Triggers: return "triggers";
        case RumbleOutput::MatchedMotors: return "matched motors";
        case RumbleOutput::GripMotors: return "grip motors";
        case RumbleOutput::Xbox360Motors: return "xbox 360 motors";
    }
    return "";
}

bool steam_deck(Engine& e) {
    if (e.steam_deck < 0) {
        const char* value = std::getenv("SteamDeck");
        e.steam_deck = value != nullptr && std::strcmp(value, "1") == 0 ? 1 : 0;
    }
    return e.steam_deck == 1;
}

SDL_GameController* open_controller(int32_t id) {
    return id >= 0 ? zarnik::input::get_controller_by_instance_id(id) : nullptr;
}

int port_of_controller(int32_t id) {
    for (int port = 0; port < 4; port++) {
        if (get_port_controller(port) == id) return port;
    }
    return -1;
}

void stop_special(const RumbleDevices& devices, RumbleSlot& slot) {
    if (slot.special_active) {
        auto setter = slot.special_tones ? devices.set_tones : devices.set_haptics_levels;
        setter(slot.special_path, RumbleLevels{}, 0, 0, 0);
    }
    slot.special_active = false;
    slot.special_path.clear();
}

// Stops everything once, until a normal tick clears the stopped flag.
void idle_path(Engine& e, const RumbleDevices& devices) {
    if (e.stopped) return;
    e.stopped = true;
    for (int s = 0; s < rumble_slot_count; s++) {
        RumbleSlot& slot = e.slots[s];
        SDL_GameController* c = open_controller(s < 4 ? get_port_controller(s) : e.slot4_controller);
        if (c != nullptr) {
            SDL_GameControllerRumble(c, 0, 0, 0);
            if (slot.triggers_active) SDL_GameControllerRumbleTriggers(c, 0, 0, 0);
        }
        stop_special(devices, slot);
        slot.triggers_active = false;
        slot.envelope = 0;
    }
    devices.ensure_haptics_players({});
    devices.keep_tone_players({});
}

int32_t pick_test_target() {
    int32_t last = get_last_active_controller();
    if (open_controller(last) != nullptr && is_controller_enabled(last)) return last;
    for (const ConnectedController& c : list_connected_controllers()) {
        if (is_controller_enabled(c.id)) return c.id;
    }
    return -1;
}

RumbleOutput motor_kind(Engine& e, SDL_GameController* c) {
    if (SDL_GameControllerHasRumbleTriggers(c)) return RumbleOutput::Triggers;
    uint16_t vendor = SDL_GameControllerGetVendor(c);
    uint16_t product = SDL_GameControllerGetProduct(c);
    if (vendor == valve_vendor && (product != steam_virtual_gamepad || steam_deck(e))) return RumbleOutput::MatchedMotors;
    if (SDL_GameControllerGetType(c) == SDL_CONTROLLER_TYPE_XBOX360) return RumbleOutput::Xbox360Motors;
    return RumbleOutput::GripMotors;
}

float left_of(float x, float cut) { return x >= 0 ? 1.0f : 1.0f + cut * x; }
float right_of(float x, float cut) { return x > 0 ? 1.0f - cut * x : 1.0f; }

void print_debug_levels(RumbleSlot& slot, int s, RumbleOutput kind, const RumbleLevels& l) {
    const float values[6] = {l.thump_left, l.thump_right, l.screech_left, l.screech_right, l.grind_left, l.grind_right};
    if (std::none_of(std::begin(values), std::end(values), [](float v) { return v > 0; })) return;
    if (++slot.debug_counter % 6 != 0) return;
    std::fprintf(stderr,
                 "rumble slot %d (%s): thump L %3d%% R %3d%%  screech L %3d%% R %3d%%  grind L %3d%% R %3d%%\n", s,
                 debug_name(kind), int(values[0] * 100), int(values[1] * 100), int(values[2] * 100),
                 int(values[3] * 100), int(values[4] * 100), int(values[5] * 100));
}

void send_motors(RumbleSlot& slot, SDL_GameController* c, uint16_t low, uint16_t high) {
    if (slot.motor_backoff > 0) {
        slot.motor_backoff--;
        return;
    }
    if (SDL_GameControllerRumble(c, low, high, hold_ms) != 0) slot.motor_backoff = backoff_ticks;
}

// Steps 8 to 10 for a slot with a controller; `thump` is this tick's V.
void output_slot(Engine& e, const RumbleDevices& devices, int s, const SlotSetup& setup, float thump, uint16_t pulse) {
    RumbleSlot& slot = e.slots[s];
    SDL_GameController* c = setup.controller;
    const ProfileSettings& p = setup.settings;
    const float g = p.rumble_strength / 100.0f;
    const float cut = p.far_side_cut / 100.0f;
    const float env = slot.envelope;
    const float smooth_motor = (3.0f - 2.0f * env) * env * env * g;
    const float t = g * thump * p.crash_strength / 100.0f;
    const float screech = slot.since_hard == 12 ? smooth_motor * p.screech_strength / 100.0f : 0.0f;
    const float grind = slot.smoothed_wall * p.grind_strength / 100.0f * g;
    RumbleLevels levels{t * left_of(slot.thump_side, cut),           t * right_of(slot.thump_side, cut),
                        screech * left_of(slot.smoothed_slide, cut), screech * right_of(slot.smoothed_slide, cut),
                        grind * left_of(slot.latched_wall_side, cut), grind * right_of(slot.latched_wall_side, cut)};
    const RumbleOutput kind = setup.kind;
    if (setup.enhanced && is_debug_rumble()) print_debug_levels(slot, s, kind, levels);

    if (slot.triggers_active && !(kind == RumbleOutput::Triggers && setup.enhanced)) {
        SDL_GameControllerRumbleTriggers(c, 0, 0, 0);
        slot.triggers_active = false;
    }
    const bool special = setup.enhanced && (kind == RumbleOutput::Haptics || kind == RumbleOutput::SteamTones);
    if (slot.special_active &&
        !(special && setup.path == slot.special_path && slot.special_tones == (kind == RumbleOutput::SteamTones))) {
        stop_special(devices, slot);
    }
    if (!setup.enhanced) {
        uint16_t v = std::max(pulse, motor_value(smooth_motor));
        send_motors(slot, c, v, v);
        return;
    }
    if (special) {
        if (!slot.special_active) {
            SDL_GameControllerRumble(c, 0, 0, 0);
            slot.special_active = true;
            slot.special_path = setup.path;
            slot.special_tones = kind == RumbleOutput::SteamTones;
        }
        auto setter = slot.special_tones ? devices.set_tones : devices.set_haptics_levels;
        setter(slot.special_path, levels, p.thump_hz, p.buzz_hz, p.grind_hz);
        return;
    }
    float left = 0;
    float right = 0;
    if (kind == RumbleOutput::MatchedMotors) {
        left = levels.thump_left + std::min(0.6f, 0.35f * levels.screech_left + 1.25f * levels.grind_left);
        right = levels.thump_right + std::min(0.6f, 0.35f * levels.screech_right + 1.25f * levels.grind_right);
    } else {
        left = t + 1.25f * grind + (kind == RumbleOutput::Xbox360Motors ? 0.35f * screech : 0.0f);
        right = 0.8f * t + 0.875f * grind + 0.35f * screech;
    }
    if (kind == RumbleOutput::Triggers) {
        const float tt = g * thump * thump * p.crash_strength / 100.0f;
        float lt = 1.25f * levels.grind_left + 0.21f * levels.screech_left + tt * left_of(slot.thump_side, cut);
        float rt = 1.25f * levels.grind_right + 0.21f * levels.screech_right + tt * right_of(slot.thump_side, cut);
        SDL_GameControllerRumbleTriggers(c, motor_value(lt), motor_value(rt), hold_ms);
        slot.triggers_active = true;
    }
    send_motors(slot, c, std::max(pulse, motor_value(left)), std::max(pulse, motor_value(right)));
}

void print_crash(int s, bool hard, float side) {
    const char* where = std::fabs(side) < 0.05f ? "HEAD ON" : side > 0 ? "LEFT" : "RIGHT";
    std::fprintf(stderr, "rumble slot %d: %s hit %s (side %+.2f)\n", s, hard ? "HARD" : "soft", where, side);
}

// Step 7 for one slot; `crash` is the taken crash word.
void update_slot(Engine& e, const RumbleDevices& devices, int s, const SlotSetup& setup, bool active, uint64_t crash) {
    RumbleSlot& slot = e.slots[s];
    RumbleFeed& feed = rumble_feed(s);
    const bool motor = feed.game_motor.load() != 0;
    if (!active) {
        slot.crash_hold = 0;
        slot.confirm = -1;
        feed.reset = 1;
        slot.thump_amplitude = 0;
        slot.smoothed_slide = 0;
        slot.since_hard = 12;
        slot.smoothed_wall = 0;
        feed.wall_strength = 0;
    } else if ((crash & crash_present) != 0) {
        const bool hard = (crash & crash_hard) != 0;
        const float side = std::bit_cast<float>(uint32_t(crash));
        bool accepted = true;
        if (hard) {
            slot.thump_amplitude = 1.0f;
            slot.thump_side = side;
            slot.since_hard = 0;
            slot.crash_hold = 20;
        } else if (slot.crash_hold > 0) {
            accepted = false;
        } else {
            slot.crash_hold = 0;
        }
        if (accepted) {
            if (slot.confirm < 0 && !motor) slot.confirm = 0;
            if (is_debug_rumble()) print_crash(s, hard, side);
        }
    } else if (slot.crash_hold > 0) {
        slot.crash_hold--;
    }

    // A crash thumps only when the game turns its own motor on within 8 ticks of it.
    float thump = slot.thump_amplitude;
    if (slot.confirm >= 0) {
        if (motor) {
            slot.confirm = -1;
        } else if (++slot.confirm >= 9) {
            slot.confirm = -1;
            slot.crash_hold = 0;
            slot.thump_amplitude = 0;
            thump = 0;
        } else {
            thump = 0;
        }
    }
    slot.thump_amplitude *= 0.86f;

    if (slot.since_hard <= 11) slot.since_hard++;
    slot.smoothed_slide += (feed.slide.load() - slot.smoothed_slide) * 0.2f;
    if (active) {
        const float strength = feed.wall_strength.load();
        slot.smoothed_wall += (strength - slot.smoothed_wall) * (strength > slot.smoothed_wall ? 0.5f : 0.15f);
        if (strength > 0) slot.latched_wall_side = feed.wall_side.load();
    }
    slot.envelope = motor ? std::min(1.0f, slot.envelope + 0.17f) : std::max(0.0f, slot.envelope * 0.92f - 0.01f);

    const float tick = feed.touch_tick.exchange(0);
    if (tick > 0) {
        slot.tick_level = tick;
        slot.tick_ticks = 2;
    }
    uint16_t pulse = 0;
    if (slot.tick_ticks > 0) {
        slot.tick_ticks--;
        pulse = motor_value(setup.settings.rumble_strength / 100.0f * slot.tick_level);
    }

    if (setup.controller != nullptr) {
        output_slot(e, devices, s, setup, thump, pulse);
    } else {
        stop_special(devices, slot);
        slot.motor_backoff = 0;
    }
}

} // namespace

uint16_t motor_value(float x) {
    if (!(x > 0)) return 0;
    if (x >= 1) return 65535;
    return uint16_t(x * 65535.0f);
}

void update_rumble() {
    Engine& e = engine();
    const RumbleDevices devices = current_devices();
    HostQueries q = current_host_queries();
    // With the general rumble option at 0 everything is stopped once, as on the idle path;
    // otherwise a running motor would keep its last command.
    if (q.rumble_strength() == 0 || (!q.background_input() && !q.window_has_focus()) || is_scripted_input_mode()) {
        idle_path(e, devices);
        return;
    }
    e.stopped = false;

    // Test request.
    TestRequest request;
    {
        std::lock_guard lock(e.test_mutex);
        request = e.request;
        if (e.request.ticks >= 1) e.request.ticks--;
    }
    const int32_t n = request.ticks;
    const bool test_runs = n >= 1;
    int test_slot = -1;
    const int32_t old_slot4 = e.slot4_controller;
    if (test_runs) {
        int32_t target = pick_test_target();
        int port = target >= 0 ? port_of_controller(target) : -1;
        test_slot = target < 0 ? -1 : port >= 0 ? port : 4;
        e.slot4_controller = target >= 0 && port < 0 ? target : -1;
    } else if (open_controller(e.slot4_controller) == nullptr || port_of_controller(e.slot4_controller) >= 0) {
        e.slot4_controller = -1;
    }
    if (e.slot4_controller != old_slot4) {
        RumbleSlot& spare = e.slots[4];
        SDL_GameController* old = open_controller(old_slot4);
        if (old != nullptr && port_of_controller(old_slot4) < 0) {
            SDL_GameControllerRumble(old, 0, 0, 0);
            if (spare.triggers_active) SDL_GameControllerRumbleTriggers(old, 0, 0, 0);
        }
        stop_special(devices, spare);
        spare.triggers_active = false;
    }

    // Slot set-up.
    std::array<SlotSetup, rumble_slot_count> setups;
    std::vector<std::string> dualsenses;
    std::vector<SteamControllerDevice> steam_controllers;
    bool feed_wanted = false;
    for (int s = 0; s < rumble_slot_count; s++) {
        SlotSetup& setup = setups[s];
        setup.controller = open_controller(s < 4 ? get_port_controller(s) : e.slot4_controller);
        setup.settings = s == test_slot || s == 4 ? request.settings : get_port_settings(uint32_t(s));
        setup.enhanced = setup.settings.rumble_mode != int32_t(RumbleMode::original);
        SDL_GameController* c = setup.controller;
        if (c == nullptr) continue;
        setup.kind = motor_kind(e, c);
        std::string path = setup.enhanced ? devices.controller_path(c) : std::string();
        if (!path.empty()) {
            uint16_t vendor = SDL_GameControllerGetVendor(c);
            uint16_t product = SDL_GameControllerGetProduct(c);
            if (SDL_GameControllerGetType(c) == SDL_CONTROLLER_TYPE_PS5) {
                dualsenses.push_back(path);
                if (devices.is_haptics_ready(path)) setup.kind = RumbleOutput::Haptics;
            } else if (is_steam_controller(vendor, product)) {
                steam_controllers.push_back({path, int32_t(product)});
                if (devices.is_playing_tones(path)) setup.kind = RumbleOutput::SteamTones;
            }
            if (setup.kind == RumbleOutput::Haptics || setup.kind == RumbleOutput::SteamTones) setup.path = path;
        }
        if (s < 4 && setup.enhanced) feed_wanted = true;
    }
    e.feed_wanted = feed_wanted;
    devices.ensure_haptics_players(dualsenses);
    devices.keep_tone_players(steam_controllers);

    // Test feeds: the test's values overwrite the tested slot's feeds.
    uint64_t test_crash = 0;
    if (test_slot >= 0) {
        RumbleFeed& feed = rumble_feed(test_slot);
        const float side = request.test == RumbleTest::right_crash ? -1.0f : n >= 46 ? 1.0f : -1.0f;
        feed.crash = 0;
        feed.game_motor = request.test == RumbleTest::screech ? 1 : 0;
        feed.slide = request.test == RumbleTest::screech ? side : 0.0f;
        feed.wall_strength = request.test == RumbleTest::grind ? 1.0f : 0.0f;
        feed.wall_side = side;
        if (n == test_ticks) {
            e.slots[test_slot].since_hard = 12;
            if (request.test == RumbleTest::left_crash || request.test == RumbleTest::right_crash) {
                feed.game_motor = 1;
                test_crash = uint64_t(std::bit_cast<uint32_t>(side)) | crash_present | crash_hard;
            }
        } else if (n == 1) {
            feed.game_motor = 0;
            feed.wall_strength = 0;
        }
    }

    const bool racing = is_race_mapping_active();
    for (int s = 0; s < rumble_slot_count; s++) {
        const SlotSetup& setup = setups[s];
        const bool active = setup.enhanced && (s == test_slot || (s < 4 && racing));
        uint64_t crash = s == test_slot ? test_crash : rumble_feed(s).crash.exchange(0);
        update_slot(e, devices, s, setup, active, crash);
    }
}

void start_rumble_test(RumbleTest test, const ProfileSettings& settings) {
    Engine& e = engine();
    std::lock_guard lock(e.test_mutex);
    e.request = {test, settings, test_ticks};
}

bool is_rumble_feed_enabled() { return engine().feed_wanted.load(); }

void set_rumble_devices(const RumbleDevices& devices) {
    RumbleDevices merged = real_devices();
    auto keep = [](auto& into, auto from) {
        if (from != nullptr) into = from;
    };
    keep(merged.controller_path, devices.controller_path);
    keep(merged.ensure_haptics_players, devices.ensure_haptics_players);
    keep(merged.is_haptics_ready, devices.is_haptics_ready);
    keep(merged.set_haptics_levels, devices.set_haptics_levels);
    keep(merged.keep_tone_players, devices.keep_tone_players);
    keep(merged.is_playing_tones, devices.is_playing_tones);
    keep(merged.set_tones, devices.set_tones);
    Engine& e = engine();
    std::lock_guard lock(e.devices_mutex);
    e.devices = merged;
}

void reset_rumble_for_tests() {
    Engine& e = engine();
    e.slots = {};
    e.slot4_controller = -1;
    e.stopped = false;
    e.steam_deck = -1;
    e.feed_wanted = false;
    {
        std::lock_guard lock(e.test_mutex);
        e.request = {};
    }
    set_rumble_devices({});
}

} // namespace vessik::input

namespace vessik::rumble {
void frame_step() {
    input::update_rumble();
    input::update_controller_leds();
}
} // namespace vessik::rumble
