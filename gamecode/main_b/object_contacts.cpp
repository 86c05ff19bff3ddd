// A car's contacts with scenery objects, path movers and the other cars, in single precision in
// the game's order of operations. Every pair of race cars is examined once a step: each car
// checks the cars after it in the table.
#include "gamecode/main_b/object_contacts.hpp"

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::object_contacts;

namespace {

constexpr uint32_t car_car_collision = 0x8006'E2A8u;  // a0 car, a1 striker, a2 struck, a3 d, sp+16 p, sp+20 h
constexpr uint32_t cars_end = cr::base + cr::size * cr::count;

float length_sq(Vec3 d) { return (d.x * d.x + d.y * d.y) + d.z * d.z; }

// Scratch of a contact routine's frame: the corner in world and in the other car's frame, the
// separation and the other car's corner offset.
struct PairScratch {
    uint32_t world, offset, local, separation;
};

// The first of `striker`'s corners inside `struck`'s box (height h), handed to the car-car
// response; true when one was.
bool corner_in_box(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, const PairScratch& s, uint32_t car,
                   uint32_t striker, uint32_t struck, float h) {
    const Vec3 striker_lead = load_vec3(rdram, striker + cr::lead_point);
    const Vec3 struck_lead = load_vec3(rdram, struck + cr::lead_point);
    for (uint32_t corner = 0; corner < 4; ++corner) {
        set_args(ctx, striker + cr::body_point_local + cr::vec3 * corner, s.world, striker + cr::orientation_copy);
        vector_transform_8006929C(rdram, ctx);
        const Vec3 w = load_vec3(rdram, s.world);
        store_vec3(rdram, s.offset, sub({w.x + striker_lead.x, w.y + striker_lead.y, w.z + striker_lead.z}, struck_lead));
        vector_products(rdram, ctx, s.offset, s.local, struck + cr::orientation_copy);
        set_args(ctx, struck, s.local, float_bits(h));
        car_point_in_box_8006EBC8(rdram, ctx);
        if (v0_u32(ctx) != 0) {
            frame.set_stack_arg(rdram, 4, s.local);
            frame.set_stack_arg(rdram, 5, float_bits(h));
            set_args(ctx, car, striker, struck, s.separation);
            call_by_address(rdram, ctx, car_car_collision);
            return true;
        }
    }
    return false;
}

PairScratch pair_scratch(const GameStackFrame& frame) {
    return {frame.address(0x20), frame.address(0x2C), frame.address(0x38), frame.address(0x44)};
}

} // namespace

extern "C" void hypot2_8006EF10(uint8_t*, GameContext* ctx) {
    const float a = freg(ctx, 12), b = freg(ctx, 14);
    set_freg(ctx, 0, std::sqrt(a * a + b * b));
}

extern "C" void vector_flatten_normalize_8006EF28(uint8_t* rdram, GameContext* ctx) {
    const uint32_t v = a_u32(ctx, reg::a0);
    game_float(rdram, v + 4) = 0.0f;
    const float x = f32(rdram, v), z = f32(rdram, v + 8);
    const float length = std::sqrt(x * x + z * z);
    if (length != 0.0f) {
        game_float(rdram, v) = x / length;
        game_float(rdram, v + 8) = z / length;
    }
    set_freg(ctx, 0, f32(rdram, v + 8));
}

extern "C" void car_point_in_box_8006EBC8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const Vec3 p = load_vec3(rdram, a_u32(ctx, reg::a1));
    const float h = bits_float(a_u32(ctx, reg::a2));
    const Vec3 high = load_vec3(rdram, car + cr::body_point_local);
    const Vec3 low = load_vec3(rdram, car + cr::body_point_local + cr::vec3 * 3);
    const bool inside = low.x <= p.x && p.x <= high.x && k::box_floor <= p.y && p.y <= h && low.z <= p.z && p.z <= high.z;
    set_reg(ctx, reg::v0, inside ? 1 : 0);
}

extern "C" void car_scenery_contacts_8006EF94(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x88);
    const uint32_t d_address = frame.address(0x20), local = frame.address(0x2C), contact_frame = frame.address(0x38);
    const uint32_t moving = frame.address(0x5C), force = frame.address(0x68), world = frame.address(0x74);
    const Vec3 lead = load_vec3(rdram, car + cr::lead_point);
    const float car_radius = f32(rdram, car + cr::car_radius);
    const uint32_t orientation = car + cr::orientation_copy;
    const Vec3 corner0 = load_vec3(rdram, car + cr::body_point_local);
    const float corner1_x = f32(rdram, car + cr::body_point_local + cr::vec3);
    const float corner2_z = f32(rdram, car + cr::body_point_local + cr::vec3 * 2 + 8);

    const int32_t groups = int32_t(game_word(rdram, k::scenery_group_count));
    for (int32_t g = 0; g < groups; ++g) {
        const uint32_t group = k::scenery_groups + k::scenery_group_size * uint32_t(g);
        const Vec3 to_group = sub(lead, load_vec3(rdram, group + k::group_centre));
        if (!(std::sqrt(f32(rdram, group + k::group_radius_sq)) + f32(rdram, k::group_reach_margin) >
              std::sqrt(length_sq(to_group)))) {
            continue;
        }
        for (uint32_t i = game_byte(rdram, group + k::group_first); i != k::chain_end;
             i = game_byte(rdram, k::scenery_object_next + i)) {
            const uint32_t object = game_word(rdram, k::scenery_object_table + 4 * i);
            const float object_radius = f32(rdram, object + k::object_radius);
            Vec3 d = sub(lead, load_vec3(rdram, object + k::object_base));
            const float r = object_radius + car_radius;
            if (!(std::fabs(d.x) <= r && std::fabs(d.z) <= r && 0.0f <= d.y &&
                  d.y <= car_radius + f32(rdram, object + k::object_height))) {
                continue;
            }
            d.y = 0.0f;
            store_vec3(rdram, d_address, d);
            vector_products(rdram, ctx, d_address, local, orientation);
            const Vec3 l = load_vec3(rdram, local);
            if (!(l.z <= corner0.z + object_radius && l.z >= corner2_z - object_radius &&
                  l.x <= corner0.x + object_radius && l.x >= corner1_x - object_radius)) {
                continue;
            }
            set_args(ctx, d_address);
            vector_flatten_normalize_8006EF28(rdram, ctx);
            const Vec3 n = load_vec3(rdram, d_address);
            store_vec3(rdram, contact_frame, {-n.z, 0.0f, n.x});
            store_vec3(rdram, contact_frame + 12, {n.x, 0.0f, n.z});
            copy_words(rdram, contact_frame + 24, k::contact_frame_row2, 3);
            vector_products(rdram, ctx, car + cr::world_velocity, moving, contact_frame);
            const Vec3 v = load_vec3(rdram, moving);
            if (!(v.y < 0.0f)) {
                continue;  // moving away: left alone even when they overlap
            }
            const float s = f32(rdram, k::scenery_push);
            const Vec3 position = load_vec3(rdram, car + cr::position);
            store_vec3(rdram, car + cr::position, {position.x + n.x * s, position.y + n.y * s, position.z + n.z * s});
            const float scale = f32(rdram, car + cr::wheel_coupling) * f32(rdram, car + cr::inverse_step_time);
            const float tangent = f32(rdram, k::scenery_tangent_factor), normal = f32(rdram, k::scenery_normal_factor);
            store_vec3(rdram, force, {-v.x * scale * tangent, -v.y * scale * normal, -v.z * scale * tangent});
            set_args(ctx, force, world, contact_frame);
            vector_transform_8006929C(rdram, ctx);
            vector_products(rdram, ctx, world, force, orientation);
            const Vec3 f = load_vec3(rdram, force), sum = load_vec3(rdram, car + cr::collision_force);
            store_vec3(rdram, car + cr::collision_force, {sum.x + f.x, sum.y + f.y, sum.z + f.z});
        }
    }
}

extern "C" void car_mover_contacts_8006EC78(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t slot = uint32_t(s16_at(rdram, car + cr::car_index));
    if (game_byte(rdram, wrecks::slot_surface_records + wrecks::slot_surface_record_size * slot) != 8) {
        return;
    }
    SavedRegisters saved(ctx, fpr_register(20), fpr_register(24));  // the box height and reach
    GameStackFrame frame(ctx, 0x58);
    const PairScratch scratch = pair_scratch(frame);
    set_freg(ctx, 24, k::mover_reach);
    set_freg(ctx, 20, k::mover_box_height);
    corvane_mover_sizes(rdram, ctx);
    const float reach = freg(ctx, 24), height = freg(ctx, 20);

    const int32_t movers = s8_at(rdram, path_movers::count);
    const uint32_t first = game_word(rdram, path_movers::first_car);
    const Vec3 lead = load_vec3(rdram, car + cr::lead_point);
    const float limit = f32(rdram, car + cr::car_radius) + reach;
    for (int32_t m = 0; m < movers; ++m) {
        const uint32_t mover = first + cr::size * uint32_t(m);
        const Vec3 d = sub(lead, load_vec3(rdram, mover + cr::lead_point));
        if (length_sq(d) > limit * limit) {
            continue;
        }
        store_vec3(rdram, mover + cr::collision_force, {0.0f, 0.0f, 0.0f});
        game_float(rdram, mover + cr::extra_forward_force) = 0.0f;
        store_vec3(rdram, scratch.separation, d);
        if (corner_in_box(rdram, ctx, frame, scratch, car, car, mover, height)) {
            return;
        }
    }
}

extern "C" void car_object_contacts_8006F3C0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    car_scenery_contacts_8006EF94(rdram, ctx);
    const int32_t kind = int32_t(game_word(rdram, k::race_kind));
    if (kind == 3 || (game_byte(rdram, k::contacts_off) != 0 && kind != 2)) {
        return;
    }
    SavedRegisters saved(ctx, reg::s2, reg::s3);  // the pair, for the ghost filters
    set_reg(ctx, reg::s3, car);
    set_reg(ctx, reg::t9, uint32_t(int32_t(s16_at(rdram, car + cr::collision_enabled))));
    ghost_contact_filter_self(rdram, ctx);
    if (a_u32(ctx, reg::t9) == 0) {
        return;
    }
    set_args(ctx, car);
    car_mover_contacts_8006EC78(rdram, ctx);

    GameStackFrame frame(ctx, 0x58);
    const PairScratch scratch = pair_scratch(frame);
    for (uint32_t other = car + cr::size; other < cars_end; other += cr::size) {
        set_reg(ctx, reg::s2, other);
        set_reg(ctx, reg::t0, uint32_t(int32_t(s16_at(rdram, other + cr::car_active))));
        ghost_contact_filter_other(rdram, ctx);
        if (a_u32(ctx, reg::t0) == 0 || s16_at(rdram, other + cr::collision_enabled) == 0) {
            continue;
        }
        const Vec3 d = sub(load_vec3(rdram, car + cr::lead_point), load_vec3(rdram, other + cr::lead_point));
        const float reach = f32(rdram, car + cr::car_radius) + f32(rdram, other + cr::car_radius);
        if (length_sq(d) > reach * reach) {
            continue;
        }
        store_vec3(rdram, scratch.separation, d);
        if (!corner_in_box(rdram, ctx, frame, scratch, car, car, other, k::car_box_height)) {
            corner_in_box(rdram, ctx, frame, scratch, car, other, car, k::car_box_height);
        }
    }
}
