// Wheel and body-point contacts of one car, in single precision in the game's order of
// operations. The polygon lists go to the probes' scratch blocks through the records natives,
// which compare the index arrays' frame offsets (164 for the wheel probe, 244 for the body point).
#include "gamecode/main_b/wheel_contacts.hpp"

#include <algorithm>
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/curved_surfaces.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/track_collision.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace tc = gamecode::track_collision;
namespace k = gamecode::wheel_contacts;

namespace {

constexpr uint32_t sound_effect_play = 0x8006'4908u;  // a0 request code
constexpr uint32_t car_object_contacts = 0x8006'F3C0u;  // a0 car

uint32_t surface_type(uint32_t flags) { return flags & tc::polygon::surface_type_mask; }
bool one_sided(uint32_t type) {
    return type == tc::polygon::surface_one_sided_a || type == tc::polygon::surface_one_sided_b;
}

// The expanded polygon list of the cell under a point: the leaf found (0 none), the list in its
// scratch block and its length (0 when the cell has none).
struct CellList {
    uint32_t leaf = 0, array = 0, count = 0;
};

using OffsetHook = void (*)(uint8_t*, GameContext*);
using RedirectHook = void (*)(uint8_t*, GameContext*, int64_t*);

// The cell query, the quadrant's list offset (the extension hook reads it in `offset_register`)
// and the expansion into the array at `own_array` of the caller's frame, which the records
// native swaps for the probe's block.
CellList cell_list(uint8_t* rdram, GameContext* ctx, uint32_t point, uint32_t bias_x, uint32_t bias_z, uint32_t start,
                   uint32_t quadrant, OffsetHook offset_hook, int offset_register, uint32_t own_array,
                   RedirectHook redirect, int32_t hint) {
    CellList cell;
    float x = f32(rdram, point), z = f32(rdram, point + 8);
    if (x < 0.0f) {
        x -= f32(rdram, bias_x);
    }
    if (z < 0.0f) {
        z -= f32(rdram, bias_z);
    }
    set_reg(ctx, reg::t0, point);
    set_reg(ctx, reg::a1, uint32_t(trunc_to_s32(x)));
    set_reg(ctx, reg::a2, uint32_t(trunc_to_s32(z)));
    collision_ext_cell_coords(rdram, ctx);
    set_args(ctx, start, uint32_t(s16_reg(ctx, reg::a1)), uint32_t(s16_reg(ctx, reg::a2)), quadrant);
    collision_cell_query_8006CE28(rdram, ctx);
    cell.leaf = v0_u32(ctx);
    if (cell.leaf == 0) {
        return cell;
    }
    const uint32_t q = game_half(rdram, quadrant);
    set_reg(ctx, reg::t8, q);
    set_reg(ctx, offset_register, game_half(rdram, cell.leaf + tc::node::quadrant + 2 * q));
    offset_hook(rdram, ctx);
    const uint32_t offset = a_u32(ctx, offset_register);
    if (offset == 0) {
        return cell;
    }
    const uint32_t list = game_word(rdram, tc::collision_cell_lists) + offset;
    cell.count = game_byte(rdram, list);
    set_reg(ctx, reg::a1, own_array);
    redirect(rdram, ctx, &ctx->gpr[reg::a1]);
    set_reg(ctx, reg::a0, cell.count);
    set_reg(ctx, reg::a2, list + 1);
    set_reg(ctx, reg::t0, uint32_t(hint));
    cell_list_expand_8006CCEC(rdram, ctx);
    set_reg(ctx, reg::a1, own_array);
    redirect(rdram, ctx, &ctx->gpr[reg::a1]);
    cell.array = a_u32(ctx, reg::a1);
    return cell;
}

// The ghost-car filter may drop polygons from the list (a2 list, t1 count, a0 car).
void filter_ghost_polygons(uint8_t* rdram, GameContext* ctx, uint32_t car, CellList& cell) {
    set_reg(ctx, reg::a0, car);
    set_reg(ctx, reg::a2, cell.array);
    set_reg(ctx, reg::t1, cell.count);
    ghost_polygon_filter(rdram, ctx);
    cell.count = std::min<uint32_t>(a_u32(ctx, reg::t1), cell.count);
}

// collision_polygon_test with its register arguments; true on a hit, h in the bound word.
bool polygon_test(uint8_t* rdram, GameContext* ctx, uint32_t polygon, uint32_t point, uint32_t second, float lower,
                  uint32_t bound, uint32_t local, uint32_t frame_out) {
    set_reg(ctx, reg::s2, polygon);
    set_reg(ctx, reg::t1, point);
    set_reg(ctx, reg::s4, second);
    set_freg(ctx, 22, lower);
    set_reg(ctx, reg::s6, bound);
    set_reg(ctx, reg::s0, local);
    set_reg(ctx, reg::s3, frame_out);
    collision_polygon_test_8006C670(rdram, ctx);
    return v0_u32(ctx) != 0;
}

void tube_refine(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t polygon, uint32_t section,
                 uint32_t point, uint32_t local, uint32_t frame_out, float bound, uint32_t index) {
    frame.set_stack_arg(rdram, 4, frame_out);
    frame.set_stack_arg(rdram, 5, float_bits(bound));
    frame.set_stack_arg(rdram, 6, index);
    set_args(ctx, polygon, section, point, local);
    tube_refine_8006C2B8(rdram, ctx);
}

// A surface may wreck the car only while it races under the game's control and has not stopped.
bool surface_may_wreck(uint8_t* rdram, uint32_t car) {
    const uint32_t player = pr::address(uint32_t(s16_at(rdram, car + cr::car_index)));
    return game_byte(rdram, player + pr::finish_state) == 0 && game_byte(rdram, player + pr::wreck_state) == 0 &&
           s16_at(rdram, car + cr::control_mode) < 0;
}

void surface_wrecks_car(uint8_t* rdram, GameContext* ctx, uint32_t car) {
    game_byte(rdram, car + cr::surface_wreck) = 1;
    set_args(ctx, uint32_t(int32_t(s16_at(rdram, car + cr::car_index))), 1);
    car_wreck_8006E1A8(rdram, ctx);
}

void play_wreck_sound(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, k::wreck_sound);
    call_by_address(rdram, ctx, sound_effect_play);
}

void add_vec3(uint8_t* rdram, uint32_t address, Vec3 d) {
    const Vec3 v = load_vec3(rdram, address);
    store_vec3(rdram, address, {v.x + d.x, v.y + d.y, v.z + d.z});
}

} // namespace

extern "C" void vector_dot_row1_8006FC64(uint8_t* rdram, GameContext* ctx) {
    const Vec3 v = load_vec3(rdram, a_u32(ctx, reg::a0)), row = load_vec3(rdram, a_u32(ctx, reg::a1) + 12);
    set_freg(ctx, 0, (v.x * row.x + v.y * row.y) + v.z * row.z);
}

extern "C" void wheel_ground_probe_8006F704(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0), point = a_u32(ctx, reg::a1);
    const uint32_t local_out = a_u32(ctx, reg::a2), kind_out = a_u32(ctx, reg::a3);
    const uint32_t entry_sp = a_u32(ctx, reg::sp);
    const uint32_t frame_out = game_word(rdram, entry_sp + 16);
    const uint32_t wheel = game_word(rdram, entry_sp + 20);
    SavedRegisters saved(ctx, reg::s0, reg::s2, reg::s3, reg::s4, reg::s6, fpr_register(22));
    game_word(rdram, entry_sp) = car;  // the car in the home word, for the natives that read it
    GameStackFrame frame(ctx, 0xF0);
    const uint32_t local = frame.address(0x28), polygon_frame = frame.address(0x34);
    const uint32_t bound = frame.address(0x58), quadrant = frame.address(0x5C);
    const uint32_t node_slot = car + cr::wheel_cell_node + 4 * wheel;
    const uint32_t last_polygon = car + cr::wheel_last_polygon + 2 * wheel;

    set_args(ctx, 0);
    smooth_probe_count_set(rdram, ctx);
    float best = collision_queries::probe_search_start;
    uint32_t best_polygon = 0, section = 0;

    CellList cell = cell_list(rdram, ctx, point, k::wheel_floor_bias_x, k::wheel_floor_bias_z,
                              game_word(rdram, node_slot), quadrant, collision_ext_list_offset_wheel, reg::a3,
                              frame.address(k::wheel_probe_array), records_redirect_slot_wheel_probe,
                              game_half(rdram, last_polygon));
    if (cell.leaf != 0) {
        game_word(rdram, node_slot) = cell.leaf;
    }
    if (cell.count != 0) {
        filter_ghost_polygons(rdram, ctx, car, cell);
        set_args(ctx, cell.count);
        smooth_probe_count_set(rdram, ctx);
    }
    const uint32_t polygons = game_word(rdram, tc::collision_polygons);
    for (uint32_t i = 0; i < cell.count; ++i) {
        const uint32_t index = game_half(rdram, cell.array + 2 * i);
        const uint32_t polygon = polygons + tc::polygon::size * index;
        if (one_sided(surface_type(game_half(rdram, polygon + tc::polygon::flags)))) {
            continue;
        }
        game_float(rdram, bound) = best;
        if (!polygon_test(rdram, ctx, polygon, point, 0, k::probe_lower_bound, bound, local, polygon_frame)) {
            continue;
        }
        const float h = f32(rdram, bound);
        if (k::probe_lower_bound < h && h < best) {  // kept: equal heights keep the earlier polygon
            best = h;
            best_polygon = polygon;
            section = a_u32(ctx, reg::t2);
            copy_words(rdram, local_out, local, 3);
            matrix3_copy(rdram, ctx, polygon_frame, frame_out);
            game_half(rdram, last_polygon) = uint16_t(index);
        }
    }

    bool floor = best_polygon != 0;
    if (floor) {
        set_reg(ctx, reg::a0, car);
        set_reg(ctx, reg::s2, best_polygon);
        mover_object_slot_remember(rdram, ctx);
        const uint32_t flags = game_half(rdram, best_polygon + tc::polygon::flags);
        if (flags & tc::polygon::tube_section) {
            tube_refine(rdram, ctx, frame, best_polygon, section, point, local_out, frame_out,
                        collision_queries::probe_search_start, wheel);
            floor = !(f32(rdram, local_out + 4) < k::probe_lower_bound);
        } else if (flags & tc::polygon::curved_road) {
            frame.set_stack_arg(rdram, 4, frame_out);
            set_args(ctx, best_polygon, section, point, local_out);
            curved_road_refine_8006BDA8(rdram, ctx);
        }
    }
    // The smoothing natives see the floor as s2 polygon (0 none), s0 local point, s3 frame.
    set_reg(ctx, reg::a0, car);
    set_reg(ctx, reg::s2, floor ? best_polygon : 0);
    set_reg(ctx, reg::s0, local_out);
    set_reg(ctx, reg::s3, frame_out);
    if (!floor && smooth_probe_fallback(rdram, ctx) == 0) {
        set_args(ctx, car, wheel);
        brimlow_wheel_air_hook(rdram, ctx);
        game_word(rdram, kind_out) = uint32_t(k::kind_no_floor);
        set_reg(ctx, reg::v1, kind_out);
        converted_surface_forget(rdram, ctx);
        set_reg(ctx, reg::v1, kind_out);
        surface_fx_forget(rdram, ctx);
        game_half(rdram, car + cr::wheel_material + 2 * wheel) = uint16_t(k::kind_no_floor);
        game_half(rdram, car + cr::wheel_surface_value + 2 * wheel) = 0;
        game_half(rdram, car + cr::wheel_polygon_shape + 2 * wheel) = 0;
        const Vec3 p = load_vec3(rdram, point);
        store_vec3(rdram, local_out, {p.x, p.y + k::no_floor_depth, p.z});
        matrix3_copy(rdram, ctx, k::no_floor_frame, frame_out);
        return;
    }

    uint32_t polygon = a_u32(ctx, reg::s2);
    set_reg(ctx, reg::v0, polygon != 0 ? game_half(rdram, polygon + tc::polygon::flags) : 0);
    vessik::smooth_ground_probe(rdram, ctx);
    polygon = a_u32(ctx, reg::s2);
    const uint32_t flags = polygon != 0 ? game_half(rdram, polygon + tc::polygon::flags) : 0;
    const uint32_t kind = surface_type(flags);
    game_word(rdram, kind_out) = kind;

    set_reg(ctx, reg::t6, (flags >> tc::polygon::material_shift) & 0xF);
    smooth_contact_trace(rdram, ctx);
    set_reg(ctx, reg::v1, kind_out);
    custom_surface_material(rdram, ctx);
    game_half(rdram, car + cr::wheel_material + 2 * wheel) = uint16_t(a_u32(ctx, reg::t6));
    int32_t value = (flags >> tc::polygon::surface_value_shift) & 0xF;
    if (flags & tc::polygon::negate_surface_value) {
        value = -value;
    }
    game_half(rdram, car + cr::wheel_surface_value + 2 * wheel) = uint16_t(value);
    game_half(rdram, car + cr::wheel_polygon_shape + 2 * wheel) =
        polygon != 0 ? game_half(rdram, polygon + tc::polygon::shape) : 0;

    // Surfaces that destroy a car, seen through the cheat that spares it.
    set_reg(ctx, reg::v1, kind);
    cheat_surface_kind_filter(rdram, ctx);
    const uint32_t filtered = a_u32(ctx, reg::v1);
    if ((filtered == tc::polygon::surface_wreck_sound || filtered == tc::polygon::surface_wrecked_flag ||
         filtered == tc::polygon::surface_wreck) &&
        f32(rdram, local_out + 4) < k::wreck_depth && surface_may_wreck(rdram, car)) {
        if (filtered == tc::polygon::surface_wrecked_flag) {
            game_byte(rdram, car + cr::wrecked) = 1;
        } else {
            surface_wrecks_car(rdram, ctx, car);
            if (filtered == tc::polygon::surface_wreck_sound) {
                play_wreck_sound(rdram, ctx);
            }
        }
    }
}

extern "C" void body_point_contact_8006FC94(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0), point = a_u32(ctx, reg::a1);
    const uint32_t previous = a_u32(ctx, reg::a2), velocity = a_u32(ctx, reg::a3);
    const uint32_t entry_sp = a_u32(ctx, reg::sp);
    const uint32_t index = game_word(rdram, entry_sp + 16);
    if (brimlow_body_contact_hook(rdram, ctx) != 0) {
        return;
    }
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s6, fpr_register(22));
    GameStackFrame frame(ctx, 0x140);
    const uint32_t local = frame.address(0x28), bound = frame.address(0x34), quadrant = frame.address(0x38);
    const uint32_t moving = frame.address(0x3C), force = frame.address(0x48), world = frame.address(0x54);
    const uint32_t car_force = frame.address(0x60), polygon_frame = frame.address(k::body_point_frame);
    const uint32_t orientation = car + cr::orientation;
    set_reg(ctx, reg::s1, car);  // the car, for the contact natives

    CellList cell = cell_list(rdram, ctx, point, k::body_floor_bias_x, k::body_floor_bias_z,
                              game_word(rdram, car + cr::wheel_cell_node + 4 * index), quadrant,
                              collision_ext_list_offset_body, reg::v1, frame.address(k::body_point_array),
                              records_redirect_slot_body_point, 0);
    if (cell.count != 0) {
        filter_ghost_polygons(rdram, ctx, car, cell);
    }
    const uint32_t polygons = game_word(rdram, tc::collision_polygons);
    bool wrecking = false;
    for (uint32_t i = 0; i < cell.count && !wrecking; ++i) {
        const uint32_t polygon = polygons + tc::polygon::size * game_half(rdram, cell.array + 2 * i);
        const uint32_t flags = game_half(rdram, polygon + tc::polygon::flags);
        const uint32_t type = surface_type(flags);
        const bool tube = (flags & tc::polygon::tube_section) != 0;
        game_float(rdram, bound) = tube ? collision_queries::probe_search_start : k::body_bound_flat;
        if (!polygon_test(rdram, ctx, polygon, point, previous, k::probe_lower_bound, bound, local, polygon_frame)) {
            continue;
        }
        float h = f32(rdram, bound);
        if (tube) {
            tube_refine(rdram, ctx, frame, polygon, a_u32(ctx, reg::t2), point, local, polygon_frame, k::contact_height,
                        index);
            h = f32(rdram, local + 4);
        }
        if (!(k::probe_lower_bound < h && h < k::body_reach)) {
            continue;
        }
        vector_products(rdram, ctx, velocity, moving, polygon_frame);
        const Vec3 vl = load_vec3(rdram, moving);
        if (!(vl.y < 0.0f)) {
            continue;
        }
        if (one_sided(type)) {
            set_args(ctx, orientation + 12, polygon_frame);
            vector_dot_row1_8006FC64(rdram, ctx);
            const float tilt = k::one_sided_tilt * freg(ctx, 0);
            if (tilt < 0.0f) {
                h += tilt;
            }
        }
        if (!(h < k::contact_height)) {
            continue;
        }
        contact_rumble(rdram, ctx);
        contact_mark(rdram, ctx);

        const Vec3 normal = load_vec3(rdram, polygon_frame + 12);
        const float depth = k::contact_height - h;
        const Vec3 push{normal.x * depth, normal.y * depth, normal.z * depth};
        add_vec3(rdram, car + cr::position, push);
        add_vec3(rdram, car + cr::lead_point, push);
        for (uint32_t j = 0; j < 4; ++j) {
            add_vec3(rdram, car + cr::body_point_world + cr::vec3 * j, push);
            add_vec3(rdram, car + cr::wheel_point_world + cr::vec3 * j, push);
        }
        if (type == tc::polygon::surface_wreck_sound || type == tc::polygon::surface_wrecked_flag) {
            wrecking = true;
            break;
        }

        const float s = f32(rdram, car + cr::wheel_coupling) * f32(rdram, car + cr::inverse_step_time);
        Vec3 f;
        if (one_sided(type)) {
            f = {-vl.x * s * f32(rdram, k::contact_factor_one_sided_x), -vl.y * s * f32(rdram, k::contact_factor_one_sided_y),
                 -vl.z * s * f32(rdram, k::contact_factor_one_sided_z)};
        } else {
            f = {-vl.x * s * f32(rdram, k::contact_factor_side), -vl.y * s * f32(rdram, k::contact_factor_normal),
                 -vl.z * s * f32(rdram, k::contact_factor_side)};
        }
        store_vec3(rdram, force, f);
        set_args(ctx, force, world, polygon_frame);
        vector_transform_8006929C(rdram, ctx);
        vector_products(rdram, ctx, world, car_force, orientation);
        f = load_vec3(rdram, car_force);
        if (int32_t(game_word(rdram, car + cr::wheel_contact + 4 * index)) == k::kind_off_ground) {
            if (double(f32(rdram, orientation + 16)) > game_double(rdram, k::upright_limit)) {
                f.y *= 0.125f;
            }
            if (std::fabs(f.z) < f32(rdram, k::forward_push_limit)) {
                game_float(rdram, car + cr::air_forward_push) = f32(rdram, car + cr::air_forward_push) + f.z;
                f.z = 0.0f;
            }
        }
        add_vec3(rdram, car + cr::wheel_contact_force + cr::vec3 * index, f);
    }

    if (wrecking && surface_may_wreck(rdram, car)) {
        surface_wrecks_car(rdram, ctx, car);
        const uint32_t slot = uint32_t(s16_at(rdram, car + cr::car_index));
        if (game_byte(rdram, wrecks::slot_surface_records + wrecks::slot_surface_record_size * slot) == 8) {
            play_wreck_sound(rdram, ctx);
        }
    }
    if (previous != 0) {
        copy_words(rdram, previous, point, 3);
    }
}

extern "C" void car_wheel_contacts_800703EC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    brimlow_contacts_begin(rdram, ctx);
    SavedRegisters saved(ctx, reg::s1, reg::s3);  // the car and the wheel, for the contact hooks
    GameStackFrame frame(ctx, 0x60);
    const uint32_t velocity = frame.address(0x20), world = frame.address(0x2C), local = frame.address(0x38);
    set_reg(ctx, reg::s1, car);

    for (uint32_t w = 0; w < 4; ++w) {
        store_vec3(rdram, car + cr::wheel_contact_force + cr::vec3 * w, {0.0f, 0.0f, 0.0f});
    }
    for (uint32_t w = 0; w < 4; ++w) {
        set_reg(ctx, reg::s3, w);
        const Vec3 v = load_vec3(rdram, car + cr::local_velocity);
        const Vec3 spin = cross(load_vec3(rdram, car + cr::body_point_local + cr::vec3 * w),
                                load_vec3(rdram, car + cr::angular_velocity));
        store_vec3(rdram, velocity, {v.x + spin.x, v.y + spin.y, v.z + spin.z});
        set_args(ctx, velocity, world, car + cr::orientation);
        vector_transform_8006929C(rdram, ctx);

        frame.set_stack_arg(rdram, 4, w);
        set_args(ctx, car, car + cr::body_point_world + cr::vec3 * w, car + cr::body_point_previous + cr::vec3 * w, world);
        body_point_contact_8006FC94(rdram, ctx);

        const uint32_t contact = car + cr::wheel_contact + 4 * w;
        frame.set_stack_arg(rdram, 4, car + cr::wheel_ground_frame + cr::mat3 * w);
        frame.set_stack_arg(rdram, 5, w);
        set_args(ctx, car, car + cr::wheel_point_world + cr::vec3 * w, local, contact);
        wheel_ground_probe_8006F704(rdram, ctx);
        vessik::smooth_log_contact(rdram, ctx);
        brimlow_contact_hook(rdram, ctx);

        // The suspension: the wheel follows the floor within three units of travel.
        const uint32_t height = car + cr::wheel_height + 4 * w, travel = car + cr::wheel_travel + 4 * w;
        const float c = f32(rdram, height) - f32(rdram, local + 4);
        const float old_travel = f32(rdram, travel);
        game_float(rdram, travel) = -c;
        const float compression = std::clamp(c, -k::suspension_limit, k::suspension_limit);
        game_float(rdram, car + cr::suspension_compression + 4 * w) = compression;
        if (compression < 0.0f) {
            game_float(rdram, height) = 0.0f;
            game_half(rdram, car + cr::wheel_material + 2 * w) = uint16_t(k::kind_off_ground);
            game_word(rdram, contact) = uint32_t(k::kind_off_ground);
        } else {
            game_float(rdram, height) = compression;
        }
        const float rate = f32(rdram, car + cr::inverse_step_time) * (f32(rdram, travel) - old_travel);
        game_float(rdram, car + cr::wheel_travel_rate + 4 * w) = std::clamp(rate, -k::travel_rate_limit, k::travel_rate_limit);
    }
    brimlow_contacts_end(rdram, ctx);
    set_args(ctx, car);
    call_by_address(rdram, ctx, car_object_contacts);
}
