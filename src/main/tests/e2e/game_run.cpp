// The run's checks, its state probe, its input and its preparation.
#include "e2e/game_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/sections.hpp"
#include "gamecode/testing/display_list_walk.hpp"
#include "gamecode/testing/state_hash.hpp"
#include "ozarur/callbacks.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/records.hpp"
#include "ozarur/replacements.hpp"
#include "ozarur/runtime_state.hpp"
#include "vessik/host_callbacks.hpp"
#include "zarnik/sections.hpp"

namespace vessik::e2e {

namespace {

using namespace gamecode::main_d;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_word;

// Game memory the probe leaves out, each for its reason.
struct Excluded {
    uint32_t address, size;
    const char* reason;
};
constexpr Excluded excluded[] = {
    {frame_start_time, 8, "the count read at each frame start"},
    {task_time, 4, "the count read at each task completion, less the frame start's"},
    {frame_build_time, 4, "the count read at each submission, less the frame start's"},
    {0x80023350, 12, "the boot scheduler's stamps of the count at a graphics task's start and ends"},
};
// Thread records carry the runtime's host pointer of each thread (+0x20, 8 bytes), which differs
// from process to process.
constexpr uint32_t thread_records[] = {0x80022980, 0x80022B30, 0x80022CE0, 0x80023150,
                                       0x800D1DF8, 0x800D2738, 0x800D1FB0, 0x800D2480};
// The game's data, its heaps' low end and the frame areas; then the overlay buffers. (The top
// of the heap takes nothing in a front-end run.)
constexpr uint32_t probed_end = 0x80400000;
constexpr uint32_t overlay_buffers = 0x80AE0000, overlay_buffers_size = 0x20000;

struct Run {
    uint32_t frames = run_frames;
    uint32_t frame = 0;
    uint64_t digest = 0;
    uint64_t pace = 0;  // of every frame's retraces
    int failures = 0;
    float seconds_per_retrace = 0;
    bool done = false;
};
Run g_run;

std::vector<gamecode::testing::MemoryRange> probed_ranges() {
    std::vector<std::pair<uint32_t, uint32_t>> holes;
    for (const Excluded& e : excluded) holes.emplace_back(e.address, e.size);
    for (uint32_t record : thread_records) holes.emplace_back(record + ozarur::thread_record::context, 8);
    std::sort(holes.begin(), holes.end());
    std::vector<gamecode::testing::MemoryRange> ranges;
    uint32_t at = 0x80000000;
    for (auto [address, size] : holes) {
        ranges.push_back({at, address - at});
        at = address + size;
    }
    ranges.push_back({at, probed_end - at});
    ranges.push_back({overlay_buffers, overlay_buffers_size});
    return ranges;
}

void fail(const char* format, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
    if (++g_run.failures > 20) return;
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c);
    report("FAIL frame %u: %s", g_run.frame, line);
}

// The list the scheduler submitted at the last frame done.
void check_submitted_list(uint8_t* rdram) {
    uint32_t record = gfx_task_records + gfx_task_record_size * (game_byte(rdram, gfx_buffer_index) ^ 1);
    uint32_t start = game_word(rdram, record + 0x40), size = game_word(rdram, record + 0x44);
    if (start != game_word(rdram, record + 0x58) + display_list_offset || size < 48 || size > 0x18000) {
        fail("task record 0x%08X holds list 0x%08X of %u bytes", record, start, size);
        return;
    }
    if (auto problem = gamecode::testing::first_bad_word(rdram, start)) {
        if (++g_run.failures <= 20) report("FAIL frame %u: %s", g_run.frame, problem->c_str());
    }
    // The preamble's first words, and the overlay call, sync and end at its close.
    const uint32_t head[6] = {0xDB060000, 0, 0xDE000000, 0x800201A8, 0xDE000000, 0x80020120};
    for (uint32_t i = 0; i < 6; ++i) {
        if (game_word(rdram, start + 4 * i) != head[i]) fail("list 0x%08X word %u is 0x%08X", start, i, game_word(rdram, start + 4 * i));
    }
    uint32_t end = start + size;
    uint32_t overlay = game_word(rdram, end - 20);
    if (game_word(rdram, end - 24) != 0xDE000000 || (overlay != 0x80AE0000 && overlay != 0x80AF0000) ||
        game_word(rdram, end - 16) != 0xE9000000 || game_word(rdram, end - 8) != 0xDF000000) {
        fail("list 0x%08X does not end with the overlay call, sync and end", start);
    }
}

bool e2e_input(int port, uint16_t* buttons, float* x, float* y) {
    *x = *y = 0;
    *buttons = 0;
    if (port != 0) {
        return false;
    }
    uint32_t frame = g_run.frame;
    if (frame >= start_press_frame && frame < start_press_frame + 3) {
        *buttons = 0x1000;
    }
    return true;
}

uint64_t e2e_device(int port) { return port == 0 ? 0x1'0000'0001ull : 0; }

void finish(uint8_t* rdram) {
    // Every frame's retraces (the pace) and the probed states: the same in every run.
    report("frames %u pace 0x%016llX digest 0x%016llX", g_run.frame, (unsigned long long)g_run.pace,
           (unsigned long long)g_run.digest);
    report("frame_time 0x%08X retraces %u", game_word(rdram, frame_time), game_word(rdram, retraces_per_frame));
    for (uint32_t r = 0; r < 2; ++r) {
        std::string words;
        for (uint32_t i = 0; i < 32; ++i) {
            char word[12];
            std::snprintf(word, sizeof word, " %08X", game_word(rdram, gfx_task_records + 128 * r + 4 * i));
            words += word;
        }
        report("record %u%s", r, words.c_str());
    }
    report("done, %d failures", g_run.failures);
    g_run.done = true;
    ozarur::request_exit();
}

} // namespace

void report(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::printf("[e2e] ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

uint32_t current_frame() { return g_run.frame; }

bool frame_probe(uint8_t* rdram, uint32_t frame) {
    g_run.frame = frame;
    if (frame == 1) {
        report("main routine running");
        for (const Excluded& e : excluded) report("probe leaves out 0x%08X, %u bytes: %s", e.address, e.size, e.reason);
        report("token queue messages %d", int32_t(game_word(rdram, token_queue + ozarur::mesg_queue_record::valid)));
        report("heap low 0x%08X mark 0x%08X race 0x%08X top 0x%08X last 0x%08X", game_word(rdram, low_heap_free),
               game_word(rdram, low_heap_mark), game_word(rdram, low_heap_race_mark),
               game_word(rdram, top_heap_current), game_word(rdram, top_heap_last));
    }
    if (frame % 100 == 0) {
        static const std::vector<gamecode::testing::MemoryRange> ranges = probed_ranges();
        uint64_t state = gamecode::testing::state_hash(rdram, ranges);
        g_run.digest = g_run.digest * 0x100000001B3ull ^ state;
        report("frame %u state 0x%016llX", frame, (unsigned long long)state);
    }
    if (frame == g_run.frames) {
        finish(rdram);
    }
    return !g_run.done;
}

void frame_checks(uint8_t* rdram, uint32_t frame) {
    // The start woke this thread before the scheduler counted it: one start per pass so far.
    if (game_word(rdram, frames_started) != frame - 1 || game_byte(rdram, frame_start_pending) != 0) {
        fail("%u frames started before pass %u", game_word(rdram, frames_started), frame);
    }
    uint32_t retraces = game_word(rdram, retraces_per_frame);
    g_run.pace = g_run.pace * 0x100000001B3ull ^ retraces;
    float expected = float(retraces) * g_run.seconds_per_retrace;
    if (game_float(rdram, frame_time) != expected) {
        fail("frame time 0x%08X for %u retraces", game_word(rdram, frame_time), retraces);
    }
    if (frame >= 2) {
        check_submitted_list(rdram);
    }
}

void prepare_game_run(uint8_t* rdram, ozarur::GameContext* context) {
    game_start_natives_reset(rdram, context);
    const char* television_choice = std::getenv("VESSIK_E2E_TELEVISION");
    bool pal = television_choice != nullptr && std::strcmp(television_choice, "pal") == 0;
    if (pal) {
        game_word(rdram, television) = 0;
    }
    g_run = {};
    if (const char* frames = std::getenv("VESSIK_E2E_FRAMES")) {
        g_run.frames = std::max(1, std::atoi(frames));
    }
    g_run.seconds_per_retrace = pal ? 0.02f : 1.0f / 60.0f;

    // The game's section table with the stand-ins in place of the routines they stand for.
    static zarnik::OverlayConfig config = gamecode::game_overlay_config();
    static zarnik::SectionTableEntry sections[3] = {config.sections[0], config.sections[1], config.sections[2]};
    static std::vector<zarnik::FuncEntry> functions[3];
    for (int s = 1; s < 3; ++s) {
        functions[s].assign(sections[s].functions, sections[s].functions + sections[s].num_functions);
        for (zarnik::FuncEntry& f : functions[s]) {
            for (const StandIn& stand_in : stand_ins()) {
                if (sections[s].vram + f.offset == stand_in.vram) f.function = stand_in.function;
            }
        }
        sections[s].functions = functions[s].data();
    }
    config.sections = sections;
    zarnik::register_overlays(config, gamecode::game_overlays_by_index());
    zarnik::reset_code_sections();
    zarnik::load_overlays(gamecode::sections::boot_rom, gamecode::sections::boot_vram, 0x100000);
    zarnik::register_function_at_vram(0x80005E80, [](uint8_t* r, ozarur::GameContext* c) {
        uint32_t sp = uint32_t(c->gpr[ozarur::reg::sp]);
        report("thread id %d record 0x%08X entry 0x%08X stack 0x%08X priority %d", int32_t(c->gpr[ozarur::reg::a1]),
               uint32_t(c->gpr[ozarur::reg::a0]), uint32_t(c->gpr[ozarur::reg::a2]), game_word(r, sp + 16),
               int32_t(game_word(r, sp + 20)));
        ozarur::osCreateThread_zarnik(r, c);
    });

    ozarur::InputCallbacks input = ozarur::callbacks().input;
    input.get_input = e2e_input;
    input.get_connected_device_info = e2e_device;
    ozarur::set_input_callbacks(input);
    // Each frame's retraces follow the game's idling alone: a host that holds a game thread
    // longer than the usual 50 ms adds none.
    ozarur::set_vi_step_limit(std::chrono::seconds(5));
    ozarur::enable_turbo_time();
}

} // namespace vessik::e2e
