// The tyre model of one wheel, in single precision in the game's order of operations.
#include "gamecode/main_b/tyre_model.hpp"

#include <cmath>

#include "gamecode/main_b/car_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;
namespace k = gamecode::tyre_model;

extern "C" void wheel_slip_ratio_8006A25C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t u = a_u32(ctx, reg::a0);
    const float x = f32(rdram, u), z = f32(rdram, u + 8);
    float sigma;
    if (z > 0.0f) {
        sigma = z < 400.0f ? x / z : x * f32(rdram, k::slip_scale_forward);
    } else if (z < 0.0f) {
        sigma = z > -400.0f ? -x / z : x * f32(rdram, k::slip_scale_backward);
    } else {
        sigma = x;
    }
    set_freg(ctx, 0, sigma);
}

extern "C" void wheel_tyre_model_8006A2FC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0), u_address = a_u32(ctx, reg::a1);
    const float load = bits_float(a_u32(ctx, reg::a2)), torque = bits_float(a_u32(ctx, reg::a3));
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint32_t wheel = game_word(rdram, sp + 16);
    const uint32_t lateral_out = game_word(rdram, sp + 20), longitudinal_out = game_word(rdram, sp + 24);
    const Vec3 u = load_vec3(rdram, u_address);
    auto field = [&](uint32_t offset) { return f32(rdram, wheel + offset); };
    const float r = field(wr::radius), mu = field(wr::friction), gain = field(wr::spin_gain);
    const float stiffness = field(wr::lateral_stiffness), damping = field(wr::lateral_damping);
    const float cornering = field(wr::cornering_stiffness);
    const float dt = f32(rdram, car + cr::step_time), coupling = f32(rdram, car + cr::wheel_coupling);

    float spin = field(wr::spin_rate), deflection = field(wr::lateral_deflection), ground = field(wr::ground_torque);
    float lateral = 0.0f, longitudinal = 0.0f;
    uint32_t code = 0;
    auto finish = [&] {
        game_float(rdram, wheel + wr::spin_rate) = spin;
        game_float(rdram, wheel + wr::lateral_deflection) = deflection;
        game_float(rdram, wheel + wr::ground_torque) = ground;
        game_byte(rdram, wheel + wr::branch_code) = uint8_t(code);
        game_float(rdram, lateral_out) = lateral;
        game_float(rdram, longitudinal_out) = longitudinal;
    };

    const float rc = r * coupling;
    const float effective = (torque * rc) / (1.0f / gain + rc);
    const float friction = mu * load;
    const float rolling = u.z / r;  // the spin of a wheel rolling with the ground
    const float most = friction * r;
    // The friction force pointing against the slip velocity (u.z - spin r, u.x).
    auto slip_forces = [&](float lateral_divisor_override, bool use_override) {
        const float along = u.z - spin * r;
        const float squared = along * along + u.x * u.x;
        if (squared == 0.0f) {
            return false;
        }
        const float s = std::sqrt(squared);
        longitudinal = along * -friction / s;
        lateral = u.x * -friction / (use_override ? lateral_divisor_override : s);
        return true;
    };

    if (spin > rolling) {
        ground = most;
        spin = spin + dt * ((torque - most) * gain);
        if (spin > rolling) {
            if (!slip_forces(0.0f, false)) {
                longitudinal = friction;
                lateral = 0.0f;
            }
            code += k::code_wheelspin;
            finish();
            return;
        }
        code += k::code_regained_from_spin;
        spin = rolling;
    } else if (spin < rolling) {
        ground = -most;
        if (torque >= -0.5f * most) {
            spin = spin + dt * (gain * (torque + most));
        } else {
            spin = rolling - std::fabs(f32(rdram, car + cr::steer_angle)) * (rolling - spin);
        }
        if (spin < rolling) {
            const bool fast = !(f32(rdram, car + cr::speed) <= 20.0f);
            if (!slip_forces(std::sqrt(u.z * u.z + u.x * u.x) + 2.0f, fast)) {
                longitudinal = -friction;
                lateral = 0.0f;
            }
            code += k::code_braking_slide;
            finish();
            return;
        }
        code += k::code_regained_from_slide;
        spin = rolling;
    }

    // Rolling with the ground.
    ground = 0.0f;
    if (load <= 0.0f) {
        lateral = 0.0f;
        longitudinal = 0.0f;
        code += k::code_unloaded;
        spin = spin + dt * (torque * gain);
        finish();
        return;
    }
    float left, a, b, c;  // lateral friction left and the curve terms that peak at it
    if (effective != 0.0f) {
        if (effective >= most) {
            longitudinal = friction;
            lateral = 0.0f;
            ground = most;
            code += k::code_traction_broken;
            spin = spin + dt * ((torque - most) * gain);
            finish();
            return;
        }
        if (effective <= -most) {
            longitudinal = -friction;
            lateral = 0.0f;
            ground = -most;
            code += k::code_locked;
            spin = spin + dt * ((torque + most) * gain);
            finish();
            return;
        }
        longitudinal = effective / r;
        const float q = longitudinal / load;
        left = std::sqrt(mu * mu - q * q);
        a = 3.0f * left / cornering;
        b = cornering * cornering / (3.0f * left);
        c = cornering * cornering * cornering / (27.0f * left * left);
    } else {
        longitudinal = 0.0f;
        left = mu;
        a = field(wr::curve_a);
        b = field(wr::curve_b);
        c = field(wr::curve_c);
    }

    set_args(ctx, u_address);
    wheel_slip_ratio_8006A25C(rdram, ctx);
    const float sigma = freg(ctx, 0);
    const float limit = left * load;
    if (sigma >= a || sigma <= -a) {
        // Sliding sideways: a spring-damper on the deflection, held at the friction left.
        deflection = deflection + dt * -u.x;
        lateral = damping * -u.x + deflection * stiffness;
        if (sigma >= a) {
            if (lateral < -limit) {
                lateral = -limit;
                deflection = -limit / stiffness;
            }
            code += k::code_sliding_right;
        } else {
            if (lateral > limit) {
                lateral = limit;
                deflection = limit / stiffness;
            }
            code += k::code_sliding_left;
        }
        ground = longitudinal * r;
        spin = spin + dt * (gain * (torque - ground));
        finish();
        return;
    }

    // On the curve C s - b s |s| + c s^3, with a first-order lag of the deflection.
    const bool right = sigma >= 0.0f;
    code += right ? k::code_curve_right : k::code_curve_left;
    const float slope = right ? (cornering - b * sigma) + c * sigma * sigma : (cornering + b * sigma) + c * sigma * sigma;
    const float relaxation = std::fabs((u.z * stiffness) / (load * slope));
    if (relaxation * dt < 0.5f) {
        const float e = -relaxation * deflection - u.x;
        deflection = e * dt + deflection;
        lateral = damping * e + stiffness * deflection;
        code += k::code_lagging;
    } else {
        const float curve = right ? (cornering * sigma - b * sigma * sigma) + c * sigma * sigma * sigma
                                  : (cornering * sigma + b * sigma * sigma) + c * sigma * sigma * sigma;
        lateral = load * -curve;
        deflection = lateral / stiffness;
        code += k::code_settled;
    }
    finish();
}
