// The pair push and the side damage of the car contacts.
#include "gamecode/main_b/collision_damage.hpp"

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::collision_damage;

extern "C" void car_pair_push_8006B96C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t a = a_u32(ctx, reg::a0);
    const uint32_t b = a == a_u32(ctx, reg::a1) ? a_u32(ctx, reg::a2) : a_u32(ctx, reg::a1);
    const Vec3 d = load_vec3(rdram, a_u32(ctx, reg::a3));
    GameStackFrame frame(ctx, 0x28);
    const uint32_t push = frame.address(0x10), local = frame.address(0x1C);

    const float s = (d.y * d.y + d.x * d.x) + d.z * d.z;
    if (s >= f32(rdram, k::push_min_distance_sq)) {
        const float scale = f32(rdram, k::push_strength) / std::sqrt(s);
        store_vec3(rdram, push, {d.x * scale, d.y * scale, d.z * scale});
    } else {
        store_vec3(rdram, push, {f32(rdram, k::push_fallback), 0.0f, 0.0f});
    }
    // Equal and opposite, each in its own car's frame.
    vector_products(rdram, ctx, push, local, a + cr::orientation_copy);
    Vec3 p = load_vec3(rdram, local), f = load_vec3(rdram, a + cr::collision_force);
    store_vec3(rdram, a + cr::collision_force, {f.x + p.x, f.y + p.y, f.z + p.z});
    vector_products(rdram, ctx, push, local, b + cr::orientation_copy);
    p = load_vec3(rdram, local);
    f = load_vec3(rdram, b + cr::collision_force);
    store_vec3(rdram, b + cr::collision_force, {f.x - p.x, f.y - p.y, f.z - p.z});
}

extern "C" void car_collision_damage_8006B730(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const int32_t named_side = a_s32(ctx, reg::a1);
    const Vec3 f = load_vec3(rdram, car + cr::collision_force);
    if ((f.x * f.x + f.y * f.y) + f.z * f.z < f32(rdram, k::damage_threshold)) {
        return;
    }
    uint32_t side;
    if (-f.y > std::fabs(f.z) && -f.y > std::fabs(f.x)) {
        side = k::side_from_above;
    } else if (named_side >= 0) {
        side = uint32_t(named_side);
    } else {
        side = (f.x > 0.0f ? 1u : 0u) + (f.z > 0.0f ? 2u : 0u);
    }
    const uint32_t mask = game_word(rdram, k::damage_mask + 4 * side);
    const uint32_t shift = game_byte(rdram, k::damage_shift + side);
    uint32_t& status = game_word(rdram, car + cr::status_flags);
    const int16_t level = int16_t(((status & mask) >> shift) + 1);

    const uint8_t model = game_byte(rdram, car + cr::car_model);
    if (model == 20 || model == 18 || model == 21) {
        return;
    }
    const int32_t rule = vessik::cheats::no_damage_rule(rdram, car);
    if (rule == 1) {
        return;
    }
    if (rule != 0 && game_byte(rdram, car + cr::driver_type) == cr::driven_by_player &&
        (game_byte(rdram, k::no_damage_a) != 0 || game_byte(rdram, k::no_damage_b) != 0)) {
        return;
    }
    if (level < 2) {  // a side goes from 0 to 1 and stays there
        status = (status & ~mask) | (uint32_t(level) << shift);
    }
}
