// One second of the game's audio built as command lists: the sequence player plays sixteen
// held notes (sixteen voices: ADPCM loading, resampling at bent pitches, envelopes and pans)
// through a two-section effect, in 59 frames of 544 samples at 32 kHz. Target: at least 500
// times real time (the "x_realtime" counter).
#include <benchmark/benchmark.h>

#include "sixteen_voice_synth.hpp"

namespace {

using namespace gamecode;
using namespace gamecode::audio;
using namespace gamecode::bench_audio;

void BM_OneSecondOfAudio16Voices(benchmark::State& state) {
    GameContext ctx{};
    uint8_t* rdram = open_sixteen_voices(ctx);

    uint64_t commands = 0;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < frames_per_second; ++frame) {
            call(rdram, &ctx, audio_frame_build_8000C0A8, list, count_word, output, frame_samples);
            commands += game_word(rdram, count_word);
        }
        benchmark::DoNotOptimize(commands);
    }
    // Sounding voices in the last frame: envelope-mixer commands per 160-sample chunk.
    uint32_t envelopes = 0;
    for (uint32_t c = list; c < list + 8 * game_word(rdram, count_word); c += 8) {
        envelopes += (game_word(rdram, c) >> 24) == command::envelope ? 1 : 0;
    }
    state.counters["voices_sounding"] = double(envelopes) / ((frame_samples + 159) / 160);
    state.counters["commands_per_second"] =
        benchmark::Counter(double(commands) / double(state.iterations() ? state.iterations() : 1));
    state.counters["x_realtime"] = benchmark::Counter(
        double(frame_samples * frames_per_second) / output_rate * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSecondOfAudio16Voices)->Unit(benchmark::kMicrosecond);

} // namespace
