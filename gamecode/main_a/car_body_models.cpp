// A car's body and its four damage parts: the body step keeps the body's model in step with the
// car (or the substitute and special models), shows it per view, swaps the damage parts' models
// by the damage levels and makes the car blink; the front-end car's models are set up by row,
// and five paint parts get their textures.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/car_visuals.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace cv = gamecode::car_visuals;
namespace es = gamecode::effect_slot;
namespace pl = gamecode::player_record;
namespace cmr = gamecode::car_model_record;
namespace ir = gamecode::instance_record;

namespace {

// The instance a word of a car model record names (its low half).
int32_t part(uint8_t* rdram, uint32_t record, uint32_t offset) { return s16_at(rdram, record + offset + 2); }
int16_t table_model(uint8_t* rdram, int32_t row, uint32_t column) {
    return s16_at(rdram, cv::car_part_model_table + 2 * (cv::car_part_columns * uint32_t(row) + column));
}

constexpr uint32_t damage_parts[4] = {0x04, 0x08, 0x0C, 0x10};
constexpr uint32_t front_end_inputs[4] = {0x8011'8F7Cu, 0x8011'8FACu, 0x8011'9008u, 0x8011'9010u};

void hide_damage_parts(uint8_t* rdram, GameContext* ctx, uint32_t record) {
    for (uint32_t offset : damage_parts) {
        hide(rdram, ctx, part(rdram, record, offset), 1, 3);
    }
}

int16_t body_model_id(uint8_t* rdram, GameContext* ctx, int32_t row, uint32_t model_number) {
    set_args(ctx, uint32_t(row), model_number);
    car_part_model_id_8005B900(rdram, ctx);
    return int16_t(v0_u32(ctx));
}

// One pair of damage parts: models by the zone's level, shown in the car's view when the first
// of the pair is marked there, blinking with the body.
void damage_pair(uint8_t* rdram, GameContext* ctx, uint32_t record, int32_t c, int32_t view, uint32_t level,
                 uint32_t first, uint32_t first_column, uint32_t second, uint32_t second_column, bool blinking) {
    const int32_t a = part(rdram, record, first), b = part(rdram, record, second);
    set_model(rdram, a, table_model(rdram, c, first_column + level));
    set_model(rdram, b, table_model(rdram, c, second_column + level));
    set_reg(ctx, reg::a0, uint32_t(view) & 0xFF);
    four_player_view_bit_hook(rdram, ctx);
    if (instance_flags(rdram, a) & v0_u32(ctx)) {
        const uint32_t mask = 1u << (uint32_t(view) & 31);
        show(rdram, ctx, a, 0, mask);
        show(rdram, ctx, b, 0, mask);
    }
    blink(rdram, a, blinking);
    blink(rdram, b, blinking);
}

} // namespace

extern "C" void car_part_model_id_8005B900(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    game_word(rdram, sp) = a_u32(ctx, reg::a0);
    game_word(rdram, sp + 4) = a_u32(ctx, reg::a1);
    const int32_t row = int16_t(a_u32(ctx, reg::a0));
    const uint16_t id = (a_u32(ctx, reg::a1) & 0xFF) == cv::substitute_model
                            ? game_half(rdram, cv::substitute_model_id)
                            : uint16_t(table_model(rdram, row, 0));
    set_reg(ctx, reg::v0, id);
}

extern "C" void car_part_models_set_8005B978(uint8_t* rdram, GameContext* ctx) {
    const int32_t m = int16_t(a_u32(ctx, reg::s3));
    const int16_t inputs[4] = {int16_t(a_u32(ctx, reg::s4)), int16_t(a_u32(ctx, reg::s5)), int8_t(a_u32(ctx, reg::s6)),
                               int8_t(a_u32(ctx, reg::s7))};
    GameStackFrame frame(ctx, 0x38);
    const uint32_t r0 = cmr::address(0);
    game_half(rdram, cv::paint_number_table) = game_half(rdram, cv::paint_number_table + 2 * uint32_t(m));
    const int32_t model_number = m % int32_t(cv::car_models);
    if (game_byte(rdram, cv::front_end_models_on) == 0) {
        game_half(rdram, cv::front_end_model_number) = uint16_t(model_number);
        return;
    }
    const bool same_row = m == s16_at(rdram, cv::front_end_row);
    bool same_inputs = true;
    for (uint32_t i = 0; i < 4; ++i) {
        same_inputs = same_inputs && inputs[i] == s16_at(rdram, front_end_inputs[i]);
    }
    if (same_row && same_inputs) {
        return;
    }
    if (!same_row) {
        game_half(rdram, cv::front_end_row) = uint16_t(m);
        write_model(rdram, part(rdram, r0, 0x00), table_model(rdram, m, 0));
        game_word(rdram, cv::front_end_body) = game_word(rdram, r0);
        write_model(rdram, part(rdram, r0, 0x04), table_model(rdram, m, 31));
        write_model(rdram, part(rdram, r0, 0x08), table_model(rdram, m, 33));
        for (uint32_t k = 0; k < 5; ++k) {
            write_model(rdram, part(rdram, r0, 0x28 + 4 * k), table_model(rdram, m, 1 + 2 * k));
            write_model(rdram, part(rdram, r0, 0x3C + 4 * k), table_model(rdram, m, 11 + 2 * k));
            write_model(rdram, part(rdram, r0, 0x50 + 4 * k), table_model(rdram, m, 21 + 2 * k));
        }
        show(rdram, ctx, part(rdram, r0, 0x00), 1, 1);
        for (uint32_t offset : {0x04u, 0x08u, 0x0Cu, 0x10u, 0x14u, 0x128u, 0x12Cu, 0x130u}) {
            hide(rdram, ctx, part(rdram, r0, offset), 1, 1);
        }
        const uint32_t car0 = car_of(0);
        game_byte(rdram, car0 + car_record::car_model) = uint8_t(model_number);
        const int32_t data_number = s8_at(rdram, cv::car_data_numbers + uint32_t(model_number));
        game_word(rdram, car0 + car_record::car_data) = game_word(rdram, cv::car_data_addresses + 4 * uint32_t(data_number));
    }
    for (uint32_t i = 0; i < 4; ++i) {
        game_half(rdram, front_end_inputs[i]) = uint16_t(inputs[i]);
    }
    const uint32_t colours = cv::car_colour_records + cv::car_colour_size * uint32_t(m);
    game_word(rdram, ir::address(part(rdram, r0, 0x00)) + ir::palette_record) = colours;
    game_word(rdram, ir::address(part(rdram, r0, 0x30)) + ir::palette_record) = colours;
}

extern "C" void car_body_model_step_8005BFD8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t enable = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, 0x40);
    const int32_t body = slot_instance(rdram, slot);
    if (enable == 0) {
        if (body >= 0) {
            hide(rdram, ctx, body, 1, 3);
        }
        game_word(rdram, slot + es::callback) = 0;
        game_word(rdram, slot + es::instance) = uint32_t(-1);
        return;
    }
    const int32_t c = slot_car_half(rdram, slot);
    const uint32_t p = player_of(c), car = car_of(c), record = cmr::address(uint32_t(c));
    const uint32_t state = state_bits(rdram, p);
    const int32_t view = view_of(rdram, p);
    uint8_t& special = game_byte(rdram, p + pl::pass_flag);

    if (state & pl::state_substitute) {
        special = 0;
        set_model(rdram, body, body_model_id(rdram, ctx, c, cv::substitute_model));
        hide_damage_parts(rdram, ctx, record);
        mark_view(rdram, ctx, true, view, slot);
        return;
    }
    const bool phase2 = s32_at(rdram, cv::game_mode) == 2;
    if (phase2) {
        const bool wanted = game_byte(rdram, cv::special_model_flag) != 0;
        if (wanted && special == 0) {
            set_args(ctx, cv::special_model_name, 0, uint32_t(int32_t(game_byte(rdram, cv::model_bank_count)) - 1));
            call_by_address(rdram, ctx, routine::model_lookup);
            game_half(rdram, cv::special_car_model) = uint16_t(v0_u32(ctx));
            special = 1;
        } else if (!wanted && special != 0) {
            special = 0;
            const uint32_t entry = car_choice_record::address(uint32_t(c));
            SavedRegisters saved(ctx, reg::s3, reg::s4, reg::s5, reg::s6, reg::s7);
            set_reg(ctx, reg::s3, game_byte(rdram, entry + 1));
            set_reg(ctx, reg::s4, game_byte(rdram, entry + 2));
            set_reg(ctx, reg::s5, game_byte(rdram, entry + 3));
            set_reg(ctx, reg::s6, uint32_t(int32_t(s8_at(rdram, entry + 4))));
            set_reg(ctx, reg::s7, uint32_t(int32_t(s8_at(rdram, entry + 5))));
            car_part_models_set_8005B978(rdram, ctx);
        }
    }
    if (special != 0) {
        set_model(rdram, body, s16_at(rdram, cv::special_car_model));
        hide_damage_parts(rdram, ctx, record);
        mark_view(rdram, ctx, views_showing(rdram, p) >= 2, view, slot);
        return;
    }
    if (phase2 && game_byte(rdram, cv::single_car_flag) == 0) {
        return;
    }
    mark_view(rdram, ctx, views_showing(rdram, p) >= 2, view, slot);
    set_model(rdram, body, body_model_id(rdram, ctx, c, game_byte(rdram, car + car_record::car_model)));
    const bool blinking = game_byte(rdram, cv::every_car_blinks) != 0 || (state & pl::state_blink) != 0;
    blink(rdram, body, blinking);
    // Kept: while two views show the car its damage parts are hidden again every frame.
    if (views_showing(rdram, p) != 1 || s16_at(rdram, cv::player_count) > 4) {
        hide_damage_parts(rdram, ctx, record);
        return;
    }
    damage_pair(rdram, ctx, record, c, view, damage_level(rdram, state, 0), 0x08, 33, 0x10, 37, blinking);
    damage_pair(rdram, ctx, record, c, view, damage_level(rdram, state, 1), 0x04, 31, 0x0C, 35, blinking);
}

extern "C" void car_part_textures_set_8005CE68(uint8_t* rdram, GameContext* ctx) {
    const int32_t c = int16_t(a_u32(ctx, reg::a3));
    game_word(rdram, a_u32(ctx, reg::sp) + 12) = a_u32(ctx, reg::a3);
    const uint32_t first_entry = cv::texture_id_table + 2 * a_u32(ctx, reg::t0);
    const uint32_t second_entry = cv::texture_id_table + 2 * a_u32(ctx, reg::s5);
    const uint16_t a = game_half(rdram, first_entry), b = game_half(rdram, second_entry);
    const uint32_t record = cmr::address(uint32_t(c));
    auto image = [&](uint16_t id) {
        return game_word(rdram, cv::texture_banks + 8 * uint32_t(id >> 10)) + 32 * uint32_t(id & 0x3FF);
    };
    GameStackFrame frame(ctx, 0x30);
    const struct {
        uint32_t offset;
        uint16_t id;
    } parts[] = {{0x3C, a}, {0x50, b}, {0x44, a}, {0x58, b}, {0x0C, b}};
    for (const auto& each : parts) {
        lod_image_set(rdram, ctx, part(rdram, record, each.offset), image(each.id));
    }
    set_reg(ctx, reg::s3, cv::texture_banks);
    set_reg(ctx, reg::s6, cv::texture_id_table);
    set_reg(ctx, reg::s1, record);
    set_reg(ctx, reg::s4, first_entry);
    set_reg(ctx, reg::s2, second_entry);
    set_reg(ctx, reg::s0, uint32_t(int32_t(int16_t(b))));
}
