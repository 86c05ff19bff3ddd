// The track's placed objects (barriers, gates, items with a reaction) and the trigger zones that
// group them: their reset before a track is read, their models, hiding and timers once the
// instances exist, and each race frame the objects a car touches, whose reaction routines run.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t objects = 0x800D'58E0u, object_size = 108, object_capacity = 130;
constexpr uint32_t object_count = 0x800D'9C08u;
constexpr uint32_t default_zones = 0x800D'8FC0u, zone_size = 52, zone_capacity = 130;
constexpr uint32_t zone_count = 0x800D'97E4u;

// Placed object fields.
constexpr uint32_t o_next = 0x00, o_instance = 0x04, o_orientation = 0x08, o_position = 0x2C, o_state = 0x38;
constexpr uint32_t o_kind = 0x52, o_radius = 0x54, o_reaction = 0x58, o_timer = 0x5C, o_active = 0x60;
constexpr uint32_t o_model_kind = 0x62, o_counters = 0x64;
// Trigger zone fields.
constexpr uint32_t z_kind = 0x00, z_radius = 0x04, z_centre = 0x08, z_first = 0x2C;

constexpr int32_t every_car_kind = 0x73C, hidden_kind = 0x717, optional_kind = 0x777;
constexpr int32_t timed_kind_a = 0x755, timed_kind_b = 0x756, sweep_kind_a = 0x730, sweep_kind_b = 0x722;
constexpr int32_t pointed_kind = 0x77F;

constexpr uint32_t model_ids = 0x8010'C480u;
constexpr uint32_t optional_visible = 0x8010'C17Cu;
constexpr uint32_t timed_state_start = 0x800C'FB68u;
constexpr uint32_t radius_margin = 0x800C'FBA8u;
constexpr uint32_t contact_point_a = 0x800C'55F8u, contact_point_b = 0x800C'5604u;
constexpr uint32_t sweep_lengths = 0x800C'FB98u;
constexpr uint32_t game_clock = 0x8011'7488u;
constexpr uint32_t timed_list = 0x8011'244Cu;
constexpr uint32_t callback_table_length = 0x800E'79B0u, callback_table = 0x800E'79B4u;

constexpr uint32_t timer_node_alloc_routine = 0x8005'E7ECu;
constexpr uint32_t vector_products_routine = 0x8005'4454u;

uint32_t object_address(uint32_t k) { return objects + object_size * k; }
uint32_t car_object(int32_t car) { return player_record::address(uint32_t(car)); }

Vec3 plus(Vec3 a, float dx, float dy, float dz) { return {a.x + dx, a.y + dy, a.z + dz}; }

// Whether the point touches the car's box, enlarged by `e` across and along.
bool box_touches(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, int32_t car, Vec3 q, float e) {
    const uint32_t object = car_object(car);
    store_vec3(rdram, frame.address(0x20), sub(q, load_vec3(rdram, object)));
    set_args(ctx, frame.address(0x20), frame.address(0x30), object + 0x24);
    call_by_address(rdram, ctx, vector_products_routine);
    const Vec3 local = load_vec3(rdram, frame.address(0x30));
    const float height = float(double(local.y) - 1.25);
    return std::fabs(local.z) < 7.0f + e && std::fabs(local.x) < 3.5f + e && std::fabs(height) < 2.25f;
}

bool in_radius(uint8_t* rdram, GameContext* ctx, int32_t car, uint32_t point, float radius) {
    set_args(ctx, uint32_t(car), point, 0);
    set_freg(ctx, 12, radius);
    car_in_radius_8008B95C(rdram, ctx);
    return v0_u32(ctx) != 0;
}

void react(uint8_t* rdram, GameContext* ctx, uint32_t object, int32_t car) {
    set_args(ctx, object, uint32_t(car));
    call_by_address(rdram, ctx, game_word(rdram, object + o_reaction));
}

} // namespace

extern "C" void ambient_sounds_clear_8008BC44(uint8_t* rdram, GameContext*) { game_half(rdram, 0x800D'0F88u) = 0; }

extern "C" void race_counts_clear_8008BC50(uint8_t* rdram, GameContext*) {
    game_word(rdram, 0x8010'D3ACu) = 0;
    game_word(rdram, 0x8010'F800u) = 0;
}

extern "C" void track_objects_reset_8008BC64(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    collectibles_reset_hook(rdram, ctx);
    game_word(rdram, callback_table_length) = 0x31;
    game_word(rdram, callback_table) = 0x800C'526Cu;
    race_counts_clear_8008BC50(rdram, ctx);
    ambient_sounds_clear_8008BC44(rdram, ctx);
    game_byte(rdram, 0x800D'9D38u) = 0;
    game_byte(rdram, 0x800D'9DB8u) = 0;
    game_half(rdram, object_count) = 0;
    for (uint32_t k = 0; k < object_capacity; ++k) {
        const uint32_t o = object_address(k);
        game_word(rdram, o + o_next) = 0;
        game_word(rdram, o + o_instance) = 0xFFFF'FFFFu;
        for (uint32_t i = 0; i < 6; ++i) game_float(rdram, o + o_state + 4 * i) = 0.0f;
        game_half(rdram, o + o_kind) = 0xFFFF;
        game_byte(rdram, o + o_active) = 0;
        game_half(rdram, o + o_model_kind) = 0xFFFF;
        for (uint32_t i = 0; i < 3; ++i) game_half(rdram, o + o_counters + 2 * i) = 0;
    }
    game_half(rdram, zone_count) = 0;
    set_reg(ctx, reg::a2, default_zones);
    zone_buffer_reset_hook(rdram, ctx);
    const uint32_t zones = a_u32(ctx, reg::a2);
    for (uint32_t z = 0; z < zone_capacity; ++z) {
        for (uint32_t i = 0; i < zone_size; i += 4) game_word(rdram, zones + zone_size * z + i) = 0;
    }
}

extern "C" void track_objects_models_assign_8008A01C(uint8_t* rdram, GameContext* ctx) {
    SavedRegisters saved(ctx, reg::s0);
    GameStackFrame frame(ctx, 0x20);
    for (int32_t k = 0; k < s16_at(rdram, object_count); ++k) {
        const uint32_t o = object_address(uint32_t(k));
        const int32_t instance = int32_t(game_word(rdram, o + o_instance));
        if (instance < 0 || s16_at(rdram, o + o_kind) < 0) {
            continue;
        }
        const uint32_t record = instance_record::address(instance);
        const int32_t model_kind = s16_at(rdram, o + o_model_kind);
        set_reg(ctx, reg::s0, o);
        set_reg(ctx, reg::t3, record);
        set_reg(ctx, reg::a0, game_half(rdram, model_ids + 2 * uint32_t(model_kind)));
        corvane_model_hook(rdram, ctx);
        collectibles_model_hook(rdram, ctx);
        game_half(rdram, record + instance_record::model) = uint16_t(a_u32(ctx, reg::a0));
        if (model_kind == hidden_kind || (model_kind == optional_kind && game_byte(rdram, optional_visible) == 0)) {
            game_word(rdram, record + instance_record::flags) |= 0x8000;
        }
        if ((model_kind == timed_kind_a || model_kind == timed_kind_b) && game_byte(rdram, o + o_active) == 1) {
            call_by_address(rdram, ctx, timer_node_alloc_routine);
            const uint32_t node = v0_u32(ctx);
            game_float(rdram, o + 0x48) = f32(rdram, timed_state_start);
            game_half(rdram, o + 0x66) = 0;
            if (node != 0) {
                game_word(rdram, node + 0x04) = 0;
                game_word(rdram, node + 0x10) = o;
                game_word(rdram, node + 0x18) = game_word(rdram, o + o_timer);
                game_float(rdram, node + 0x14) = f32(rdram, game_clock);
                game_word(rdram, node + 0x00) = game_word(rdram, timed_list);
                game_word(rdram, timed_list) = node;
            }
        }
    }
}

extern "C" void car_in_radius_8008B95C(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = s16_reg(ctx, reg::a0);
    const uint32_t point = a_u32(ctx, reg::a1), out = a_u32(ctx, reg::a2);
    const float radius = freg(ctx, 12);
    if (s16_at(rdram, car_record::address(uint32_t(car)) + car_record::collision_enabled) == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    const Vec3 d = sub(load_vec3(rdram, car_object(car)), load_vec3(rdram, point));
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    const float reach = radius + f32(rdram, radius_margin);
    const float margin = squared - reach * reach;
    if (out != 0) {
        game_float(rdram, out) = margin;
    }
    set_reg(ctx, reg::v0, margin <= 0.0f ? 1 : 0);
}

extern "C" void car_object_contact_8008B0CC(uint8_t* rdram, GameContext* ctx) {
    for (auto* hook : {ghost_contact_hook, corvane_contact_hook, collectibles_contact_hook}) {
        if (hook(rdram, ctx) != 0) {
            return;
        }
    }
    const int32_t car = s16_reg(ctx, reg::a0);
    const uint32_t o = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x70);
    auto answer = [&](bool touched) { set_reg(ctx, reg::v0, touched ? 1 : 0); };
    const int32_t kind = s16_at(rdram, o + o_kind);
    const float e = kind == timed_kind_a ? 2.0f : kind == timed_kind_b ? 2.5f : 0.0f;
    Vec3 p = load_vec3(rdram, o + o_position);
    if (kind == timed_kind_b || kind == sweep_kind_a || kind == sweep_kind_b) p.y += 1.0f;
    if (kind == timed_kind_a) p.y += 2.0f;
    if (kind == pointed_kind) p = load_vec3(rdram, contact_point_a);
    if (box_touches(rdram, ctx, frame, car, p, e)) return answer(true);

    if (kind == sweep_kind_a || kind == sweep_kind_b) {
        matrix3_copy(rdram, ctx, o + o_orientation, frame.address(0x40));
        const float m0 = f32(rdram, frame.address(0x40)), m2 = f32(rdram, frame.address(0x48));
        const float m8 = f32(rdram, frame.address(0x60));
        const float s = m0 / m8;
        const float dx = m0 / s, dz = m2 / s;
        const double per_unit = game_double(rdram, sweep_lengths + (kind == sweep_kind_a ? 0 : 8));
        for (float length = float(per_unit * double(s)); length > 0.0f; length -= 7.0f) {
            if (box_touches(rdram, ctx, frame, car, {p.x + dx * length, p.y, p.z + dz * length}, e)) return answer(true);
            if (box_touches(rdram, ctx, frame, car, {p.x - dx * length, p.y, p.z - dz * length}, e)) return answer(true);
        }
    }
    if (kind == pointed_kind && box_touches(rdram, ctx, frame, car, load_vec3(rdram, contact_point_b), e)) return answer(true);
    if (kind == timed_kind_a || kind == timed_kind_b) {
        p = plus(p, 0, 4.0f, 0);
        if (box_touches(rdram, ctx, frame, car, p, e)) return answer(true);
        if (kind == timed_kind_b && box_touches(rdram, ctx, frame, car, plus(p, 0, 4.0f, 0), e)) return answer(true);
    }
    answer(false);
}

extern "C" void track_object_triggers_update_8008BA68(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = s16_reg(ctx, reg::a0);
    SavedRegisters saved(ctx, reg::s6);
    GameStackFrame frame(ctx, 0x30);
    set_reg(ctx, reg::s6, default_zones);
    zone_buffer_triggers_hook(rdram, ctx);
    const uint32_t zones = a_u32(ctx, reg::s6);
    for (int32_t z = 0; z < s16_at(rdram, zone_count); ++z) {
        const uint32_t zone = zones + zone_size * uint32_t(z);
        if (game_word(rdram, zone + z_first) != 0 && s16_at(rdram, zone + z_kind) == every_car_kind) {
            for (uint32_t o = game_word(rdram, zone + z_first); o != 0; o = game_word(rdram, o + o_next)) {
                if (game_byte(rdram, o + o_active) != 0 && s16_at(rdram, o + o_model_kind) == every_car_kind) {
                    react(rdram, ctx, o, car);
                }
            }
        }
        if (!in_radius(rdram, ctx, car, zone + z_centre, f32(rdram, zone + z_radius))) {
            continue;
        }
        for (uint32_t o = game_word(rdram, zone + z_first); o != 0; o = game_word(rdram, o + o_next)) {
            if (game_byte(rdram, o + o_active) == 0 || !in_radius(rdram, ctx, car, o + o_position, f32(rdram, o + o_radius))) {
                continue;
            }
            set_args(ctx, uint32_t(car), o);
            car_object_contact_8008B0CC(rdram, ctx);
            if (v0_u32(ctx) != 0) {
                react(rdram, ctx, o, car);
            }
        }
    }
}
