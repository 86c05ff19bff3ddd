// The force and torque sums of a car, in single precision in the game's order of operations.
#include "gamecode/main_b/force_sums.hpp"

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/wheel_forces.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::force_sums;

namespace {

Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The torque of force F at arm r, force first: F x r.
Vec3 torque_of(Vec3 f, Vec3 r) { return cross(f, r); }

} // namespace

extern "C" void car_force_sum_8006A02C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    auto wheel_force = [&](uint32_t k) { return car + cr::wheel_force + cr::vec3 * k; };
    if (game_byte(rdram, car + cr::rear_axle_locked) != 0) {
        const float shared = (f32(rdram, wheel_force(2) + 8) + f32(rdram, wheel_force(3) + 8)) * 0.5f;
        game_float(rdram, wheel_force(2) + 8) = shared;
        game_float(rdram, wheel_force(3) + 8) = shared;
    }
    Vec3 force = add(add(add(load_vec3(rdram, wheel_force(0)), load_vec3(rdram, wheel_force(1))), load_vec3(rdram, wheel_force(2))),
                     load_vec3(rdram, wheel_force(3)));
    store_vec3(rdram, car + cr::force, force);

    set_args(ctx, car + cr::gravity_world, car + cr::gravity_local, car + cr::orientation, car);
    vessik::wings::gravity_hook(rdram, ctx);
    vector_products(rdram, ctx, car + cr::gravity_world, car + cr::gravity_local, car + cr::orientation);

    force = add(force, load_vec3(rdram, car + cr::gravity_local));
    force = add(force, load_vec3(rdram, car + cr::drag_force));
    for (uint32_t k = 0; k < 4; ++k) {
        force = add(force, load_vec3(rdram, car + cr::wheel_contact_force + cr::vec3 * k));
    }
    force = add(force, load_vec3(rdram, car + cr::collision_force));
    force.z = force.z + f32(rdram, car + cr::extra_forward_force);
    store_vec3(rdram, car + cr::force, force);
}

extern "C" void car_yaw_torque_compute_80069E74(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t out = car + cr::extra_torque;
    store_vec3(rdram, out, {0.0f, 0.0f, 0.0f});
    const Vec3 velocity = load_vec3(rdram, car + cr::local_velocity);
    if ((game_word(rdram, car + cr::status_flags) & k::no_yaw_torque) != 0 || velocity.z < 0.0f) {
        return;
    }
    const float yaw_rate = f32(rdram, car + cr::angular_velocity + 4);
    float& yaw = game_float(rdram, out + 4);
    if (s16_at(rdram, car + cr::speed_frozen) != 0) {
        if (velocity.x * yaw_rate > 0.0f) {
            yaw = velocity.x * -100.0f;
        }
        return;
    }

    // o: 0 running straight, up to 1 moving sideways; the damping curve blends toward o by the
    // throttle.
    const float speed = f32(rdram, car + cr::speed);
    const float sideways = speed < f32(rdram, k::yaw_damping_min_speed) ? 0.0f : 1.0f - velocity.z / speed;
    const float q = sideways * sideways;
    const float curve = (sideways - q * q) * f32(rdram, car + cr::throttle) + q * q;
    const float assist = f32(rdram, car + cr::yaw_assist);
    float gain = speed * curve * f32(rdram, car + cr::yaw_damping);
    if (assist != 0.0f) {
        gain = 0.5f * gain;
    }
    if (velocity.x * yaw_rate > 0.0f) {
        yaw = velocity.x > 0.0f ? -gain : gain;
    }
    if (assist != 0.0f && !(game_word(rdram, car + cr::wheel_contact + 8) == uint32_t(cr::no_ground_contact) &&
                            game_word(rdram, car + cr::wheel_contact + 12) == uint32_t(cr::no_ground_contact))) {
        yaw = yaw + (speed * -f32(rdram, car + cr::steer_input)) * assist;
    }
}

extern "C" void car_torque_sum_80069AB4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t data = game_word(rdram, car + cr::car_data);
    Vec3 torque{0.0f, 0.0f, 0.0f};
    store_vec3(rdram, car + cr::torque, torque);
    auto mount = [&](uint32_t k) { return load_vec3(rdram, data + car_data_record::wheel_mount + cr::vec3 * k); };
    for (uint32_t k = 0; k < 4; ++k) {
        Vec3 arm = mount(k);
        arm.y = arm.y + f32(rdram, car + cr::suspension_compression + 4 * k);
        torque = add(torque, torque_of(load_vec3(rdram, car + cr::wheel_force + cr::vec3 * k), arm));
    }
    for (uint32_t k = 0; k < 4; ++k) {
        Vec3 arm = mount(k);
        arm.y = 0.0f;
        torque = add(torque, torque_of(load_vec3(rdram, car + cr::wheel_contact_force + cr::vec3 * k), arm));
    }
    store_vec3(rdram, car + cr::torque, add(torque, load_vec3(rdram, car + cr::extra_torque)));
}

extern "C" void car_forces_compute_8006B708(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    car_wheel_and_drag_forces_8006AFD8(rdram, ctx);
    set_args(ctx, car);
    car_force_sum_8006A02C(rdram, ctx);
}
