// Two race rules: the speed factor of each car (fixed for the players' cars, and with catch-up on
// a factor that grows with a car's gap to the leader, smoothed frame to frame), and whether every
// player's car has slowed to a crawl once the race is over.
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_sounds.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::race_sounds;

namespace {

constexpr uint32_t speed_factor = car_record::control_gain_a;   // +0x3F0
constexpr uint32_t progress = 0xFC;                              // f32 of the car object record

// Game data: the player slot factors (other settings, setting 1, setting 0), the boost limit B
// and gap span S, and the weights of the old factor and the new target.
constexpr uint32_t slot_factor_one = 0x800C'FCACu, slot_factor_zero = 0x800C'FCB0u;
constexpr uint32_t boost_limit = 0x800C'FCB4u, gap_span = 0x800C'FCB8u;
constexpr uint32_t weight_old = 0x800C'FCBCu, weight_new = 0x800C'FCC0u;

bool eligible(uint8_t* rdram, uint32_t c, int32_t setting) {
    const uint32_t car = car_record::address(c);
    return s16_at(rdram, car + car_record::car_active) != 0 &&
           s8_at(rdram, player_record::address(c) + player_record::finish_state) < 2 &&
           (game_byte(rdram, car + car_record::driver_type) == 2 || setting == 5);
}

} // namespace

extern "C" void catch_up_factors_update_80099D88(uint8_t* rdram, GameContext*) {
    const int32_t catch_up = s8_at(rdram, catch_up_setting);
    const int32_t slots = s16_at(rdram, car_setup_record::slot_count);
    if (game_byte(rdram, set_slot_factors) != 0) {
        const uint32_t factor_address = catch_up == 0 ? slot_factor_zero : catch_up == 1 ? slot_factor_one : slot_factor_other;
        for (int32_t n = 0; n < slots; ++n) {
            const uint32_t slot = car_setup_record::address(uint32_t(n));
            const uint32_t car = car_record::address(game_byte(rdram, slot + car_setup_record::car_index));
            game_float(rdram, car + speed_factor) = game_byte(rdram, slot + car_setup_record::tag_it) == 0 ? 1.0f : f32(rdram, factor_address);
        }
    }

    const int32_t setting = s8_at(rdram, race_setting);
    if (catch_up == 0 || (slots == 1 && setting <= 4)) {
        for (uint32_t c = 0; c < car_record::count; ++c) {
            const uint32_t state = game_byte(rdram, car_states + 9 * c);
            if (state == 0 || state == 8) {
                game_float(rdram, car_record::address(c) + speed_factor) = 1.0f;
            }
        }
        return;
    }

    bool any = false;
    float leader = 0.0f;
    for (uint32_t c = 0; c < car_record::count; ++c) {
        const float p = f32(rdram, player_record::address(c) + progress);
        if (eligible(rdram, c, setting) && (!any || p > leader)) {   // equal progress keeps the earlier car
            leader = p;
            any = true;
        }
    }
    const float b = f32(rdram, boost_limit), s = f32(rdram, gap_span);
    for (uint32_t c = 0; c < car_record::count && any; ++c) {
        if (!eligible(rdram, c, setting)) {
            continue;
        }
        const float gap = leader - f32(rdram, player_record::address(c) + progress);
        float target = gap <= s ? 1.0f + gap * b / s : 1.0f + b;
        if (catch_up == 1) {
            target = 1.0f + (1.0f - target) * 0.5f;   // the cars behind are held back instead
        }
        float& factor = game_float(rdram, car_record::address(c) + speed_factor);
        factor = f32(rdram, weight_old) * factor + f32(rdram, weight_new) * target;
    }
}

extern "C" void finished_cars_at_rest_8009A19C(uint8_t* rdram, GameContext* ctx) {
    const int32_t count = s8_at(rdram, at_rest_count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t named = s16_at(rdram, car_record::address(uint32_t(i)) + car_record::car_index);
        const uint32_t car = car_record::address(uint32_t(named));
        if (game_byte(rdram, car + car_record::driver_type) == 2 && f32(rdram, car + car_record::speed) > 5.0f) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
    }
    set_reg(ctx, reg::v0, 1);
}

extern "C" void race_car_halfword_clear_8009A22C(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = int16_t(a_u32(ctx, reg::a0));
    game_half(rdram, car_record::address(uint32_t(car)) + car_record::drive_active) = 0;
}

extern "C" void empty_routine_8009A25C(uint8_t*, GameContext*) {}
