// One second of game audio at 32000 Hz: 50 tasks of four 160-sample blocks, each block with
// 16 voices decoded from ADPCM, resampled at their own pitch and envelope-mixed into a stereo
// pair, then interleaved and saved. Target: at least 300x real time on one core.
//
// DMEM: compressed input 0x5C0, decoded samples 0x640..0x7FF, resampled 0x800, left 0x940,
// right 0xA80, interleaved 0xBC0..0xE3F.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "ozarur/callbacks.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/rsp.hpp"
#include "rsp/aspMain.hpp"
#include "microcode_data.hpp"

namespace {

using vessik::bench::put16;

constexpr uint32_t ucode_data = 0x80100000;
constexpr uint32_t lists = 0x80800000;     // 0x10000 bytes per task
constexpr uint32_t wave = 0x80400000;       // compressed data of every voice
constexpr uint32_t books = 0x80380000;
constexpr uint32_t states = 0x80300000;     // 0x100 bytes per voice
constexpr uint32_t output = 0x80600000;
constexpr int voices = 16;
constexpr int tasks_per_second = 50;
constexpr int blocks_per_task = 4;
constexpr int block_samples = 160;

struct AudioScene {
    uint8_t* rdram = nullptr;
    std::vector<std::vector<uint32_t>> task_lists;

    AudioScene() {
        rdram = ozarur::reserve_game_memory();
        vessik::bench::write_microcode_data(rdram, ucode_data);
        std::mt19937 rng(7);
        for (uint32_t i = 0; i < 0x100000; i++) ozarur::game_byte(rdram, wave + i) = uint8_t(rng());
        for (uint32_t i = 0; i < 0x100000; i += 9) ozarur::game_byte(rdram, wave + i) = uint8_t((rng() % 10) << 4 | (rng() % 4));
        for (uint32_t i = 0; i < 64; i++) put16(rdram, books + 2 * i, uint16_t(int16_t(int(rng() % 4096) - 2048)));
        build_lists();
    }
    ~AudioScene() { ozarur::release_game_memory(rdram); }

    void build_lists() {
        uint32_t wave_offset[voices] = {};
        for (int t = 0; t < tasks_per_second; t++) {
            std::vector<uint32_t> l;
            auto add = [&](uint32_t w0, uint32_t w1) { l.push_back(w0), l.push_back(w1); };
            add(0x0B000000u | 128, books & 0xFFFFFF);
            for (int b = 0; b < blocks_per_task; b++) {
                add(0x02000000u | 0x380, 320);  // clear left (0x940) and right (0xA80)
                add(0x02000000u | 0x4C0, 320);
                for (int v = 0; v < voices; v++) {
                    uint32_t state = states + 0x100 * v;
                    uint32_t pitch = 0x6000 + v * 0x400;  // 0.75 to 1.22
                    uint32_t needed = (block_samples * pitch / 0x8000) + 8;
                    uint32_t frames = (needed + 15) / 16;
                    bool first = t == 0 && b == 0;
                    add(0x08000000u | 0x000, 9 * frames);                      // compressed at 0x5C0
                    add(0x04000000u, (wave + 0x10000 * v + wave_offset[v]) & 0xFFFFFF);
                    wave_offset[v] += 9 * frames;
                    add(0x08000000u | 0x000, 0x0080'0000u | (32 * frames));    // decode to 0x640
                    add(0x01000000u | (first ? 0x10000 : 0), state & 0xFFFFFF);
                    add(0x08000000u | 0x0A0, 0x0240'0000u | (2 * block_samples));  // 0x660 -> 0x800
                    add(0x05000000u | (first ? 0x10000 : 0) | pitch, (state + 0x20) & 0xFFFFFF);
                    add(0x08000000u | 0x240, 0x0380'0000u | (2 * block_samples));  // mix into 0x940
                    add(0x08080000u | 0x4C0, 0x0000'0000u);
                    if (first) {
                        add(0x09060000u | uint16_t(0x2000 + 0x300 * v), 0);
                        add(0x09040000u | uint16_t(0x5000 - 0x200 * v), 0);
                        add(0x09020000u | 0x6000, 0x00010200);
                        add(0x09000000u | 0x1000, 0x0000FE00);
                        add(0x09080000u | 0x6000, 0x2000);
                    }
                    add(0x03000000u | (first ? 0x10000 : 0), (state + 0x40) & 0xFFFFFF);
                }
                add(0x08000000u, 0x0600'0000u | (2 * block_samples));          // out 0xBC0
                add(0x0D000000u, 0x0380'04C0u);
                add(0x08000000u, 0x0600'0000u | (4 * block_samples));
                add(0x06000000u, (output + (t * blocks_per_task + b) * 4 * block_samples) & 0xFFFFFF);
            }
            task_lists.push_back(std::move(l));
        }
    }

    void run_second() {
        for (int t = 0; t < tasks_per_second; t++) {
            const auto& l = task_lists[t];
            uint32_t base = lists + 0x10000 * t;
            for (size_t i = 0; i < l.size(); i++) ozarur::game_word(rdram, base + 4 * uint32_t(i)) = l[i];
            ozarur::OSTask task{};
            task.type = ozarur::task_type_audio;
            task.ucode_data = ucode_data & 0xFFFFFF;
            task.data_ptr = base & 0xFFFFFF;
            task.data_size = uint32_t(l.size() * 4);
            if (!ozarur::rsp::run_rsp_task(rdram, &task)) std::abort();
        }
    }
};

void BM_OneSecondOfSixteenVoices(benchmark::State& state) {
    ozarur::set_rsp_callbacks({[](const ozarur::OSTask*) -> ozarur::RspUcodeFunction* { return aspMain; }});
    AudioScene scene;
    for (auto _ : state) {
        scene.run_second();
        benchmark::DoNotOptimize(ozarur::game_word(scene.rdram, output));
    }
    // Seconds of audio per second of work.
    state.counters["x_realtime"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OneSecondOfSixteenVoices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
