#pragma once
// Calls that the per-car visual steps, the effect slot pool and the track props make into the
// instance, vector and polygon routines, with their argument registers. They go through the
// function lookup, so that a test can stand in for any of them. Callers open their own game
// stack frame first: several of these routines store their arguments in the caller's slots.
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_a/float_calls.hpp"
#include "ozarur/game_memory.hpp"

namespace gamecode::effects {

using main_a::freg;
using main_a::set_freg;
using ozarur::game_byte;
using ozarur::game_double;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace routine {
inline constexpr uint32_t node_variant_set = 0x8005'3BE4u;
inline constexpr uint32_t polygon_set = 0x8005'3D28u;
inline constexpr uint32_t instance_tree_hide = 0x8005'8D1Cu;
inline constexpr uint32_t instance_tree_show = 0x8005'8ED4u;
inline constexpr uint32_t instance_mark_all_views = 0x8005'90ACu;
inline constexpr uint32_t float_matrix_build = 0x8005'9274u;
inline constexpr uint32_t instance_transform_aim = 0x8005'93F4u;
inline constexpr uint32_t vector_transform_mirrored = 0x8005'9AE0u;
inline constexpr uint32_t instance_transform_set = 0x8005'A2D8u;
inline constexpr uint32_t matrix3_scale = 0x8005'A340u;
inline constexpr uint32_t angles_to_matrix = 0x8005'A3B4u;
inline constexpr uint32_t instance_lod_image_set = 0x8005'A4C0u;
inline constexpr uint32_t instance_mark_view = 0x8005'A528u;
inline constexpr uint32_t matrix_rotate_z = 0x8005'ADFCu;
inline constexpr uint32_t model_lookup = 0x8005'BE3Cu;
inline constexpr uint32_t float_atan2 = 0x8005'C8E8u;
inline constexpr uint32_t vector_to_angles = 0x8005'CB74u;
inline constexpr uint32_t sound_effect_request = 0x8005'E250u;
inline constexpr uint32_t rotation_from_angles = 0x8005'EBCCu;
inline constexpr uint32_t block_bitmap_mark = 0x8005'F338u;
} // namespace routine

inline float now(uint8_t* rdram) { return game_float(rdram, effect_pool::timer_game_time); }
inline int32_t s32_at(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }

// The slot's instance word, and its car: the full word or the low half some steps read.
inline int32_t slot_instance(uint8_t* rdram, uint32_t slot) { return s32_at(rdram, slot + effect_slot::instance); }
inline int32_t slot_car(uint8_t* rdram, uint32_t slot) { return s32_at(rdram, slot + effect_slot::car); }
inline int32_t slot_car_half(uint8_t* rdram, uint32_t slot) { return s16_at(rdram, slot + effect_slot::car_half); }

inline uint32_t instance_address(int32_t instance) { return instance_record::address(instance); }
inline uint32_t& instance_flags(uint8_t* rdram, int32_t instance) {
    return game_word(rdram, instance_address(instance) + instance_record::flags);
}
inline uint32_t instance_transform(uint8_t* rdram, int32_t instance) {
    return game_word(rdram, instance_address(instance) + instance_record::transform);
}
// Writes a model id into an instance only when it differs.
inline void set_model(uint8_t* rdram, int32_t instance, int16_t id) {
    uint16_t& model = game_half(rdram, instance_address(instance) + instance_record::model);
    if (int16_t(model) != id) {
        model = uint16_t(id);
    }
}
inline void write_model(uint8_t* rdram, int32_t instance, int16_t id) {
    game_half(rdram, instance_address(instance) + instance_record::model) = uint16_t(id);
}
inline int16_t model_id(uint8_t* rdram, int32_t number) { return s16_at(rdram, effect_pool::model_id_table + 2 * uint32_t(number)); }
inline int16_t texture_id(uint8_t* rdram, int32_t number) {
    return s16_at(rdram, effect_pool::texture_id_table + 2 * uint32_t(number));
}

// The blink rule: bit 0x400 (hidden in every view) toggles each step while blinking, else clears.
inline void blink(uint8_t* rdram, int32_t instance, bool on) {
    uint32_t& flags = instance_flags(rdram, instance);
    flags = on ? flags ^ instance_record::mark_all_views : flags & ~instance_record::mark_all_views;
}

inline void call(uint8_t* rdram, GameContext* ctx, uint32_t vram, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_args(ctx, a0, a1, a2);
    call_by_address(rdram, ctx, vram);
}

inline void hide(uint8_t* rdram, GameContext* ctx, int32_t instance, int32_t mode, uint32_t mask) {
    call(rdram, ctx, routine::instance_tree_hide, uint32_t(instance), uint32_t(mode), mask);
}
inline void show(uint8_t* rdram, GameContext* ctx, int32_t instance, int32_t mode, uint32_t mask) {
    call(rdram, ctx, routine::instance_tree_show, uint32_t(instance), uint32_t(mode), mask);
}

// The two markers take their clear flag in s0 and leave it there; the caller's s0 is kept.
inline void mark_all_views(uint8_t* rdram, GameContext* ctx, bool clear, uint32_t record) {
    SavedRegisters saved(ctx, reg::s0);
    set_reg(ctx, reg::s0, clear ? 1 : 0);
    set_reg(ctx, reg::a3, record);
    call_by_address(rdram, ctx, routine::instance_mark_all_views);
}
inline void mark_view(uint8_t* rdram, GameContext* ctx, bool clear, int32_t view, uint32_t record) {
    SavedRegisters saved(ctx, reg::s0);
    set_reg(ctx, reg::s0, clear ? 1 : 0);
    set_reg(ctx, reg::a3, uint32_t(view));
    set_reg(ctx, reg::t0, record);
    call_by_address(rdram, ctx, routine::instance_mark_view);
}

inline void transform_set(uint8_t* rdram, GameContext* ctx, int32_t instance, uint32_t position, uint32_t matrix) {
    call(rdram, ctx, routine::instance_transform_set, uint32_t(instance), position, matrix);
}
inline void matrix_copy(uint8_t* rdram, GameContext* ctx, uint32_t source, uint32_t destination) {
    call(rdram, ctx, routine_address::matrix3_copy, source, destination, 0);
}
inline void lod_image_set(uint8_t* rdram, GameContext* ctx, int32_t instance, uint32_t image) {
    call(rdram, ctx, routine::instance_lod_image_set, uint32_t(instance), image, uint32_t(-1));
}
inline void node_variant_set(uint8_t* rdram, GameContext* ctx, int16_t node, int32_t entry, int16_t value) {
    call(rdram, ctx, routine::node_variant_set, uint32_t(int32_t(node)), uint32_t(entry), uint32_t(int32_t(value)));
}
// a0 angles (x, y, z), a1 matrix.
inline void rotation_from_angles(uint8_t* rdram, GameContext* ctx, uint32_t angles, uint32_t matrix) {
    call(rdram, ctx, routine::rotation_from_angles, angles, matrix, 0);
}

inline void release(uint8_t* rdram, GameContext* ctx, uint32_t slot, bool unlink) {
    set_args(ctx, slot, unlink ? 1 : 0);
    effect_slot_release_8005ACC8(rdram, ctx);
}

// The records of car c.
inline uint32_t player_of(int32_t c) { return player_record::address(uint32_t(c)); }
inline uint32_t car_of(int32_t c) { return car_record::address(uint32_t(c)); }
inline uint32_t state_bits(uint8_t* rdram, uint32_t player) { return game_word(rdram, player + player_record::state_bits); }
inline int32_t view_of(uint8_t* rdram, uint32_t player) { return s8_at(rdram, player + player_record::view_index); }
inline int32_t views_showing(uint8_t* rdram, uint32_t player) { return s8_at(rdram, player + player_record::view_count); }

// The damage level of zone k in a player's state bits.
inline uint32_t damage_level(uint8_t* rdram, uint32_t state, uint32_t k) {
    return (state & game_word(rdram, player_record::damage_zone_masks + 4 * k)) >>
           (game_byte(rdram, player_record::damage_zone_shifts + k) & 31);
}

} // namespace gamecode::effects
