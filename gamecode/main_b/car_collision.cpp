// The car-car collision response, in single precision in the game's order of operations. The
// struck car's frame decides everything: which of its sides the striker came from, how deep the
// corner is, and the direction of the forces.
#include "gamecode/main_b/car_collision.hpp"

#include <algorithm>
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/object_contacts.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::car_collision;

namespace {

constexpr uint32_t vector_transform = 0x8006'929Cu;       // a0 v, a1 out, a2 m: car frame to world
constexpr uint32_t car_collision_damage = 0x8006'B730u;   // a0 car, a1 side or -1
constexpr uint32_t car_pair_push = 0x8006'B96Cu;          // a0 car, a1 and a2 the pair, a3 separation
constexpr uint32_t car_wreck = 0x8006'E1A8u;              // a0 car index, a1 cause
constexpr uint32_t sound_effect_play = 0x8006'4908u;      // a0 request code
constexpr uint32_t game_mode = 0x8010'C0D0u;             // s32

uint32_t player_of(uint8_t* rdram, uint32_t car) { return pr::address(uint32_t(int32_t(s16_at(rdram, car + cr::car_index)))); }
uint32_t setup_of(uint8_t* rdram, uint32_t car) {
    return car_setup_record::address(uint32_t(int32_t(s16_at(rdram, car + cr::car_index))));
}

void damage(uint8_t* rdram, GameContext* ctx, uint32_t car, int32_t side) {
    set_args(ctx, car, uint32_t(side));
    call_by_address(rdram, ctx, car_collision_damage);
}

// A car handing its flag to the other on contact: the other is wrecked and slowed to half.
void hand_over_flag(uint8_t* rdram, GameContext* ctx, uint32_t from, uint32_t to) {
    if (converted_track_no_wreck_hook(rdram, ctx) != 0) {
        return;
    }
    uint8_t& flag = game_byte(rdram, player_of(rdram, from) + pr::pass_flag);
    if (flag == 0) {
        return;
    }
    game_byte(rdram, to + cr::wrecked) = 1;
    flag = 0;
    const Vec3 v = load_vec3(rdram, to + cr::world_velocity);
    store_vec3(rdram, to + cr::world_velocity, {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f});
}

bool is_it(uint8_t* rdram, uint32_t car) {
    return game_byte(rdram, setup_of(rdram, car) + car_setup_record::tag_it) != 0 &&
           game_byte(rdram, player_of(rdram, car) + pr::wreck_state) == 0;
}

// The tag race's rule: a touch by the car that is it (at most one every two seconds) wrecks the
// other and passes "it" on.
void tag_contact(uint8_t* rdram, GameContext* ctx, uint32_t striker, uint32_t struck) {
    const bool striker_it = is_it(rdram, striker);
    if (!striker_it && !is_it(rdram, struck)) {
        return;
    }
    if (int32_t(game_word(rdram, game_mode)) != k::tag_game_mode) {
        return;
    }
    const float clock = f32(rdram, wrecks::timer_game_time);
    float& last = game_float(rdram, k::last_tag_time);
    if (last <= clock && clock <= last + k::tag_grace) {
        return;
    }
    last = clock;
    const uint32_t tagged = striker_it ? struck : striker;
    set_args(ctx, uint32_t(int32_t(s16_at(rdram, tagged + cr::car_index))), 0);
    call_by_address(rdram, ctx, car_wreck);
    set_args(ctx, k::tag_sound);
    call_by_address(rdram, ctx, sound_effect_play);
    for (uint32_t car : {striker, struck}) {
        uint8_t& it = game_byte(rdram, setup_of(rdram, car) + car_setup_record::tag_it);
        it = it == 0 ? 1 : 0;
    }
}

// The wreck decision for one car of the pair, given the force it takes (in memory, its frame):
// wrecked (with no damage) or damaged on `side`.
void wreck_or_damage(uint8_t* rdram, GameContext* ctx, uint32_t car, bool player_pair, uint32_t force, int32_t side) {
    const uint8_t rule = game_byte(rdram, k::contact_rule);
    bool wreck;
    if (rule == 1 || (rule == 2 && player_pair)) {
        wreck = true;
    } else {
        wreck = vector_length(rdram, ctx, force) > 0.5f * f32(rdram, car + cr::crash_threshold);
    }
    if (wreck && (s8_at(rdram, player_of(rdram, car) + pr::finish_state) == pr::stopped_for_good ||
                  converted_track_no_wreck_hook(rdram, ctx) != 0)) {
        wreck = false;
    }
    if (!wreck) {
        damage(rdram, ctx, car, side);
        return;
    }
    const bool player = game_byte(rdram, car + cr::driver_type) == cr::driven_by_player;
    game_byte(rdram, car + cr::wrecked) = player ? uint8_t(game_byte(rdram, wrecks::player_invulnerable) ^ 1) : 1;
}

} // namespace

extern "C" void car_car_collision_8006E2A8(uint8_t* rdram, GameContext* ctx) {
    battle_hit_record(rdram, ctx);
    const uint32_t car = a_u32(ctx, reg::a0), striker = a_u32(ctx, reg::a1), struck = a_u32(ctx, reg::a2);
    const uint32_t separation = a_u32(ctx, reg::a3);
    const uint32_t sp = a_u32(ctx, reg::sp);
    const Vec3 p = load_vec3(rdram, game_word(rdram, sp + 16));

    if (s16_at(rdram, striker + cr::car_index) >= 0 && s16_at(rdram, struck + cr::car_index) >= 0) {
        hand_over_flag(rdram, ctx, striker, struck);
        hand_over_flag(rdram, ctx, struck, striker);
    }
    if (int32_t(game_word(rdram, object_contacts::race_kind)) == k::tag_race_kind &&
        game_byte(rdram, wrecks::background_race) == 0 && game_byte(rdram, wrecks::tag_switch) != 0) {
        tag_contact(rdram, ctx, striker, struck);
        return;
    }

    GameStackFrame frame(ctx, 0x60);
    const uint32_t offset = frame.address(0x18), local = frame.address(0x24), force = frame.address(0x30);
    const uint32_t world = frame.address(0x3C), share = frame.address(0x48);
    const uint32_t orientation = struck + cr::orientation_copy;

    store_vec3(rdram, offset, sub(load_vec3(rdram, striker + cr::lead_point), load_vec3(rdram, struck + cr::lead_point)));
    vector_products(rdram, ctx, offset, local, orientation);
    const Vec3 d = load_vec3(rdram, local);
    const Vec3 high = load_vec3(rdram, struck + cr::body_point_local);
    const Vec3 low = load_vec3(rdram, struck + cr::body_point_local + cr::vec3 * 3);
    const bool z_in = low.z < d.z && d.z < high.z;
    const bool x_in = low.x < d.x && d.x < high.x;
    const int32_t hit_side = (d.x < 0.0f ? 1 : 0) + (d.z < 0.0f ? 2 : 0);

    if (z_in && x_in) {
        set_args(ctx, car, striker, struck, separation);
        call_by_address(rdram, ctx, car_pair_push);
        damage(rdram, ctx, striker, -1);
        damage(rdram, ctx, struck, hit_side);
        return;
    }

    store_vec3(rdram, offset, sub(load_vec3(rdram, striker + cr::velocity), load_vec3(rdram, struck + cr::velocity)));
    vector_products(rdram, ctx, offset, local, orientation);
    const Vec3 v = load_vec3(rdram, local);
    Vec3 f{0.0f, 0.0f, 0.0f};
    if (!z_in) {
        f.z = k::velocity_factor * v.z;
        if (p.z > 0.0f) {
            f.z = std::min(f.z, -k::least_force);
        }
        if (p.z < 0.0f) {
            f.z = std::max(f.z, k::least_force);
        }
    }
    if (!x_in) {
        f.x = k::velocity_factor * v.x;
        if (p.x < 0.0f) {
            f.x = std::max(f.x, k::least_force);
            if (z_in) {
                const float e = p.x - f32(rdram, struck + cr::body_point_local + cr::vec3);
                f.x = std::max(f.x, std::fabs(e) * e * f32(rdram, k::side_factor_left));
            }
        }
        if (p.x > 0.0f) {
            f.x = std::min(f.x, -k::least_force);
            if (z_in) {
                const float e = p.x - f32(rdram, struck + cr::body_point_local + cr::vec3 * 2);
                f.x = std::min(f.x, std::fabs(e) * e * f32(rdram, k::side_factor_right));
            }
        }
    }
    f.y = k::vertical_velocity_factor * v.y;
    store_vec3(rdram, force, f);
    const float striker_mass = f32(rdram, striker + cr::collision_mass), struck_mass = f32(rdram, struck + cr::collision_mass);
    const float pair_mass = (striker_mass + struck_mass) * 0.5f;
    set_args(ctx, force, world, orientation);
    call_by_address(rdram, ctx, vector_transform);
    const bool player_pair = game_byte(rdram, striker + cr::driver_type) == cr::driven_by_player ||
                             game_byte(rdram, struck + cr::driver_type) == cr::driven_by_player;

    // The striker takes the force in its own frame, the opposite way.
    vector_products(rdram, ctx, world, share, striker + cr::orientation_copy);
    const float striker_factor = struck_mass / pair_mass;
    Vec3 s = load_vec3(rdram, share);
    s = {s.x * striker_factor, s.y * striker_factor, s.z * striker_factor};
    store_vec3(rdram, share, s);
    Vec3 sum = load_vec3(rdram, striker + cr::collision_force);
    store_vec3(rdram, striker + cr::collision_force, {sum.x - s.x, sum.y - s.y, sum.z - s.z});
    wreck_or_damage(rdram, ctx, striker, player_pair, share, -1);

    const float struck_factor = striker_mass / pair_mass;
    const Vec3 t{f.x * struck_factor, f.y * struck_factor, f.z * struck_factor};
    store_vec3(rdram, share, t);
    sum = load_vec3(rdram, struck + cr::collision_force);
    store_vec3(rdram, struck + cr::collision_force, {sum.x + t.x, sum.y + t.y, sum.z + t.z});
    wreck_or_damage(rdram, ctx, struck, player_pair, share, hit_side);
}
