// The fixed cost of one audio command: a list of 400 cheap commands (no operations, and one in
// eight a 16-byte buffer load, in a fixed random order) run by the microcode, beside a plain
// loop over the same list that fetches the same chunks, decodes the same words and calls the
// same handlers through a 16-entry table. Target: the microcode at most 1.5 times the reference.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "asp_commands.hpp"
#include "microcode_data.hpp"
#include "ozarur/callbacks.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/rsp.hpp"
#include "rsp/aspMain.hpp"

namespace {

using namespace vessik::rsp;

constexpr uint32_t ucode_data = 0x80100000;
constexpr uint32_t list_address = 0x80200000;
constexpr uint32_t samples = 0x80400000;
constexpr int commands = 400;

// One task's worth of DMEM (microcode data, task record) for a list of cheap commands.
struct CheapList {
    uint8_t* rdram = nullptr;

    CheapList() {
        rdram = ozarur::reserve_game_memory();
        vessik::bench::write_microcode_data(rdram, ucode_data);
        std::vector<uint32_t> words = {0x08000000u, 16};  // input 0x5C0, count 16
        std::mt19937 rng(11);
        for (int i = 1; i < commands; i++) {
            if (rng() % 8 != 0) {
                words.insert(words.end(), {0x00000000u, 0});
            } else {
                words.insert(words.end(), {0x04000000u, uint32_t(samples + 16 * (rng() % 64)) & 0xFFFFFF});
            }
        }
        for (size_t i = 0; i < words.size(); i++) ozarur::game_word(rdram, list_address + 4 * uint32_t(i)) = words[i];
        // One run through the task runner leaves DMEM as every later call finds it.
        ozarur::set_rsp_callbacks({[](const ozarur::OSTask*) -> ozarur::RspUcodeFunction* { return aspMain; }});
        ozarur::OSTask task{};
        task.type = ozarur::task_type_audio;
        task.ucode_data = ucode_data & 0xFFFFFF;
        task.data_ptr = list_address & 0xFFFFFF;
        task.data_size = uint32_t(words.size() * 4);
        if (!ozarur::rsp::run_rsp_task(rdram, &task)) std::abort();
    }
    ~CheapList() {
        ozarur::set_rsp_callbacks({});
        ozarur::release_game_memory(rdram);
    }
};

void BM_CheapCommands(benchmark::State& state) {
    CheapList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(aspMain(list.rdram, 0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * commands);
}
BENCHMARK(BM_CheapCommands);

// The reference: the least a dispatcher does for the same list.
using Handler = void (*)(AspState&);
void no_operation(AspState&) {}
void adpcm_decode(AspState& s) { cmd_adpcm_decode(s, Entry::start); }
void envelope_mixer(AspState& s) { cmd_envelope_mixer(s, Entry::start); }
void resample(AspState& s) { cmd_resample(s, Entry::start); }
void pole_filter(AspState& s) { cmd_pole_filter(s, Entry::start); }

constexpr Handler plain_table[16] = {
    /* 0x00 */ no_operation,       /* 0x01 */ adpcm_decode,    /* 0x02 */ cmd_clear_buffer,
    /* 0x03 */ envelope_mixer,     /* 0x04 */ cmd_load_buffer, /* 0x05 */ resample,
    /* 0x06 */ cmd_save_buffer,    /* 0x07 */ cmd_segment,     /* 0x08 */ cmd_set_buffer,
    /* 0x09 */ cmd_set_volume,     /* 0x0A */ cmd_dmem_move,   /* 0x0B */ cmd_load_adpcm_book,
    /* 0x0C */ cmd_mixer,          /* 0x0D */ cmd_interleave,  /* 0x0E */ pole_filter,
    /* 0x0F */ cmd_set_loop,
};

[[gnu::noinline]] int plain_loop(uint8_t* rdram) {
    AspState s;
    s.rdram = rdram;
    s.dmem = ozarur::rsp::state().dmem.data();
    uint32_t data = dword(s, dmem::task_data_ptr);
    int32_t remaining = int32_t(dword(s, dmem::task_data_size));
    set_dword(s, dmem::segments, 0);
    while (remaining > 0) {
        uint32_t chunk = uint32_t(std::min<int32_t>(remaining, dmem::command_chunk));
        dma_to_dmem(s, dmem::commands, data, int32_t(chunk) - 1);
        for (uint32_t p = 0; p < chunk; p += 8) {
            s.w0 = dword(s, dmem::commands + p);
            s.w1 = dword(s, dmem::commands + p + 4);
            plain_table[(s.w0 >> 24) & 15](s);
        }
        data += chunk;
        remaining -= int32_t(chunk);
    }
    return 1;
}

void BM_CheapCommandsReference(benchmark::State& state) {
    CheapList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_loop(list.rdram));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * commands);
}
BENCHMARK(BM_CheapCommandsReference);

} // namespace
