#include "ozarur/controllers.hpp"

#include <atomic>
#include <cmath>

#include "ozarur/callbacks.hpp"
#include "ozarur/events.hpp"
#include "ozarur/replacements.hpp"

namespace ozarur {

namespace {

constexpr int32_t max_controllers = 4;
std::atomic<int32_t> g_controller_count{0};

// Fills status i; returns whether the controller is connected.
bool fill_status(uint8_t* rdram, GameAddress status_array, int i) {
    GameAddress record = status_array + uint32_t(i) * pad_status_record::size;
    auto info_of = callbacks().input.get_connected_device_info;
    uint64_t info = info_of ? info_of(i) : 0;
    uint32_t kind = uint32_t(info);
    if (kind == 0) {
        game_byte(rdram, record + pad_status_record::error) = controller_error_no_response;
        return false;
    }
    game_half(rdram, record + pad_status_record::type) = kind == 1 ? 5 : 0;
    game_byte(rdram, record + pad_status_record::status) = (info >> 32) != 0 ? 1 : 0;
    game_byte(rdram, record + pad_status_record::error) = controller_error_none;
    return true;
}

} // namespace

StickPosition stick_to_octagon(float x, float y) {
    constexpr float pi = 3.14159265358979323846f;
    float theta = std::atan2(y, x);
    float d = std::fmod(theta + 2 * pi, pi / 2);
    float a = d > pi / 4 ? pi / 2 - d : d;
    float r = 80.7239f / std::sin(pi - 1.3941457f - a);
    float m = std::sqrt(x * x + y * y);
    if (m > 1) {
        m = 1;
    }
    return {int8_t(int(std::cos(theta) * r * m)), int8_t(int(std::sin(theta) * r * m))};
}

int32_t controller_init(uint8_t* rdram, GameAddress bit_pattern, GameAddress status_array) {
    g_controller_count = max_controllers;
    uint8_t pattern = 0;
    for (int i = 0; i < max_controllers; i++) {
        if (fill_status(rdram, status_array, i)) {
            pattern |= uint8_t(1u << i);
        }
    }
    game_byte(rdram, bit_pattern) = pattern;
    return 0;
}

void controller_query(uint8_t* rdram, GameAddress status_array) {
    for (int i = 0; i < g_controller_count.load(); i++) {
        fill_status(rdram, status_array, i);
    }
}

void controller_start(bool poll) {
    if (poll) {
        if (auto poll_input = callbacks().input.poll_input) {
            poll_input();
        }
    }
    post_si_event();
}

void controller_read(uint8_t* rdram, GameAddress pad_array) {
    auto get_input = callbacks().input.get_input;
    for (int i = 0; i < g_controller_count.load(); i++) {
        uint16_t buttons = 0;
        float x = 0, y = 0;
        if (get_input == nullptr || !get_input(i, &buttons, &x, &y)) {
            continue;
        }
        StickPosition stick = stick_to_octagon(x, y);
        GameAddress record = pad_array + uint32_t(i) * pad_record::size;
        game_half(rdram, record + pad_record::buttons) = buttons;
        game_byte(rdram, record + pad_record::stick_x) = uint8_t(stick.x);
        game_byte(rdram, record + pad_record::stick_y) = uint8_t(stick.y);
        game_byte(rdram, record + pad_record::error) = controller_error_none;
    }
}

int32_t controller_count() { return g_controller_count.load(); }
void reset_controllers_for_tests() { g_controller_count = 0; }

// The replacements.
void osContInit_zarnik(uint8_t* rdram, GameContext* ctx) {
    set_result(*ctx, uint32_t(controller_init(rdram, arg_u32(*ctx, reg::a1), arg_u32(*ctx, reg::a2))));
}
void osContStartQuery_zarnik(uint8_t*, GameContext* ctx) {
    controller_start(false);
    set_result(*ctx, 0);
}
void osContGetQuery_zarnik(uint8_t* rdram, GameContext* ctx) { controller_query(rdram, arg_u32(*ctx, reg::a0)); }
void osContStartReadData_zarnik(uint8_t*, GameContext* ctx) {
    controller_start(true);
    set_result(*ctx, 0);
}
void osContGetReadData_zarnik(uint8_t* rdram, GameContext* ctx) { controller_read(rdram, arg_u32(*ctx, reg::a0)); }

void osMotorInit_zarnik(uint8_t* rdram, GameContext* ctx) {
    // Reports success without looking for a rumble pak.
    game_word(rdram, arg_u32(*ctx, reg::a1) + pak_record_channel) = arg_u32(*ctx, reg::a2);
    set_result(*ctx, 0);
}

namespace {
void set_motor(uint8_t* rdram, GameContext* ctx, bool on) {
    if (auto set_rumble = callbacks().input.set_rumble) {
        set_rumble(int(game_word(rdram, arg_u32(*ctx, reg::a0) + pak_record_channel)), on);
    }
    set_result(*ctx, 0);
}
} // namespace

void osMotorStart_zarnik(uint8_t* rdram, GameContext* ctx) { set_motor(rdram, ctx, true); }
void osMotorStop_zarnik(uint8_t* rdram, GameContext* ctx) { set_motor(rdram, ctx, false); }

} // namespace ozarur
