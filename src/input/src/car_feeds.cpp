// The car natives' feeds: analog pedals, crashes, slides, wall contact and controller lights.
#include "vessik/input/car_feeds.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_registry.hpp"
#include "vessik/input/pad_read.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input/rumble.hpp"
#include "vessik/online/race_players.hpp"
#include "vessik/race/input_queries.hpp"

namespace vessik::input {

namespace {

namespace reg = ozarur::reg;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;

constexpr uint32_t player_records = 0x800C2140;
constexpr uint32_t player_record_size = 40;
constexpr uint32_t mirror_flag = 0x800D0190;
constexpr uint32_t brake_override = 0x80125C64;

namespace car {
constexpr uint32_t lateral = 0x004;
constexpr uint32_t longitudinal = 0x00C;
constexpr uint32_t velocity = 0x218;
constexpr uint32_t side_axis = 0x2CC;
constexpr uint32_t brake = 0x730;
constexpr uint32_t throttle = 0x734;
constexpr uint32_t number = 0x7EA;
constexpr uint32_t paint = 0x7EB;
} // namespace car

constexpr float slide_threshold = 4000;
constexpr float hard_rise = 8000;
constexpr float soft_rise = 2500;
constexpr float hard_stop = -8000;

struct PortFeed {
    std::atomic<uint32_t> car{0};
    std::atomic<bool> contact_recorded{false};
    std::atomic<float> contact_side{0};
    std::atomic<float> contact_strength{0};
    std::atomic<float> previous_lateral{0};
    std::atomic<float> previous_longitudinal{0};
    std::atomic<bool> history_valid{false};
    std::atomic<uint32_t> led_colour{0};
    std::atomic<uint32_t> applied_colour{0};
    std::atomic<int32_t> applied_controller{-1};
};

std::array<PortFeed, 4>& feeds() {
    static auto* f = new std::array<PortFeed, 4>();
    return *f;
}

bool valid_port(int port) { return port >= 0 && port < 4; }
float clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
bool mirrored(uint8_t* rdram) { return game_byte(rdram, mirror_flag) != 0; }

// The side the car's sideways motion points to, as the feeds give it.
float motion_side(uint8_t* rdram, float m, float o) {
    float side = clamp1(m / (std::fabs(o) + std::fabs(m)) * 1.6f);
    return mirrored(rdram) ? -side : side;
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

void apply_analog_pedals(uint8_t* rdram, ozarur::GameContext* context) {
    const uint32_t car_record = ozarur::arg_u32(*context, reg::s0);
    const uint32_t player = ozarur::arg_u32(*context, reg::s1);
    const int port = game_byte(rdram, player + 1);
    float online_gas = 0;
    float online_brake = 0;
    const bool online = vessik::online::get_online_pedals(int32_t((player - player_records) / player_record_size),
                                                          online_gas, online_brake);
    if (port >= 4 && !online) return;
    if (game_half(rdram, player + 12) == n64::a && game_float(rdram, car_record + car::throttle) == 1.0f) {
        game_float(rdram, car_record + car::throttle) = online ? online_gas : port_throttle(port);
    }
    if (game_half(rdram, player + 14) == n64::b && game_byte(rdram, brake_override) == 0 &&
        game_float(rdram, car_record + car::brake) == 1.0f) {
        game_float(rdram, car_record + car::brake) = online ? online_brake : port_brake(port);
    }
}

void get_port_pedals(int port, float* throttle, float* brake) {
    *throttle = valid_port(port) ? port_throttle(port) : 0.0f;
    *brake = valid_port(port) ? port_brake(port) : 0.0f;
}

void on_car_step(uint8_t* rdram, ozarur::GameContext* context) {
    const uint32_t car_record = ozarur::arg_u32(*context, reg::a2);
    const uint32_t player = ozarur::arg_u32(*context, reg::a3);
    const int port = vessik::online::setup_port(player, game_byte(rdram, player + 1));
    if (!valid_port(port)) return;
    PortFeed& feed = feeds()[size_t(port)];
    set_port_led_from_car(port, game_byte(rdram, car_record + car::number), game_byte(rdram, car_record + car::paint));
    if (take_port_rumble_reset(port)) feed.history_valid = false;
    if (!is_rumble_feed_enabled()) return;
    feed.car = car_record;

    // Each recorded contact reaches the engine once, at the next car step.
    if (feed.contact_recorded.exchange(false)) {
        set_port_grind(port, feed.contact_side.load(), feed.contact_strength.load());
    } else {
        set_port_grind(port, 0, 0);
    }

    const float m = game_float(rdram, car_record + car::lateral);
    const float o = game_float(rdram, car_record + car::longitudinal);
    set_port_screech(port, std::fabs(m) < slide_threshold ? 0.0f : motion_side(rdram, m, o));

    const float previous_m = feed.previous_lateral.exchange(m);
    const float previous_o = feed.previous_longitudinal.exchange(o);
    if (!feed.history_valid.exchange(true)) return;
    const float rise = std::fabs(m) - std::fabs(previous_m);
    const bool sideways = std::fabs(m) >= slide_threshold;
    const bool hard = (sideways && rise >= hard_rise) || (o <= hard_stop && previous_o - o >= hard_rise);
    const bool soft = !hard && sideways && rise >= soft_rise;
    if (hard || soft) post_port_thump(port, motion_side(rdram, m, o), hard);
}

void on_wall_contact(uint8_t* rdram, ozarur::GameContext* context) {
    const uint32_t sp = ozarur::arg_u32(*context, reg::sp);
    const float normal[3] = {game_float(rdram, sp + 0xB0), game_float(rdram, sp + 0xB4), game_float(rdram, sp + 0xB8)};
    record_wall_contact(rdram, ozarur::arg_u32(*context, reg::s1), normal);
}

void record_wall_contact(uint8_t* rdram, uint32_t car_record, const float normal[3]) {
    if (!is_rumble_feed_enabled()) return;
    int port = -1;
    for (int p = 3; p >= 0 && port < 0; p--) {
        if (feeds()[size_t(p)].car.load() == car_record) port = p;
    }
    if (port < 0) return;
    const float v[3] = {game_float(rdram, car_record + car::velocity), game_float(rdram, car_record + car::velocity + 4),
                        game_float(rdram, car_record + car::velocity + 8)};
    const float axis[3] = {game_float(rdram, car_record + car::side_axis),
                           game_float(rdram, car_record + car::side_axis + 4),
                           game_float(rdram, car_record + car::side_axis + 8)};
    const float into = dot(v, normal);
    const float along_v[3] = {v[0] - into * normal[0], v[1] - into * normal[1], v[2] - into * normal[2]};
    const float along = std::sqrt(dot(along_v, along_v));
    float side = clamp1(dot(normal, axis) * 1.4f);
    if (mirrored(rdram)) side = -side;
    const float strength = std::clamp((along - 3.0f) / 47.0f, 0.0f, 1.0f);

    // The strongest contact of the frame wins.
    PortFeed& feed = feeds()[size_t(port)];
    if (!feed.contact_recorded.load() || strength > feed.contact_strength.load()) {
        feed.contact_side = side;
        feed.contact_strength = strength;
    }
    feed.contact_recorded = true;
    if (is_debug_rumble()) {
        std::fprintf(stderr, "rumble port %d: wall contact side %+.2f, speed along it %.1f\n", port, side, along);
    }
}

void set_port_led_from_car(int port, uint32_t car_number, uint32_t paint) {
    if (vessik::cars::scheme_count(car_number) > 0) return;
    const uint32_t colour = (vessik::original_car_table_value(int32_t(paint)) & 0xFFFFFF00u) | 0xFF;
    if (valid_port(port)) feeds()[size_t(port)].led_colour = colour;
}

void update_controller_leds() {
    std::lock_guard lock(get_controller_mutex());
    for (int port = 0; port < 4; port++) {
        PortFeed& feed = feeds()[size_t(port)];
        const uint32_t colour = feed.led_colour.load();
        const int32_t id = get_port_controller(port);
        if (colour == 0 || id < 0 || (id == feed.applied_controller.load() && colour == feed.applied_colour.load())) {
            continue;
        }
        feed.applied_controller = id;
        feed.applied_colour = colour;
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id)) {
            SDL_GameControllerSetLED(c, uint8_t(colour >> 24), uint8_t(colour >> 16), uint8_t(colour >> 8));
        }
    }
}

void reset_car_feeds_for_tests() {
    for (PortFeed& feed : feeds()) {
        feed.car = 0;
        feed.contact_recorded = false;
        feed.contact_side = 0;
        feed.contact_strength = 0;
        feed.previous_lateral = 0;
        feed.previous_longitudinal = 0;
        feed.history_valid = false;
        feed.led_colour = 0;
        feed.applied_colour = 0;
        feed.applied_controller = -1;
    }
}

} // namespace vessik::input
