// One second of a 16-voice Skerry song (22050 frames, read in the song loader's pieces of 1024
// frames) through the decoder: sequencer ticks, per-block gains and steps, the voices' mix and
// the conversion to 16-bit frames. Real time is 1 s per iteration; the target is 200x.
//
// The reference mixes the same 16 looping instruments for the same frames with fixed gains and
// steps and no sequencer: the work that no player of these voices can avoid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/skerry.hpp"
#include "skerry_image.hpp"

namespace {

using namespace vessik::audiopellix;

constexpr uint64_t frames_per_second = 22050;
constexpr uint64_t piece = 1024;

struct Song {
    std::shared_ptr<const skerry::Rom> rom;
    std::vector<skerry::TrackStart> tracks;
    Song() {
        test::SkerryImage image;
        tracks = test::sixteen_voice_song(image);
        rom = image.build();
    }
};

void real_time_counter(benchmark::State& state) {
    state.counters["x_real_time"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SkerryDecoderReadFrames(benchmark::State& state) {
    Song song;
    SkerryDecoder decoder(song.rom, song.tracks);
    std::vector<int16_t> out(2 * piece);
    for (auto _ : state) {
        for (uint64_t done = 0; done < frames_per_second; done += piece) {
            decoder.read_frames(out.data(), std::min(piece, frames_per_second - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    real_time_counter(state);
}
BENCHMARK(BM_SkerryDecoderReadFrames)->Unit(benchmark::kMillisecond);

void BM_SkerryDecoderReadFramesReference(benchmark::State& state) {
    Song song;
    struct Plain {
        const skerry::Instrument* instrument;
        double position = 0.0;
        double step;
        float left, right;
    };
    std::vector<Plain> voices;
    for (int v = 0; v < 16; v++) {
        voices.push_back({&song.rom->instruments[std::size_t(v % 4)], 0.0, 0.6 + 0.05 * v, 0.3f, 0.2f});
    }
    std::vector<float> mix(2 * piece);
    std::vector<int16_t> out(2 * piece);
    for (auto _ : state) {
        for (uint64_t done = 0; done < frames_per_second; done += piece) {
            std::size_t n = std::min(piece, frames_per_second - done);
            std::fill(mix.begin(), mix.begin() + 2 * std::ptrdiff_t(n), 0.0f);
            for (Plain& p : voices) {
                const auto& r = *p.instrument;
                const double length = double(r.loop_end - r.loop_begin);
                for (std::size_t i = 0; i < n; i++) {
                    auto k = std::size_t(p.position);
                    float v = r.samples[k] + (r.samples[k + 1] - r.samples[k]) * float(p.position - double(k));
                    mix[2 * i] += v * p.left;
                    mix[2 * i + 1] += v * p.right;
                    p.position += p.step;
                    if (p.position >= double(r.loop_end) - 1.0) p.position -= length;
                }
            }
            for (std::size_t i = 0; i < 2 * n; i++) out[i] = int16_t(std::lround(mix[i] * 0.2f));
            benchmark::DoNotOptimize(out.data());
        }
    }
    real_time_counter(state);
}
BENCHMARK(BM_SkerryDecoderReadFramesReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
