// The game's controls of its two players. Except for the allocation, release and state reads
// of sound states, they only post events, which the players' handlers apply when the
// synthesizer next runs them.
#include "boot/audio/player_calls.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

// Stores a1 in the caller's argument save area, as these routines' prologues do.
void home_a1(uint8_t* rdram, GameContext* ctx) { game_word(rdram, a_u32(ctx, reg::sp) + 4) = a_u32(ctx, reg::a1); }

// The target sound state, computed at each call without a check (a target of -1 lies just
// before the array; the game sets a valid target first).
uint32_t target_state(uint8_t* rdram, uint32_t player) {
    return game_word(rdram, player + sound_player::states) +
           uint32_t(sound_state::size * game_s32(rdram, player + sound_player::target));
}

// Posts a sound-player event for the target state with the value written by `fill`.
template <typename Fill>
void post_sound(uint8_t* rdram, GameContext* ctx, int16_t type, Fill fill) {
    uint32_t player = a_u32(ctx, reg::a0);
    FrameEvent event(rdram, ctx);
    event.type(type).word(player_event::word1, target_state(rdram, player));
    fill(event);
    event.post(player + sound_player::queue, 0);
}

void post_sequence(uint8_t* rdram, GameContext* ctx, int16_t type) {
    FrameEvent event(rdram, ctx);
    event.type(type).post(a_u32(ctx, reg::a0) + seq_player::queue, 0);
}

} // namespace

extern "C" void sound_player_set_target_80008E40(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    game_word(rdram, a_u32(ctx, reg::a0) + sound_player::target) = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a1))));
}

extern "C" void sound_player_stop_80008E60(uint8_t* rdram, GameContext* ctx) {
    post_sound(rdram, ctx, sound_event::stop, [](FrameEvent&) {});
}

extern "C" void sound_player_get_state_80008EB0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_word(rdram, target_state(rdram, a_u32(ctx, reg::a0)) + sound_state::state));
}

extern "C" void sound_player_deallocate_80008ED0(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    uint32_t player = a_u32(ctx, reg::a0);
    int32_t index = int16_t(a_u32(ctx, reg::a1));
    uint32_t st = game_word(rdram, player + sound_player::states) + uint32_t(sound_state::size * index);
    if (game_word(rdram, st + sound_state::state) != 0) {
        return;   // still sounding: it stays allocated
    }
    game_word(rdram, st + sound_state::sound) = 0;
    if (game_s32(rdram, player + sound_player::target) == index) {
        game_word(rdram, player + sound_player::target) = uint32_t(-1);
    }
}

extern "C" void sound_player_allocate_80008F20(uint8_t* rdram, GameContext* ctx) {
    uint32_t player = a_u32(ctx, reg::a0);
    uint32_t snd = a_u32(ctx, reg::a1);
    uint32_t states = game_word(rdram, player + sound_player::states);
    for (int16_t i = 0; i < game_s32(rdram, player + sound_player::state_count); ++i) {
        uint32_t st = states + sound_state::size * uint32_t(i);
        if (game_word(rdram, st + sound_state::sound) != 0) {
            continue;
        }
        game_word(rdram, st + sound_state::sound) = snd;
        game_half(rdram, st + sound_state::priority) = 5;
        game_word(rdram, st + sound_state::state) = 0;
        game_byte(rdram, st + sound_state::pan) = 64;
        game_byte(rdram, st + sound_state::fx_mix) = 0;
        game_float(rdram, st + sound_state::pitch) = 1.0f;
        game_half(rdram, st + sound_state::volume) = uint16_t(int32_t(game_byte(rdram, snd + sound::volume)) * 32767 / 127);
        set_reg(ctx, reg::v0, uint32_t(int32_t(i)));
        return;
    }
    set_reg(ctx, reg::v0, uint32_t(-1));
}

extern "C" void sound_player_set_pitch_80008FC0(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    uint32_t pitch = a_u32(ctx, reg::a1);
    post_sound(rdram, ctx, sound_event::pitch, [&](FrameEvent& e) { e.word(player_event::word2, pitch); });
}

extern "C" void sound_player_set_fx_mix_80009020(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    uint8_t mix = uint8_t(a_u32(ctx, reg::a1));
    post_sound(rdram, ctx, sound_event::fx_mix, [&](FrameEvent& e) { e.byte(player_event::word2, mix); });
}

extern "C" void sound_player_set_pan_80009080(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    uint8_t pan = uint8_t(a_u32(ctx, reg::a1));
    post_sound(rdram, ctx, sound_event::pan, [&](FrameEvent& e) { e.byte(player_event::word2, pan); });
}

extern "C" void sound_player_set_volume_800090E0(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    uint16_t volume = uint16_t(a_u32(ctx, reg::a1));
    post_sound(rdram, ctx, sound_event::volume, [&](FrameEvent& e) { e.half(player_event::word2, volume); });
}

extern "C" void sound_player_play_80009140(uint8_t* rdram, GameContext* ctx) {
    if (game_word(rdram, target_state(rdram, a_u32(ctx, reg::a0)) + sound_state::state) != 0) {
        return;
    }
    post_sound(rdram, ctx, sound_event::play, [](FrameEvent&) {});
}

extern "C" void sequence_player_get_state(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_word(rdram, a_u32(ctx, reg::a0) + seq_player::state));
}

extern "C" void sequence_player_stop_800091C0(uint8_t* rdram, GameContext* ctx) {
    post_sequence(rdram, ctx, seq_event::stop);
}

extern "C" void sequence_player_set_volume(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    FrameEvent event(rdram, ctx);
    event.type(seq_event::volume).half(player_event::word1, uint16_t(a_u32(ctx, reg::a1)));
    event.post(a_u32(ctx, reg::a0) + seq_player::queue, 0);
}

extern "C" void sequence_player_set_sequence_80009850(uint8_t* rdram, GameContext* ctx) {
    FrameEvent event(rdram, ctx);
    event.type(seq_event::sequence).word(player_event::word1, a_u32(ctx, reg::a1));
    event.post(a_u32(ctx, reg::a0) + seq_player::queue, 0);
}

extern "C" void sequence_player_set_loop_80009890(uint8_t* rdram, GameContext* ctx) {
    FrameEvent event(rdram, ctx);
    event.type(seq_event::loop)
        .word(player_event::word1, a_u32(ctx, reg::a1))
        .word(player_event::word2, a_u32(ctx, reg::a2))
        .word(player_event::word3, a_u32(ctx, reg::a3));
    event.post(a_u32(ctx, reg::a0) + seq_player::queue, 0);
}

extern "C" void sequence_player_play_800098D0(uint8_t* rdram, GameContext* ctx) {
    post_sequence(rdram, ctx, seq_event::play);
}
