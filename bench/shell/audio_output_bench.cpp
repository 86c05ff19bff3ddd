// One second of the game's audio at 32000 Hz, in the game's buffer size (533 frames, one video
// frame's worth), through conversion, the sources' mixes and resampling to 48000 Hz. The device
// queue is left out: it only copies. Real time is 1 s per iteration; the target is 200x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sample_mixer.hpp"
#include "vessik/audio_output.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/content/audiopellix.hpp"

namespace {

void BM_OneSecondOfGameAudio(benchmark::State& state) {
    constexpr uint32_t rate = 32000;
    constexpr std::size_t frames_per_buffer = 533;
    std::vector<int16_t> buffer(2 * frames_per_buffer);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = int16_t(12000 * std::sin(double(i / 2) * 2 * M_PI * 440.0 / rate));
    }
    vessik::BlockResampler resampler;
    std::string error;
    if (!resampler.set_rate(rate, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::size_t buffers = rate / frames_per_buffer + 1;
    for (auto _ : state) {
        std::size_t queued = 0;
        for (std::size_t b = 0; b < buffers; ++b) {
            std::size_t count = buffer.size();
            float* block = resampler.prepare(count);
            vessik::convert_game_samples(buffer.data(), count, 1.0f, block);
            vessik::wings::mix_sound(block, count / 2, rate, 1.0f / 65536);
            vessik::audiopellix::mix(block, count, rate, 0.5f);
            vessik::audio::mix_pc_samples(block, count, rate, 1.0f / 65536);
            std::size_t bytes = 0;
            const float* part = resampler.finish(count, bytes, error);
            benchmark::DoNotOptimize(part);
            queued += bytes;
        }
        benchmark::DoNotOptimize(queued);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSecondOfGameAudio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
