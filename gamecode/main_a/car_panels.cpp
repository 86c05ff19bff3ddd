// One paint part of a car's first set, one step per frame: shown or hidden per view, its model
// swapped when its zone's damage level changes, blinking while the car is marked.
#include "gamecode/main_a/car_visuals.hpp"
#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace cv = gamecode::car_visuals;
namespace es = gamecode::effect_slot;
namespace pl = gamecode::player_record;

extern "C" void car_panel_step_8005DC98(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t run = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, 0x28);
    const int32_t instance = slot_instance(rdram, slot);
    if (run == 0) {
        if (instance >= 0) {
            hide(rdram, ctx, instance, 1, 3);
        }
        game_word(rdram, slot + es::callback) = 0;
        game_word(rdram, slot + es::instance) = uint32_t(-1);
        return;
    }
    uint32_t& data = game_word(rdram, slot + es::slot_data);
    const uint32_t zone = data & 0xF;
    const int32_t car = slot_car_half(rdram, slot);
    const uint32_t p = player_of(car);
    const uint32_t state = state_bits(rdram, p);
    const bool blinking = game_byte(rdram, cv::every_car_blinks) != 0 || (state & pl::state_blink) != 0;
    const bool shown = (state & pl::state_substitute) == 0 && game_byte(rdram, p + pl::pass_flag) == 0;
    mark_all_views(rdram, ctx, shown, slot);
    if (!shown) {
        return;
    }
    mark_view(rdram, ctx, views_showing(rdram, p) > 1, view_of(rdram, p), slot);
    if (s32_at(rdram, cv::game_mode) == 2 && game_byte(rdram, cv::single_car_flag) == 0) {
        return;
    }
    const uint32_t level = damage_level(rdram, state, zone);
    if (level != ((data >> 8) & 0xF)) {
        const uint32_t column = cv::car_part_columns * uint32_t(car) + 2 * zone + 1 + level;
        write_model(rdram, instance, s16_at(rdram, cv::car_part_model_table + 2 * column));
        data = (level << 8) | (data & 0xFF);
    }
    blink(rdram, instance, blinking);
}
