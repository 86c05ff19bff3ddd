// The effect slot pool's own steps: a slot's release back to the free list, the frame animation
// that swaps an instance's model at a fixed rate of race time, and the puffs that move, grow and
// fade a sprite until their age runs out.
#include "gamecode/main_a/effect_slots.hpp"

#include <algorithm>
#include <cmath>

#include "main_a/effect_calls.hpp"
#include "main_a/game_rand.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace es = gamecode::effect_slot;
namespace ep = gamecode::effect_pool;

extern "C" void effect_slot_release_8005ACC8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const bool unlink = (a_u32(ctx, reg::a1) & 0xFF) != 0;
    GameStackFrame frame(ctx, 0x18);
    if (int32_t instance = slot_instance(rdram, slot); instance >= 0) {
        hide(rdram, ctx, instance, 1, 3);
    }
    game_word(rdram, slot + es::callback) = 0;
    game_word(rdram, slot + es::frame) = 0;
    game_word(rdram, slot + es::instance) = uint32_t(-1);
    if (unlink) {
        const uint32_t next = game_word(rdram, slot + es::next_slot);
        uint32_t& head = game_word(rdram, ep::active_list);
        if (head == slot) {
            head = next;
        } else {
            for (uint32_t s = head; s != 0; s = game_word(rdram, s + es::next_slot)) {
                if (game_word(rdram, s + es::next_slot) == slot) {
                    game_word(rdram, s + es::next_slot) = next;
                    break;
                }
            }
        }
    }
    // Kept: without the unlink flag the slot goes on the free list while it may still be on the
    // active list.
    game_word(rdram, slot + es::next_slot) = game_word(rdram, ep::free_list);
    game_word(rdram, ep::free_list) = slot;
    int16_t count = int16_t(s16_at(rdram, ep::active_count) - 1);
    game_half(rdram, ep::active_count) = uint16_t(count);
    if (s16_at(rdram, ep::count_mark) < count) {
        game_half(rdram, ep::count_mark) = uint16_t(count);
    }
}

extern "C" void frame_animation_step_8005B7FC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t enable = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, 0x18);
    const int32_t instance = slot_instance(rdram, slot);
    if (enable == 0) {
        if (instance >= 0) {
            hide(rdram, ctx, instance, 1, 3);
        }
        game_word(rdram, slot + es::callback) = 0;
        game_word(rdram, slot + es::frame) = 0;
        game_word(rdram, slot + es::instance) = uint32_t(-1);
        return;
    }
    const float clock = now(rdram);
    if (!(clock - game_float(rdram, slot + es::last_time) > game_float(rdram, ep::animation_interval))) {
        return;
    }
    game_float(rdram, slot + es::last_time) = clock;
    show(rdram, ctx, instance, 0, 3);
    const int32_t f = s32_at(rdram, slot + es::frame);
    if (f == int32_t(ep::animation_frame_count)) {
        hide(rdram, ctx, instance, 1, 3);
        game_word(rdram, slot + es::frame) = 0;
        game_word(rdram, slot + es::callback) = 0;   // the slot stays on its list
        return;
    }
    write_model(rdram, instance, s16_at(rdram, ep::animation_frame_models + 2 * uint32_t(f)));
    game_word(rdram, slot + es::frame) = uint32_t(f + 1);
}

namespace {

int32_t clamp_index(int32_t value) { return std::clamp<int32_t>(int16_t(value), 0, 31); }

} // namespace

extern "C" void puff_step_8005AEA4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t enable = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, 0x78);
    if (enable == 0) {
        release(rdram, ctx, slot, true);
        return;
    }
    const int32_t c = slot_car(rdram, slot);
    const uint32_t p = player_of(c), car = car_of(c);
    const int32_t instance = slot_instance(rdram, slot);
    const uint32_t t = instance_transform(rdram, instance);
    const uint32_t data = game_word(rdram, slot + es::slot_data);
    const uint32_t phase = (data >> es::puff_phase_shift) & 7;
    const bool short_life = (data & es::puff_short_life) != 0;
    const int32_t kind = int32_t((data >> es::puff_kind_shift) & 0xF);
    const int32_t base = int16_t(data & 0xFFFF);
    const float clock = now(rdram);
    const float dt = (clock - game_float(rdram, slot + es::last_time)) * 0.125f;
    game_float(rdram, slot + es::last_time) = clock;
    const int32_t age = s32_at(rdram, slot + es::frame) + 1;
    game_word(rdram, slot + es::frame) = uint32_t(age);

    auto position = [&](uint32_t i) -> float& { return game_float(rdram, t + transform_record::position + 4 * i); };
    auto velocity = [&](uint32_t i) { return game_float(rdram, p + player_record::motion + 4 * i); };
    int32_t model_number;
    int32_t frame_index = 0;

    if (phase == 5) {
        if (float(age) >= game_float(rdram, ep::puff_lifetime)) {
            release(rdram, ctx, slot, true);
            return;
        }
        float& scale = game_float(rdram, instance_address(instance) + instance_record::scale);
        scale = scale * game_float(rdram, ep::puff_growth);
        const float vx = velocity(0), vy = velocity(1), vz = velocity(2);
        const float speed = std::sqrt((vy * vy + vx * vx) + vz * vz);
        const float mph = 3600.0f * speed / game_float(rdram, ep::puff_speed_unit);
        float boost = 0.0f;
        if (!(game_float(rdram, car + car_record::extra_forward_force) < 0.0f)) {
            boost = float(game_double(rdram, ep::puff_boost_factor) *
                          double(game_float(rdram, ep::car_followers + 4 * uint32_t(c))));
        }
        const float dist = float(game_double(rdram, ep::puff_distance_base) -
                                 (std::sqrt(double(age)) - 0.5) *
                                     (double(game_float(rdram, ep::puff_distance_step)) + double(boost) / 100.0));
        const int32_t body = s32_at(rdram, p + ep::body_slot_instance);
        const uint32_t w = instance_transform(rdram, body) + transform_record::matrix + 24;
        auto wi = [&](uint32_t i) { return game_float(rdram, w + 4 * i); };
        auto pi = [&](uint32_t i) { return game_float(rdram, p + player_record::player_position + 4 * i); };
        position(0) = pi(0) + wi(0) * dist;
        position(1) = pi(1) + wi(1) * dist + 0.5f;
        position(2) = pi(2) + wi(2) * dist;
        float j = boost > mph ? boost : mph;
        if (j < 5.0f) {
            j = 5.0f;
        }
        position(1) = position(1) + float(age) * ((5.0f / j) * game_float(rdram, ep::puff_rise));
        const float fade = 255.0f - (float(age) / game_float(rdram, ep::puff_fade)) * std::min(255.0f, 255.0f * boost / 153.0f);
        const int32_t alpha = trunc_to_s32(fade);
        // Kept: a negative fade stores 0xFF rather than clearing the alpha.
        game_byte(rdram, instance_address(instance) + instance_record::env_color + 3) = alpha < 0 ? 0xFF : uint8_t(alpha);
        const int32_t steps = trunc_to_s32(float(age) * (2.0f - boost / 100.0f));
        frame_index = clamp_index(steps * kind);
        model_number = base + std::min(steps, 15);
    } else if (phase == 4) {
        if (age > 23) {
            release(rdram, ctx, slot, true);
            return;
        }
        auto k = [&](uint32_t offset) { return game_float(rdram, ep::view0_camera + offset); };
        const float r1 = float(main_a::game_rand_step(rdram));
        position(0) = position(0) + (0.5f * k(0x08) + r1 / 32768.0f);
        const float r2 = float(main_a::game_rand_step(rdram));
        position(1) = position(1) + (0.5f * k(0x14) + r2 / 32768.0f);
        position(2) = position(2) + 0.5f * k(0x20);
        frame_index = clamp_index(kind * age);
        model_number = base + std::min(age, 15);
    } else {
        if (age >= 16 || (short_life && age >= 6)) {
            release(rdram, ctx, slot, true);
            return;
        }
        model_number = base + age;
    }

    if (phase == 5 || phase == 4) {
        const int8_t picture = s8_at(rdram, ep::puff_frame_by_age + uint32_t(frame_index));
        node_variant_set(rdram, ctx, model_id(rdram, model_number), 0, texture_id(rdram, 9 + picture));
        set_freg(ctx, 12, game_float(rdram, p + ep::puff_angle));
        set_reg(ctx, reg::a1, t);
        call_by_address(rdram, ctx, routine::matrix_rotate_z);
        instance_flags(rdram, instance) |= 0x1'0000;
    }
    if (phase != 5) {
        for (uint32_t i = 0; i < 3; ++i) {
            position(i) = position(i) + velocity(i) * dt;
        }
    }
    write_model(rdram, instance, model_id(rdram, model_number));
}
