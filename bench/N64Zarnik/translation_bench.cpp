// CRC-32 over 4 KiB of seeded bytes, compiled for MIPS (the translator's "workloads" fixture):
// translated by the live generator, against the same code on the reference interpreter in the
// same run. Target: the translated code runs at least 10 times as fast.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "N64Zarnik/live_generator.hpp"
#include "N64Zarnik/symbol_file.hpp"
#include "N64Zarnik/translator.hpp"
#include "ozarur/game_memory.hpp"
#include "support/mips_interpreter.hpp"

namespace {

using namespace N64Zarnik;

constexpr uint32_t stack_top = 0x8080'0000u;
constexpr int length = 4096;

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void native_offset(uint8_t*, ozarur::GameContext* context) { context->gpr[2] = int32_t(context->gpr[4]) + 3; }

struct Workload {
    TranslationContext context;
    uint8_t* rdram = nullptr;
    std::vector<int32_t> section_addresses;
    LiveTranslationResult result;
    std::size_t function = 0;
    bool ok = false;

    Workload() {
        std::string dir = std::string(N64ZARNIK_FIXTURE_DIR) + "/workloads/";
        std::vector<uint8_t> symbols = read_file(dir + "mod_syms.bin"), binary = read_file(dir + "mod_binary.bin");
        if (read_mod_symbol_file(symbols, binary, {}, context) != ModSymbolsError::ok) return;
        context.binary = binary;
        rdram = ozarur::reserve_game_memory();
        if (rdram == nullptr) return;
        for (const Section& s : context.sections) {
            ozarur::copy_to_game(rdram, s.vram, binary.data() + s.rom_offset, s.size);
            section_addresses.push_back(int32_t(s.vram));
        }
        LiveTranslationSetup setup;
        setup.mod_section_addresses = section_addresses.data();
        setup.reference_section_addresses = section_addresses.data();
        LiveGenerator generator(context.functions.size(), setup);
        for (std::size_t i = 0; i < context.functions.size(); i++) {
            if (!translate_function(generator, context, i, nullptr, true)) return;
            if (context.functions[i].name == "crc32_workload") function = i;
        }
        result = generator.complete();
        for (std::size_t i = 0; i < context.import_symbols.size(); i++) {
            result.set_import_target(i, reinterpret_cast<const void*>(&native_offset));
        }
        ok = result.success;
    }
    ~Workload() {
        if (rdram != nullptr) ozarur::release_game_memory(rdram);
    }
    void arguments(ozarur::GameContext& c, uint32_t seed) const {
        ozarur::reset_context(c);
        c.gpr[29] = int32_t(stack_top);
        c.gpr[4] = int32_t(seed);
        c.gpr[5] = length;
    }
};

Workload& workload() {
    static Workload w;
    return w;
}

void BM_TranslatedCrc32(benchmark::State& state) {
    Workload& w = workload();
    if (!w.ok) return state.SkipWithError("the workload mod could not be translated");
    ozarur::GameContext context;
    uint32_t seed = 0;
    for (auto _ : state) {
        w.arguments(context, seed++);
        w.result.function_entries[w.function](w.rdram, &context);
        benchmark::DoNotOptimize(context.gpr[2]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(BM_TranslatedCrc32);

void BM_TranslatedCrc32Reference(benchmark::State& state) {
    Workload& w = workload();
    if (!w.ok) return state.SkipWithError("the workload mod could not be translated");
    ozarur::GameContext context;
    uint32_t seed = 0;
    for (auto _ : state) {
        w.arguments(context, seed++);
        test::MipsInterpreter interpreter(w.rdram, context);
        interpreter.call(w.context.functions[w.function].vram);
        benchmark::DoNotOptimize(context.gpr[2]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(BM_TranslatedCrc32Reference);

} // namespace
