// The 2-D render state: render flags and modes, primitive depth and alpha, palette and colour
// loads and the clip window, each emitted only when it changes.
#include "main_a/draw_2d_calls.hpp"
#include "main_a/rdp_words.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace d = gamecode::draw_2d;
using namespace gamecode::rdp_words;

namespace gamecode::draw_2d {

namespace {

constexpr uint32_t set_other_mode_high = 0xE300'0A01u;   // cycle type
constexpr uint32_t set_other_mode_low = 0xE200'001Cu;    // render mode
constexpr uint32_t cycle_one = 0, cycle_copy = 0x0020'0000u, cycle_two = 0x0010'0000u;

int32_t& mode_word(uint8_t* rdram) { return reinterpret_cast<int32_t&>(game_word(rdram, render_mode)); }
bool is_one_cycle_mode(int32_t mode) { return mode >= 1 && mode <= 3; }

// Render mode and combiner of modes 1 to 3 by the primitive-alpha (tested first) and
// primitive-depth flags.
struct ModeWords {
    uint32_t render, combine0, combine1;
};
ModeWords one_cycle_words(int32_t mode, uint32_t flags) {
    const bool alpha = flags & flag_prim_alpha, depth = flags & flag_prim_depth;
    switch (mode) {
    case 1:
        if (alpha) return {0x0050'4240u, 0xFC11'9623u, 0xFF2F'FFFFu};
        if (depth) return {0x0050'4A50u, 0xFCFF'FFFFu, 0xFFFC'F279u};
        return {0x0050'4240u, 0xFCFF'FFFFu, 0xFFFC'F279u};
    case 2:
        if (alpha) return {0x0050'4240u, 0xFC11'9623u, 0xFF2F'FFFFu};
        if (depth) return {0x0055'3078u, 0xFC11'FE23u, 0xFFFF'F3F9u};
        return {0x0F0A'7008u, 0xFC30'FE61u, 0x55FE'F379u};
    default:
        if (alpha) return {0x0050'4240u, 0xFC11'FE23u, 0xFFFF'F7FBu};
        if (depth) return {0x0055'2230u, 0xFC11'FE23u, 0xFFFF'F7FBu};
        return {0x0F0A'4000u, 0xFC30'FE61u, 0x55FE'F379u};
    }
}

} // namespace

void render_mode_set(uint8_t* rdram, int32_t mode) {
    const int32_t old = mode_word(rdram);
    switch (mode) {
    case 0:
        if (old != 0) {
            emit(rdram, set_other_mode_high, cycle_copy);
        }
        emit(rdram, set_other_mode_low, 0x0F0A'4000u);
        emit(rdram, 0xFCFF'FFFFu, 0xFFFC'F279u);
        break;
    case 1:
    case 2:
    case 3: {
        if (!is_one_cycle_mode(old)) {
            emit(rdram, set_other_mode_high, cycle_one);
        }
        ModeWords w = one_cycle_words(mode, game_word(rdram, render_flags));
        emit(rdram, set_other_mode_low, w.render);
        emit(rdram, w.combine0, w.combine1);
        break;
    }
    case 4:
        if (old < 4) {
            emit(rdram, set_other_mode_high, cycle_two);
        }
        emit(rdram, set_other_mode_low, 0x0050'4240u);
        emit(rdram, 0xFCFF'ABFFu, 0xFFFC'9238u);
        emit(rdram, 0xFB00'0000u, 0x0000'0055u);
        break;
    default:   // outside 0..4 (also -1): nothing emitted
        break;
    }
    mode_word(rdram) = mode;
}

namespace {

// The commands of the alpha-compare, depth-source and primitive-alpha bits asked for, set or
// cleared; the last two bring the render mode again.
void flag_commands(uint8_t* rdram, uint32_t bits, bool set) {
    if (bits & flag_alpha_compare) {
        emit(rdram, 0xE200'1E01u, set ? 1 : 0);
    }
    if (bits & flag_prim_depth) {
        emit(rdram, 0xE200'1D00u, set ? 4 : 0);
        render_mode_set(rdram, mode_word(rdram));
    }
    if (bits & flag_prim_alpha) {
        render_mode_set(rdram, mode_word(rdram));
    }
}

} // namespace

void render_flags_set(uint8_t* rdram, uint32_t bits) {
    uint32_t& flags = game_word(rdram, render_flags);
    if ((bits & ~flags) == 0) {
        return;
    }
    flags |= bits;
    // Each step tests the bits asked for, so a bit already set is emitted again beside a new one.
    if (bits & flag_flat_color) {
        emit(rdram, 0xFCFF'FFFFu, 0xFFFD'F6FBu);
        if (!is_one_cycle_mode(mode_word(rdram))) {
            emit(rdram, set_other_mode_high, cycle_one);
        }
        mode_word(rdram) = -1;
    }
    flag_commands(rdram, bits, true);
}

void render_flags_clear(uint8_t* rdram, uint32_t bits) {
    uint32_t& flags = game_word(rdram, render_flags);
    if ((bits & flags) == 0) {
        return;
    }
    flags &= ~bits;
    // Clearing flat colour emits nothing: the next real mode brings its combiner back.
    flag_commands(rdram, bits, false);
}

void prim_depth_set(uint8_t* rdram, uint32_t depth) {
    uint16_t& current = game_half(rdram, prim_depth_current);
    if ((depth & 0xFFFF) != current) {
        emit(rdram, 0xEE00'0000u, depth << 16);
        current = uint16_t(depth);
    }
    render_flags_set(rdram, flag_prim_depth);
}

bool render_state_set(uint8_t* rdram, uint32_t key, int32_t format, int32_t size, uint32_t palette) {
    uint32_t& current = game_word(rdram, render_state_key);
    if (key == current) {
        return false;
    }
    auto palette_load = [&](uint32_t tile_word, uint32_t tlut_word) {
        emit(rdram, palette_image, key);
        emit(rdram, tile_sync, 0);
        emit(rdram, tile_word, tile_7);
        emit(rdram, load_sync, 0);
        emit(rdram, load_tlut, tlut_word);
        emit(rdram, pipe_sync, 0);
    };
    auto bytes_word = [&](uint32_t at) {
        return uint32_t(game_byte(rdram, at)) << 24 | uint32_t(game_byte(rdram, at + 1)) << 16 |
               uint32_t(game_byte(rdram, at + 2)) << 8 | game_byte(rdram, at + 3);
    };
    if (format == 5 || (format == 2 && size != 0)) {
        if (size == 1) {   // 256 colours at texture memory 256
            palette_load(0xF500'0100u, 0x073F'C000u);
        }
    } else if (format == 2) {   // 16 colours, palette p of the upper half
        uint32_t p = palette & 0xF;
        palette_load(0xF500'0000u | ((p * 16 + 0x100) & 0x1FF), 0x0703'C000u);
    } else if (format == 3 || format == 4) {
        emit(rdram, 0xFA00'0000u, bytes_word(key));
        emit(rdram, 0xFB00'0000u, bytes_word(key + 4));
    }
    current = key;
    return true;
}

void clip_rect_set(uint8_t* rdram, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t mx = int16_t(game_half(rdram, screen_margin_x));
    const int32_t my = int16_t(game_half(rdram, screen_margin_y));
    game_word(rdram, clip_left) = uint32_t(left > mx ? left : mx);
    game_word(rdram, clip_top) = uint32_t(top > my ? top : my);
    game_word(rdram, clip_right) = uint32_t(right < 319 - mx ? right : 319 - mx);
    game_word(rdram, clip_bottom) = uint32_t(bottom < 239 - my ? bottom : 239 - my);
}

} // namespace gamecode::draw_2d

extern "C" void render_mode_set_80055944(uint8_t* rdram, GameContext* ctx) { d::render_mode_set(rdram, a_s32(ctx, reg::a0)); }
extern "C" void render_flags_set_80055E50(uint8_t* rdram, GameContext* ctx) { d::render_flags_set(rdram, a_u32(ctx, reg::a0)); }
extern "C" void render_flags_clear_80058828(uint8_t* rdram, GameContext* ctx) { d::render_flags_clear(rdram, a_u32(ctx, reg::a0)); }
extern "C" void prim_depth_set_80058A9C(uint8_t* rdram, GameContext* ctx) { d::prim_depth_set(rdram, a_u32(ctx, reg::a0)); }

extern "C" void prim_alpha_set_800587D0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t alpha = a_u32(ctx, reg::a0);
    game_word(rdram, a_u32(ctx, reg::sp)) = alpha;   // the argument's home slot
    uint8_t& current = game_byte(rdram, d::prim_env_colors + 3);
    if ((alpha & 0xFFFF) != current) {
        current = uint8_t(alpha);
        game_word(rdram, d::render_state_key) = 0;   // the colours are sent again
    }
    d::render_state_set(rdram, d::prim_env_colors, 4, 1, 0);
    d::render_flags_set(rdram, d::flag_prim_alpha);
}

extern "C" void render_state_set_8005858C(uint8_t* rdram, GameContext* ctx) {
    bool loaded = d::render_state_set(rdram, a_u32(ctx, reg::a0), a_s32(ctx, reg::a1), a_s32(ctx, reg::a2), a_u32(ctx, reg::a3));
    // A repeated key answers 2 and emits nothing (kept).
    set_reg(ctx, reg::v0, loaded ? 0 : 2);
}

extern "C" void clip_rect_set_80058AFC(uint8_t* rdram, GameContext* ctx) {
    d::clip_rect_set(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1), a_s32(ctx, reg::a2), a_s32(ctx, reg::a3));
}
