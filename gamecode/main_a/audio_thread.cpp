// The audio thread: three output buffers in rotation and two command lists in alternation, one
// audio task per retrace, and on every message the engine voices, the music fade, the sound
// command ring and one music command.
#include "boot/audio/audio_common.hpp"
#include "gamecode/hook_natives.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

namespace message_type {
inline constexpr int16_t retrace = 1, reset_warning = 4, quit = 10;
}

// Fields of the audio info record: the output buffer, its sample count and the audio task.
namespace info {
inline constexpr uint32_t output = 0x00, samples = 0x04, task = 0x08;
}

// The thread's own state: locals of the game's routine, with the scheduler client and the two
// words it receives into kept in its frame.
struct ThreadState {
    uint32_t last_info = 0;
    int32_t pending = 0;
    uint32_t frame_count = 0;
    bool quit = false;
    uint32_t client = 0;       // two words in the frame
    uint32_t message = 0;      // word in the frame
    uint32_t length = 0;       // word in the frame
};

void write_task(uint8_t* rdram, uint32_t record, uint32_t list, uint32_t end) {
    uint32_t t = record + info::task;
    game_word(rdram, t + 0x00) = 0;
    game_word(rdram, t + 0x08) = 2;             // needs the signal processor
    game_word(rdram, t + 0x10) = 2;             // audio task
    game_word(rdram, t + 0x14) = 0;
    game_word(rdram, t + 0x18) = 0x80018800;    // boot microcode
    game_word(rdram, t + 0x1C) = 0xD0;
    game_word(rdram, t + 0x20) = 0x800188D0;    // audio microcode
    game_word(rdram, t + 0x28) = 0x8001C680;
    game_word(rdram, t + 0x2C) = 0x800;
    game_word(rdram, t + 0x30) = 0;
    game_word(rdram, t + 0x34) = 0;
    game_word(rdram, t + 0x38) = 0;
    game_word(rdram, t + 0x3C) = 0;
    game_word(rdram, t + 0x40) = list;
    game_word(rdram, t + 0x44) = (end - list) & ~7u;
    game_word(rdram, t + 0x48) = 0;
    game_word(rdram, t + 0x4C) = 0;
    game_word(rdram, t + 0x50) = reply_queue;
    game_word(rdram, t + 0x54) = record + 0x60;
}

void frame_step(uint8_t* rdram, GameContext* ctx, ThreadState& st) {
    if (st.pending >= 3) {
        return;
    }
    {
        SavedRegisters keep(ctx, reg::s4);
        set_reg(ctx, reg::s4, game_word(rdram, sample_dma::dma_count));
        game_word(rdram, sample_dma::dma_count) = 0;
        call0(rdram, ctx, routine::sample_dma_frame_reset);
    }
    uint32_t record = game_word(rdram, info_records + 4 * (st.frame_count % 3));
    uint32_t out = audio::virtual_to_physical(rdram, ctx, game_word(rdram, record + info::output));
    if (st.last_info != 0) {
        call2(rdram, ctx, routine::ai_set_next_buffer, game_word(rdram, st.last_info + info::output),
              uint32_t(4 * int32_t(s16_at(rdram, st.last_info + info::samples))));
    }
    uint32_t left = call0(rdram, ctx, routine::ai_get_length) >> 2;
    int16_t samples = int16_t((uint32_t(s32_at(rdram, frame_size)) - left + 96) & 0xFFF0);
    if (samples < s32_at(rdram, smallest_frame)) {
        samples = int16_t(s32_at(rdram, smallest_frame));
    }
    game_half(rdram, record + info::samples) = uint16_t(samples);
    uint32_t list = game_word(rdram, command_lists + 4 * game_word(rdram, list_selector));
    uint32_t end =
        call4(rdram, ctx, routine::audio_frame_build, list, st.length, out, uint32_t(int32_t(samples)));
    bool sent = game_word(rdram, st.length) != 0;
    if (sent) {
        write_task(rdram, record, list, end);
        uint32_t queue = call1(rdram, ctx, routine::scheduler_command_queue, scheduler);
        os::send_message(rdram, ctx, queue, record + info::task, 1);
    }
    st.pending += 1;
    st.frame_count += 1;
    game_word(rdram, list_selector) ^= 1;
    game_word(rdram, sample_dma::frame_counter) += 1;
    if (sent) {
        os::recv_message(rdram, ctx, reply_queue, st.message, 1);
        st.last_info = game_word(rdram, game_word(rdram, st.message) + 4);
        st.pending -= 1;
    }
}

void music_fade_step(uint8_t* rdram, GameContext* ctx) {
    if (game_byte(rdram, sequence_loaded) == 0xFF || s16_at(rdram, fade_active) == 0) {
        return;
    }
    int16_t volume = int16_t(s16_at(rdram, fade_volume) - 200);
    if (volume < 0) {
        volume = 0;
    }
    game_half(rdram, fade_volume) = uint16_t(volume);
    call2(rdram, ctx, routine::sequence_player_set_volume, game_word(rdram, sound::sequence_player),
          uint32_t(int32_t(volume)));
}

void music_command_step(uint8_t* rdram, GameContext* ctx) {
    uint32_t read = game_half(rdram, music_read);
    if (read == game_half(rdram, music_write)) {
        return;
    }
    uint32_t e = game_word(rdram, music_entries + 4 * (read & (music_size - 1)));
    uint32_t done = 1;
    switch (e >> 30) {
    case 0:
        done = call2(rdram, ctx, routine::music_sequence_play, e >> 16, uint32_t(int32_t(int16_t(e & 0xFFFF))));
        break;
    case 2: done = call2(rdram, ctx, routine::music_sequence_play, e & 0x7FFF, 0); break;
    case 1: call0(rdram, ctx, routine::music_stop); break;
    default:
        if (!quiet(rdram)) {
            float volume = game_float(rdram, music_fade) *
                           (game_float(rdram, music_command_scale) * setting_factor(rdram, music_volume_setting));
            call2(rdram, ctx, routine::sequence_player_set_volume, game_word(rdram, sound::sequence_player),
                  uint32_t(int32_t(int16_t(trunc_to_s32(volume)))));
        }
        break;
    }
    if (done != 0) {
        game_half(rdram, music_read) = uint16_t((read + 1) & (music_size - 1));
    }
}

} // namespace

extern "C" void audio_thread_main_800631A4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x50);
    ThreadState st;
    st.client = frame.address(0x30);
    st.message = frame.address(0x3C);
    st.length = frame.address(0x40);

    game_byte(rdram, audio_stopping) = 0;
    game_half(rdram, ring_read) = 0;
    game_half(rdram, ring_write) = 0;
    game_half(rdram, music_read) = 0;
    game_half(rdram, music_write) = 0;
    for (uint32_t p = 0; p < 2; ++p) {
        game_word(rdram, engine_kind + 4 * p) = 0;
        game_word(rdram, engine_started + 4 * p) = 0;
    }
    for (uint32_t k = 0; k < slot_count; ++k) {
        game_half(rdram, modulated_slots + 6 * k) = 0xFFFF;
        game_half(rdram, looping_slots + 2 * k) = 0xFFFF;
    }
    game_half(rdram, fade_active) = 0;
    call3(rdram, ctx, routine::masked_list_insert, scheduler, st.client, frame_queue);

    while (!st.quit) {
        os::recv_message(rdram, ctx, frame_queue, st.message, 1);
        if (game_byte(rdram, audio_ready) == 0) {
            continue;
        }
        int16_t type = s16_at(rdram, game_word(rdram, st.message));
        if (type == message_type::retrace) {
            frame_step(rdram, ctx, st);
        } else if (type == message_type::reset_warning) {
            if (game_byte(rdram, audio_stopping) == 0) {
                game_byte(rdram, audio_stopping) = 1;
                call0(rdram, ctx, routine::sound_stop_all);
                call1(rdram, ctx, routine::music_queue_push, music_stop_command);
            }
        } else if (type == message_type::quit) {
            st.quit = true;
        }
        call0(rdram, ctx, routine::engine_sounds_update);
        music_fade_step(rdram, ctx);
        consume_sound_ring(rdram, ctx);
        vessik::music::audio_frame_hook(rdram, ctx);
        music_command_step(rdram, ctx);
    }
    call1(rdram, ctx, routine::audio_close, synth_globals);
}
