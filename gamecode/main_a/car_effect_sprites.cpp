// The car's three animated sprites (behind the car and at each rear side): shown and placed while
// their trigger holds, animated through up to six frames, counted down and hidden after it.
#include "gamecode/main_a/car_visuals.hpp"

#include "main_a/effect_calls.hpp"
#include "main_a/game_rand.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace cv = gamecode::car_visuals;
namespace es = gamecode::effect_slot;
namespace pl = gamecode::player_record;

extern "C" void car_effect_sprite_step_80059450(uint8_t* rdram, GameContext* ctx) {
    const int16_t enable = int16_t(a_u32(ctx, reg::a0));
    const bool trigger = (a_u32(ctx, reg::a1) & 0xFF) != 0;
    const uint32_t slot = a_u32(ctx, reg::s1);
    const int32_t model_number = a_s32(ctx, reg::s2);
    GameStackFrame frame(ctx, 0x28);
    const int32_t instance = slot_instance(rdram, slot);
    const uint32_t p = player_of(slot_car(rdram, slot));

    auto place = [&] {
        for (int i = 0; i < 3; ++i) {
            set_freg(ctx, 12 + 2 * i, game_float(rdram, p + pl::sprite_direction + 4 * uint32_t(i)));
        }
        set_reg(ctx, reg::a0, uint32_t(instance));
        call_by_address(rdram, ctx, routine::instance_transform_aim);   // position in f20/f22/f24
    };
    auto hide_sprite = [&] {
        hide(rdram, ctx, instance, 1, 3);
        game_word(rdram, slot + es::frame) = uint32_t(-1);
    };

    if (enable == 0 || game_byte(rdram, cv::background_race) != 0) {
        hide_sprite();
        return;
    }
    int32_t f = s32_at(rdram, slot + es::frame);
    if (f < 0) {
        if (!trigger) {
            hide_sprite();
            return;
        }
        f = 0;
        place();
    } else if (trigger) {
        place();
        f = f + 1;
        // Kept: the random frame starts only once the count reaches 3.
        if (f >= 3) {
            f = trunc_to_s32(float(main_a::game_rand_step(rdram)) * 4.0f / 32768.0f + 2.0f);
        }
    } else {
        f = f <= 3 ? f - 1 : 3;
    }
    if (f >= 6) {
        f = 5;
    }
    game_word(rdram, slot + es::frame) = uint32_t(f);
    mark_all_views(rdram, ctx, f >= 0, slot);
    if (f >= 0) {
        node_variant_set(rdram, ctx, model_id(rdram, model_number), 0, texture_id(rdram, f));
    }
}

namespace {

struct SpritePlace {
    bool trigger;
    float x, y, z;
};

// Runs the shared step with the callers' register inputs, keeping the caller's copies.
void sprite_step(uint8_t* rdram, GameContext* ctx, uint32_t slot, uint32_t enable, const SpritePlace& at) {
    SavedRegisters saved(ctx, reg::s1, reg::s2, fpr_register(20), fpr_register(22), fpr_register(24));
    set_reg(ctx, reg::s1, slot);
    set_reg(ctx, reg::s2, uint32_t(cv::sprite_model_number));
    set_freg(ctx, 20, at.x);
    set_freg(ctx, 22, at.y);
    set_freg(ctx, 24, at.z);
    set_args(ctx, enable, at.trigger ? 1 : 0);
    car_effect_sprite_step_80059450(rdram, ctx);
}

struct Car {
    uint32_t p, c;
    int32_t s;   // the speed's integer part as a signed halfword
    float f(uint8_t* rdram, uint32_t offset) const { return game_float(rdram, p + offset); }
    float radius(uint8_t* rdram, uint32_t wheel) const {
        return game_float(rdram, c + wheel_record::offset_in_car(wheel) + wheel_record::radius);
    }
};

Car car_of_slot(uint8_t* rdram, uint32_t slot) {
    const int32_t index = slot_car(rdram, slot);
    const uint32_t c = car_of(index);
    return {player_of(index), c, int16_t(trunc_to_s32(game_float(rdram, c + car_record::speed)))};
}

} // namespace

extern "C" void car_effect_step_centre_80059628(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0), enable = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x38);
    const Car car = car_of_slot(rdram, slot);
    const bool tipped = game_byte(rdram, car.c + car_record::tipped_over) != 0;
    const bool trigger = car.s >= 13 && (tipped || (state_bits(rdram, car.p) & pl::state_centre_sprite) != 0);
    const float h = tipped ? 2.0f : car.radius(rdram, 3);
    sprite_step(rdram, ctx, slot, enable,
                {trigger, 0.0f, car.f(rdram, pl::sprite_anchor_b + 4) + h, car.f(rdram, pl::sprite_anchor_b + 8) - 2.0f});
}

extern "C" void car_effect_step_side_a_80059760(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0), enable = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x38);
    const Car car = car_of_slot(rdram, slot);
    const bool trigger = car.s >= 21 && (state_bits(rdram, car.p) & pl::state_side_a_sprite) != 0;
    sprite_step(rdram, ctx, slot, enable,
                {trigger, game_float(rdram, cv::side_a_offset) + car.f(rdram, pl::sprite_anchor_a),
                 car.f(rdram, pl::sprite_anchor_a + 4) + 2.0f * car.radius(rdram, 2), car.f(rdram, pl::sprite_anchor_a + 8)});
}

extern "C" void car_effect_step_side_b_80059880(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0), enable = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x38);
    const Car car = car_of_slot(rdram, slot);
    const bool trigger = car.s >= 21 && (state_bits(rdram, car.p) & pl::state_side_b_sprite) != 0;
    sprite_step(rdram, ctx, slot, enable,
                {trigger, car.f(rdram, pl::sprite_anchor_b) - game_float(rdram, cv::side_b_offset),
                 car.f(rdram, pl::sprite_anchor_b + 4) + 2.0f * car.radius(rdram, 3), car.f(rdram, pl::sprite_anchor_b + 8)});
}
