// The shared pieces every car and the track draw with, prepared before a 3D scene is built: the
// car colour table in the console's 16-bit colours, the transforms and texture buffers of the
// single-view mode or the part models of the race's cars, the common textures and models, the
// timer node pool, and for a race the track's models.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t paint_table = 0x800C'E19Cu, paint_table_end = 0x800C'E21Cu;
constexpr uint32_t paint_colours = 0x8010'C180u;
constexpr uint32_t game_mode = 0x8010'C0D0u;
constexpr int32_t single_view_mode = 2;
constexpr uint32_t single_car_flag = 0x800C'17DCu;
constexpr uint32_t car_transform_table = 0x8011'921Cu;
constexpr uint32_t single_view_transforms = 352;
constexpr uint32_t texture_buffers = 0x8011'7498u, texture_buffer_count = 6, texture_buffer_size = 0xC200;
constexpr uint32_t texture_sets = 0x8019'0770u, texture_set_size = 124, texture_set_count = 242;
constexpr uint32_t texture_set_flags = 0x8019'9550u;
constexpr uint32_t single_view_selections[] = {0x8011'8FACu, 0x8011'8F7Cu, 0x8011'8D50u, 0x8011'9010u, 0x8011'9008u};
constexpr uint32_t single_view_car_name = 0x8011'8FBCu;
constexpr uint32_t car_part_models = 0x8017'8000u, car_part_models_size = 18880;
constexpr uint32_t car_choices = 0x800D'9C10u, car_choice_size = 9;
constexpr uint32_t bank_directories = 0x8019'7CB0u;
constexpr uint32_t car_flags = 0x8011'9858u, race_car_slots = 22;
constexpr uint32_t car_model_records = 0x8017'E440u, car_model_records_size = 13552;
constexpr uint32_t common_texture_names = 0x800C'6088u, common_textures = 0x800E'7950u, common_texture_count = 24;
constexpr uint32_t wheel_model_name = 0x800C'60E8u, wheel_model = 0x8010'D1E8u;
constexpr uint32_t race_texture_names = 0x800C'60ECu, race_textures = 0x8011'3F40u, race_texture_count = 37;
constexpr uint32_t cleared_words = 0x8024'0450u;
constexpr uint32_t track_model_names = 0x800C'5D5Cu, extra_model_name = 0x800C'EDA4u;
constexpr uint32_t track_models = 0x8010'D1EAu, track_models_end = 0x8010'D37Eu;
constexpr uint32_t loaded_track_models = 97;
constexpr uint32_t extra_model_options[] = {0x8010'C166u, 0x8010'C167u};
constexpr uint32_t model_bank_count = 0x800D'5788u;
constexpr uint32_t texture_banks = 0x8011'9220u;

constexpr uint32_t timer_nodes = 0x8011'1958u, timer_node_size = 28, timer_node_count = 100;
constexpr uint32_t timer_free_list = 0x8011'2454u, timer_active_list = 0x8011'244Cu, timer_count = 0x8011'2494u;

constexpr uint32_t transform_alloc_routine = 0x8007'F91Cu;
constexpr uint32_t arena_alloc_routine = 0x8008'3A0Cu;
constexpr uint32_t car_parts_attach_routine = 0x8008'6700u;
constexpr uint32_t object_spawn_routine = 0x8006'01F8u;
constexpr uint32_t model_attach_routine = 0x8005'BE3Cu;
constexpr uint32_t memory_set_routine = 0x8000'36C0u;

uint32_t last_bank(uint8_t* rdram) { return uint32_t(int32_t(int8_t(uint8_t(game_byte(rdram, model_bank_count) - 1)))); }

void clear(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t size) {
    set_args(ctx, address, 0, size);
    call_by_address(rdram, ctx, memory_set_routine);
}

uint32_t spawn(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t name, uint32_t handle_out) {
    frame.set_stack_arg(rdram, 4, 1);
    set_args(ctx, name, handle_out, 0, last_bank(rdram));
    call_by_address(rdram, ctx, object_spawn_routine);
    return v0_u32(ctx);
}

uint16_t attach(uint8_t* rdram, GameContext* ctx, uint32_t name, uint32_t load) {
    set_args(ctx, name, 0, last_bank(rdram), load);
    call_by_address(rdram, ctx, model_attach_routine);
    return uint16_t(v0_u32(ctx));
}

void convert_paint(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, paint_table);
    set_reg(ctx, reg::v1, paint_colours);
    set_reg(ctx, reg::a0, paint_table_end);
    paint_table_hook(rdram, ctx);
    uint32_t source = a_u32(ctx, reg::v0), destination = a_u32(ctx, reg::v1);
    const uint32_t end = a_u32(ctx, reg::a0);
    do {
        const uint32_t red = game_byte(rdram, source), green = game_byte(rdram, source + 1), blue = game_byte(rdram, source + 2);
        game_word(rdram, destination) = ((red << 8) & 0xF800) + ((green << 3) & 0x7C0) + (blue >> 3) * 2 + 1;
        source += 4;
        destination += 4;
    } while (source < end);
}

void single_view_setup(uint8_t* rdram, GameContext* ctx) {
    call_by_address(rdram, ctx, transform_alloc_routine);
    game_word(rdram, car_transform_table) = v0_u32(ctx);
    added_cars_transform_table_hook(rdram, ctx);
    for (uint32_t k = 1; k < single_view_transforms; ++k) {
        call_by_address(rdram, ctx, transform_alloc_routine);
    }
    for (uint32_t i = 0; i < texture_buffer_count; ++i) {
        const uint32_t entry = texture_buffers + 12 * i;
        game_byte(rdram, entry) = 0;
        set_args(ctx, texture_buffer_size, 0);
        call_by_address(rdram, ctx, arena_alloc_routine);
        const uint32_t buffer = v0_u32(ctx);
        game_word(rdram, entry + 4) = buffer;
        game_word(rdram, entry + 8) = buffer + 0xC000;
    }
    for (uint32_t i = 0; i < texture_set_count; ++i) {
        const uint32_t r = texture_sets + texture_set_size * i;
        for (uint32_t b = 0; b < 0x6C; ++b) game_byte(rdram, r + b) = 0;
        game_byte(rdram, r + 0x01) = 1;
        game_byte(rdram, r + 0x6C) = 0xFF;
        game_byte(rdram, r + 0x6D) = 0xFF;
        game_byte(rdram, r + 0x6E) = 0;
        game_byte(rdram, r + 0x6F) = 0;
        game_word(rdram, r + 0x70) = 0xFFFF'FFFFu;
        game_float(rdram, r + 0x74) = -1.0f;
        game_float(rdram, r + 0x78) = -1.0f;
        game_byte(rdram, texture_set_flags + i) = 0;
    }
    for (uint32_t selection : single_view_selections) game_half(rdram, selection) = 0xFFFF;
    game_half(rdram, single_view_car_name) = 0;
    clear(rdram, ctx, car_part_models, car_part_models_size);
}

void race_cars_setup(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t c = 0; c < race_car_slots; ++c) {
        set_args(ctx, c, game_byte(rdram, car_choices + car_choice_size * c + 1),
                 uint32_t(s16_at(rdram, bank_directories + 2 * c)));
        call_by_address(rdram, ctx, car_parts_attach_routine);
        game_byte(rdram, car_flags + c) = 0;
    }
    clear(rdram, ctx, car_model_records, car_model_records_size);
}

void timer_pool_setup(uint8_t* rdram) {
    for (uint32_t k = 0; k < timer_node_count; ++k) {
        const uint32_t node = timer_nodes + timer_node_size * k;
        game_word(rdram, node) = k + 1 < timer_node_count ? node + timer_node_size : 0;
        game_word(rdram, node + 8) = 0xFFFF'FFFFu;
    }
    game_word(rdram, timer_free_list) = timer_nodes;
    game_word(rdram, timer_active_list) = 0;
    game_half(rdram, timer_count) = 0;
}

void track_models_setup(uint8_t* rdram, GameContext* ctx) {
    uint32_t slot = 0;
    for (; slot < loaded_track_models; ++slot) {
        game_half(rdram, track_models + 2 * slot) = attach(rdram, ctx, game_word(rdram, track_model_names + 4 * slot), 1);
    }
    if (game_byte(rdram, extra_model_options[0]) != 0 || game_byte(rdram, extra_model_options[1]) != 0) {
        game_half(rdram, track_models + 2 * slot) = attach(rdram, ctx, extra_model_name, 0);
        ++slot;
    }
    for (; track_models + 2 * slot <= track_models_end; ++slot) {
        game_half(rdram, track_models + 2 * slot) = attach(rdram, ctx, game_word(rdram, track_model_names + 4 * slot), 0);
    }
    track_objects_models_assign_8008A01C(rdram, ctx);
}

} // namespace

extern "C" void car_part_entries_clear_80089FE4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t object = a_u32(ctx, reg::a0);
    for (uint32_t j = 0; j < 18; ++j) {
        const uint32_t entry = object + 0x108 + 28 * j;
        game_word(rdram, entry + 0x04) = 0;
        game_word(rdram, entry + 0x08) = 0xFFFF'FFFFu;
        game_word(rdram, entry + 0x18) = 0;
    }
}

extern "C" void empty_routine_8008A1E4(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8008A1EC(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8008A1F4(uint8_t*, GameContext*) {}

extern "C" void scene_models_setup_8008A1FC(uint8_t* rdram, GameContext* ctx) {
    const bool full = (a_u32(ctx, reg::a0) & 0xFF) != 0, track = (a_u32(ctx, reg::a1) & 0xFF) != 0;
    GameStackFrame frame(ctx, 0x30);
    convert_paint(rdram, ctx);
    if (full) {
        if (int32_t(game_word(rdram, game_mode)) == single_view_mode && game_byte(rdram, single_car_flag) == 0) {
            single_view_setup(rdram, ctx);
        } else {
            race_cars_setup(rdram, ctx);
        }
        for (uint32_t i = 0; i < common_texture_count; ++i) {
            spawn(rdram, ctx, frame, game_word(rdram, common_texture_names + 4 * i), frame.address(0x20));
            const uint32_t handle = game_half(rdram, frame.address(0x20));
            game_word(rdram, common_textures + 4 * i) =
                game_word(rdram, texture_banks + 8 * (handle >> 10)) + 32 * (handle & 0x3FF);
        }
        game_half(rdram, wheel_model) = attach(rdram, ctx, game_word(rdram, wheel_model_name), 1);
        for (uint32_t k = 0; k < 4; ++k) game_word(rdram, cleared_words + 4 * k) = 0;
        for (uint32_t i = 0; i < race_texture_count; ++i) {
            spawn(rdram, ctx, frame, game_word(rdram, race_texture_names + 4 * i), race_textures + 2 * i);
        }
        timer_pool_setup(rdram);
        effects_reset_800831CC(rdram, ctx);
    }
    if (track) {
        track_models_setup(rdram, ctx);
    }
}
