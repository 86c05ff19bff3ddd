// Looping and modulated sound requests: two tables of six effects that sound continuously,
// kept up by ring commands that start the effect or change its voice, and the tyre sound of the
// two human players combined from four tyre channels.
#include <algorithm>

#include "gamecode/main_b/player_record.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

namespace mod {
inline constexpr uint32_t code = 0, volume = 2, pitch = 4;
}
uint32_t modulated(uint32_t k) { return modulated_slots + 6 * k; }
uint32_t looping(uint32_t k) { return looping_slots + 2 * k; }

bool finished(uint8_t* rdram, uint32_t car) {
    return int8_t(game_byte(rdram, player_record::address(car) + player_record::finish_state)) >= 1;
}

// A table's slot holding the effect code (last match) and its last free slot, -1 for none; the
// code is the first half-word of a slot.
struct SlotSearch {
    int32_t found = -1, free = -1;
};
template <typename SlotAddress>
SlotSearch find_slot(uint8_t* rdram, int16_t code, SlotAddress slot_address) {
    SlotSearch result;
    for (uint32_t k = 0; k < slot_count; ++k) {
        int16_t v = s16_at(rdram, slot_address(k));
        if (v == code) {
            result.found = int32_t(k);
        }
        if (v == -1) {
            result.free = int32_t(k);
        }
    }
    return result;
}

} // namespace

extern "C" void loop_sound_set_8006472C(uint8_t* rdram, GameContext* ctx) {
    int16_t code = int16_t(a_u32(ctx, reg::a0));
    float factor = bits_float(a_u32(ctx, reg::a1));
    if (quiet(rdram)) {
        return;
    }
    auto [found, free] = find_slot(rdram, code, looping);
    if (found < 0) {
        if (free < 0) {
            return;
        }
        game_half(rdram, looping(uint32_t(free))) = uint16_t(code);
    }
    float volume = game_float(rdram, loop_volume_scale) * setting_factor(rdram, effects_volume_setting) * factor;
    ring_command(rdram, ctx, {(uint32_t(uint16_t(code)) | 0x2000), uint32_t(trunc_to_s32(volume)) & 0xFFFF});
}

extern "C" void loop_sound_set_a_80064890(uint8_t* rdram, GameContext* ctx) {
    uint32_t code = a_u32(ctx, reg::a0);
    if ((code & 0x8000) == 0) {
        set_reg(ctx, reg::a0, code & 0xFFFF);
        loop_sound_set_8006472C(rdram, ctx);
    }
}

extern "C" void loop_sound_set_b_800648CC(uint8_t* rdram, GameContext* ctx) { loop_sound_set_a_80064890(rdram, ctx); }

extern "C" void looping_sound_stop_800645F4(uint8_t* rdram, GameContext* ctx) {
    int16_t code = int16_t(a_u32(ctx, reg::a0));
    if (off(rdram)) {
        return;
    }
    for (uint32_t k = 0; k < slot_count; ++k) {
        if (s16_at(rdram, looping(k)) == code) {
            ring_command(rdram, ctx, {uint32_t(game_half(rdram, looping(k))) | 0x8000});
            game_half(rdram, looping(k)) = 0xFFFF;
        }
    }
}

extern "C" void loop_sound_stop_80064704(uint8_t* rdram, GameContext* ctx) { looping_sound_stop_800645F4(rdram, ctx); }

extern "C" void modulated_sound_set_80065E10(uint8_t* rdram, GameContext* ctx) {
    int16_t code = int16_t(a_u32(ctx, reg::a0));
    uint32_t pitch = a_u32(ctx, reg::a1);
    uint32_t volume = a_u32(ctx, reg::a2);
    if (quiet(rdram)) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    auto [found, free] = find_slot(rdram, code, [](uint32_t k) { return modulated(k) + mod::code; });
    if (found < 0) {
        if (free < 0) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
        found = free;
        game_half(rdram, modulated(uint32_t(found)) + mod::code) = uint16_t(code);
        game_half(rdram, modulated(uint32_t(found)) + mod::volume) = 0xFFFF;
        game_half(rdram, modulated(uint32_t(found)) + mod::pitch) = 0xFFFF;
    }
    uint32_t s = modulated(uint32_t(found));
    set_reg(ctx, reg::v0, uint32_t(found));
    if (s16_at(rdram, s + mod::volume) == int16_t(volume) && s16_at(rdram, s + mod::pitch) == int16_t(pitch)) {
        return;
    }
    ring_command(rdram, ctx, {uint32_t(uint16_t(code)) | 0x4000, pitch & 0xFFFF, volume & 0xFFFF});
    game_half(rdram, s + mod::volume) = uint16_t(volume);
    game_half(rdram, s + mod::pitch) = uint16_t(pitch);
    set_reg(ctx, reg::v0, uint32_t(found));
}

extern "C" void modulated_sound_stop_80065FAC(uint8_t* rdram, GameContext* ctx) {
    int16_t code = int16_t(a_u32(ctx, reg::a0));
    if (off(rdram)) {
        return;
    }
    for (uint32_t k = 0; k < slot_count; ++k) {
        uint32_t s = modulated(k);
        if (s16_at(rdram, s + mod::code) == code && s16_at(rdram, s + mod::volume) != 0) {
            ring_command(rdram, ctx, {uint32_t(game_half(rdram, s + mod::code)) | 0x8000});
            game_half(rdram, s + mod::volume) = 0;
            game_half(rdram, s + mod::code) = 0xFFFF;
        }
    }
}

extern "C" void tyre_channel_combine_800660CC(uint8_t* rdram, GameContext* ctx) {
    uint32_t ch = a_u32(ctx, reg::a0);
    int16_t tone = int16_t(a_u32(ctx, reg::a1));
    int16_t level = int16_t(a_u32(ctx, reg::a2));
    uint32_t pl = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a3))));
    uint32_t tone_at = tyre_tone + 2 * pl;
    uint32_t level_at = tyre_level + 2 * pl;
    uint32_t car = game_byte(rdram, car_setup_record::address(pl) + car_setup_record::car_index);
    if (finished(rdram, car)) {
        game_half(rdram, tone_at) = 0;
        game_half(rdram, level_at) = 0;
    } else if (ch == 0) {
        game_half(rdram, tone_at) = uint16_t(tone);
        game_half(rdram, level_at) = uint16_t(level);
    } else {
        game_half(rdram, tone_at) = uint16_t(std::max<int32_t>(s16_at(rdram, tone_at), tone));
        game_half(rdram, level_at) = uint16_t(std::max<int32_t>(s16_at(rdram, level_at), level));
    }
    if (ch < 3) {
        set_reg(ctx, reg::v0, 1);
        return;
    }
    game_half(rdram, tone_at) = uint16_t(s16_at(rdram, tone_at) >> 1);
    game_half(rdram, level_at) = uint16_t(s16_at(rdram, level_at) * 78);
    uint32_t code = pl == 0 ? 0x6A : 0x26A;
    if (s16_at(rdram, level_at) == 0) {
        call1(rdram, ctx, routine::modulated_sound_stop, code);
        game_word(rdram, tyre_stopped_word) = 0;
    } else {
        call3(rdram, ctx, routine::modulated_sound_set, code, uint32_t(int32_t(s16_at(rdram, tone_at))),
              uint32_t(int32_t(s16_at(rdram, level_at))));
    }
}

extern "C" void sound_channel_clear_80066284(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    game_half(rdram, record + channel::level) = 0;
    game_half(rdram, record + channel::tone) = 0;
    game_half(rdram, record + channel::extra) = 0;
    game_byte(rdram, record + channel::active) = 0;
}

extern "C" void car_sound_channels_silence_80066298(uint8_t* rdram, GameContext* ctx) {
    uint32_t car = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a0))));
    for (uint32_t ch = 0; ch < 4; ++ch) {
        uint32_t record = tyre_channel(car, ch);
        if (game_half(rdram, record + channel::level) != 0 || game_half(rdram, record + channel::tone) != 0 ||
            game_half(rdram, record + channel::extra) != 0 || game_byte(rdram, record + channel::active) != 0) {
            set_args(ctx, record);
            sound_channel_clear_80066284(rdram, ctx);
        }
        if (car == game_byte(rdram, car_setup_record::address(0))) {
            call4(rdram, ctx, routine::tyre_channel_combine, ch, 0, 0, 0);
        } else if (s16_at(rdram, player_count) == 2 && car == game_byte(rdram, car_setup_record::address(1))) {
            call4(rdram, ctx, routine::tyre_channel_combine, ch, 0, 0, 1);
        }
    }
}
