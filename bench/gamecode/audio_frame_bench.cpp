// Building one audio frame's command list with 16 sounding voices. Target: at least 500 times
// real time (the "x_realtime" counter).
//
// The voices' own pulls (sample loader, resampler, envelope mixer) are taken from the function
// lookup when the game code provides them; until then stand-ins write the same number of
// commands a sounding voice writes, so the frame, bus and save work is measured in full.
#include <benchmark/benchmark.h>

#include <cstring>

#include "gamecode/boot/audio.hpp"
#include "gamecode/boot/audio_records.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/sample_dma.hpp"
#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace {

using namespace gamecode;
using namespace gamecode::audio;
using ozarur::game_word;

constexpr int32_t voices = 16;
constexpr int32_t output_rate = 32000;
constexpr int32_t frame_samples = 544;   // one 60 Hz frame at 32 kHz, in whole 16-sample steps
constexpr uint32_t heap_record = 0x800D50D0;
constexpr uint32_t config = 0x80200000;
constexpr uint32_t globals = 0x80201000;
constexpr uint32_t player_node = 0x80202000;
constexpr uint32_t voice_records = 0x80203000;
constexpr uint32_t list = 0x80210000;
constexpr uint32_t count_word = 0x80202100;
constexpr uint32_t output = 0x80400000;
constexpr uint32_t idle_handler = 0x80480000;

uint32_t put(uint8_t* rdram, uint32_t c, uint32_t w0, uint32_t w1) {
    game_word(rdram, c) = w0;
    game_word(rdram, c + 4) = w1;
    return c + 8;
}

uint32_t pull_source(uint8_t* rdram, GameContext* ctx, uint32_t filter, uint32_t c) {
    uint32_t source = game_word(rdram, filter + filter::source);
    uint32_t n = a_u32(ctx, reg::a2);
    GameStackFrame frame(ctx, 0x18);
    frame.set_stack_arg(rdram, 4, c);
    set_args(ctx, source, a_u32(ctx, reg::a1), n, a_u32(ctx, reg::a3));
    call_by_address(rdram, ctx, game_word(rdram, source + filter::pull));
    return v0_u32(ctx);
}

void stand_in_load_pull(uint8_t* rdram, GameContext* ctx) {
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    for (uint32_t op : {0x0B000020u, 0x08000000u, 0x04000000u, 0x08000000u, 0x01000000u}) {
        c = put(rdram, c, op, 0);
    }
    set_reg(ctx, reg::v0, c);
}
void stand_in_resampler_pull(uint8_t* rdram, GameContext* ctx) {
    uint32_t filter = a_u32(ctx, reg::a0);
    uint32_t c = pull_source(rdram, ctx, filter, game_word(rdram, a_u32(ctx, reg::sp) + 16));
    c = put(rdram, c, 0x08000000, 0);
    set_reg(ctx, reg::v0, put(rdram, c, 0x05008000, 0));
}
void stand_in_env_mixer_pull(uint8_t* rdram, GameContext* ctx) {
    uint32_t filter = a_u32(ctx, reg::a0);
    uint32_t c = pull_source(rdram, ctx, filter, game_word(rdram, a_u32(ctx, reg::sp) + 16));
    c = put(rdram, c, 0x08000000, 0);
    c = put(rdram, c, 0x08080580, 0x06C00800);
    set_reg(ctx, reg::v0, put(rdram, c, 0x03080000, 0));
}
void idle_player(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, 1000000); }

void register_if_missing(uint32_t vram, GameFunction* function) {
    if (zarnik::try_find_function_by_vram(vram) == nullptr) {
        zarnik::register_function_at_vram(vram, function);
    }
}

void call(uint8_t* rdram, GameContext* ctx, GameFunction* f, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0,
          uint32_t a3 = 0) {
    set_args(ctx, a0, a1, a2, a3);
    f(rdram, ctx);
}

void BM_AudioFrame16Voices(benchmark::State& state) {
    static uint8_t* rdram = ozarur::reserve_game_memory();
    std::memset(rdram, 0, 0x800000);
    GameContext ctx{};
    ozarur::reset_context(ctx);
    set_reg(&ctx, reg::sp, 0x80700000);

    for (const RoutineEntry& entry : boot_audio_routines()) {
        zarnik::register_function_at_vram(entry.vram, entry.function);
    }
    zarnik::register_function_at_vram(0x80063CAC, sample_dma_setup_80063CAC);
    zarnik::register_function_at_vram(0x80061A88, sample_dma_80061A88);
    zarnik::register_function_at_vram(idle_handler, idle_player);
    register_if_missing(handlers::adpcm_pull, stand_in_load_pull);
    register_if_missing(handlers::raw16_pull, stand_in_load_pull);
    register_if_missing(handlers::resampler_pull, stand_in_resampler_pull);
    register_if_missing(handlers::env_mixer_pull, stand_in_env_mixer_pull);
    ozarur::game_double(rdram, time_to_samples_divisor, 1000000.0);
    ozarur::game_double(rdram, handler_time_divisor, 1000000.0);

    call(rdram, &ctx, audio_heap_init_80009960, heap_record, 0x80300000, 0x80000);
    game_word(rdram, config + synth_config::voice_count) = voices;
    game_word(rdram, config + synth_config::parameter_count) = 64;
    game_word(rdram, config + synth_config::dma_routine) = 0x80063CAC;
    game_word(rdram, config + synth_config::heap) = heap_record;
    game_word(rdram, config + synth_config::output_rate) = output_rate;
    call(rdram, &ctx, audio_init_80009DDC, globals, config);
    game_word(rdram, player_node + player::handler) = idle_handler;
    call(rdram, &ctx, synth_add_player_80012300, globals, player_node);

    // Sixteen voices, each given a physical voice and set moving through its chain.
    const uint32_t voice_config = voice_records - 0x10;
    ozarur::game_half(rdram, voice_config) = 5;
    for (int32_t i = 0; i < voices; ++i) {
        uint32_t v = voice_records + 0x40 * uint32_t(i);
        call(rdram, &ctx, synth_alloc_voice_80012698, globals, v, voice_config);
        uint32_t pv = game_word(rdram, v + voice::physical);
        call(rdram, &ctx, env_mixer_param_80014414, pv + pvoice::env_mixer, filter_param::start, 0);
    }

    for (auto _ : state) {
        call(rdram, &ctx, audio_frame_build_8000C0A8, list, count_word, output, frame_samples);
        benchmark::DoNotOptimize(game_word(rdram, count_word));
    }
    state.counters["commands"] = double(game_word(rdram, count_word));
    state.counters["x_realtime"] = benchmark::Counter(double(frame_samples) / output_rate * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioFrame16Voices);

} // namespace
