// The sound command ring and the music command queue: the producers' side and the audio
// thread's pass over the ring.
#include "gamecode/hook_natives.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

// A play, an update or an engine start; stops pass even while the audio is stopping.
bool starts_sound(uint32_t word) { return (word & 0x8000) == 0; }

void send_code(uint8_t* rdram, GameContext* ctx, uint32_t code) {
    uint32_t word = (code & 0x4000) != 0 ? ((code & 0x3FFF) | 0x8000) : (code & 0xFFFF);
    if (off(rdram) || (starts_sound(word) && stopping(rdram))) {
        return;
    }
    ring_command(rdram, ctx, {word});
}

} // namespace

extern "C" void sound_command_lock_release_8005DF04(uint8_t* rdram, GameContext* ctx) {
    lock_give(rdram, ctx, sound_command_lock);
}

extern "C" void sound_ring_append_8005DF30(uint8_t* rdram, GameContext* ctx) {
    ring_put(rdram, a_u32(ctx, reg::a0));
}

extern "C" void sound_command_nop_8005DF90(uint8_t*, GameContext*) {}

extern "C" void sound_command_lock_acquire_8005DF98(uint8_t* rdram, GameContext* ctx) {
    lock_take(rdram, ctx, sound_command_lock, true);
}

extern "C" void sound_command_push_locked_8005E008(uint8_t* rdram, GameContext* ctx) {
    uint32_t word = a_u32(ctx, reg::a0) & 0xFFFF;
    if (off(rdram) || (starts_sound(word) && stopping(rdram))) {
        return;
    }
    ring_command(rdram, ctx, {word});
}

extern "C" void sound_command_stop_locked_8005E098(uint8_t* rdram, GameContext* ctx) {
    if (off(rdram)) {
        return;
    }
    ring_command(rdram, ctx, {(a_u32(ctx, reg::a0) & 0xFFFF) | 0x8000});
}

extern "C" void sound_command_send_8005E130(uint8_t* rdram, GameContext* ctx) {
    send_code(rdram, ctx, a_u32(ctx, reg::a0));
}

// 0x8005E250 is this request routine (not a wait for the audio thread's answer).
extern "C" void sound_effect_request_8005E250(uint8_t* rdram, GameContext* ctx) {
    uint32_t code = a_u32(ctx, reg::a0);
    if ((code & 0x8000) == 0) {
        send_code(rdram, ctx, code);
    }
    set_reg(ctx, reg::v0, 0);
}

extern "C" void music_queue_push_80062F50(uint8_t* rdram, GameContext* ctx) {
    uint32_t command = a_u32(ctx, reg::a0);
    vessik::audiopellix::music_command_hook(rdram, ctx);
    bool stop = (command >> 30) == 1;
    if (off(rdram) || (!stop && stopping(rdram))) {
        return;
    }
    uint32_t w = game_half(rdram, music_write);
    if (((w + 1) & (music_size - 1)) == game_half(rdram, music_read)) {
        return;   // full: dropped, though the hook has seen it
    }
    game_word(rdram, music_entries + 4 * (w & (music_size - 1))) = command;
    game_half(rdram, music_write) = uint16_t((game_half(rdram, music_write) + 1) & (music_size - 1));
}

extern "C" void music_queue_stop_80062FA4(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, music_stop_command);
    music_queue_push_80062F50(rdram, ctx);
}

extern "C" void sound_stop_all_80062FC4(uint8_t* rdram, GameContext* ctx) {
    if (off(rdram)) {
        return;
    }
    ring_command(rdram, ctx, {0xFFFF});
    for (uint32_t p = 0; p < 2; ++p) {
        game_word(rdram, engine_kind + 4 * p) = 0;
        game_word(rdram, engine_started + 4 * p) = 0;
    }
    for (uint32_t k = 0; k < slot_count; ++k) {
        game_half(rdram, modulated_slots + 6 * k) = 0xFFFF;
        game_half(rdram, modulated_slots + 6 * k + 2) = 0;
        game_half(rdram, looping_slots + 2 * k) = 0xFFFF;
    }
}

extern "C" void sound_stop_nop_a_800630C8(uint8_t*, GameContext*) {}
extern "C" void sound_stop_nop_b_800630D0(uint8_t*, GameContext*) {}

namespace gamecode::sound {

void consume_sound_ring(uint8_t* rdram, GameContext* ctx) {
    lock_take(rdram, ctx, sound_command_lock, true);
    // At most 63 words wait in the ring, so both lists stay small.
    uint32_t keys[ring_size];
    uint32_t key_count = 0;
    uint32_t deferred[ring_size];
    uint32_t deferred_count = 0;
    auto entry = [&](uint32_t i) { return uint32_t(game_half(rdram, ring_entries + 2 * (i & (ring_size - 1)))); };

    while (game_half(rdram, ring_read) != game_half(rdram, ring_write)) {
        uint32_t read = game_half(rdram, ring_read);
        uint32_t c = entry(read);
        uint32_t extra = (c & 0x4000) != 0 ? 2 : (c & 0x2000) != 0 ? 1 : 0;
        bool duplicate = false;
        for (uint32_t k = 0; k < key_count; ++k) {
            duplicate = duplicate || (c & 0x9FFF) == keys[k];
        }
        if (duplicate) {
            // Kept: a repeated code waits for the next message, with its extra words (keys never
            // carry bit 15, so a stop is never held back).
            for (uint32_t i = 0; i <= extra; ++i) {
                deferred[deferred_count++] = entry(read + i);
            }
        } else if ((c & 0x8000) != 0) {
            extra = 0;
            call1(rdram, ctx, routine::voice_stop_code, c & 0x7FFF);
            keys[key_count++] = c & 0x7FFF;
        } else if ((c & 0x4000) != 0) {
            call3(rdram, ctx, routine::voice_play_or_set_pitch_volume, c & 0x3FFF, entry(read + 1), entry(read + 2));
        } else if ((c & 0x2000) != 0) {
            call2(rdram, ctx, routine::voice_play_or_set_volume, c & 0x1FFF, uint32_t(int32_t(int16_t(entry(read + 1)))));
        } else if (c == 0x1FFE || c == 0x1FFF) {
            call1(rdram, ctx, routine::engine_sounds_begin, c - 0x1FFE);
            keys[key_count++] = c;
        } else {
            call2(rdram, ctx, routine::effect_voice_start, c, 0);
            keys[key_count++] = c;
        }
        game_half(rdram, ring_read) = uint16_t((read + 1 + extra) & (ring_size - 1));
    }
    for (uint32_t i = 0; i < deferred_count; ++i) {
        ring_put(rdram, deferred[i]);
    }
    lock_give(rdram, ctx, sound_command_lock);
}

} // namespace gamecode::sound
