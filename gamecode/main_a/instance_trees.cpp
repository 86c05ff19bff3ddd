// The mark walks over instance trees and the one-field writers of the instance record.
#include "gamecode/main_a/instance_trees.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_c/car_build_records.hpp"

using namespace gamecode;
using ozarur::game_half;
using ozarur::game_word;
namespace ir = gamecode::instance_record;

namespace {

uint32_t& flags_of(uint8_t* rdram, int32_t i) { return game_word(rdram, ir::address(i) + ir::flags); }
int32_t first_child(uint8_t* rdram, int32_t i) { return int16_t(game_half(rdram, ir::address(i) + ir::first_child)); }
int32_t next_sibling(uint8_t* rdram, int32_t i) { return int16_t(game_half(rdram, ir::address(i) + ir::next_sibling)); }
int32_t instance_arg(const GameContext* ctx) { return int16_t(a_u32(ctx, reg::a0)); }

// The walks call the routine itself for each child subtree, as the game does, so the
// four-player hook runs again on every level (harmlessly: it is idempotent).
void recurse(uint8_t* rdram, GameContext* ctx, GameFunction* walk, int32_t child, int32_t mode, uint32_t mask) {
    set_args(ctx, uint32_t(child), uint32_t(mode), mask);
    walk(rdram, ctx);
}

// Runs the clear flag's choice for one instance: show (mode 0) or hide (mode 1) for `mask`.
void mark_instance(uint8_t* rdram, GameContext* ctx, uint32_t flag, uint32_t record, uint32_t mask) {
    uint32_t index = game_word(rdram, record + 8);
    if (flag != 0) {
        set_args(ctx, index, 0, mask);
        instance_tree_show_80058ED4(rdram, ctx);
    } else {
        set_args(ctx, index, 1, mask);
        instance_tree_hide_80058D1C(rdram, ctx);
    }
}

uint32_t take_clear_flag(GameContext* ctx) {
    uint32_t flag = a_u32(ctx, reg::s0) & 0xFF;
    set_reg(ctx, reg::s0, flag);
    return flag;
}

void store_home_slot(uint8_t* rdram, const GameContext* ctx, uint32_t offset, int r) {
    game_word(rdram, a_u32(ctx, reg::sp) + offset) = a_u32(ctx, r);
}

} // namespace

extern "C" void instance_tree_hide_80058D1C(uint8_t* rdram, GameContext* ctx) {
    four_player_view_mask_hook(rdram, ctx);
    int32_t index = instance_arg(ctx);
    int32_t mode = a_s32(ctx, reg::a1);
    uint32_t mask = a_u32(ctx, reg::a2);
    uint32_t bits = mask << ir::mark_shift;
    if (index < 0) {
        return;
    }
    switch (mode) {
    case 0:
        flags_of(rdram, index) |= ir::mark_all_views;
        return;
    case 1:
        flags_of(rdram, index) |= bits;
        return;
    case 2:
        flags_of(rdram, index) |= bits;
        index = first_child(rdram, index);
        break;
    case 3:
        break;
    default:
        return;
    }
    for (int32_t c = index; c >= 0; c = next_sibling(rdram, c)) {
        flags_of(rdram, c) |= bits;
        if (int32_t child = first_child(rdram, c); child != ir::none) {
            recurse(rdram, ctx, instance_tree_hide_80058D1C, child, 3, mask);
        }
    }
}

extern "C" void instance_tree_show_80058ED4(uint8_t* rdram, GameContext* ctx) {
    four_player_view_mask_hook(rdram, ctx);
    int32_t index = instance_arg(ctx);
    int32_t mode = a_s32(ctx, reg::a1);
    uint32_t mask = a_u32(ctx, reg::a2);
    uint32_t keep = ~((mask << ir::mark_shift) | ir::mark_all_views);
    // A negative index ends the walk here too: the record before the table is no instance.
    if (index < 0) {
        return;
    }
    switch (mode) {
    case 0:
        flags_of(rdram, index) &= keep;
        return;
    case 1:
        flags_of(rdram, index) &= keep;
        index = first_child(rdram, index);
        break;
    case 2:
        break;
    default:
        return;
    }
    for (int32_t c = index; c >= 0; c = next_sibling(rdram, c)) {
        flags_of(rdram, c) &= keep;
        if (int32_t child = first_child(rdram, c); child != ir::none) {
            recurse(rdram, ctx, instance_tree_show_80058ED4, child, 2, mask);
        }
    }
}

extern "C" void instance_mark_all_views_800590AC(uint8_t* rdram, GameContext* ctx) {
    uint32_t flag = take_clear_flag(ctx);
    mark_instance(rdram, ctx, flag, a_u32(ctx, reg::a3), 3);
    set_reg(ctx, reg::v0, flag);
}

extern "C" void instance_mark_view_8005A528(uint8_t* rdram, GameContext* ctx) {
    uint32_t flag = take_clear_flag(ctx);
    int32_t view = a_s32(ctx, reg::a3);
    uint32_t record = a_u32(ctx, reg::t0);
    if (view < 0) {
        set_reg(ctx, reg::a3, record);
        instance_mark_all_views_800590AC(rdram, ctx);
        return;
    }
    mark_instance(rdram, ctx, flag, record, 1u << (uint32_t(view) & 31));
    set_reg(ctx, reg::v0, flag);
}

extern "C" void instance_transform_get_800593CC(uint8_t* rdram, GameContext* ctx) {
    store_home_slot(rdram, ctx, 0, reg::a0);
    set_reg(ctx, reg::v0, game_word(rdram, ir::address(instance_arg(ctx)) + ir::transform));
}

extern "C" void matrix3_copy_8005A28C(uint8_t* rdram, GameContext* ctx) {
    uint32_t source = a_u32(ctx, reg::a0), destination = a_u32(ctx, reg::a1);
    for (uint32_t i = 0; i < 9; ++i) {
        game_word(rdram, destination + 4 * i) = game_word(rdram, source + 4 * i);
    }
}

extern "C" void instance_transform_set_8005A2D8(uint8_t* rdram, GameContext* ctx) {
    uint32_t transform = game_word(rdram, ir::address(instance_arg(ctx)) + ir::transform);
    uint32_t position = a_u32(ctx, reg::a1), matrix = a_u32(ctx, reg::a2);
    if (position != 0) {
        for (uint32_t i = 0; i < 3; ++i) {
            game_word(rdram, transform + transform_record::position + 4 * i) = game_word(rdram, position + 4 * i);
        }
    }
    if (matrix != 0) {
        set_args(ctx, matrix, transform);
        matrix3_copy_8005A28C(rdram, ctx);
    }
}

extern "C" void instance_lod_image_set_8005A4C0(uint8_t* rdram, GameContext* ctx) {
    store_home_slot(rdram, ctx, 0, reg::a0);
    uint32_t images = ir::address(instance_arg(ctx)) + ir::lod_images;
    uint32_t value = a_u32(ctx, reg::a1);
    int32_t level = a_s32(ctx, reg::a2);
    if (level < 0) {
        for (uint32_t i = 0; i < ir::lod_image_count; ++i) {
            game_word(rdram, images + 4 * i) = value;
        }
    } else {
        game_word(rdram, images + 4 * uint32_t(level)) = value;
    }
}

extern "C" void instance_model_set_8005ADD0(uint8_t* rdram, GameContext* ctx) {
    store_home_slot(rdram, ctx, 0, reg::a0);
    store_home_slot(rdram, ctx, 4, reg::a1);
    game_half(rdram, ir::address(instance_arg(ctx)) + ir::model) = uint16_t(a_u32(ctx, reg::a1));
}

extern "C" void instance_word_2c_set_8005B950(uint8_t* rdram, GameContext* ctx) {
    store_home_slot(rdram, ctx, 0, reg::a0);
    game_word(rdram, ir::address(instance_arg(ctx)) + ir::palette_record) = a_u32(ctx, reg::a1);
}

extern "C" void instance_tile_rect_set_8005C8BC(uint8_t* rdram, GameContext* ctx) {
    store_home_slot(rdram, ctx, 0, reg::a0);
    store_home_slot(rdram, ctx, 8, reg::a2);
    game_word(rdram, ir::address(instance_arg(ctx)) + ir::tile_rect) = a_u32(ctx, reg::a1);
}

namespace {

void set_colour(uint8_t* rdram, GameContext* ctx, uint32_t field) {
    store_home_slot(rdram, ctx, 0, reg::a0);
    game_word(rdram, ir::address(instance_arg(ctx)) + field) = game_word(rdram, a_u32(ctx, reg::a1));
}

// The colour word is read once for each of the two instances the car model record names.
void set_car_colour(uint8_t* rdram, GameContext* ctx, uint32_t field) {
    uint32_t record = car_model_record::address(uint32_t(instance_arg(ctx)));
    uint32_t colour = a_u32(ctx, reg::a1);
    for (uint32_t half : {car_model_record::root_instance_half, car_model_record::first_upper_instance_half}) {
        int32_t instance = int16_t(game_half(rdram, record + half));
        game_word(rdram, ir::address(instance) + field) = game_word(rdram, colour);
    }
}

} // namespace

extern "C" void instance_env_color_set_8005CD28(uint8_t* rdram, GameContext* ctx) { set_colour(rdram, ctx, ir::env_color); }
extern "C" void car_model_env_color_set_8005CD54(uint8_t* rdram, GameContext* ctx) { set_car_colour(rdram, ctx, ir::env_color); }
extern "C" void instance_prim_color_set_8005CDC8(uint8_t* rdram, GameContext* ctx) { set_colour(rdram, ctx, ir::prim_color); }
extern "C" void car_model_prim_color_set_8005CDF4(uint8_t* rdram, GameContext* ctx) { set_car_colour(rdram, ctx, ir::prim_color); }
