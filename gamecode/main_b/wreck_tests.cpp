// The wreck tests of a car's physics step, with the bump classification and strike damage.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::wrecks;

namespace {

bool takes_no_damage(uint8_t model) { return model == 20 || model == 18 || model == 21; }

} // namespace

extern "C" void car_wreck_tests_800715E8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const int32_t p = s16_at(rdram, car + cr::player_index);
    const uint8_t model = game_byte(rdram, car + cr::car_model);
    const bool players_car = game_byte(rdram, car + cr::driver_type) == cr::driven_by_player;
    const bool invulnerable = game_byte(rdram, k::player_invulnerable) != 0;

    // How hard the wheels were thrown, for the bump sound (until the sounds have taken the last).
    if (game_byte(rdram, car + cr::bump_level) == game_byte(rdram, car + cr::bump_level_ack) &&
        game_byte(rdram, k::slot_surface_records + k::slot_surface_record_size * uint32_t(p)) == 8) {
        uint32_t level = 0, mask = 0;
        for (uint32_t w = 0; w < 4; ++w) {
            const float height = f32(rdram, car + cr::wheel_height + 4 * w);
            uint32_t wheel_level = 0;
            for (uint32_t l = 3; l >= 1; --l) {
                if (height > f32(rdram, k::bump_thresholds + 4 * (l - 1))) {
                    wheel_level = l;
                    break;
                }
            }
            if (wheel_level > level) {
                level = wheel_level;
                mask |= 1u << w;
            }
        }
        game_byte(rdram, car + cr::bump_level) = uint8_t(level);
        game_half(rdram, car + cr::bump_sound) = game_half(rdram, k::bump_sound_table + 2 * mask);
    }

    // A test that fires writes W: for a player's car with the invulnerable switch, 0.
    const uint8_t wreck_value = players_car && invulnerable ? 0 : 1;
    auto allowed = [&] {
        if (converted_track_no_wreck_hook(rdram, ctx) != 0) {
            return false;
        }
        set_reg(ctx, reg::a1, car);
        return brimlow_no_wreck_hook(rdram, ctx) == 0;
    };
    game_float(rdram, car + cr::force_magnitude) = vector_length(rdram, ctx, car + cr::force);
    set_reg(ctx, reg::a0, car);
    if (allowed() && f32(rdram, car + cr::force_magnitude) > f32(rdram, car + cr::crash_threshold)) {
        game_byte(rdram, car + cr::wrecked) = wreck_value;
    }
    if (allowed() && f32(rdram, car + cr::speed) > k::wreck_speed) {
        game_byte(rdram, car + cr::wrecked) = wreck_value;
    }
    const float yaw_rate = f32(rdram, car + cr::angular_velocity + 4);
    if (allowed() && (yaw_rate > k::wreck_yaw_rate || yaw_rate < -k::wreck_yaw_rate)) {
        game_byte(rdram, car + cr::wrecked) = wreck_value;
    }

    auto contact_y = [&](uint32_t w) { return f32(rdram, car + cr::wheel_contact_force + cr::vec3 * w + 4); };
    const float strike = f32(rdram, k::strike_threshold);
    if (contact_y(2) < strike || contact_y(3) < strike || contact_y(0) < strike || contact_y(1) < strike) {
        const uint32_t shift = game_byte(rdram, k::damage_level_shift);
        uint32_t& status = game_word(rdram, car + cr::status_flags);
        const uint32_t level = ((status & k::damage_level_mask) >> shift) + 1;
        if (!takes_no_damage(model)) {
            const int32_t rule = vessik::cheats::no_damage_rule(rdram, car);
            const bool spared = rule == 1 ||
                                (rule != 0 && players_car && (invulnerable || game_byte(rdram, k::player_no_damage) != 0));
            if (!spared && level < 2) {  // a car already damaged is not raised further here
                status = (status & ~k::damage_level_mask) | (level << shift);
            }
        }
    }

    // On its roof: wheels pressed into the ground from above with the up axis turned down.
    game_byte(rdram, car + cr::tipped_over) = 0;
    uint32_t pressed = 0;
    for (uint32_t w = 0; w < 4; ++w) {
        pressed += contact_y(w) < k::roof_press ? 1 : 0;
    }
    const float up_y = f32(rdram, car + cr::orientation + 16);
    if (model == 20 && pressed >= 1 && f32(rdram, k::roof_threshold_thrust_car) > up_y) {
        game_byte(rdram, car + cr::wrecked) = 1;
        game_byte(rdram, car + cr::tipped_over) = 1;
    } else if (pressed >= 2 && f32(rdram, k::roof_threshold) > up_y) {
        if (f32(rdram, car + cr::speed) < k::roof_wreck_speed || model == 20) {
            game_byte(rdram, car + cr::wrecked) = 1;
        }
        game_byte(rdram, car + cr::tipped_over) = 1;
    }
}
