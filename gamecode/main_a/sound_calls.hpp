#pragma once
// Pieces the sound routines share: the one-token locks, the ring's word append, the guards of
// `audio_off` and `audio_stopping`, and the calls of the sound player's controls and of the
// other sound routines with their argument registers (through the function lookup, so that a
// test can stand in for any of them).
#include <cstdint>
#include <cstring>

#include "boot/os_calls.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/sound.hpp"
#include "ozarur/game_memory.hpp"

namespace gamecode::sound {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

inline int32_t s32_at(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }
inline uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
inline float bits_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The game's generator: one step of its state, the 15 bits it gives.
inline uint32_t game_rand(uint8_t* rdram) {
    uint32_t state = game_word(rdram, game_rand_state) * 1103515245u + 12345u;
    game_word(rdram, game_rand_state) = state;
    return (state >> 16) & 0x7FFF;
}

inline bool off(uint8_t* rdram) { return game_word(rdram, audio_off) != 0; }
inline bool stopping(uint8_t* rdram) { return game_byte(rdram, audio_stopping) != 0; }
// A routine that starts or changes a sound or the music does nothing while either is set.
inline bool quiet(uint8_t* rdram) { return off(rdram) || stopping(rdram); }

// A volume setting (40 is full) as the factor the game scales volumes by.
inline float setting_factor(uint8_t* rdram, uint32_t setting) {
    return float(int8_t(game_byte(rdram, setting))) / 40.0f;
}

// --- One-token locks -------------------------------------------------------------------------
// A message queue of one slot that holds the token while the lock is free, created (and given
// its token) by the first thread that takes it. Waiting is a blocking receive.
struct TokenLock {
    uint32_t queue, slot, created;
};
inline constexpr TokenLock sound_command_lock{sound_lock, sound_lock_slot, sound_lock_created};
inline constexpr TokenLock loader_token_lock{loader_lock, loader_lock_slot, loader_lock_created};

inline void lock_create_once(uint8_t* rdram, GameContext* ctx, const TokenLock& lock) {
    if (game_byte(rdram, lock.created) == 0) {
        game_byte(rdram, lock.created) = 1;
        os::create_mesg_queue(rdram, ctx, lock.queue, lock.slot, 1);
        os::send_message(rdram, ctx, lock.queue, 0, 0);
    }
}
// Takes the token into a word of the caller's frame; v0 of the receive (0 taken, -1 empty).
inline int32_t lock_take(uint8_t* rdram, GameContext* ctx, const TokenLock& lock, bool wait) {
    lock_create_once(rdram, ctx, lock);
    GameStackFrame frame(ctx, 0x20);
    return os::recv_message(rdram, ctx, lock.queue, frame.address(0x1C), wait ? 1 : 0);
}
inline void lock_give(uint8_t* rdram, GameContext* ctx, const TokenLock& lock) {
    os::send_message(rdram, ctx, lock.queue, 0, 0);
}

// --- Sound command ring (the caller holds the lock) --------------------------------------------
inline uint32_t ring_free(uint8_t* rdram) {
    uint32_t used = (game_half(rdram, ring_write) - game_half(rdram, ring_read)) & (ring_size - 1);
    return ring_size - 1 - used;
}
inline void ring_put(uint8_t* rdram, uint32_t word) {
    uint32_t w = game_half(rdram, ring_write);
    if (((w + 1) & (ring_size - 1)) == game_half(rdram, ring_read)) {
        return;   // full: the word is dropped
    }
    game_half(rdram, ring_entries + 2 * (w & (ring_size - 1))) = uint16_t(word);
    game_half(rdram, ring_write) = uint16_t((game_half(rdram, ring_write) + 1) & (ring_size - 1));
}
// One whole command under the lock. A command that does not fit is dropped whole: the game
// dropped only its words past the full mark, leaving a head whose extra words the audio thread
// would then take from stale entries beyond the write index.
inline void ring_command(uint8_t* rdram, GameContext* ctx, std::initializer_list<uint32_t> words) {
    lock_take(rdram, ctx, sound_command_lock, true);
    if (ring_free(rdram) >= words.size()) {
        for (uint32_t w : words) {
            ring_put(rdram, w);
        }
    }
    lock_give(rdram, ctx, sound_command_lock);
}

// --- Calls of other routines -------------------------------------------------------------------
inline uint32_t call0(uint8_t* rdram, GameContext* ctx, uint32_t routine) {
    call_by_address(rdram, ctx, routine);
    return v0_u32(ctx);
}
inline uint32_t call1(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0) {
    set_args(ctx, a0);
    return call0(rdram, ctx, routine);
}
inline uint32_t call2(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0, uint32_t a1) {
    set_args(ctx, a0, a1);
    return call0(rdram, ctx, routine);
}
inline uint32_t call3(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_args(ctx, a0, a1, a2);
    return call0(rdram, ctx, routine);
}
inline uint32_t call4(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0, uint32_t a1, uint32_t a2,
                      uint32_t a3) {
    set_args(ctx, a0, a1, a2, a3);
    return call0(rdram, ctx, routine);
}

namespace routine {
// Boot segment: the sound and sequence players' controls, the synthesizer, the scheduler.
inline constexpr uint32_t sound_param_pack = 0x80008E40;
inline constexpr uint32_t sound_player_stop = 0x80008E60;
inline constexpr uint32_t sequence_state_read = 0x80008EB0;
inline constexpr uint32_t sound_player_release = 0x80008ED0;
inline constexpr uint32_t sound_player_allocate = 0x80008F20;
inline constexpr uint32_t sound_player_set_pitch = 0x80008FC0;
inline constexpr uint32_t sound_player_set_fx_mix = 0x80009020;
inline constexpr uint32_t sound_player_set_pan = 0x80009080;
inline constexpr uint32_t sequence_state_update = 0x800090E0;
inline constexpr uint32_t sound_player_play = 0x80009140;
inline constexpr uint32_t sequence_player_get_state = 0x800091B0;
inline constexpr uint32_t sequence_player_stop = 0x800091C0;
inline constexpr uint32_t sequence_player_set_volume = 0x800091F0;
inline constexpr uint32_t sequence_player_play = 0x800098D0;
inline constexpr uint32_t audio_close = 0x80009DA4;
inline constexpr uint32_t audio_frame_build = 0x8000C0A8;
inline constexpr uint32_t masked_list_insert = 0x8000096C;
inline constexpr uint32_t scheduler_command_queue = 0x800009D4;
inline constexpr uint32_t ai_set_next_buffer = 0x8000BEA0;
inline constexpr uint32_t ai_get_length = 0x8000BF50;
inline constexpr uint32_t motor_init = 0x8000CDAC;
inline constexpr uint32_t motor_start = 0x8000CA90;
inline constexpr uint32_t motor_stop = 0x8000C8F0;
// Main segment A: the sound routines themselves.
inline constexpr uint32_t sound_command_send = 0x8005E130;
inline constexpr uint32_t sound_effect_request = 0x8005E250;
inline constexpr uint32_t music_stop = 0x80061E10;
inline constexpr uint32_t music_sequence_play = 0x80061E68;
inline constexpr uint32_t effect_voices_stop = 0x800620EC;
inline constexpr uint32_t voice_stop_code = 0x8006219C;
inline constexpr uint32_t effect_voice_start = 0x80062264;
inline constexpr uint32_t voice_play_or_set_volume = 0x80062848;
inline constexpr uint32_t voice_play_or_set_pitch_volume = 0x80062974;
inline constexpr uint32_t engine_volume_compute = 0x800624E4;
inline constexpr uint32_t engine_pitch_compute = 0x80062598;
inline constexpr uint32_t engine_level_indices = 0x80062640;
inline constexpr uint32_t engine_sounds_begin = 0x800626FC;
inline constexpr uint32_t engine_sounds_update = 0x80062CC4;
inline constexpr uint32_t music_queue_push = 0x80062F50;
inline constexpr uint32_t sound_stop_all = 0x80062FC4;
inline constexpr uint32_t sample_dma_frame_reset = 0x800630D8;
inline constexpr uint32_t looping_sound_stop = 0x800645F4;
inline constexpr uint32_t loop_sound_set = 0x8006472C;
inline constexpr uint32_t sound_effect_play = 0x80064908;
inline constexpr uint32_t engine_params_store = 0x80064F70;
inline constexpr uint32_t modulated_sound_set = 0x80065E10;
inline constexpr uint32_t modulated_sound_stop = 0x80065FAC;
inline constexpr uint32_t tyre_channel_combine = 0x800660CC;
} // namespace routine

// The sound player's controls, each on `sound_player`.
inline uint32_t player(uint8_t* rdram) { return game_word(rdram, sound_player); }
inline void target(uint8_t* rdram, GameContext* ctx, int32_t id) {
    call2(rdram, ctx, routine::sound_param_pack, player(rdram), uint32_t(int32_t(int16_t(id))));
}
inline int32_t target_state(uint8_t* rdram, GameContext* ctx) {
    return int32_t(call1(rdram, ctx, routine::sequence_state_read, player(rdram)));
}
inline void player_call(uint8_t* rdram, GameContext* ctx, uint32_t routine_address, uint32_t value) {
    call2(rdram, ctx, routine_address, player(rdram), value);
}

} // namespace gamecode::sound

namespace gamecode::sound {
// The audio thread's pass over the ring for one message (sound_commands.cpp): under the lock,
// every command is run or, when its code was already handled in this pass, put back for the
// next message.
void consume_sound_ring(uint8_t* rdram, GameContext* ctx);
} // namespace gamecode::sound
