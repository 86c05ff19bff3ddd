// The race camera's shared steps and the player's chase camera (modes 1 to 3): the car model
// placed with the frame-scale cheat, the smoothed look-at, the chase offset behind the car from
// its axes and velocity, the reset to the default chase view, and the chase camera whose
// direction and up vector are smoothed against the car's motion.
#include "main_c/camera_calls.hpp"

#include "gamecode/main_b/car_record.hpp"

using namespace gamecode;
using namespace gamecode::race_cameras;
namespace cr = gamecode::car_record;

namespace {

// Game data: the camera constants (floats and doubles) from 0x800CFCE0.
constexpr uint32_t blend_scale = 0x800C'FCE0u;       // f32
constexpr uint32_t blend_four_retraces = 0x800C'FCE8u;  // f64
constexpr uint32_t shorten_above = 0x800C'FCF4u;     // f32
constexpr uint32_t blend_per_speed = 0x800C'FCF8u;   // f32
constexpr uint32_t stretch_per_speed = 0x800C'FD10u; // f32
constexpr uint32_t stretch_limit_at = 0x800C'FD18u;  // f64
constexpr uint32_t stretch_limit = 0x800C'FD20u;     // f32
constexpr uint32_t smooth_speed = 0x800C'FD28u, smooth_slope = 0x800C'FD30u, smooth_base = 0x800C'FD38u;
constexpr uint32_t smooth_fast = 0x800C'FD40u;       // f64 each
constexpr uint32_t up_rate_slope = 0x800C'FD48u, up_rate_base = 0x800C'FD50u;  // f64
constexpr uint32_t direction_threshold = 0x800C'FD58u, smoothed_threshold = 0x800C'FD60u;
constexpr uint32_t up_threshold = 0x800C'FD68u, smoothed_up_threshold = 0x800C'FD70u;
constexpr uint32_t right_threshold = 0x800C'FD78u;   // f64 each
constexpr uint32_t height_row = 0x8024'F000u;        // s16
constexpr uint32_t split_screen_view = 0x800F'AE6Cu, far_chase = 0x800E'7BB0u;  // u8

constexpr uint32_t o_velocity = 0x0C, o_axis = 0x3C, o_up = 0x30, o_instance = 0xF0;
constexpr uint32_t o_trail_a = 0xA0, o_trail_b = 0xA4;

uint32_t race_car_of(uint8_t* rdram, uint32_t record) {
    return cr::address(uint32_t(int32_t(s8_at(rdram, record + race_car))));
}

float clamp01(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

// `from` + (`to` - `from`) x (x - x0) / (x1 - x0) through the race core's blend.
Vec3 blend(uint8_t* rdram, GameContext* ctx, Vec3 from, Vec3 to, float x0, float x1, float x) {
    GameStackFrame frame(ctx, 0x50);
    const uint32_t a = frame.address(0x20), b = frame.address(0x2C), out = frame.address(0x38);
    store_vec3(rdram, a, from);
    store_vec3(rdram, b, to);
    frame.set_stack_arg(rdram, 4, float_bits(x1));
    frame.set_stack_arg(rdram, 5, float_bits(x));
    frame.set_stack_arg(rdram, 6, out);
    call_args(rdram, ctx, routine::vector_blend, a, b, 3, float_bits(x0));
    return load_vec3(rdram, out);
}

} // namespace

extern "C" void car_instance_transform_apply_8009ABDC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0), position = a_u32(ctx, reg::a1), matrix = a_u32(ctx, reg::a2);
    GameStackFrame frame(ctx, 0x40);
    const uint32_t local = frame.address(0x18);
    main_b::copy_words(rdram, local, matrix, 9);
    if (const uint32_t k = ozarur::game_byte(rdram, frame_scale); k != 0) {
        const float factor = f32(rdram, frame_scale_factors + 4 * k);
        for (uint32_t i : {1u, 4u, 7u}) ozarur::game_float(rdram, local + 4 * i) *= factor;
    }
    if (int32_t(ozarur::game_word(rdram, record + o_instance)) >= 0) {
        call_args(rdram, ctx, routine::instance_transform_set, uint32_t(int32_t(s16_at(rdram, record + o_instance + 2))), position, local);
    }
}

extern "C" void camera_look_at_update_8009AC74(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0), target = a_u32(ctx, reg::a1), matrix = a_u32(ctx, reg::a2);
    const uint32_t offset = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x38);
    const uint32_t v = view_of(rdram, record);
    if (matrix != 0) {
        set_args(ctx, record, target, matrix);
        car_instance_transform_apply_8009ABDC(rdram, ctx);
    }
    float b = 0.0f;
    if (s16_at(rdram, race_car_of(rdram, record) + cr::control_mode) < 0) {
        b = f32(rdram, blend_source + 4 * v) * f32(rdram, blend_scale);
        switch (int32_t(ozarur::game_word(rdram, retraces))) {
        case 3: b *= 0.75f; break;
        case 4: b = float(double(b) * ozarur::game_double(rdram, blend_four_retraces)); break;
        case 5: b *= 0.5f; break;
        default: break;
        }
    }
    ozarur::game_float(rdram, look_blend + 4 * v) = b;
    const uint32_t camera = camera_record(v);
    const Vec3 t = load_vec3(rdram, target), o = load_vec3(rdram, offset);
    Vec3 p = load_vec3(rdram, camera + position);
    p = {(t.x + o.x) * (1.0f - b) + b * p.x, (t.y + o.y) * (1.0f - b) + b * p.y, (t.z + o.z) * (1.0f - b) + b * p.z};
    store_vec3(rdram, camera + position, p);
    const uint32_t look = frame.address(0x20);
    store_vec3(rdram, look, main_b::sub(t, p));
    look_along(rdram, ctx, look, camera);
}

// Register arguments: s0 record, f22 distance, f26 height, s4 the result's address.
extern "C" void camera_chase_offset_8009B180(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::s0), out = a_u32(ctx, reg::s4);
    const float d = main_b::freg(ctx, 22), h = main_b::freg(ctx, 26);
    GameStackFrame frame(ctx, 0x60);
    const uint32_t a = frame.address(0x20), b = frame.address(0x2C);
    const int32_t mode = s8_at(rdram, record + camera_mode);
    const uint32_t v = view_of(rdram, record), car_matrix = record + matrix_a;
    const Vec3 velocity = load_vec3(rdram, record + o_velocity);
    const float s = mode == 8 ? 0.0f : std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);

    Vec3 base{0.0f, h, -d};
    if (mode != 8) {
        store_vec3(rdram, a, base);
        vector_transform(rdram, ctx, a, b, car_matrix);
        base = load_vec3(rdram, b);
    }
    base.y = std::fabs(base.y);
    Vec3 result = base;
    if (s > 1.0f) {
        Vec3 w;
        if (mode == 4) {
            store_vec3(rdram, a, {f32(rdram, record + o_trail_b), f32(rdram, record + o_trail_a), 0.0f});
            vector_transform(rdram, ctx, a, b, car_matrix);
            w = load_vec3(rdram, b);
        } else {
            store_vec3(rdram, a, {velocity.x, d < 0.0f ? -velocity.y : velocity.y, velocity.z});
            main_b::vector_products(rdram, ctx, a, b, car_matrix);
            ozarur::game_float(rdram, b + 8) = std::fabs(f32(rdram, b + 8));
            vector_transform(rdram, ctx, b, a, car_matrix);
            w = load_vec3(rdram, a);
        }
        w = {-w.x * d / s, w.y * d / s, -w.z * d / s};
        const float e = std::sqrt(w.x * w.x + w.z * w.z);
        if (e > f32(rdram, shorten_above)) {
            const float shorten = (e - (-w.y * h / d)) / e;
            w.x *= shorten;
            w.z *= shorten;
        }
        w.y = std::fabs(e * h / d - w.y);
        result = s < 100.0f ? blend(rdram, ctx, base, w, 1.0f, 100.0f, s) : w;
    }
    float source = 0.0f;
    if (mode == 4) {
        source = 1.0f - s / 100.0f;
    } else if (mode != 8 && s < 100.0f) {
        source = 1.0f - s * f32(rdram, blend_per_speed);
    }
    ozarur::game_float(rdram, blend_source + 4 * v) = source;
    store_vec3(rdram, out, result);
}

extern "C" void camera_chase_reset_8009B480(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0);
    const uint32_t v = view_of(rdram, record);
    ozarur::game_byte(rdram, record + chosen_mode) = 2;
    ozarur::game_byte(rdram, record + camera_mode) = 2;
    ozarur::game_word(rdram, camera_words + 64 * v) = 0;
    float h = 6.0f, d = 16.0f;
    if (ozarur::game_byte(rdram, split_screen_view) == 0) {
        h = ozarur::game_byte(rdram, race_car_of(rdram, record) + cr::car_model) == 15 ? 7.0f : 6.0f;
    } else if (ozarur::game_byte(rdram, far_chase) == 0) {
        h = 12.0f;
        d = 30.0f;
    } else {
        d = 20.0f;
    }
    ozarur::game_float(rdram, height + 4 * v) = h;
    ozarur::game_float(rdram, distance + 4 * v) = d;
    ozarur::game_byte(rdram, just_reset + v) = 1;
}

extern "C" void camera_chase_8009C228(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0), target = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x70);
    const uint32_t v = view_of(rdram, record);
    const int32_t mode = s8_at(rdram, record + camera_mode);
    float d = f32(rdram, distance + 4 * v), h = f32(rdram, height + 4 * v);
    set_args(ctx, record, target, record + matrix_b);
    car_instance_transform_apply_8009ABDC(rdram, ctx);
    const bool raised = mode == 2 && s16_at(rdram, height_row) == 2;
    if (raised) h -= 3.0f;
    if (mode == 3) {
        d -= 4.0f;
        h -= 5.0f;
    }

    const float s = main_b::vector_length(rdram, ctx, record + o_velocity);
    float k = s <= 100.0f ? s * f32(rdram, stretch_per_speed) : 0.25f;
    if (ozarur::game_byte(rdram, race_car_of(rdram, record) + cr::car_model) == 20) {
        k = 5.0f * k;
        if (double(k) > ozarur::game_double(rdram, stretch_limit_at)) k = f32(rdram, stretch_limit);
    }
    const float look_length = std::sqrt(d * d + h * h) * (1.0f + k);
    d = d * (1.0f + k);

    auto dbl = [&](uint32_t address) { return ozarur::game_double(rdram, address); };
    float q = 0.0f;
    if (ozarur::game_byte(rdram, just_reset + v) == 0) {
        q = double(s) < dbl(smooth_speed) ? float(dbl(smooth_base) - dbl(smooth_slope) * double(s) / dbl(smooth_speed))
                                          : float(dbl(smooth_fast));
    }
    ozarur::game_byte(rdram, just_reset + v) = 0;

    const uint32_t state = ozarur::game_byte(rdram, view_state + v);
    const float value = f32(rdram, view_value + 4 * v), tick = f32(rdram, tick_step);
    float& a = ozarur::game_float(rdram, direction_factor + 4 * v);
    if (state < 3 || value <= 0.5f) {
        a += s < 30.0f ? 10.0f * tick : -tick;
    } else {
        a += tick;
    }
    a = clamp01(a);
    float& b = ozarur::game_float(rdram, up_factor + 4 * v);
    if (state < 3) {
        b -= tick;
    } else if (value > 1.5f) {
        b += 10.0f * tick;
    } else if (value <= 0.5f) {
        b += tick;
    } else {
        b += float(double(tick) / (dbl(up_rate_base) + dbl(up_rate_slope) * double(1.5f - value)));
    }
    b = clamp01(b);

    const Vec3 axis = negate(load_vec3(rdram, record + o_axis));
    Vec3 direction = axis;
    if (a < 1.0f) {
        Vec3 moving = axis;
        if (s >= 1.0f) {
            const Vec3 velocity = load_vec3(rdram, record + o_velocity);
            moving = {velocity.x / s, velocity.y / s, velocity.z / s};
            if (!(state >= 3 && f32(rdram, record + o_trail_b) < 0.0f)) moving = negate(moving);
        }
        direction = a == 0.0f ? moving : normalized_or(blend(rdram, ctx, moving, axis, 0.0f, 1.0f, a), dbl(direction_threshold), axis);
    }
    const uint32_t smoothed_direction = chase_direction + 12 * v, smoothed_up = chase_up + 12 * v;
    if (q > 0.0f) {
        direction = normalized_or(add(scale(direction, 1.0f - q), scale(load_vec3(rdram, smoothed_direction), q)),
                                  dbl(smoothed_threshold), axis);
    }
    store_vec3(rdram, smoothed_direction, direction);

    const Vec3 car_up = load_vec3(rdram, record + o_up), up_world = load_vec3(rdram, world_up);
    Vec3 up = car_up;
    if (b < 1.0f) {
        up = b == 0.0f ? up_world : normalized_or(blend(rdram, ctx, up_world, car_up, 0.0f, 1.0f, b), dbl(up_threshold), up_world);
    }
    if (q > 0.0f) {
        up = normalized_or(add(scale(up, 1.0f - q), scale(load_vec3(rdram, smoothed_up), q)), dbl(smoothed_up_threshold), up_world);
    }
    store_vec3(rdram, smoothed_up, up);

    const uint32_t camera = camera_record(v);
    const uint32_t offset_address = frame.address(0x20);
    store_vec3(rdram, offset_address, add(scale(direction, d), scale(up, h)));
    call_args(rdram, ctx, routine::vector_normalize, offset_address, camera + forward_row);
    Vec3 forward = load_vec3(rdram, camera + forward_row);
    Vec3 offset = scale(forward, look_length);
    if (raised) offset = add(offset, scale(up, 3.0f));
    if (mode == 3) offset = add(offset, scale(up, 4.0f));

    store_vec3(rdram, camera + position, add(load_vec3(rdram, target), offset));
    forward = negate(forward);
    store_vec3(rdram, camera + forward_row, forward);
    const Vec3 right = normalized_or(main_b::cross(up, forward), dbl(right_threshold), load_vec3(rdram, fallback_right));
    store_vec3(rdram, camera + right_row, right);
    store_vec3(rdram, camera + up_row, main_b::cross(forward, right));
}
