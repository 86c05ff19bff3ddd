// The car select's preview cars and the icon of a player's car.
#include "gamecode/main_c/car_previews.hpp"

#include <array>
#include <bit>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_models.hpp"
#include "gamecode/main_c/model_banks.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace cp = gamecode::car_previews;
namespace cm = gamecode::car_model_record;
namespace ts = gamecode::car_texture_set_record;

namespace {

constexpr uint32_t car_bank_assign_routine = 0x8008'7E88u;       // a0 car, a1 car id, a2 done flag -> v0
constexpr uint32_t car_bank_release_routine = 0x8008'80DCu;      // a0 car
constexpr uint32_t car_parts_attach_routine = 0x8008'6700u;      // a0 car, a1 car id, a2 directory
constexpr uint32_t car_preview_build_routine = 0x8008'7A8Cu;     // s1 car; caller's sp+6 row, sp+0xA mask
constexpr uint32_t car_wheels_place_routine = 0x8008'78C8u;      // a0 car; s3 row
constexpr uint32_t car_paint_build_routine = 0x8008'582Cu;       // a0 car, a1 id, a2, a3, sp+16..sp+24
constexpr uint32_t car_part_instance_add_routine = 0x8008'5ED8u; // a0 fresh, a2 car; s1 flags, s2 model, s3 mask, s4 parent
constexpr uint32_t car_palette_record_init_routine = 0x8008'7CE4u;
constexpr uint32_t car_texture_step_routine = 0x8005'CE68u;      // a3 car; t0, s5 texture indices
constexpr uint32_t instance_views_hide_routine = 0x8005'8D1Cu;   // a0 instance, a1 mode, a2 mask
constexpr uint32_t instance_views_show_routine = 0x8005'8ED4u;
constexpr uint32_t instance_texture_set_routine = 0x8005'A4C0u;  // a0 instance, a1 texture, a2 slot (-1 all)
constexpr uint32_t instance_transform_set_routine = 0x8005'A2D8u;// a0 instance, a1 position, a2 orientation
constexpr uint32_t matrix3_scale_routine = 0x8005'A340u;         // a0 source, a1 destination, a2 factor bits
constexpr uint32_t single_view_car_swap_routine = 0x8005'B978u;  // s3 car row, s4..s7 paint choice
constexpr uint32_t instance_remove_ex_routine = 0x8007'F268u;    // a0 instance, a1 1, a2 0: the whole tree
constexpr uint32_t memory_set_routine = 0x8000'36C0u;            // a0, a1 byte, a2 count
constexpr uint32_t string_format_routine = 0x8000'3600u;
constexpr uint32_t arena_alloc_routine = 0x8008'3A0Cu;           // a0 size, a1 0 bottom
constexpr uint32_t arena_release_routine = 0x8008'39C8u;         // a0 block, a1 size, a2 0 bottom
constexpr uint32_t arena_free_space_routine = 0x8008'7CCCu;
constexpr uint32_t model_bank_load_routine = 0x8008'6A60u;       // a0 bank, a1 1
constexpr uint32_t bank_slots_free_by_id_routine = 0x8008'366Cu;
constexpr uint32_t view_projection_set_routine = 0x8005'4A50u;
constexpr uint32_t matrix_look_along_routine = 0x8005'9274u;     // a0 look vector, a1 matrix
constexpr uint32_t views_update_routine = 0x8008'9564u;
constexpr uint32_t camera_backup_routine = 0x8008'96CCu;         // a0 1: camera 0
constexpr uint32_t camera_reset_routine = 0x8008'965Cu;
constexpr uint32_t camera_restore_routine = 0x8008'8AC8u;
constexpr uint32_t frame_draw_routine = 0x8007'D9DCu;            // a0 1: the off-screen frame
constexpr uint32_t frame_handoff_sync_routine = 0x8008'8C64u;
constexpr uint32_t framebuffer_override_begin_routine = 0x8008'8DA8u;   // a0 framebuffer
constexpr uint32_t framebuffer_override_end_routine = 0x8008'8B6Cu;

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
int32_t instance_at(uint8_t* rdram, uint32_t record, uint32_t offset) { return s16_at(rdram, record + offset + 2); }

struct PreviewArgs {
    uint32_t n, row, colour_1, colour_2;
    int32_t paint_3, paint_4;
    uint32_t position, orientation;
    bool hide;
};

// With one player slot, the single-view car's place goes to the first shown second-set car
// around it.
void single_view_replace(uint8_t* rdram, GameContext* ctx, const PreviewArgs& a, uint32_t m) {
    if (s16_at(rdram, cp::slot_count) != 1) {
        return;
    }
    if (int32_t(a.n) != s16_at(rdram, cp::single_view_preview) &&
        !(game_byte(rdram, ts::address(0) + cp::built) == 0 && int32_t(m) == s16_at(rdram, cp::single_view_car_id))) {
        return;
    }
    for (uint32_t k = 1; k <= 10; ++k) {
        for (uint32_t c : {cp::ids_per_set + (m + k) % 22, cp::ids_per_set + (m + 22 - k) % 22}) {
            if (game_byte(rdram, ts::address(c) + cp::hidden) == 0) {
                set_reg(ctx, reg::s3, c);
                set_reg(ctx, reg::s4, a.colour_1);
                set_reg(ctx, reg::s5, a.colour_2);
                set_reg(ctx, reg::s6, uint32_t(a.paint_3));
                set_reg(ctx, reg::s7, uint32_t(a.paint_4));
                call_by_address(rdram, ctx, single_view_car_swap_routine);
                return;
            }
        }
    }
}

void throw_away(uint8_t* rdram, GameContext* ctx, uint32_t n, uint32_t r, int32_t root) {
    call_args(rdram, ctx, car_bank_release_routine, n);
    for (uint32_t field : {cp::built, cp::parts_attached, cp::bank_loaded, cp::bank_requested}) {
        game_byte(rdram, r + field) = 0;
    }
    const uint32_t entry = game_word(rdram, r + ts::pool_entry);
    if (entry != 0) {
        game_byte(rdram, entry + ts::pool_in_use) = 0;
    }
    game_word(rdram, r + ts::pool_entry) = 0;
    call_args(rdram, ctx, memory_set_routine, r + ts::decal_buffers, 0, 4 * ts::decal_count);
    game_half(rdram, r + cp::painted) = 0xFFFF;
    game_half(rdram, r + cp::painted + 2) = 0;
    game_word(rdram, r + cp::rim) = 0xFFFF'FFFFu;
    game_float(rdram, r + cp::front_scale) = -1.0f;
    game_float(rdram, r + cp::rear_scale) = -1.0f;
    call_args(rdram, ctx, instance_remove_ex_routine, uint32_t(root), 1, 0);
}

void preview_update(uint8_t* rdram, GameContext* ctx, const PreviewArgs& a) {
    SavedRegisters saved(ctx, reg::s1, reg::s3, reg::s4, reg::s5, reg::s6, reg::s7);
    GameStackFrame frame(ctx, 0x70);
    const uint32_t n = a.n, m = n % cp::ids_per_set;
    const uint32_t mask = n < cp::ids_per_set ? 2 : 1;
    const uint32_t r = ts::address(n), p = cm::address(n);
    const int32_t root = instance_at(rdram, p, cm::root);

    if (a.hide) {
        if (game_byte(rdram, r + cp::hidden) == 0) {
            game_byte(rdram, r + cp::hidden) = 1;
            call_args(rdram, ctx, instance_views_hide_routine, uint32_t(root), 0, mask);
            single_view_replace(rdram, ctx, a, m);
        } else if (game_byte(rdram, r + cp::bank_loaded) != 0 && game_byte(rdram, r + cp::built) != 0) {
            throw_away(rdram, ctx, n, r, root);
        }
        return;
    }
    if (game_byte(rdram, r + cp::bank_requested) == 0) {
        call_args(rdram, ctx, car_bank_assign_routine, n, m, r + cp::bank_loaded);
        game_byte(rdram, r + cp::bank_requested) = uint8_t(v0_u32(ctx));
        return;
    }
    if (game_byte(rdram, r + cp::bank_loaded) == 0) {
        return;
    }
    if (game_byte(rdram, r + cp::parts_attached) == 0) {
        game_byte(rdram, r + cp::parts_attached) = 1;
        call_args(rdram, ctx, car_parts_attach_routine, n, m,
                  uint32_t(s16_at(rdram, car_bank_entry::car_directories + 2 * n)));
    }
    if (game_byte(rdram, r + cp::built) == 0) {
        game_byte(rdram, r + cp::built) = 1;
        game_byte(rdram, r + cp::hidden) = 0;
        set_reg(ctx, reg::s1, n);
        game_half(rdram, frame.address(0x6)) = uint16_t(a.row);
        game_half(rdram, frame.address(0xA)) = uint16_t(mask);
        call_by_address(rdram, ctx, car_preview_build_routine);
    }
    if (game_byte(rdram, r + cp::hidden) != 0) {
        call_args(rdram, ctx, instance_views_show_routine, uint32_t(root), 0, mask);
        game_byte(rdram, r + cp::hidden) = 0;
    }
    // A colour of 128 or more never equals the stored signed byte: such a car is repainted on
    // every call (kept).
    if (int32_t(a.colour_1) != s8_at(rdram, r + cp::painted) || int32_t(a.colour_2) != s8_at(rdram, r + cp::painted + 1) ||
        a.paint_3 != s8_at(rdram, r + cp::painted + 2) || a.paint_4 != s8_at(rdram, r + cp::painted + 3)) {
        frame.set_stack_arg(rdram, 4, uint32_t(a.paint_3));
        frame.set_stack_arg(rdram, 5, uint32_t(a.paint_4));
        frame.set_stack_arg(rdram, 6, 0);
        call_args(rdram, ctx, car_paint_build_routine, n, m, a.colour_1, a.colour_2);
        game_byte(rdram, r + cp::painted) = uint8_t(a.colour_1);
        game_byte(rdram, r + cp::painted + 1) = uint8_t(a.colour_2);
        game_byte(rdram, r + cp::painted + 2) = uint8_t(a.paint_3);
        game_byte(rdram, r + cp::painted + 3) = uint8_t(a.paint_4);
    }

    const uint32_t local = frame.address(0x40);
    call_args(rdram, ctx, routine_address::matrix3_copy, a.orientation, local);
    const int32_t stretch = s8_at(rdram, cp::height_stretch);
    if (stretch != 0) {
        const float factor = game_float(rdram, cp::height_factors + 4 * uint32_t(stretch));
        for (uint32_t e : {1u, 4u, 7u}) {
            game_float(rdram, local + 4 * e) = game_float(rdram, local + 4 * e) * factor;
        }
    }
    if (m == cp::shrunk_car_id) {
        call_args(rdram, ctx, matrix3_scale_routine, local, local, bits(0.85f));
    }
    call_args(rdram, ctx, instance_transform_set_routine, uint32_t(root), a.position, local);

    const uint32_t alternate = cp::alternate_parts + cp::alternate_part_size * n;
    const uint32_t callback = game_word(rdram, alternate + cp::alternate_callback);
    if (callback != 0) {
        call_args(rdram, ctx, callback, alternate, 1);
    }

    const int32_t rim = s8_at(rdram, car_models::rim_indices + cp::ids_per_set * (a.row + 1) + m);
    if (int32_t(game_word(rdram, r + cp::rim)) != rim) {
        game_word(rdram, r + cp::rim) = uint32_t(rim);
        call_args(rdram, ctx, instance_texture_set_routine, uint32_t(instance_at(rdram, p, cm::wheels)),
                  game_word(rdram, car_models::rim_textures + 4 * uint32_t(rim)), 0xFFFF'FFFFu);
    }

    const float front = game_float(rdram, car_models::front_wheel_scales + 484 * a.row + 4 * m);
    const float rear = game_float(rdram, car_models::rear_wheel_scales + 484 * a.row + 4 * m);
    if (front != game_float(rdram, r + cp::front_scale) || rear != game_float(rdram, r + cp::rear_scale)) {
        game_float(rdram, r + cp::front_scale) = front;
        game_float(rdram, r + cp::rear_scale) = rear;
        set_reg(ctx, reg::s3, a.row);
        call_args(rdram, ctx, car_wheels_place_routine, n);
    }
}

// Car slot 0 built for the icon: parts with fresh transforms under the root (part, record offset,
// flags), in the game's order.
struct IconPart {
    uint32_t part, offset, flags;
};
constexpr std::array<IconPart, 19> icon_parts = {{{1, 0x28, 0},      {3, 0x2C, 0},  {11, 0x3C, 0}, {13, 0x40, 0},
                                                  {21, 0x50, 0},     {23, 0x54, 0}, {5, 0x30, 0},  {7, 0x34, 0},
                                                  {9, 0x38, 0},      {31, 0x04, 0x6000}, {33, 0x08, 0}, {15, 0x44, 0},
                                                  {17, 0x48, 0},     {19, 0x4C, 0}, {25, 0x58, 0}, {27, 0x5C, 0},
                                                  {29, 0x60, 0},     {35, 0x0C, 0}, {37, 0x10, 0}}};
constexpr uint32_t icon_shown_parts[] = {0x3C, 0x40, 0x44, 0x48, 0x4C, 0x50, 0x54, 0x58, 0x5C, 0x60};

struct Paint {
    uint32_t colour_1, colour_2, paint_3, paint_4;
};

void icon_model_build(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t directory, const Paint& paint) {
    SavedRegisters saved(ctx, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5);
    GameStackFrame frame(ctx, 0x40);
    const uint32_t p = cm::address(0);
    call_args(rdram, ctx, car_parts_attach_routine, 0, car, directory);
    auto add = [&](uint32_t part, uint32_t flags, int32_t parent) {
        set_reg(ctx, reg::s1, flags);
        set_reg(ctx, reg::s2, uint32_t(s16_at(rdram, car_models::part_models + 2 * part)));
        set_reg(ctx, reg::s3, 1);
        set_reg(ctx, reg::s4, uint32_t(parent));
        call_args(rdram, ctx, car_part_instance_add_routine, 1, 0, 0);
        return v0_u32(ctx);
    };
    game_word(rdram, p + cm::root) = add(0, cm::root_flags, -1);
    const int32_t root = instance_at(rdram, p, cm::root);
    for (const IconPart& part : icon_parts) {
        game_word(rdram, p + part.offset) = add(part.part, part.flags, root);
    }
    set_reg(ctx, reg::t0, 33);
    set_reg(ctx, reg::s5, 34);
    call_args(rdram, ctx, car_texture_step_routine, 0, 0, 0, 0);
    for (uint32_t offset : {cm::root, cm::upper_parts}) {
        const uint32_t instance = instance_record::address(instance_at(rdram, p, offset));
        game_word(rdram, instance + 0x30) = game_word(rdram, cp::part_colour_a);
        game_word(rdram, instance + 0x34) = game_word(rdram, cp::part_colour_b);
    }
    frame.set_stack_arg(rdram, 4, paint.paint_3);
    frame.set_stack_arg(rdram, 5, paint.paint_4);
    frame.set_stack_arg(rdram, 6, 1);
    call_args(rdram, ctx, car_paint_build_routine, 0, car, paint.colour_1, paint.colour_2);
    const uint32_t origin = frame.address(0x20);
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, origin + 4 * k) = 0.0f;
    }
    call_args(rdram, ctx, instance_transform_set_routine, uint32_t(root), origin, cm::identity_transform);
    auto views = [&](uint32_t routine, uint32_t offset, uint32_t mode) {
        call_args(rdram, ctx, routine, uint32_t(instance_at(rdram, p, offset)), mode, 1);
    };
    views(instance_views_show_routine, cm::root, 1);
    views(instance_views_hide_routine, 0x04, 1);
    views(instance_views_hide_routine, 0x08, 1);
    for (uint32_t offset : icon_shown_parts) {
        views(instance_views_show_routine, offset, 0);
    }
    views(instance_views_hide_routine, 0x0C, 1);
    views(instance_views_hide_routine, 0x10, 1);
}

void icon_render(uint8_t* rdram, GameContext* ctx, uint32_t player, uint32_t car, const Paint& paint) {
    GameStackFrame frame(ctx, 0x78);
    const uint8_t banks = game_byte(rdram, cp::bank_count);
    const uint32_t transforms = game_word(rdram, cp::transform_counter);
    call_args(rdram, ctx, arena_alloc_routine, 0x200, 0);
    const uint32_t buffer = v0_u32(ctx);

    set_args(ctx, 29 + car, 1);
    vessik::cars::shift_car_index_hook(rdram, ctx, &ctx->gpr[reg::a0]);
    const uint32_t bank = a_u32(ctx, reg::a0);
    call_args(rdram, ctx, model_bank_load_routine, bank, 1);
    call_args(rdram, ctx, car_palette_record_init_routine, 0, car, buffer);
    const uint32_t last_bank = uint32_t(game_byte(rdram, cp::bank_count)) - 1;
    icon_model_build(rdram, ctx, car, last_bank, paint);

    call_args(rdram, ctx, routine_address::memory_copy, cp::view_save, cp::view_record0, cp::view_record_size);
    frame.set_stack_arg(rdram, 4, bits(20.0f));
    frame.set_stack_arg(rdram, 5, bits(16.0f));
    frame.set_stack_arg(rdram, 6, bits(10.0f));
    call_args(rdram, ctx, view_projection_set_routine, 0, bits(35.0f), bits(0.0f), bits(32.0f));
    const uint16_t rectangle[4] = {0, 0, cp::icon_width - 1, cp::icon_height - 1};
    for (uint32_t k = 0; k < 4; ++k) {
        game_half(rdram, cp::icon_rectangle + 2 * k) = rectangle[k];
    }
    game_word(rdram, cp::view_record0) = cp::icon_viewport;
    game_word(rdram, cp::view_record0 + 4) = cp::icon_rectangle;

    call_args(rdram, ctx, camera_backup_routine, 1);
    call_args(rdram, ctx, camera_reset_routine, 1);
    const float eye[3] = {0.0f, 5.0f, 15.0f};
    const uint32_t look = frame.address(0x60);
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, cp::camera0 + 0x24 + 4 * k) = eye[k];
        game_float(rdram, look + 4 * k) = -eye[k];
    }
    call_args(rdram, ctx, matrix_look_along_routine, look, cp::camera0);
    call_by_address(rdram, ctx, views_update_routine);

    const uint32_t name = frame.address(0x20), handle = frame.address(0x5C);
    call_args(rdram, ctx, string_format_routine, name, cp::icon_name_format, player + 1);
    frame.set_stack_arg(rdram, 4, 1);
    call_args(rdram, ctx, routine_address::object_spawn, name, handle, 0, last_bank);
    const uint32_t texture = v0_u32(ctx);

    // The game draws the frame at the arena's bottom without looking: too little room there
    // leaves the icon as it was instead of drawing over what lies above the arena.
    const uint32_t low = game_word(rdram, cp::arena_low);
    const uint32_t framebuffer = (low + 63) & ~63u;
    call_by_address(rdram, ctx, arena_free_space_routine);
    if (v0_u32(ctx) >= framebuffer - low + cp::frame_row_bytes * cp::icon_height) {
        call_args(rdram, ctx, framebuffer_override_begin_routine, framebuffer);
        call_args(rdram, ctx, frame_draw_routine, 1);
        call_by_address(rdram, ctx, frame_handoff_sync_routine);
        call_by_address(rdram, ctx, framebuffer_override_end_routine);
        if (texture != 0) {   // no texture of that name: nothing to copy into (the game wrote through 0)
            const uint32_t texels = game_word(rdram, texture + cp::icon_texels);
            for (uint32_t y = 0; y < cp::icon_height; ++y) {
                for (uint32_t x = 0; x < cp::icon_width; ++x) {
                    game_half(rdram, texels + 2 * (cp::icon_width * y + x)) =
                        game_half(rdram, framebuffer + cp::frame_row_bytes * y + 2 * x);
                }
            }
        }
    }

    call_args(rdram, ctx, instance_remove_ex_routine, uint32_t(instance_at(rdram, cm::address(0), cm::root)), 1, 0);
    call_args(rdram, ctx, bank_slots_free_by_id_routine, bank);
    call_args(rdram, ctx, arena_release_routine, buffer, 0x200, 0);
    game_byte(rdram, cp::bank_count) = banks;
    game_word(rdram, cp::transform_counter) = transforms;
    call_args(rdram, ctx, routine_address::memory_copy, cp::view_record0, cp::view_save, cp::view_record_size);
    call_args(rdram, ctx, camera_restore_routine, 1);
}

// Paint colours in a2 and a3, paint arguments 3 and 4 in the caller's sp+16 and sp+20 (bytes).
Paint paint_of(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    return {a_u32(ctx, reg::a2) & 0xFF, a_u32(ctx, reg::a3) & 0xFF, game_word(rdram, sp + 16) & 0xFF,
            game_word(rdram, sp + 20) & 0xFF};
}

} // namespace

extern "C" void car_preview_update_8008813C(uint8_t* rdram, GameContext* ctx) {
    if (unlock_shop_preview_hook(rdram, ctx) != 0) {
        return;
    }
    const uint32_t sp = a_u32(ctx, reg::sp);
    const PreviewArgs args{uint32_t(int16_t(a_u32(ctx, reg::a0))),
                           uint32_t(int16_t(a_u32(ctx, reg::a1))),
                           a_u32(ctx, reg::a2) & 0xFF,
                           a_u32(ctx, reg::a3) & 0xFF,
                           int8_t(game_word(rdram, sp + 16)),
                           int8_t(game_word(rdram, sp + 20)),
                           game_word(rdram, sp + 24),
                           game_word(rdram, sp + 28),
                           (game_word(rdram, sp + 32) & 0xFF) != 0};
    preview_update(rdram, ctx, args);
}

extern "C" void car_icon_model_build_80089738(uint8_t* rdram, GameContext* ctx) {
    icon_model_build(rdram, ctx, uint32_t(int16_t(a_u32(ctx, reg::a0))), uint32_t(int16_t(a_u32(ctx, reg::a1))),
                     paint_of(rdram, ctx));
}

extern "C" void car_icon_render_80089C98(uint8_t* rdram, GameContext* ctx) {
    icon_render(rdram, ctx, a_u32(ctx, reg::a0) & 0xFF, a_u32(ctx, reg::a1) & 0xFF, paint_of(rdram, ctx));
}
