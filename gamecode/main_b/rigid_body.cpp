// The rigid-body step of one car, in single precision in the game's order of operations.
#include "gamecode/main_b/rigid_body.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::rigid_body;

namespace {

void transform(uint8_t* rdram, GameContext* ctx, uint32_t v, uint32_t out, uint32_t m) {
    set_args(ctx, v, out, m);
    vector_transform_8006929C(rdram, ctx);
}

void add_to(uint8_t* rdram, uint32_t destination, Vec3 v) {
    Vec3 d = load_vec3(rdram, destination);
    store_vec3(rdram, destination, {d.x + v.x, d.y + v.y, d.z + v.z});
}

void scale_row(uint8_t* rdram, uint32_t row, float s) {
    for (uint32_t i = 0; i < 12; i += 4) {
        game_float(rdram, row + i) = f32(rdram, row + i) * s;
    }
}

} // namespace

extern "C" void vector_transform_8006929C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t out = a_u32(ctx, reg::a1), m = a_u32(ctx, reg::a2);
    const Vec3 v = load_vec3(rdram, a_u32(ctx, reg::a0));
    for (uint32_t i = 0; i < 12; i += 4) {
        game_float(rdram, out + i) = (v.x * f32(rdram, m + i) + v.y * f32(rdram, m + 12 + i)) + v.z * f32(rdram, m + 24 + i);
    }
}

extern "C" void orientation_renormalise_scaled_80069330(uint8_t* rdram, GameContext* ctx) {
    const uint32_t m = a_u32(ctx, reg::a0) + cr::orientation;
    for (uint32_t r = 0; r < 3; ++r) {
        const uint32_t row = m + 12 * r;
        const double inverse = vector_inverse_length(rdram, ctx, row);
        scale_row(rdram, row, float(inverse * game_double(rdram, k::row_lengths + 8 * r)));
    }
}

extern "C" void car_body_integrate_8006942C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t m = car + cr::orientation, position = car + cr::position;
    const uint32_t data = game_word(rdram, car + cr::car_data);
    const float dt = f32(rdram, car + cr::step_time);
    GameStackFrame frame(ctx, 0x38);
    const uint32_t angles = frame.address(0x10), local = frame.address(0x1C), turned = frame.address(0x28);

    transform(rdram, ctx, car + cr::accel, car + cr::world_accel, m);
    transform(rdram, ctx, car + cr::local_velocity, car + cr::world_velocity, m);
    const Vec3 w = load_vec3(rdram, car + cr::world_velocity);
    add_to(rdram, position, {dt * w.x, dt * w.y, dt * w.z});

    const Vec3 spin = load_vec3(rdram, car + cr::angular_velocity);
    store_vec3(rdram, angles, {dt * spin.x, dt * spin.y, dt * spin.z});
    set_args(ctx, angles, m);
    call_by_address(rdram, ctx, rotation_from_angles_routine);

    const int32_t car_index = s16_at(rdram, car + cr::car_index);
    if (int32_t(uint32_t(game_half(rdram, k::physics_substep_count)) & k::renormalise_period_mask) ==
        car_index * k::renormalise_car_spacing) {
        if (game_byte(rdram, k::renormalise_scaled) != 0) {
            set_args(ctx, car);
            orientation_renormalise_scaled_80069330(rdram, ctx);
        } else {
            for (uint32_t r = 0; r < 3; ++r) {
                scale_row(rdram, m + 12 * r, vector_inverse_length(rdram, ctx, m + 12 * r));
            }
        }
    }
    vector_products(rdram, ctx, car + cr::world_velocity, car + cr::local_velocity, m);

    // Lift out of over-extended suspension. Kept: only a wheel whose excess is a new largest one
    // is reset to 0.5; one that does not beat the largest so far keeps its height.
    float excess = 0.0f;
    for (uint32_t wheel = 0; wheel < 4; ++wheel) {
        float& height = game_float(rdram, car + cr::wheel_height + 4 * wheel);
        if (height - 0.5f > excess) {
            excess = height - 0.5f;
            height = 0.5f;
        }
    }
    if (excess > 0.0f) {
        store_vec3(rdram, local, {0.0f, excess, 0.0f});
        transform(rdram, ctx, local, turned, m);
        add_to(rdram, position, load_vec3(rdram, turned));
    }

    for (uint32_t wheel = 0; wheel < 4; ++wheel) {
        const Vec3 mount = load_vec3(rdram, data + car_data_record::wheel_mount + cr::vec3 * wheel);
        store_vec3(rdram, local, {mount.x, mount.y + f32(rdram, car + cr::wheel_height + 4 * wheel), mount.z});
        const uint32_t out = car + cr::wheel_point_world + cr::vec3 * wheel;
        transform(rdram, ctx, local, out, m);
        add_to(rdram, out, load_vec3(rdram, position));
    }
    for (uint32_t point = 0; point < 4; ++point) {
        const uint32_t out = car + cr::body_point_world + cr::vec3 * point;
        transform(rdram, ctx, car + cr::body_point_local + cr::vec3 * point, out, m);
        add_to(rdram, out, load_vec3(rdram, position));
    }
    game_float(rdram, car + cr::physics_time) = f32(rdram, car + cr::physics_time) + dt;
}

extern "C" void car_velocity_integrate_800697D0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    if (vessik::brimlow::velocity_step(rdram, ctx) != 0) {
        return;
    }
    const float dt = f32(rdram, car + cr::step_time);
    const uint32_t velocity = car + cr::local_velocity, spin = car + cr::angular_velocity;
    for (uint32_t i = 0; i < 12; i += 4) {
        game_float(rdram, velocity + i) = f32(rdram, velocity + i) + dt * f32(rdram, car + cr::accel + i);
    }
    const uint32_t player = player_record::address(uint32_t(s16_at(rdram, car + cr::car_index)));
    if (game_byte(rdram, player + player_record::finish_state) != player_record::stopped_for_good) {
        game_float(rdram, car + cr::speed) = vector_length(rdram, ctx, velocity);
    }
    const float speed = f32(rdram, car + cr::speed);
    if (speed > k::overspeed) {
        // Kept: a car over 300 ft/s skips its angular step.
        scale_row(rdram, velocity, f32(rdram, k::overspeed_damping));
        return;
    }
    for (uint32_t i = 0; i < 12; i += 4) {
        game_float(rdram, spin + i) = f32(rdram, spin + i) + dt * f32(rdram, car + cr::angular_accel + i);
    }
    if (speed < k::rest_speed) {
        const float up_y = f32(rdram, car + cr::orientation + 16);
        if (f32(rdram, car + cr::brake) > 0.5f || up_y < 0.0f) {
            game_float(rdram, velocity) = 0.0f;
            game_float(rdram, velocity + 8) = 0.0f;
        }
        if (up_y < -0.75f && vector_length(rdram, ctx, spin) < 0.5f) {
            store_vec3(rdram, spin, {0.0f, 0.0f, 0.0f});
        }
    }
}

extern "C" void car_angular_accel_compute_80069A14(uint8_t* rdram, GameContext* ctx) {
    const uint32_t data = game_word(rdram, a_u32(ctx, reg::a0) + cr::car_data);
    const uint32_t torque = a_u32(ctx, reg::a1), out = a_u32(ctx, reg::a2);
    for (uint32_t i = 0; i < 12; i += 4) {
        game_float(rdram, out + i) = f32(rdram, torque + i) * f32(rdram, data + car_data_record::inverse_inertia + i);
    }
}

extern "C" void car_accel_compute_80069A54(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const float scale = f32(rdram, k::accel_scale) / f32(rdram, car + cr::mass);
    const Vec3 force = load_vec3(rdram, car + cr::force);
    game_float(rdram, car + cr::accel) = force.x * scale;
    game_float(rdram, car + cr::accel + 4) = force.y * scale;
    set_args(ctx, car, car + cr::torque, car + cr::angular_accel);
    set_freg(ctx, 0, scale);
    set_freg(ctx, 6, force.z * scale);
    vessik::converted_track::accel_hook(rdram, ctx);
    game_float(rdram, car + cr::accel + 8) = freg(ctx, 6);
    set_args(ctx, car, car + cr::torque, car + cr::angular_accel);
    car_angular_accel_compute_80069A14(rdram, ctx);
}
