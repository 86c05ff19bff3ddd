// Natives of the car mods and the car registry. With no added car every car is one of the
// game's, and most of them have nothing to do.
#include "ozarur/game_memory.hpp"
#include "vessik/cars/game_natives.hpp"

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

uint32_t reg_u32(const GameContext* context, int r) { return uint32_t(context->gpr[r]); }
int32_t reg_s32(const GameContext* context, int r) { return int32_t(context->gpr[r]); }

constexpr uint32_t car_data_records_start = 0x80226000;
constexpr uint32_t car_data_records_end = 0x8022B100;
constexpr uint32_t class_offsets_a = 0x800C0DF0;
constexpr uint32_t class_offsets_b = 0x800C0E1C;
constexpr int32_t last_game_car = 21;

} // namespace

extern "C" {

void car_mod_patches_remove(uint8_t*, GameContext*) {}
void car_mod_file_index_hook(uint8_t*, GameContext*) {}
void car_mod_patches_restore(uint8_t*, GameContext*) {}

int32_t car_brake_light_hook(uint8_t*, GameContext*) { return 0; }

int32_t car_store_save_hook(uint8_t*, GameContext* context) {
    uint32_t start = reg_u32(context, reg::a0);
    return start >= car_data_records_start && start < car_data_records_end ? 1 : 0;
}

void drone_cars_view_begin(uint8_t*, GameContext*) {}
void drone_cars_polygon(uint8_t*, GameContext*) {}
void drone_cars_view_end(uint8_t*, GameContext*) {}
void car_stripes_repaint_hook(uint8_t*, GameContext*) {}

void added_cars_transform_table_hook(uint8_t* rdram, GameContext*) { game_word(rdram, 0x8011921C) = 0x80199650; }

void car_type_data_copy_hook(uint8_t*, GameContext*) {}
void pellix_car_weight_hook(uint8_t*, GameContext*) {}

// Classes above 10 belong to added cars; the game's 11-entry tables would be read past their end.
void class_offset_a_hook(uint8_t* rdram, GameContext* context) {
    if (reg_s32(context, reg::t9) > 10) context->fpr[4].fl = game_float(rdram, class_offsets_a + 16);
}

void class_offset_b_hook(uint8_t* rdram, GameContext* context) {
    if (reg_s32(context, reg::t7) > 10) context->fpr[8].fl = game_float(rdram, class_offsets_b + 16);
}

int32_t class_factor_hook(uint8_t*, GameContext* context) {
    switch (reg_s32(context, reg::v0)) {
    case 11:
        context->fpr[0].fl = -0.25f;
        return 1;
    case 12:
        context->fpr[0].fl = -0.5f;
        return 1;
    default:
        return 0;
    }
}

void car_id_resolve_hook(uint8_t* rdram, GameContext* context) {
    uint8_t& car = game_byte(rdram, reg_u32(context, reg::s0) + 0x7EA);
    if (car > last_game_car) {
        car = 0;
    }
}

void car_model_size_entry_hook(uint8_t*, GameContext* context, int target) {
    int32_t car = reg_s32(context, reg::v1);
    int32_t shift = 29;
    if (car >= 23 && car <= 120) {
        int32_t bank = car + 29;
        shift = bank <= 64 ? 90 : bank < 86 ? 92 : 103;
    }
    ozarur::set_gpr32(*context, target, reg_u32(context, reg::s5) + 4 * uint32_t(car + shift) - 0x74);
}

void speed_scale_hook(uint8_t*, GameContext*) {}

void added_car_name_hook(uint8_t* rdram, GameContext* context) {
    int32_t car = int8_t(game_byte(rdram, reg_u32(context, reg::v0)));
    uint32_t names = car >= 23 && car <= 120 ? 0x80207E90 + 16 * uint32_t(car)
                                             : game_word(rdram, 0x803C7688 + 4 * uint32_t(car));
    ozarur::set_gpr32(*context, reg::a1, names);
}

void added_cars_list_hook(uint8_t*, GameContext*) {}
void car_stats_prepare_hook(uint8_t*, GameContext*) {}
void car_stats_finish_hook(uint8_t*, GameContext*) {}
void drone_value_arm_row7(uint8_t*, GameContext*) {}
void drone_value_arm_row8(uint8_t*, GameContext*) {}
void drone_value_arm_row11(uint8_t*, GameContext*) {}
void drone_value_label_hook(uint8_t*, GameContext*) {}
void first_car_save_hook(uint8_t*, GameContext*) {}
void paint_style_cursor_label_hook_a(uint8_t*, GameContext*) {}
void paint_style_cursor_label_hook_b(uint8_t*, GameContext*) {}
void paint_style_label_hook_a(uint8_t*, GameContext*) {}
void paint_style_label_hook_b(uint8_t*, GameContext*) {}
void paint_style_row_change_hook(uint8_t*, GameContext*) {}
void paint_style_rows_player_hook(uint8_t*, GameContext*) {}
void paint_style_rows_refresh(uint8_t*, GameContext*) {}
void paint_style_rows_snapshot(uint8_t*, GameContext*) {}
void paint_style_value_hook(uint8_t*, GameContext*) {}
void pellix_row_insert_hook(uint8_t*, GameContext*) {}
void row11_save_hook(uint8_t*, GameContext*) {}
void row11_wrap_hook(uint8_t*, GameContext*) {}
void row8_save_hook(uint8_t*, GameContext*) {}
void row8_wrap_hook(uint8_t*, GameContext*) {}
void tertiary_swatch_show_hook(uint8_t*, GameContext*) {}
void tertiary_swatch_value_hook(uint8_t*, GameContext*) {}
void car_select_paint_check(uint8_t*, GameContext*, int32_t, int32_t) {}

} // extern "C"

namespace vessik::cars {

uint32_t mod_car_flag_hook(uint8_t*, uint32_t, uint32_t value) { return value; }
void damage_test_hook(uint8_t*, GameContext*) {}

void shift_car_index_hook(uint8_t*, GameContext*, int64_t* slot) {
    uint32_t bank = uint32_t(*slot);
    if (bank >= 52 && bank <= 149) {
        bank += bank <= 64 ? 61 : bank < 86 ? 63 : 74;
        *slot = int64_t(uint64_t(bank));
    }
}

void profile_car_hook(uint8_t*, GameContext*) {}
void drone_car_hook(uint8_t*, GameContext*) {}
void test_car_hook(uint8_t*, GameContext*) {}

} // namespace vessik::cars
