// The frame display preamble and the video settings of each frame.
#include "gamecode/main_d/frame_display.hpp"

#include "boot/os_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/main_d/flow_natives.hpp"
#include "gamecode/main_d/overlay_list_heap.hpp"
#include "gamecode/main_d/text_script.hpp"
#include "main_d/display_list_writer.hpp"
#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::display;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t osViSetSpecialFeatures = 0x80008A70;
constexpr uint32_t osVirtualToPhysical = 0x80011B90;

uint32_t physical(uint8_t* rdram, GameContext* ctx, uint32_t address) {
    set_args(ctx, address);
    os::call(rdram, ctx, osVirtualToPhysical);
    return v0_u32(ctx);
}

void special_features(uint8_t* rdram, GameContext* ctx, uint32_t bits) {
    set_args(ctx, bits);
    os::call(rdram, ctx, osViSetSpecialFeatures);
}


// Fills of the colour image: depth-buffer clear, screen clear and the black borders.
void write_clears(uint8_t* rdram, GameContext* ctx, const DisplayListWriter& list, uint32_t record) {
    list.append(0xDE000000, static_list_a);
    list.append(0xDE000000, static_list_b);

    uint32_t depth = physical(rdram, ctx, depth_buffer);
    list.append(0xFE000000, depth);
    list.append(0xE7000000, 0);
    list.append(0xE3000A01, 0x00300000);  // fill cycle
    list.append(0xFF10013F, depth);       // colour image: 16-bit, 320 wide
    list.append(0xF7000000, 0xFFFCFFFC);
    list.append(0xF64FC3BC, 0);           // (0, 0) to (319, 239)

    list.append(0xE7000000, 0);
    list.append(0xD9FFFFFF, 0x00000001);  // depth buffering on
    list.append(0xE7000000, 0);
    uint32_t framebuffer = physical(rdram, ctx, game_word(rdram, record + 0x7C));
    list.append(0xFF10013F, framebuffer);
    list.append(0xF7000000, game_word(rdram, clear_colour));

    border_zero_hook(rdram, ctx);
    int32_t ox = s16_at(rdram, screen_offset_x);
    int32_t oy = s16_at(rdram, screen_offset_y);
    int32_t bx = s16_at(rdram, border_x);
    int32_t by = s16_at(rdram, border_y);

    list.append(0xF64FC000 | ((uint32_t(oy - by + 239) & 0x3FF) << 2), (uint32_t(by + oy) & 0x3FF) << 2);
    list.append(0xE7000000, 0);
    list.append(0xF7000000, 0x00010001);  // black
    if (by + oy > 0) {
        list.append(0xF64FC000 | ((uint32_t(by + oy - 1) & 0x3FF) << 2), 0);
    }
    list.append(0xE7000000, 0);
    list.append(0xF64FC3BC, (uint32_t(oy - by + 240) & 0x3FF) << 2);
    if (bx + ox > 0) {
        list.append(0xE7000000, 0);
        list.append(0xF6000000 | ((uint32_t(bx + ox - 1) & 0x3FF) << 14) | 0x3BC, 0);
    }
    list.append(0xE7000000, 0);
    // The right border's second word was computed with the zeroed borders; the borders come
    // back before it is stored.
    uint32_t right = (uint32_t(ox - bx + 320) & 0x3FF) << 14;
    border_restore_hook(rdram, ctx);
    list.append(0xF64FC3BC, right);

    call_by_address(rdram, ctx, routine::viewport_setup);
    uint32_t split = v0_u32(ctx);
    uint32_t last = game_word(rdram, display_list_ptr) - 8;
    if (split != 0) {
        oy = s16_at(rdram, screen_offset_y);
        list.append(0xE7000000, 0);
        last = list.append(0xF64FC000 | ((uint32_t(oy + 120) & 0x3FF) << 2), (uint32_t(oy + 119) & 0x3FF) << 2);
    }
    set_reg(ctx, reg::v0, split);
    set_reg(ctx, reg::v1, last);
    four_player_divider_hook(rdram, ctx);
    list.append(0xE7000000, 0);
}

void apply_video_mode(uint8_t* rdram, GameContext* ctx) {
    uint32_t mode = game_word(rdram, video_mode_ptr);
    if (game_word(rdram, frames_pending) == 0 || game_word(rdram, keep_video_mode) != 0) {
        video_mode_vertical_set(rdram, mode, game_word(rdram, saved_vstart), game_word(rdram, saved_yscale));
        set_args(ctx, 1);
        os::call(rdram, ctx, os::address::osViBlack);
    } else if (game_word(rdram, television) == 0) {
        video_mode_vertical_set(rdram, mode, game_word(rdram, pal_vstart), game_word(rdram, pal_yscale));
    }
}

} // namespace

extern "C" void frame_display_begin_800B45B4(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t area = game_word(rdram, record + 0x58);
    game_word(rdram, frame_area) = area;
    game_word(rdram, frame_area_data) = area + frame_area_data_offset;
    game_word(rdram, display_list_ptr) = area + display_list_offset;
    game_word(rdram, display_list_end) = area + display_list_end_offset;
    four_player_frame_setup(rdram, ctx);

    DisplayListWriter list(rdram, display_list_ptr);
    list.append(0xDB060000, 0);  // segment 0 at 0
    if (int32_t(game_word(rdram, screen_clear_mode)) < 2) {
        write_clears(rdram, ctx, list, record);
    }
    menu_art_frame_hook(rdram, ctx);
    apply_video_mode(rdram, ctx);

    static constexpr uint32_t filter_words[3] = {0x2000, 0x3000, 0};
    uint32_t filter = game_word(rdram, texture_filter_mode);
    if (filter < 3) {
        list.append(0xE3001201, filter_words[filter]);
    }
    static constexpr uint32_t dither_words[4] = {0x80, 0x40, 0, 0xC0};
    uint32_t dither = game_word(rdram, dither_mode);
    if (dither < 4) {
        list.append(0xE3001801, dither_words[dither]);
    }
    uint32_t dither_filter = game_word(rdram, vi_dither_filter);
    if (dither_filter < 2) {
        special_features(rdram, ctx, dither_filter == 0 ? 0x80 : 0x40);
    }
    static constexpr uint32_t cull_words[3] = {0x400, 0x200, 0x600};
    uint32_t cull = game_word(rdram, cull_mode);
    if (cull >= 1 && cull <= 3) {
        list.append(0xD9FFFFFF, cull_words[cull - 1]);
    }
    special_features(rdram, ctx, game_word(rdram, vi_gamma) == 0 ? 2 : 1);
    special_features(rdram, ctx, game_word(rdram, vi_gamma_dither) == 0 ? 8 : 4);
    special_features(rdram, ctx, game_word(rdram, vi_divot) == 0 ? 0x20 : 0x10);

    overlay_list_open_800B3A20(rdram, ctx);
    text_script_reset_800B2134(rdram, ctx);
}
