#pragma once
// A synthesizer opened as the game's audio set-up would, with the sequence player playing sixteen
// held notes (sixteen voices: ADPCM loading, resampling at bent pitches, envelopes and pans)
// through a two-section effect, for the benchmarks of the sound library and the audio thread.
//
// Sample data is answered from game memory by a stand-in of the game's sample DMA routine, so
// the cartridge transfers (the runtime's work) are not part of the measurements.
#include <cmath>
#include <cstring>
#include <vector>

#include "gamecode/boot/audio.hpp"
#include "gamecode/boot/audio_records.hpp"
#include "gamecode/game_calls.hpp"
#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace gamecode::bench_audio {


using namespace gamecode;
using namespace gamecode::audio;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

constexpr int32_t voices = 16;
constexpr int32_t output_rate = 32000;
constexpr int32_t frame_samples = 544;   // one 60 Hz frame at 32 kHz, in whole 16-sample steps
constexpr int32_t frames_per_second = 59;
constexpr uint32_t heap_record = 0x800D50D0;
constexpr uint32_t config = 0x80200000;
constexpr uint32_t globals = 0x80201000;
constexpr uint32_t player = 0x80202000;
constexpr uint32_t player_config = 0x80202200;
constexpr uint32_t sequence_record = 0x80202300;
constexpr uint32_t start_marker = 0x80202340;
constexpr uint32_t end_marker = 0x80202360;
constexpr uint32_t count_word = 0x80202400;
constexpr uint32_t effect_table = 0x80202500;
constexpr uint32_t bank_area = 0x80204000;
constexpr uint32_t midi_file = 0x80206000;
constexpr uint32_t wave_data = 0x80208000;
constexpr uint32_t list = 0x80210000;
constexpr uint32_t output = 0x80400000;
constexpr uint32_t dma_address = 0x80480000;
constexpr uint32_t dma_setup_address = 0x80480010;

inline void sample_dma(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, a_u32(ctx, reg::a0) & 0x1FFFFFFF); }
inline void sample_dma_setup(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, dma_address); }

inline void call(uint8_t* rdram, GameContext* ctx, GameFunction* f, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0,
          uint32_t a3 = 0) {
    set_args(ctx, a0, a1, a2, a3);
    f(rdram, ctx);
}

// The game data the library reads, with plausible values.
inline void write_game_data(uint8_t* rdram) {
    ozarur::game_double(rdram, time_to_samples_divisor, 1000000.0);
    ozarur::game_double(rdram, handler_time_divisor, 1000000.0);
    game_float(rdram, cent_up_ratio) = std::pow(2.0f, 1.0f / 1200.0f);
    game_float(rdram, cent_down_ratio) = 1.0f / std::pow(2.0f, 1.0f / 1200.0f);
    for (uint32_t i = 0; i < 128; ++i) {
        game_half(rdram, equal_power_table + 2 * i) = uint16_t(32767.0 * std::cos(M_PI / 2 * i / 127.0));
    }
    for (uint32_t k = 0; k < 8; ++k) {
        ozarur::game_double(rdram, env_rate_table + 8 * k, std::log2((8.0 + k) / 16.0));
    }
    ozarur::game_double(rdram, env_rate_scale, std::log(2.0));
    ozarur::game_double(rdram, env_fraction_scale, 65536.0);
    ozarur::game_double(rdram, resample_ratio_limit, 1.99996);
    game_float(rdram, resample_ratio_clamp) = 1.99996f;
    game_float(rdram, tempo_per_quarter) = 480000.0f;
    ozarur::game_double(rdram, effect_depth_c1, 1000.0);
}

// The bank's one sound record, which the effects of the audio thread's benchmark play too.
inline constexpr uint32_t bank_sound = bank_area + 0x100;

// A bank of one instrument: one looping ADPCM sound over every key.
inline uint32_t write_bank(uint8_t* rdram) {
    const uint32_t env = bank_area, map = bank_area + 0x20, wave = bank_area + 0x40, loop = bank_area + 0x60;
    const uint32_t book = bank_area + 0xA0, snd = bank_sound, inst = bank_area + 0x120, bank = bank_area + 0x140;
    game_word(rdram, env + envelope::attack_time) = 5000;
    game_word(rdram, env + envelope::decay_time) = 500000;
    game_word(rdram, env + envelope::release_time) = 5000;
    game_byte(rdram, env + envelope::attack_volume) = 127;
    game_byte(rdram, env + envelope::decay_volume) = 100;
    game_byte(rdram, map + key_map::velocity_max) = 127;
    game_byte(rdram, map + key_map::key_max) = 127;
    game_byte(rdram, map + key_map::base_key) = 60;
    game_word(rdram, wave + wave::base) = wave_data;
    game_word(rdram, wave + wave::length) = 9 * 256;
    game_byte(rdram, wave + wave::type) = 0;
    game_word(rdram, wave + wave::loop) = loop;
    game_word(rdram, wave + wave::book) = book;
    game_word(rdram, loop + loop::start) = 100;
    game_word(rdram, loop + loop::end) = 4000;
    game_word(rdram, loop + loop::count) = uint32_t(-1);
    game_word(rdram, book + codebook::order) = 2;
    game_word(rdram, book + codebook::predictors) = 2;
    game_word(rdram, snd + audio::sound::envelope) = env;
    game_word(rdram, snd + audio::sound::key_map) = map;
    game_word(rdram, snd + audio::sound::wave_table) = wave;
    game_byte(rdram, snd + audio::sound::pan) = 64;
    game_byte(rdram, snd + audio::sound::volume) = 127;
    game_byte(rdram, inst + instrument::volume) = 100;
    game_byte(rdram, inst + instrument::pan) = 64;
    game_byte(rdram, inst + instrument::priority) = 5;
    game_half(rdram, inst + instrument::bend_range) = 200;
    game_half(rdram, inst + instrument::sound_count) = 1;
    game_word(rdram, inst + instrument::sounds) = snd;
    game_half(rdram, bank + bank::instrument_count) = 1;
    game_word(rdram, bank + bank::instruments) = inst;
    return bank;
}

// One second, 1 tick = 1 ms: sixteen notes on sixteen channels, spread over the stereo field,
// bent every 100 ms, released at 950 ms; the loop jumps back at the end for ever.
inline uint32_t write_sequence(uint8_t* rdram) {
    std::vector<uint8_t> track;
    for (uint8_t c = 0; c < voices; ++c) {
        track.insert(track.end(), {0x00, uint8_t(0xB0 | c), 10, uint8_t(c * 8)});
        track.insert(track.end(), {0x00, uint8_t(0x90 | c), uint8_t(48 + c), 100});
    }
    for (int step = 1; step <= 9; ++step) {
        track.insert(track.end(), {0x64, 0xE0, 0x00, uint8_t(step % 2 ? 80 : 48)});
        for (uint8_t c = 1; c < voices; ++c) {
            track.insert(track.end(), {0x00, uint8_t(0xE0 | c), 0x00, uint8_t(step % 2 ? 80 : 48)});
        }
    }
    track.insert(track.end(), {0x32});
    for (uint8_t c = 0; c < voices; ++c) {
        track.insert(track.end(), {uint8_t(0x80 | c), uint8_t(48 + c), 64, 0x00});
    }
    track.back() = 0x32;
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                                 0, 0, uint8_t(track.size() >> 8), uint8_t(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    for (uint32_t i = 0; i < file.size(); ++i) {
        game_byte(rdram, midi_file + i) = file[i];
    }
    return uint32_t(file.size());
}

// Game memory with the synthesizer open and the sequence playing, `synth_voices` physical voices.
inline uint8_t* open_sixteen_voices(GameContext& ctx, int32_t synth_voices = voices) {
    static uint8_t* rdram = ozarur::reserve_game_memory();
    std::memset(rdram, 0, 0x800000);
    ctx = GameContext{};
    ozarur::reset_context(ctx);
    set_reg(&ctx, reg::sp, 0x80700000);

    for (const RoutineEntry& entry : boot_audio_routines()) {
        zarnik::register_function_at_vram(entry.vram, entry.function);
    }
    zarnik::register_function_at_vram(dma_address, sample_dma);
    zarnik::register_function_at_vram(dma_setup_address, sample_dma_setup);
    write_game_data(rdram);
    for (uint32_t i = 0; i < 9 * 256; ++i) {
        game_byte(rdram, wave_data + i) = uint8_t(i * 37 + (i >> 3));
    }
    // A two-section effect: a modulated echo and a low-passed one.
    const int32_t table[] = {2, 4000, 0, 1200, 0x2000, 0x3000, 0x2800, 300, 8, 0,
                             1200, 2800, 0x1800, 0x2000, 0x2000, 0, 0, 0x3000};
    for (uint32_t i = 0; i < std::size(table); ++i) {
        game_word(rdram, effect_table + 4 * i) = uint32_t(table[i]);
    }

    call(rdram, &ctx, audio_heap_init_80009960, heap_record, 0x80300000, 0x80000);
    game_word(rdram, config + synth_config::voice_count) = uint32_t(synth_voices);
    game_word(rdram, config + synth_config::parameter_count) = 200;
    game_word(rdram, config + synth_config::dma_routine) = dma_setup_address;
    game_word(rdram, config + synth_config::heap) = heap_record;
    game_word(rdram, config + synth_config::output_rate) = output_rate;
    game_byte(rdram, config + synth_config::effect_type) = 6;
    game_word(rdram, config + synth_config::custom_effect_table) = effect_table;
    call(rdram, &ctx, audio_init_80009DDC, globals, config);

    game_word(rdram, player_config + seq_config::voice_states) = 24;
    game_word(rdram, player_config + seq_config::events) = 700;
    game_byte(rdram, player_config + seq_config::channels) = 16;
    game_word(rdram, player_config + seq_config::heap) = heap_record;
    call(rdram, &ctx, sequence_player_new_8000B5C4, player, player_config);
    call(rdram, &ctx, sequence_player_set_bank, player, write_bank(rdram));
    call(rdram, &ctx, sequence_new_80009778, sequence_record, midi_file, write_sequence(rdram));
    call(rdram, &ctx, sequence_new_marker_80009448, sequence_record, start_marker, 0);
    call(rdram, &ctx, sequence_new_marker_80009448, sequence_record, end_marker, 0xFFFFFFFF);
    call(rdram, &ctx, sequence_player_set_sequence_80009850, player, sequence_record);
    call(rdram, &ctx, sequence_player_set_loop_80009890, player, start_marker, end_marker, uint32_t(-1));
    call(rdram, &ctx, sequence_player_play_800098D0, player);

    return rdram;
}

} // namespace gamecode::bench_audio
