// The overlay display list and the game heap layout.
#include "gamecode/main_d/overlay_list_heap.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/main_d/flow_natives.hpp"
#include "main_d/display_list_writer.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t game_overlay_buffers = 0x8011CDB8;  // the game's own two buffers of 18000 bytes
constexpr uint32_t game_overlay_buffer_size = 18000;

} // namespace

extern "C" void overlay_list_open_800B3A20(uint8_t* rdram, GameContext* ctx) {
    if (game_word(rdram, overlay_list_ptr) != 0) {
        return;
    }
    // Text and clip state.
    for (uint32_t word : {0x80118FA8u, 0x80118FB8u, 0x8011900Cu}) {
        game_word(rdram, word) = 0;
    }
    game_word(rdram, 0x80118FC0) = 319;
    game_word(rdram, 0x80119218) = 239;
    game_half(rdram, 0x80119420) = 0;
    game_byte(rdram, 0x800BD3C3) = 255;
    for (uint32_t word : {0x80119638u, 0x80119640u, 0x80119644u}) {
        game_word(rdram, word) = 0;
    }

    // The index moves on before it is used.
    uint32_t index = game_word(rdram, overlay_buffer_index) + 1;
    if (index == 2) {
        index = 0;
    }
    game_word(rdram, overlay_buffer_index) = index;
    game_word(rdram, overlay_list_ptr) = game_overlay_buffers + index * game_overlay_buffer_size;
    overlay_list_open_hook(rdram, ctx);

    game_word(rdram, 0x80119884) = 0xFFFFFFFF;
    game_word(rdram, 0x80119630) = 0xFFFFFFFF;
    game_word(rdram, 0x8011CA88) = 0;

    DisplayListWriter list(rdram, overlay_list_ptr);
    list.append(0xE7000000, 0);  // pipe sync
    list.append(0xE3000C00, 0);  // texture perspective off
    list.append(0xD9000000, 0);  // every geometry mode bit cleared

    set_args(ctx, 1);
    call_by_address(rdram, ctx, routine::render_mode_select);
    set_args(ctx, 1);
    call_by_address(rdram, ctx, routine::transform_helper_a);
}

extern "C" void overlay_list_close_800B39AC(uint8_t* rdram, GameContext* ctx) {
    if (game_word(rdram, overlay_list_ptr) == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    DisplayListWriter(rdram, overlay_list_ptr).append(0xDF000000, 0);
    game_word(rdram, overlay_list_ptr) = 0;
    set_reg(ctx, reg::v0, game_overlay_buffers + game_word(rdram, overlay_buffer_index) * game_overlay_buffer_size);
    overlay_list_close_hook(rdram, ctx);
}

extern "C" void memory_layout_init_800AF3B0(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, framebuffer_1_word) = 0x8014B4C0;
    game_word(rdram, framebuffer_0_word) = 0x80125CC0;
    for (uint32_t word : {low_heap_free, low_heap_race_mark, low_heap_mark, low_heap_start}) {
        game_word(rdram, word) = low_heap_base;
    }
    game_word(rdram, top_heap_last) = heap_top;
    game_word(rdram, top_heap_current) = heap_top;
    set_args(ctx, model_bank_slots, 0, 360);
    call_by_address(rdram, ctx, routine::memory_set);
    boot_patches(rdram, ctx);
}

extern "C" void top_alloc_reset_800AF358(uint8_t* rdram, GameContext* ctx) {
    uint32_t top = game_word(rdram, top_heap_last);
    game_word(rdram, top_heap_current) = top;
    set_reg(ctx, reg::v0, top);
}

// Kept: no test against the low heap; the callers keep within the free space.
extern "C" void top_alloc_800AF36C(uint8_t* rdram, GameContext* ctx) {
    uint32_t top = game_word(rdram, top_heap_current) - ((a_u32(ctx, reg::a0) + 15) & ~15u);
    game_word(rdram, top_heap_current) = top;
    set_reg(ctx, reg::v0, top);
}

extern "C" void low_heap_marks_set_800AF390(uint8_t* rdram, GameContext*) {
    uint32_t free = game_word(rdram, low_heap_free);
    game_word(rdram, low_heap_race_mark) = free;
    game_word(rdram, low_heap_mark) = free;
}
