// One pass of the game-loop thread's work: the frame's preamble at its start
// (frame_display_begin), the pass of game_loop (the front end's state step and screen flow, with
// the routines not translated yet standing by as empty routines), and the frame's submission
// (graphics_task_submit). Target: at most 0.02 of a sixtieth of a second: the "frame_fraction"
// counter, the time of a pass divided by 1/60 s (the console reporter prints the fraction with a
// time unit; the JSON reporter gives the plain number). The reference writes a display list of
// the same length with plain host stores.
#include <benchmark/benchmark.h>

#include <vector>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/main_d/frame_display.hpp"
#include "gamecode/main_d/game_threads.hpp"
#include "gamecode/main_d/screen_flow.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "ozarur/records.hpp"
#include "zarnik/sections.hpp"

namespace {

using namespace gamecode;
using namespace gamecode::main_d;
using ozarur::game_half;
using ozarur::game_word;

constexpr uint32_t record = gfx_task_records;
constexpr uint32_t area = 0x80250000;
constexpr double sixtieth = 1.0 / 60.0;

void empty(uint8_t*, GameContext*) {}

// Routines the pass reaches that belong to other groups, not translated yet: empty stand-ins.
constexpr uint32_t stand_ins[] = {
    routine::frame_sync, routine::render_mode_select, routine::transform_helper_a, routine::viewport_setup,
    routine::text_state_reset, routine::active_objects_step, routine::surface_effects_frame,
    routine::entry_table_scan, routine::hud_draw, routine::sound_effect_play,
    0x80006FD0,  // osSendMesg and osJamMesg: the manager's queues are not part of the pass
    0x80006E30,
};

void set_up(uint8_t* rdram) {
    gamecode::testing::clear_game_memory(rdram);
    gamecode::testing::register_game_sections();
    for (uint32_t vram : stand_ins) zarnik::register_function_at_vram(vram, empty);
    for (uint32_t screen : screens::table) zarnik::register_function_at_vram(screen, empty);
    // The scheduler's start-up settings, a frame's record, the front end on screen 5.
    game_word(rdram, 0x80023330) = 1;
    game_word(rdram, 0x80023334) = 1;
    game_half(rdram, border_x) = 12;
    game_half(rdram, border_y) = 10;
    game_word(rdram, video_mode_ptr) = video_mode_table + 160;
    game_word(rdram, television) = 1;
    game_word(rdram, frames_pending) = 1;
    game_word(rdram, frame_pipeline_flag) = 1;
    game_word(rdram, record + 0x58) = area;
    game_word(rdram, record + 0x7C) = 0x80125CC0;
    game_half(rdram, manager_thread + ozarur::thread_record::state) = 1;
    game_word(rdram, game_state) = 0;
    game_half(rdram, current_screen) = 5;
    game_word(rdram, next_screen) = 5;
    ozarur::game_byte(rdram, 0x80125B10) = 1;  // the first frame's sound is behind
    game_word(rdram, frame_time) = 0x3C888889;
}

void frame(uint8_t* rdram, GameContext& ctx) {
    set_args(&ctx, record);
    frame_display_begin_800B45B4(rdram, &ctx);
    game_loop_pass(rdram, &ctx);
    set_args(&ctx, record);
    graphics_task_submit_800B4214(rdram, &ctx);
}

void report(benchmark::State& state) {
    state.counters["frame_fraction"] =
        benchmark::Counter(double(state.iterations()) * sixtieth, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GameLoopPass(benchmark::State& state) {
    uint8_t* rdram = gamecode::testing::game_memory();
    set_up(rdram);
    GameContext ctx{};
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, reg::sp, gamecode::testing::bench_memory::stack_top);
    frame(rdram, ctx);
    for (auto _ : state) {
        frame(rdram, ctx);
        benchmark::DoNotOptimize(game_word(rdram, display_list_ptr));
    }
    report(state);
}
BENCHMARK(BM_GameLoopPass);

void BM_GameLoopPassReference(benchmark::State& state) {
    uint8_t* rdram = gamecode::testing::game_memory();
    set_up(rdram);
    GameContext ctx{};
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, reg::sp, gamecode::testing::bench_memory::stack_top);
    frame(rdram, ctx);
    uint32_t words = (game_word(rdram, display_list_ptr) - (area + display_list_offset)) / 4;
    std::vector<uint32_t> list(words);
    for (uint32_t i = 0; i < words; ++i) list[i] = game_word(rdram, area + display_list_offset + 4 * i);
    for (auto _ : state) {
        uint32_t at = area + display_list_offset;
        for (uint32_t w : list) {
            game_word(rdram, at) = w;
            at += 4;
        }
        benchmark::DoNotOptimize(game_word(rdram, at - 4));
    }
    report(state);
}
BENCHMARK(BM_GameLoopPassReference);

} // namespace
