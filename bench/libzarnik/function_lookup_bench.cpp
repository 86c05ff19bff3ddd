// Function lookup by game address and the game-memory accessors, against a plain array load in
// the same run. Target: the lookup costs at most twice the plain load: a table over the same
// addresses with one slot per word, read without any check.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace {

void target(uint8_t*, ozarur::GameContext*) {}

constexpr int function_count = 1506;  // the program's three sections together
constexpr int sample_count = 4096;

struct Fixture {
    std::vector<uint32_t> addresses;     // registered function addresses, in random order
    // The reference: a plain table over the same addresses, one slot per word, no checks.
    std::vector<ozarur::GameFunction*> plain;
    Fixture() {
        std::mt19937 rng(1);
        std::vector<uint32_t> registered;
        for (int i = 0; i < function_count; i++) {
            // Spread like real code: the boot section, the main segment and the overlay.
            uint32_t base = i < 274 ? 0x80000400u : (i < 1312 ? 0x800539E0u : 0x803AA800u);
            uint32_t vram = base + uint32_t(i) * 0x160;
            zarnik::register_function_at_vram(vram, target);
            registered.push_back(vram);
        }
        plain.assign((registered.back() - 0x80000000u) / 4 + 1, nullptr);
        for (uint32_t vram : registered) {
            plain[(vram - 0x80000000u) / 4] = target;
        }
        for (int i = 0; i < sample_count; i++) {
            addresses.push_back(registered[rng() % function_count]);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PlainArrayLoad(benchmark::State& state) {
    auto& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.plain[(f.addresses[i++ & (sample_count - 1)] - 0x80000000u) >> 2]);
    }
}
BENCHMARK(BM_PlainArrayLoad);

void BM_FindFunctionByVram(benchmark::State& state) {
    auto& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zarnik::find_function_by_vram(f.addresses[i++ & (sample_count - 1)]));
    }
}
BENCHMARK(BM_FindFunctionByVram);

uint8_t* rdram() {
    static uint8_t* memory = ozarur::reserve_game_memory();
    return memory;
}

void BM_GameWordRead(benchmark::State& state) {
    uint8_t* memory = rdram();
    uint32_t address = 0x80100000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ozarur::game_word(memory, address));
        address = 0x80100000 + ((address + 4) & 0xFFFC);
    }
}
BENCHMARK(BM_GameWordRead);

void BM_GameByteWrite(benchmark::State& state) {
    uint8_t* memory = rdram();
    uint32_t address = 0x80100000;
    for (auto _ : state) {
        ozarur::game_byte(memory, address) = uint8_t(address);
        benchmark::ClobberMemory();
        address = 0x80100000 + ((address + 1) & 0xFFFF);
    }
}
BENCHMARK(BM_GameByteWrite);

} // namespace
