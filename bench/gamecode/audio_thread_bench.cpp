// One second of the game's audio thread: 60 retrace messages, each building a frame of sixteen
// sequence voices and six effect voices (two engines of two voices each, a modulated and a
// looping effect), emptying a busy sound command ring (updates, a deferred repeat, a stop),
// updating both engines and handing the task to the scheduler; against the same 60
// `audio_frame_build` calls alone: the reference runs the thread the same way and counts only the
// time spent in its frame builds. Target: at most 1.2x.
//
// The thread runs on the benchmark's own thread: its frame queue answers with the next retrace
// (after writing the commands other game threads would have written), the scheduler answers each
// task at once, and the audio interface is a stand-in.
#include <benchmark/benchmark.h>

#include <chrono>

#include "gamecode/main_a/sound.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "ozarur/replacements.hpp"
#include "sixteen_voice_synth.hpp"

namespace {

using namespace gamecode;
using namespace gamecode::audio;
using namespace gamecode::bench_audio;
namespace snd = gamecode::sound;

constexpr int32_t retraces = 60;
constexpr uint32_t sound_player_record = 0x80203000;
constexpr uint32_t sound_id_table = 0x80203200;
constexpr uint32_t effects_instrument = 0x80203400;
constexpr uint32_t info_records = 0x80230000;
constexpr uint32_t second_list = 0x80220000;
constexpr uint32_t messages = 0x80203800;   // a retrace message and a quit message

struct Driver {
    int32_t next = 0;
    uint32_t last_task = 0;
    bool time_frames = false;
    std::chrono::steady_clock::duration in_frames{};
} driver;

void ring(uint8_t* rdram, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
        uint32_t i = game_half(rdram, snd::ring_write);
        game_half(rdram, snd::ring_entries + 2 * i) = uint16_t(w);
        game_half(rdram, snd::ring_write) = uint16_t((i + 1) & 63);
    }
}

void receive(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::a0);
    uint32_t out = a_u32(ctx, reg::a1);
    uint32_t message;
    if (queue == snd::frame_queue) {
        if (driver.next == 0) {
            // The race's side: two engines of kinds 1 and 2, started through the ring.
            game_word(rdram, snd::engine_kind) = 1;
            game_word(rdram, snd::engine_kind + 4) = 2;
            ring(rdram, {0x1FFE, 0x1FFF});
        }
        // A busy ring: a modulated update, a loop volume, the same update again (held back to
        // the next message) and a stop of a code that does not play.
        ring(rdram, {0x4030, 0x200, 0x30, 0x2031, 0x28, 0x4030, 0x210, 0x30, 0x8040});
        message = driver.next < retraces ? messages : messages + 0x10;
        ++driver.next;
    } else if (queue == snd::reply_queue) {
        message = driver.last_task - 8 + 0x60;
    } else {
        ozarur::osRecvMesg_zarnik(rdram, ctx);
        return;
    }
    if (out != 0) {
        game_word(rdram, out) = message;
    }
    set_reg(ctx, reg::v0, 0);
}

void send(uint8_t* rdram, GameContext* ctx) {
    if (a_u32(ctx, reg::a0) == snd::scheduler + 120) {
        driver.last_task = a_u32(ctx, reg::a1);
        set_reg(ctx, reg::v0, 0);
        return;
    }
    ozarur::osSendMesg_zarnik(rdram, ctx);
}

// audio_frame_build, timed when the reference asks for it.
void frame_build(uint8_t* rdram, GameContext* ctx) {
    if (!driver.time_frames) {
        audio_frame_build_8000C0A8(rdram, ctx);
        return;
    }
    auto start = std::chrono::steady_clock::now();
    audio_frame_build_8000C0A8(rdram, ctx);
    driver.in_frames += std::chrono::steady_clock::now() - start;
}

void nothing(uint8_t*, GameContext*) {}
void nothing_queued(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, 0); }

// The synthesizer with its sequence, the sound player and the game's sound globals as the audio
// set-up leaves them, and the thread run once so that its six effect voices sound.
uint8_t* open_audio_thread(GameContext& ctx) {
    uint8_t* rdram = open_sixteen_voices(ctx, 24);
    gamecode::testing::register_game_sections();
    zarnik::register_function_at_vram(0x800066A0, receive);
    zarnik::register_function_at_vram(0x80006FD0, send);
    zarnik::register_function_at_vram(0x8000096C, nothing);   // the scheduler client
    zarnik::register_function_at_vram(0x80009DA4, nothing);   // audio_close: the synthesizer stays open
    zarnik::register_function_at_vram(0x8000BEA0, nothing);   // osAiSetNextBuffer
    zarnik::register_function_at_vram(0x8000BF50, nothing_queued);
    zarnik::register_function_at_vram(0x8000C0A8, frame_build);

    game_word(rdram, snd::sound_player) = sound_player_record;
    game_word(rdram, 0x800D0480) = 16;
    game_word(rdram, 0x800D0484) = 128;
    game_word(rdram, 0x800D0488) = heap_record;
    call(rdram, &ctx, sound_player_new_8000BD64, sound_player_record, 0x800D0480);

    game_word(rdram, snd::sound_id_table) = sound_id_table;
    for (uint32_t k = 0; k < 16; ++k) {
        uint32_t s = snd::voice_slots + 8 * k;
        game_half(rdram, sound_id_table + 2 * k) = 0xFFFF;
        game_half(rdram, s) = uint16_t(k);
        game_half(rdram, s + 2) = 0xFFFF;
        game_word(rdram, s + 4) = k == 15 ? 0 : s + 8;
    }
    game_word(rdram, snd::voice_head) = snd::voice_slots;
    game_word(rdram, snd::voice_tail) = snd::voice_slots + 8 * 15;
    game_word(rdram, snd::effects_instrument) = effects_instrument;
    for (uint32_t n = 0; n < snd::effect_count; ++n) {
        game_word(rdram, effects_instrument + 0x10 + 4 * n) = bank_sound;
        game_float(rdram, snd::effect_table + 12 * n) = 1.0f;
    }
    game_float(rdram, snd::pitch_override) = -1.0f;
    game_half(rdram, snd::volume_override) = 0xFFFF;
    game_byte(rdram, snd::effects_volume_setting) = 40;
    game_byte(rdram, snd::engine_volume_setting) = 40;
    game_float(rdram, snd::start_volume_scale) = 20000.0f;

    // Engines: kind 1 plays codes 0x20 and 0x21, kind 2 codes 0x22 and 12.
    const uint32_t codes[] = {0x20, 0x21, 0x22, 12};
    for (uint32_t j = 0; j < 4; ++j) {
        game_word(rdram, snd::engine_codes + 4 * j) = codes[j];
        game_float(rdram, snd::engine_reference_speed + 4 * j) = 4000.0f;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        for (uint32_t a = 0; a < 11; ++a) {
            game_float(rdram, snd::engine_speed_levels + 44 * i + 4 * a) = 0.05f * float(a + 1);
        }
        for (uint32_t b = 0; b < 13; ++b) {
            game_float(rdram, snd::engine_load_levels + 52 * i + 4 * b) = 0.5f + 0.02f * float(b);
        }
    }
    game_float(rdram, snd::engine_volume_base) = 2000.0f;
    game_float(rdram, snd::fixed_engine_pitch) = 0.8f;
    game_float(rdram, snd::load_index_scale) = 0.01f;
    game_float(rdram, snd::clutch_volume_base) = 3000.0f;
    for (uint32_t p = 0; p < 2; ++p) {
        game_float(rdram, snd::engine_speed + 4 * p) = 3000.0f + 2000.0f * float(p);
        game_float(rdram, snd::engine_load + 4 * p) = 400.0f;
        game_float(rdram, snd::engine_clutch + 4 * p) = 0.2f;
        game_word(rdram, snd::engine_ramp + 4 * p) = 20;
    }

    // Frames of 544 samples (a frame size of 448 with nothing queued), three records, two lists.
    game_word(rdram, snd::frame_size) = frame_samples - 96;
    game_word(rdram, snd::smallest_frame) = frame_samples - 96 - 16;
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t info = info_records + 0x80 * i;
        game_word(rdram, snd::info_records + 4 * i) = info;
        game_word(rdram, info) = output + 0x1000 * i;
        game_half(rdram, info + 0x60) = 2;
        game_word(rdram, info + 0x64) = info;
    }
    game_word(rdram, snd::command_lists) = list;
    game_word(rdram, snd::command_lists + 4) = second_list;
    game_half(rdram, messages) = 1;
    game_half(rdram, messages + 0x10) = 10;
    game_byte(rdram, snd::audio_ready) = 1;

    driver = Driver{};
    set_args(&ctx, 0);
    audio_thread_main_800631A4(rdram, &ctx);
    return rdram;
}

void BM_AudioThreadMain(benchmark::State& state) {
    GameContext ctx{};
    uint8_t* rdram = open_audio_thread(ctx);
    for (auto _ : state) {
        driver = Driver{};
        set_args(&ctx, 0);
        audio_thread_main_800631A4(rdram, &ctx);
    }
    state.counters["frames"] = double(game_word(rdram, gamecode::sample_dma::frame_counter));
}
BENCHMARK(BM_AudioThreadMain)->Unit(benchmark::kMicrosecond);

void BM_AudioThreadMainReference(benchmark::State& state) {
    GameContext ctx{};
    uint8_t* rdram = open_audio_thread(ctx);
    for (auto _ : state) {
        driver = Driver{};
        driver.time_frames = true;
        set_args(&ctx, 0);
        audio_thread_main_800631A4(rdram, &ctx);
        state.SetIterationTime(std::chrono::duration<double>(driver.in_frames).count());
    }
}
BENCHMARK(BM_AudioThreadMainReference)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
