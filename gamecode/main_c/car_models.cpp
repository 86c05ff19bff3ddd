// Race car models: the 39 part models of a car looked up by name, the car's instance tree built
// under one root with its wheels placed from the car type's data, painted for a race, and the
// race set-up that builds every car taking part with its shadow batches, callbacks and effect
// instances.
#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_models.hpp"
#include "gamecode/main_c/car_paint.hpp"
#include "gamecode/main_c/model_banks.hpp"

using namespace gamecode;
using namespace gamecode::car_models;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace cm = gamecode::car_model_record;
namespace ir = gamecode::instance_record;
namespace ml = gamecode::model_loading;

namespace {

constexpr uint32_t transform_alloc_routine = 0x8007'F91Cu;
constexpr uint32_t model_instance_add_routine = 0x8007'F6DCu;
constexpr uint32_t model_callback_run_routine = 0x8007'FFA0u;
constexpr uint32_t model_attach_routine = 0x8005'BE3Cu;
constexpr uint32_t string_format_routine = 0x8000'3600u;
constexpr uint32_t texture_step_routine = 0x8005'CE68u;
constexpr uint32_t lod_image_set_routine = 0x8005'A4C0u;
constexpr uint32_t packed_object_setup_routine = 0x8006'12F0u;
constexpr uint32_t memory_copy_routine = 0x8000'7610u;
constexpr uint32_t car_parts_setup_routine = 0x8008'37E0u;
constexpr uint32_t single_view_car_swap_routine = 0x8005'B978u;
constexpr uint32_t polygon_set_batch_routine = 0x8005'4010u;
constexpr uint32_t instance_create_at_origin_routine = 0x8008'3454u;
constexpr uint32_t instance_views_show_routine = 0x8005'8ED4u, instance_views_hide_routine = 0x8005'8D1Cu;
// The car object step of a car on a front-end screen: its turning body part in the alternate part
// entries (car_parts_entry16_setup, a3 car).
constexpr uint32_t car_object_preview_routine = 0x8008'36E8u;
constexpr uint32_t identity_transform = cm::identity_transform;

bool single_view(uint8_t* rdram) { return game_word(rdram, car_paint::game_mode) == car_paint::single_view_mode; }
bool single_view_with_cars(uint8_t* rdram) {
    return single_view(rdram) && game_byte(rdram, car_build::single_car_flag) == 0;
}
int32_t part_model(uint8_t* rdram, uint32_t car, uint32_t part) {
    return s16_at(rdram, part_models + part_row_size * car + 2 * part);
}
int32_t record_instance(uint8_t* rdram, uint32_t car, uint32_t offset) {
    return s16_at(rdram, cm::address(car) + offset + 2);
}
void set_identity(uint8_t* rdram, uint32_t transform, float scale) {
    for (uint32_t k = 0; k < 9; ++k) {
        game_float(rdram, transform + 4 * k) = (k % 4 == 0) ? scale : 0.0f;
    }
}

int32_t part_instance_add(uint8_t* rdram, GameContext* ctx, bool fresh, int32_t k, uint32_t car, uint32_t flags,
                          int32_t model, int32_t mask, int32_t parent) {
    GameStackFrame frame(ctx, 0x20);
    uint32_t transform;
    if (fresh) {
        call_by_address(rdram, ctx, transform_alloc_routine);
        transform = v0_u32(ctx);
    } else if (k == -1) {
        transform = identity_transform;
        flags |= cm::identity_part_flag;
    } else {
        transform = game_word(rdram, car_transforms) + 48 * (8 * car + uint32_t(k));
    }
    set_identity(rdram, transform, 1.0f);
    for (uint32_t i = 0; i < 3; ++i) {
        game_float(rdram, transform + 0x24 + 4 * i) = 0.0f;
    }
    frame.set_stack_arg(rdram, 4, flags);
    set_args(ctx, uint32_t(model), transform, uint32_t(mask), uint32_t(parent));
    call_by_address(rdram, ctx, model_instance_add_routine);
    const int32_t instance = int16_t(v0_u32(ctx));
    // A part whose name was not found has no node; its model id names no entry to run.
    if (model >= 0) {
        set_args(ctx, uint32_t(model), uint32_t(instance));
        call_by_address(rdram, ctx, model_callback_run_routine);
    }
    set_reg(ctx, reg::v0, uint32_t(instance));
    return instance;
}

void parts_attach(uint8_t* rdram, GameContext* ctx, uint32_t car, int32_t name_index, int32_t directory) {
    GameStackFrame frame(ctx, 0x60);
    const uint32_t name = frame.address(0x20);
    for (uint32_t i = 0; i < part_count; ++i) {
        set_args(ctx, name, model_name_format, game_word(rdram, car_names + 4 * uint32_t(name_index)),
                 game_word(rdram, part_names + 4 * i));
        call_by_address(rdram, ctx, string_format_routine);
        set_args(ctx, name, uint32_t(directory), uint32_t(directory), 1);
        call_by_address(rdram, ctx, model_attach_routine);
        game_half(rdram, part_models + part_row_size * car + 2 * i) = uint16_t(v0_u32(ctx));
    }
}

void texture_set(uint8_t* rdram, GameContext* ctx, int32_t instance, uint32_t record) {
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, uint32_t(instance), record, uint32_t(-1));
    call_by_address(rdram, ctx, lod_image_set_routine);
}

// The first wheel's rim from the rim table row, after the race rules' choice for a computer car.
void rim_set(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t row, uint32_t id, void (*hook)(uint8_t*, GameContext*)) {
    SavedRegisters kept(ctx, reg::s5);
    set_reg(ctx, reg::t9, uint32_t(s8_at(rdram, rim_indices + ids_per_row * row + id)));
    set_reg(ctx, reg::v1, car);
    set_reg(ctx, reg::s5, row);
    hook(rdram, ctx);
    const int32_t rim = a_s32(ctx, reg::t9);
    texture_set(rdram, ctx, record_instance(rdram, car, cm::wheels), game_word(rdram, rim_textures + 4 * uint32_t(rim)));
}

void build(uint8_t* rdram, GameContext* ctx, uint32_t car, bool race, int32_t mask) {
    GameStackFrame frame(ctx, 0x48);
    const uint32_t model = cm::address(car);
    static constexpr uint32_t order[] = {0x00, 0x28, 0x2C, 0x3C, 0x40, 0x50, 0x54, 0x30, 0x34, 0x38,
                                         0x04, 0x08, 0x44, 0x48, 0x4C, 0x58, 0x5C, 0x60, 0x0C, 0x10};
    int32_t root = -1;
    for (uint32_t offset : order) {
        uint32_t part = offset == 0 ? 0 : offset < 0x28 ? 31 + 2 * (offset - 4) / 4 : 1 + 2 * (offset - 0x28) / 4;
        uint32_t flags = offset == 0 ? cm::root_flags : offset == 4 ? cm::first_upper_flags : 0;
        int32_t id = part_instance_add(rdram, ctx, race, offset == 0 ? 0 : -1, car, flags, part_model(rdram, car, part), mask,
                                       offset == 0 ? -1 : root);
        if (offset == 0) {
            root = id;
        }
        game_word(rdram, model + offset) = uint32_t(id);
    }
    {
        SavedRegisters kept(ctx, reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6);
        set_reg(ctx, reg::a3, car);
        set_reg(ctx, reg::t0, 33);
        set_reg(ctx, reg::s5, s8_at(rdram, screen_layout) >= 3 ? 36 : 34);
        call_by_address(rdram, ctx, texture_step_routine);
    }
    for (uint32_t offset : {cm::root, cm::upper_parts}) {
        const uint32_t instance = ir::address(record_instance(rdram, car, offset));
        game_word(rdram, instance + ir::prim_color) = game_word(rdram, part_colour_a);
        game_word(rdram, instance + ir::env_color) = game_word(rdram, part_colour_b);
    }
    const uint32_t wheel_flags = single_view(rdram) ? 4 : (race && s16_at(rdram, ml::player_count) > 1) ? 5 : 0;
    for (uint32_t w = 0; w < cm::wheel_count; ++w) {
        game_word(rdram, model + cm::wheels + 4 * w) = uint32_t(part_instance_add(
            rdram, ctx, race, int32_t(w + 1), car, wheel_flags, s16_at(rdram, cm::wheel_model), mask, root));
    }
    const uint32_t id = car % ids_per_row;
    const uint32_t row = game_byte(rdram, car_choice_record::address(id) + car_choice_record::mode) ==
                                 car_choice_record::alternative_rim_mode
                             ? id + 1
                             : 0;
    rim_set(rdram, ctx, car, row, id, rim_choice_hook);
    for (uint32_t e = 0; e < cm::extra_part_count; ++e) {
        game_word(rdram, model + cm::extra_parts + 4 * e) =
            race ? uint32_t(part_instance_add(rdram, ctx, true, -1, car, 0x300, s16_at(rdram, cm::extra_part_model), mask, root))
                 : uint32_t(-1);
    }
    if (race) {
        const uint32_t record = car_record::address(car);
        frame.set_stack_arg(rdram, 4, uint32_t(s8_at(rdram, record + 0x7ED)));
        frame.set_stack_arg(rdram, 5, uint32_t(s8_at(rdram, record + 0x7EE)));
        frame.set_stack_arg(rdram, 6, 0);
        set_args(ctx, car, game_byte(rdram, car_choice_record::address(car) + car_choice_record::car_id),
                 game_byte(rdram, record + 0x7EB), game_byte(rdram, record + 0x7EC));
        call_by_address(rdram, ctx, 0x8008'582Cu);   // car_paint_build
    }
}

// car_build takes its car in fp, its race flag in s6 and its root mask from the caller's sp+6.
void build_call(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t race, int32_t mask) {
    GameStackFrame frame(ctx, 0x20);
    SavedRegisters kept(ctx, reg::fp, reg::s6);
    game_word(rdram, frame.address(4)) = uint32_t(mask) & 0xFFFF;
    set_reg(ctx, reg::fp, car);
    set_reg(ctx, reg::s6, race);
    car_build_80085FD0(rdram, ctx);
}

void create_at_origin(uint8_t* rdram, GameContext* ctx, int32_t model, int32_t mask, int32_t parent, uint32_t flags) {
    SavedRegisters kept(ctx, reg::s1, reg::s2, reg::s3, reg::s4);
    set_reg(ctx, reg::s1, uint32_t(model));
    set_reg(ctx, reg::s2, uint32_t(mask));
    set_reg(ctx, reg::s3, uint32_t(parent));
    set_reg(ctx, reg::s4, flags);
    call_by_address(rdram, ctx, instance_create_at_origin_routine);
}

uint32_t shadow_batch_make(uint8_t* rdram, GameContext* ctx, uint32_t handle_at, uint32_t material, uint32_t flags) {
    GameStackFrame frame(ctx, 0x20);
    game_byte(rdram, shadow_batch_byte) = 0xC0;
    frame.set_stack_arg(rdram, 4, flags);
    set_args(ctx, 4, shadow_points, uint32_t(s16_at(rdram, handle_at)), material);
    call_by_address(rdram, ctx, polygon_set_batch_routine);
    return v0_u32(ctx);
}

} // namespace

extern "C" void car_noop_80087184(uint8_t*, GameContext*) {}

extern "C" void car_part_instance_add_80085ED8(uint8_t* rdram, GameContext* ctx) {
    part_instance_add(rdram, ctx, (a_u32(ctx, reg::a0) & 0xFF) != 0, int16_t(a_u32(ctx, reg::a1)),
                      uint32_t(int16_t(a_u32(ctx, reg::a2))), a_u32(ctx, reg::s1), a_s32(ctx, reg::s2),
                      int16_t(a_u32(ctx, reg::s3)), int16_t(a_u32(ctx, reg::s4)));
}

extern "C" void car_parts_attach_80086700(uint8_t* rdram, GameContext* ctx) {
    parts_attach(rdram, ctx, uint32_t(int16_t(a_u32(ctx, reg::a0))), int16_t(a_u32(ctx, reg::a1)),
                 int8_t(a_u32(ctx, reg::a2)));
}

extern "C" void car_build_80085FD0(uint8_t* rdram, GameContext* ctx) {
    const int32_t mask = s16_at(rdram, a_u32(ctx, reg::sp) + 6);
    build(rdram, ctx, uint32_t(int16_t(a_u32(ctx, reg::fp))), (a_u32(ctx, reg::s6) & 0xFF) == 1, mask);
}

extern "C" void car_wheels_place_800878C8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = uint32_t(int16_t(a_u32(ctx, reg::a0)));
    const uint32_t row = uint32_t(int16_t(a_u32(ctx, reg::s3)));
    const uint32_t id = car % ids_per_row;
    const uint32_t data = game_word(rdram, car_type_data + 4 * uint32_t(s8_at(rdram, car_types + id)));
    for (uint32_t w = 0; w < cm::wheel_count; ++w) {
        const int32_t instance = record_instance(rdram, car, cm::wheels + 4 * w);
        const uint32_t transform = game_word(rdram, ir::address(instance) + ir::transform);
        const uint32_t p = data + wheel_positions + 12 * w;
        game_float(rdram, transform + 0x24) = game_float(rdram, p);
        game_float(rdram, transform + 0x28) = game_float(rdram, p + 4) + 1.25f;
        game_float(rdram, transform + 0x2C) = game_float(rdram, p + 8);
        const uint32_t scales = w < 2 ? front_wheel_scales : rear_wheel_scales;
        const uint32_t bits = vessik::cars::mod_car_flag_hook(rdram, id, game_word(rdram, scales + 484 * row + 4 * id));
        float s;
        std::memcpy(&s, &bits, 4);
        set_identity(rdram, transform, s == 1.0f ? 1.0f : s);
    }
}

// A car for a front-end screen: built on fixed transforms without paint, its own slot textures
// copied unpainted into a buffer of the texture pool, shown in its views without the upper parts,
// its wheels placed, and its part entry given the body part that turns on the screen.
extern "C" void car_preview_build_80087A8C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = uint32_t(int16_t(a_u32(ctx, reg::s1)));
    const uint32_t caller = a_u32(ctx, reg::sp);
    const int32_t mask = s16_at(rdram, caller + 0xA);
    const int32_t row = s16_at(rdram, caller + 6);
    GameStackFrame frame(ctx, 0x70);
    SavedRegisters kept(ctx, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6, reg::fp);
    build_call(rdram, ctx, car, 0, mask);

    namespace ts = gamecode::car_texture_set_record;
    const uint32_t set = ts::address(car);
    for (uint32_t p = 0; p < ts::pool_entry_count; ++p) {
        const uint32_t entry = ts::pool_entry_address(p);
        if (game_byte(rdram, entry + ts::pool_in_use) != 0) {
            continue;
        }
        game_word(rdram, set + ts::pool_entry) = entry;
        const uint32_t buffer = game_word(rdram, entry + ts::pool_buffer);
        for (uint32_t i = 0; i < ts::decal_count; ++i) {
            game_word(rdram, set + ts::decal_buffers + 4 * i) = buffer + ts::decal_texture_size * i;
        }
        game_byte(rdram, entry + ts::pool_in_use) = 1;
        // The selection's locals: name buffer, placement bytes and scales (unused for a car's own
        // textures) and the handle.
        set_reg(ctx, reg::s2, frame.address(0x20));
        set_reg(ctx, reg::s3, frame.address(0x60));
        set_reg(ctx, reg::s4, frame.address(0x61));
        set_reg(ctx, reg::s5, frame.address(0x64));
        set_reg(ctx, reg::s6, frame.address(0x68));
        for (uint32_t i = 0; i < ts::decal_count; ++i) {
            {
                GameStackFrame call(ctx, 0x18);
                game_word(rdram, call.address(0x10)) = frame.address(0x6C);
                set_reg(ctx, reg::t0, 0);
                set_reg(ctx, reg::fp, i);
                set_args(ctx, car);
                decal_select_800843EC(rdram, ctx);
            }
            const uint32_t image = v0_u32(ctx);
            if (image != 0) {
                call_args(rdram, ctx, routine_address::memory_copy, buffer + ts::decal_texture_size * i,
                          game_word(rdram, image + 0x18),
                          uint32_t(game_half(rdram, image + 0x10)) * game_half(rdram, image + 0x12));
            }
        }
        break;
    }

    const uint32_t views = uint32_t(mask);
    call_args(rdram, ctx, instance_views_show_routine, uint32_t(record_instance(rdram, car, cm::root)), 1, views);
    for (uint32_t k = 0; k < cm::upper_part_count; ++k) {
        call_args(rdram, ctx, instance_views_hide_routine, uint32_t(record_instance(rdram, car, cm::upper_parts + 4 * k)), 1,
                  views);
    }
    set_reg(ctx, reg::s3, uint32_t(row));
    set_args(ctx, car);
    car_wheels_place_800878C8(rdram, ctx);
    set_reg(ctx, reg::a3, car);
    call_by_address(rdram, ctx, car_object_preview_routine);
}

extern "C" void race_cars_load_80086CA4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x40);
    SavedRegisters kept(ctx, reg::fp);
    const bool with_cars = single_view_with_cars(rdram);
    if (!with_cars) {
        set_args(ctx, 18);
        model_bank_slot_find_8008696C(rdram, ctx);
        if (a_s32(ctx, reg::v0) >= 0) {
            set_args(ctx, v0_u32(ctx));
            bank_region_open_80086BE8(rdram, ctx);
        }
        set_args(ctx, 28, 0);
        model_bank_load_80086A60(rdram, ctx);
        set_args(ctx, base_palette_name, frame.address(0x30), 0, uint32_t(-1));
        call_by_address(rdram, ctx, packed_object_setup_routine);
        if (v0_u32(ctx) != 0) {
            set_args(ctx, car_paint::base_palette, game_word(rdram, v0_u32(ctx) + 0x14), 512);
            call_by_address(rdram, ctx, memory_copy_routine);
        }
    }
    const uint32_t n = game_byte(rdram, car_build::single_car_flag) != 0 ? 1 : 8;
    const int32_t mask = single_view(rdram) ? 1 : 3;
    auto present = [&](uint32_t c) { return s16_at(rdram, car_record::address(c) + car_record::car_active) != 0; };
    for (uint32_t c = 0; c < n; ++c) {
        if (!present(c)) {
            continue;
        }
        if (with_cars) {
            parts_attach(rdram, ctx, 0, s16_at(rdram, single_view_name_index), s16_at(rdram, car_bank_entry::car_directories));
            game_byte(rdram, single_view_attached) = 1;
        }
        set_reg(ctx, reg::fp, c);
        rim_car_remember_hook(rdram, ctx);
        build_call(rdram, ctx, c, 1, mask);
        set_args(ctx, c);
        call_by_address(rdram, ctx, car_parts_setup_routine);
        if (with_cars) {
            SavedRegisters swap(ctx, reg::s3, reg::s4, reg::s5, reg::s6, reg::s7);
            set_reg(ctx, reg::s3, uint32_t(s16_at(rdram, single_view_name_index) + int32_t(ids_per_row)));
            set_reg(ctx, reg::s4, 0);
            set_reg(ctx, reg::s5, 0);
            set_reg(ctx, reg::s7, 0);
            set_reg(ctx, reg::s6, uint32_t(-1));
            call_by_address(rdram, ctx, single_view_car_swap_routine);
        }
    }
    // Bank 28 goes, and bank 18 comes back over the work done in its block.
    if (!with_cars) {
        set_args(ctx, 28);
        bank_slots_free_by_id_8008366C(rdram, ctx);
        if (int32_t(game_word(rdram, game_arena::region_slot)) >= 0) {
            bank_region_close_800834F4(rdram, ctx);
        }
    }
    for (uint32_t c = 0; c < n; ++c) {
        if (!present(c)) {
            continue;
        }
        const uint32_t object = car_object(c);
        game_word(rdram, object + shadow_callback) = shadow_step;
        game_word(rdram, object + shadow_car) = c;
        game_word(rdram, object + shadow_clock) = game_word(rdram, timer_game_time);
        game_word(rdram, object + shadow_batch) =
            shadow_batch_make(rdram, ctx, common_textures + 12, shadow_material, 0x8201 | (single_view(rdram) ? 0 : 2));
        if (s16_at(rdram, ml::player_count) >= 2 &&
            game_byte(rdram, car_choice_record::address(c) + car_choice_record::mode) == car_choice_record::alternative_rim_mode) {
            game_word(rdram, object + marker_callback) = marker_step;
            game_word(rdram, object + marker_car) = c;
            set_reg(ctx, reg::t6, paint_table);
            use_patched_paint_table(rdram, ctx, &ctx->gpr[reg::t6]);
            const uint32_t table = a_u32(ctx, reg::t6);
            const uint32_t flags = marker_view_flags_hook(rdram, int32_t(c), (1u << (1 - c)) | 0x200);
            const uint32_t paint = table + 4 * game_byte(rdram, car_record::address(c) + 0x7EB);
            game_word(rdram, object + marker_batch) = shadow_batch_make(rdram, ctx, common_textures + 14, paint, flags);
        }
        const uint32_t model = cm::address(c);
        for (uint32_t e = 0; e < cm::effect_instance_count; ++e) {
            create_at_origin(rdram, ctx, s16_at(rdram, cm::effect_instance_model), mask, -1, cm::effect_instance_flags);
            game_word(rdram, model + cm::effect_instances + 4 * e) = uint32_t(int16_t(v0_u32(ctx)));
        }
        game_byte(rdram, model + cm::built_byte) = 0;
        create_at_origin(rdram, ctx, s16_at(rdram, cm::effect_model), mask, record_instance(rdram, c, cm::root), cm::effect_flags);
        game_word(rdram, model + cm::effect) = uint32_t(int16_t(v0_u32(ctx)));
        game_half(rdram, object + built) = 1;
    }
    vessik::surface_fx::prepare_track(rdram, ctx);
}
