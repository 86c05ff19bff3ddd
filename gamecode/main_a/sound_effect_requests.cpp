// The game's one call for a sound effect: a request code becomes a ring command, a stop, a
// stop of everything, or a random pick from a short list.
#include "gamecode/hook_natives.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

void store_arguments(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    game_word(rdram, sp + 0) = a_u32(ctx, reg::a0);
    game_word(rdram, sp + 4) = a_u32(ctx, reg::a1);
    game_word(rdram, sp + 8) = a_u32(ctx, reg::a2);
    game_word(rdram, sp + 12) = a_u32(ctx, reg::a3);
}

uint32_t random_pick(uint8_t* rdram, uint32_t candidates, float count, uint32_t last_pick) {
    uint32_t r = game_rand(rdram);
    int32_t k = trunc_to_s32(float(r) * count / 32768.0f);
    uint32_t code = game_half(rdram, candidates + 2 * uint32_t(k));
    game_half(rdram, last_pick) = uint16_t(code);
    return code;
}

} // namespace

extern "C" void sound_stub_args_a_800645CC(uint8_t* rdram, GameContext* ctx) { store_arguments(rdram, ctx); }
extern "C" void sound_stub_args_b_800645E0(uint8_t* rdram, GameContext* ctx) { store_arguments(rdram, ctx); }

extern "C" void sound_effect_play_80064908(uint8_t* rdram, GameContext* ctx) {
    if (vessik::fancy_ufo::horn_played_hook(rdram, ctx) != 0 || play_announcer_cue_hook(rdram, ctx) != 0 ||
        play_pellix_menu_sound(rdram, ctx) != 0) {
        return;
    }
    uint32_t code = a_u32(ctx, reg::a0) & 0xFFFF;
    if (game_word(rdram, sound_effects_on) == 0) {
        set_reg(ctx, reg::v0, 1);
        return;
    }
    if (code == 0x8047) {
        code = random_pick(rdram, random_codes_a, 4.0f, random_pick_a);
    } else if (code == 0x8041) {
        code = random_pick(rdram, random_codes_b, 2.0f, random_pick_b);
    }
    if (code == 0x8000) {
        call1(rdram, ctx, routine::music_queue_push, music_stop_command);
        call0(rdram, ctx, routine::sound_stop_all);
        return;
    }
    if ((code & 0x8000) == 0) {
        call1(rdram, ctx, routine::sound_command_send, code);
    }
}
