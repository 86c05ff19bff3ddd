// Wheel frames and wheel forces, in single precision in the game's order of operations.
#include "gamecode/main_b/wheel_forces.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/tyre_model.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::wheel_forces;

extern "C" void wheel_frame_compute_8006AE3C(uint8_t* rdram, GameContext* ctx) {
    const Vec3 v = load_vec3(rdram, a_u32(ctx, reg::a0)), w = load_vec3(rdram, a_u32(ctx, reg::a1));
    const Vec3 r = load_vec3(rdram, a_u32(ctx, reg::a2));
    const float steer = bits_float(a_u32(ctx, reg::a3));
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint32_t m = game_word(rdram, sp + 16), ground = game_word(rdram, sp + 20);
    const uint32_t s = game_word(rdram, sp + 24), out = game_word(rdram, sp + 28);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t point = frame.address(0x10);

    const Vec3 turn = cross(r, w);
    store_vec3(rdram, point, {turn.x + v.x, turn.y + v.y, turn.z + v.z});
    // Row 1: the ground normal in the car frame; row 0 across the (steered) wheel, made square
    // to the normal through row 2.
    vector_products(rdram, ctx, ground + 12, s + 12, m);
    const auto [sine, cosine] = main_a::sine_cosine(rdram, ctx, steer);
    const Vec3 normal = load_vec3(rdram, s + 12);
    const Vec3 forward = cross({cosine, 0.0f, -sine}, normal);
    store_vec3(rdram, s + 24, forward);
    store_vec3(rdram, s, cross(normal, forward));
    vector_products(rdram, ctx, point, out, s);
}

extern "C" void wheel_force_compute_8006ABB0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0), u = a_u32(ctx, reg::a1), s = a_u32(ctx, reg::a2), wheel = a_u32(ctx, reg::a3);
    const uint32_t sp = a_u32(ctx, reg::sp);
    auto stack_float = [&](uint32_t word) { return f32(rdram, sp + 4 * word); };
    const float torque = stack_float(4);
    const uint32_t out = game_word(rdram, sp + 20);
    const float compression = stack_float(6), other = stack_float(7), spring = stack_float(8), anti_roll = stack_float(9);
    const float bump = stack_float(10), rebound = stack_float(11);
    GameStackFrame frame(ctx, 0x30);
    const uint32_t lateral_slot = frame.address(k::lateral_slot), longitudinal_slot = frame.address(k::longitudinal_slot);

    const float normal_speed = f32(rdram, u + 4);
    const float inverse_dt = f32(rdram, car + cr::inverse_step_time);
    const float anti = compression > 0.0f && other > 0.0f ? anti_roll * (compression - other) : 0.0f;
    const float damper = normal_speed >= 0.0f ? rebound : bump;
    float normal;
    if (compression <= k::bottoming_travel) {
        normal = compression <= 0.0f ? 0.0f : (compression * spring + anti) - normal_speed * damper;
    } else if (normal_speed < 1.0f) {
        // Past its travel the spring bottoms out.
        normal = inverse_dt * ((f32(rdram, car + cr::wheel_coupling) * (1.0f - normal_speed)) * -0.25f);
    } else {
        normal = (compression * spring + anti) - normal_speed * damper;
    }
    normal = normal * ((f32(rdram, k::load_scale_a) * inverse_dt - f32(rdram, k::load_scale_b)) * inverse_dt);

    set_freg(ctx, 2, normal);
    vessik::brimlow::suspension_hook(rdram, ctx);
    normal = freg(ctx, 2);
    float tyre_load;
    if (normal < 0.0f) {
        normal = 0.0f;
        tyre_load = 0.0f;
    } else {
        // The tyre sees at most the car's mass; the wheel force keeps the whole normal force.
        const float mass = f32(rdram, car + cr::mass);
        tyre_load = normal > mass ? mass : normal;
    }
    set_reg(ctx, reg::a2, float_bits(tyre_load));
    vessik::brimlow::load_hook(rdram, ctx);
    tyre_load = bits_float(a_u32(ctx, reg::a2));

    set_args(ctx, car, u, float_bits(tyre_load), float_bits(torque));
    frame.set_stack_arg(rdram, 4, wheel);
    frame.set_stack_arg(rdram, 5, lateral_slot);
    frame.set_stack_arg(rdram, 6, longitudinal_slot);
    wheel_tyre_model_8006A2FC(rdram, ctx);
    float lateral = f32(rdram, lateral_slot), longitudinal = f32(rdram, longitudinal_slot);

    const float speed = f32(rdram, car + cr::speed);
    if (speed < 3.0f) {
        lateral = lateral * ((speed + 1.0f) * 0.25f);
    }
    if (wheel == car + wheel_record::offset_in_car(2) || wheel == car + wheel_record::offset_in_car(3)) {
        const uint32_t data = game_word(rdram, car + cr::car_data);
        longitudinal = longitudinal * f32(rdram, k::rear_drive_scale);
        lateral = (f32(rdram, data + car_data_record::rear_grip) * f32(rdram, k::rear_grip_scale)) * lateral;
    }
    game_float(rdram, lateral_slot) = lateral;
    game_float(rdram, longitudinal_slot) = longitudinal;
    set_freg(ctx, 18, longitudinal);
    set_freg(ctx, 8, lateral);
    vessik::brimlow::tyre_force_hook(rdram, ctx);
    longitudinal = freg(ctx, 18);
    lateral = freg(ctx, 8);

    const uint32_t force = frame.address(0x10);  // the tyre model's arguments are done with
    store_vec3(rdram, force, {lateral, normal, longitudinal});
    set_args(ctx, force, out, s);
    vector_transform_8006929C(rdram, ctx);
    game_float(rdram, wheel + wheel_record::lateral_force) = lateral;
    game_float(rdram, wheel + wheel_record::longitudinal_force) = longitudinal;
}
