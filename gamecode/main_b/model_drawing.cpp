// One model instance drawn in one view, with its level of detail, texture, colours and lighting.
#include "gamecode/main_b/model_drawing.hpp"

#include <cmath>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/node_variants.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/texture_load_commands.hpp"
#include "main_a/rdp_words.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace md = gamecode::model_drawing;
namespace ir = gamecode::instance_record;
namespace nr = gamecode::node_record;
namespace ib = gamecode::image_banks;
namespace tl = gamecode::texture_load_commands;
namespace rw = gamecode::rdp_words;

namespace {

constexpr uint32_t palette_load_routine = 0x8007'8190u;
constexpr uint32_t texture_load_routine = 0x8007'825Cu;

struct List {
    uint8_t* rdram;
    uint32_t pointer_at;   // the caller's write-pointer variable, kept current across calls
    void put(uint32_t w0, uint32_t w1) {
        uint32_t at = game_word(rdram, pointer_at);
        game_word(rdram, at) = w0;
        game_word(rdram, at + 4) = w1;
        game_word(rdram, pointer_at) = at + 8;
    }
};

uint32_t entry_address(uint32_t node, int32_t k) { return node + nr::entries + nr::entry_size * uint32_t(k); }
float entry_limit(uint8_t* rdram, uint32_t node, int32_t k) { return game_float(rdram, entry_address(node, k) + nr::entry_word); }

uint32_t rgba(uint8_t* rdram, uint32_t at) { return game_word(rdram, at); }

void load_palette(uint8_t* rdram, GameContext* ctx, uint32_t pointer_at, uint32_t record) {
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, pointer_at, record);
    call_by_address(rdram, ctx, palette_load_routine);
}

// The tile-size command of tile 0 for a rectangle in texels x 32.
void tile_size(List& out, uint32_t rect) {
    uint8_t* rdram = out.rdram;
    auto field = [&](uint32_t offset) { return (uint32_t(game_half(rdram, rect + offset)) >> 3) & 0xFFF; };
    out.put(rw::set_tile_size | field(tl::rect_s0) << 12 | field(tl::rect_t0), field(tl::rect_s1) << 12 | field(tl::rect_t1));
}

} // namespace

extern "C" void model_instance_draw_8007AA48(uint8_t* rdram, GameContext* ctx) {
    const uint32_t instance = a_u32(ctx, reg::s7);
    const uint32_t view = a_u32(ctx, reg::a2);
    const bool skip_measure = a_u32(ctx, reg::a3) != 0;
    const uint32_t caller_sp = a_u32(ctx, reg::sp);
    List out{rdram, game_word(rdram, caller_sp)};
    const uint32_t default_palette = game_word(rdram, caller_sp + 20);
    GameStackFrame frame(ctx, 0x48);

    const uint32_t flags = game_word(rdram, instance + ir::flags);
    const uint32_t model = game_half(rdram, instance + ir::model);
    const uint32_t node = game_word(rdram, nr::bank_table + nr::bank_entry_size * (model >> 10)) + nr::size * (model & 0x3FF);
    const int32_t n = int32_t(game_word(rdram, node + nr::entry_count));
    const uint32_t hide_bit = 1u << (ir::mark_shift + view);
    const float scale = game_float(rdram, instance + ir::scale);
    float& distance = game_float(rdram, md::lod_distance);

    int32_t k;
    if (flags & md::use_fixed_level) {
        k = int32_t(flags & md::fixed_level_mask);
        distance = entry_limit(rdram, node, k) - 1.0f;
    } else {
        k = n - 1;
        if ((entry_limit(rdram, node, k) != 0.0f && (flags & hide_bit) == 0 && !skip_measure) || (flags & md::always_measure)) {
            uint32_t camera = md::camera_table + md::camera_size * view + md::camera_position;
            uint32_t position = game_word(rdram, instance + ir::transform) + 0x24;
            float dx = game_float(rdram, position) - game_float(rdram, camera);
            float dy = game_float(rdram, position + 4) - game_float(rdram, camera + 4);
            float dz = game_float(rdram, position + 8) - game_float(rdram, camera + 8);
            distance = std::sqrt((dx * dx + dy * dy) + dz * dz);
        }
    }
    lod_distance_hook(rdram, ctx);

    auto not_drawn = [&] { set_reg(ctx, reg::v0, 0); };
    if (flags & hide_bit) {
        return not_drawn();
    }
    const float limit = entry_limit(rdram, node, k);
    if (limit != 0.0f && distance > scale * limit) {
        return not_drawn();
    }
    if (flags & md::use_fixed_level) {
        if (k >= n) {
            k = n - 1;
        }
    } else {
        while (k > 0 && scale * entry_limit(rdram, node, k - 1) > distance) {
            --k;
        }
    }
    const uint32_t entry = entry_address(node, k);
    const uint32_t display_list = game_word(rdram, entry + nr::entry_display_list);
    if (display_list == 0) {
        return not_drawn();
    }

    const uint32_t palette_record = game_word(rdram, instance + ir::palette_record);
    if (palette_record != 0) {
        load_palette(rdram, ctx, out.pointer_at, palette_record);
    }
    const uint32_t entry_flags = game_half(rdram, entry + nr::entry_flags);
    const uint32_t texture_rect = game_word(rdram, instance + ir::texture_rect);
    const uint32_t tile_rect = game_word(rdram, instance + ir::tile_rect);
    if (entry_flags & md::entry_textured) {
        uint32_t palettes = palette_record != 0 ? 0 : game_word(rdram, ib::record_bank_table + ib::bank_entry_size * (model >> 10));
        uint32_t image = k < int32_t(ir::lod_image_count) ? game_word(rdram, instance + ir::lod_images + 4 * uint32_t(k)) : 0;
        if (image == 0 && (entry_flags & md::entry_value_valid)) {
            uint32_t value = game_half(rdram, entry + nr::entry_value);
            image = game_word(rdram, ib::image_bank_table + ib::bank_entry_size * (value >> 10)) + ib::image_size * (value & 0x3FF);
        }
        if (image != 0) {
            set_reg(ctx, reg::s1, image);
            set_reg(ctx, reg::s0, texture_rect);
            set_reg(ctx, reg::s3, tile_rect);
            set_reg(ctx, reg::s4, palettes);
            set_reg(ctx, reg::s5, out.pointer_at);
            call_by_address(rdram, ctx, texture_load_routine);
        }
    } else if (tile_rect != 0) {
        tile_size(out, tile_rect);
    } else if (texture_rect != 0) {
        tile_size(out, texture_rect);
    }

    if ((entry_flags & md::entry_prim_color) || (flags & md::set_prim_color)) {
        out.put(md::set_prim_color_word, rgba(rdram, instance + ir::prim_color));
    }
    if (flags & md::set_env_color) {
        out.put(md::set_env_color_word, rgba(rdram, instance + ir::env_color));
    }
    uint8_t& lighting = game_byte(rdram, md::lighting_on);
    if (lighting != 0 && (flags & md::unlit)) {
        out.put(md::lighting_off_word, 0);
        lighting = 0;
    }
    if (int32_t(game_word(rdram, lights::light_count)) >= 0 && lighting == 0 && !(flags & md::unlit)) {
        out.put(md::lighting_on_word, md::lighting_on_bits);
        lighting = 1;
    }

    {
        // The hook may put another display list in fp; fp is the routine's own saved register.
        SavedRegisters saved(ctx, reg::fp);
        uint32_t command = game_word(rdram, out.pointer_at);
        game_word(rdram, out.pointer_at) = command + 8;
        set_reg(ctx, reg::fp, display_list);
        model_draw_dl_hook(rdram, ctx);
        game_word(rdram, command) = rw::call_list;
        game_word(rdram, command + 4) = a_u32(ctx, reg::fp);
    }

    uint32_t& tlut_mode = game_word(rdram, tl::tlut_mode);
    if (tlut_mode == 0) {
        out.put(rw::texture_lut, 0x0000'8000u);
        tlut_mode = 1;
    }
    if (entry_flags & md::entry_reload_palette) {
        game_word(rdram, tl::palette_loaded) = 0;
        if (default_palette != 0) {
            load_palette(rdram, ctx, out.pointer_at, default_palette);
        }
    }
    set_reg(ctx, reg::v0, 1);
}
