// The engine-slot hooks and the previews through the game-code call harness: each hook's
// registers, result and the game routines it reaches (faked at their addresses).
#include "audio/engine_hooks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "audio/engine_voices.hpp"
#include "audio/game_natives.hpp"
#include "bank_builder.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "sound_state.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {
namespace {

using gamecode::testing::GameCodeTest;
using gamecode::testing::FakeRoutine;
namespace reg = ozarur::reg;

int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }
constexpr int64_t ms = 1'000'000;

class EngineHooksTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        test::reset_sound_state();
        engine_hook_state().reset();
        engine_hook_state().now_ns = fake_clock;
        fake_now = 1000 * ms;
    }
    void TearDown() override {
        engine_hook_state().reset();
        test::reset_sound_state();
        GameCodeTest::TearDown();
    }

    // Car select showing `car` with the game's engine `engine` to slot s.
    void show_car(uint32_t slot, uint32_t car, uint32_t engine) {
        call(engine_preview_hook).reg(reg::s7, slot).reg(reg::a3, car).reg(reg::v0, engine).may_change({}).run();
    }
    void frame(bool marked) {
        if (marked) call(mark_engine_preview_frame).run();
        call(engine_preview_tick_hook).run();
    }
    float revs(uint32_t slot) { return mem.f32(engine_slots::revs + 4 * slot); }
    float load(uint32_t slot) { return mem.f32(engine_slots::load + 4 * slot); }
    // engine_slot_assign_hook inside engine_sound_start_car, whose 48-byte frame holds the slot
    // (its second argument) at sp + 0x34.
    int32_t assign(uint32_t slot) {
        const uint32_t sp = gamecode::testing::bench_memory::stack_top - 48;
        ozarur::set_gpr32(ctx, reg::sp, sp);
        mem.put_u32(sp + 0x34, slot);
        return engine_slot_assign_hook(rdram, &ctx);
    }
};

TEST_F(EngineHooksTest, GameCarPreviewRevsAtItsTimesAndStopsOnlyItsSlot) {
    for (uint32_t slot : {0u, 1u}) {
        SCOPED_TRACE(slot);
        fakes.restore();
        const uint32_t other_word = engine_slots::slot_words + 4 * (1 - slot);
        mem.put_u32(other_word, 15);  // the other slot's engine plays
        mem.put_u32(engine_slots::values_a + 4 * slot, 7);
        bool starting_seen = false;
        FakeRoutine& start = fakes.at(engine_slots::start_car).does([&](uint8_t*, ozarur::GameContext*) {
            starting_seen = engine_hook_state().preview_starting.load() == 1;
        });
        uint32_t other_seen = 99;
        FakeRoutine& stop = fakes.at(engine_slots::stop_all).does([&](uint8_t* r, ozarur::GameContext*) {
            other_seen = ozarur::game_word(r, other_word);
        });

        show_car(slot, 5, 3);
        ASSERT_EQ(start.count(), 1u);
        EXPECT_EQ(start.last().a(0), 3u);
        EXPECT_EQ(start.last().a(1), slot);
        EXPECT_TRUE(starting_seen);
        EXPECT_EQ(engine_hook_state().preview_starting.load(), 0);
        EXPECT_EQ(revs(slot), 1500.0f);
        EXPECT_EQ(load(slot), 100.0f);
        EXPECT_EQ(mem.u32(engine_slots::values_a + 4 * slot), 0u);

        struct Step {
            int64_t at_ms;
            float revs, load;
        };
        const int64_t start_ns = fake_now;
        for (Step s : {Step{100, 1500, 100}, Step{375, 4000, 170}, Step{600, 6500, 240}, Step{749, 6500, 240},
                       Step{750, 6500, 100}, Step{1050, 4000, 100}, Step{1350, 1500, 100}, Step{1599, 1500, 100}}) {
            fake_now = start_ns + s.at_ms * ms;
            frame(true);
            EXPECT_FLOAT_EQ(revs(slot), s.revs) << s.at_ms;
            EXPECT_FLOAT_EQ(load(slot), s.load) << s.at_ms;
        }
        EXPECT_EQ(stop.count(), 0u);
        fake_now = start_ns + 1600 * ms;
        frame(true);
        ASSERT_EQ(stop.count(), 1u);
        EXPECT_EQ(stop.last().a(0), 0u);
        EXPECT_EQ(stop.last().a(1), 0u);
        EXPECT_EQ(other_seen, 0u);                 // hidden from the stop routine
        EXPECT_EQ(mem.u32(other_word), 15u);       // and back afterwards
        EXPECT_FALSE(engine_hook_state().previews[slot].active);
    }
}

TEST_F(EngineHooksTest, AFrameWithoutTheMarkStopsEveryPreview) {
    FakeRoutine& stop = fakes.at(engine_slots::stop_all);
    fakes.at(engine_slots::start_car);
    show_car(0, 5, 3);
    show_car(1, 6, 2);
    frame(true);
    EXPECT_TRUE(engine_preview_was_active());
    EXPECT_EQ(stop.count(), 0u);
    frame(false);  // the car select was left
    EXPECT_FALSE(engine_preview_was_active());
    EXPECT_EQ(stop.count(), 2u);
    frame(false);
    EXPECT_EQ(stop.count(), 2u);

    // A new car on a slot stops that slot's preview first.
    show_car(0, 5, 3);
    show_car(0, 7, 4);
    EXPECT_EQ(stop.count(), 3u);
}

TEST_F(EngineHooksTest, UnlockScreenPreviewTakesSlotZeroThroughTheSequelsEngine) {
    FakeRoutine& stop = fakes.at(engine_slots::stop_all);
    fakes.at(engine_slots::start_car);
    show_car(0, 5, 3);  // a game engine previewed on slot 0 is stopped first
    start_unlock_engine_preview(rdram, &ctx, 3);
    EXPECT_EQ(stop.count(), 1u);
    const PreviewSlot& preview = engine_hook_state().previews[0];
    EXPECT_TRUE(preview.active && preview.pellix && !preview.warp);
    EXPECT_TRUE(engine_hook_state().preview_voices[0].active);
    EXPECT_EQ(engine_hook_state().preview_voices[0].level, 3);

    const int64_t start_ns = fake_now;
    mark_engine_preview_frame_from_unlocks();
    call(engine_preview_tick_hook).run();
    EXPECT_TRUE(preview.active);
    fake_now = start_ns + 1600 * ms;
    mark_engine_preview_frame_from_unlocks();
    call(engine_preview_tick_hook).run();
    EXPECT_FALSE(preview.active);
    EXPECT_FALSE(engine_hook_state().preview_voices[0].active);
    EXPECT_EQ(stop.count(), 1u);  // the game's engines were not touched
}

TEST_F(EngineHooksTest, NoPreviewForAnEngineTheGameCannotPlay) {
    FakeRoutine& start = fakes.at(engine_slots::start_car);
    show_car(0, 60, 10);  // the warp engine, but not the UFO add-on's car
    show_car(0, 5, uint32_t(-1));
    show_car(2, 5, 3);    // no slot 2
    EXPECT_EQ(start.count(), 0u);
    EXPECT_FALSE(engine_hook_state().previews[0].active);
}

TEST_F(EngineHooksTest, SlotTakenForBrimlowAndWarpCarsWithTheFrameGivenBack) {
    auto image = brimlow_program_image();
    struct Case {
        const char* what;
        uint32_t slot;
        uint8_t car;      // the view's car byte
        uint8_t car_id;
        bool warp;
        bool image;
        int32_t result;
        const char* log;
    };
    const Case cases[] = {
        {"Brimlow car", 1, 3, 36 + 4, false, true, 1, "[engines] Slot 1: Brimlow engine 4\n"},
        {"Brimlow car, no bank", 1, 3, 36 + 4, false, false, 0, ""},
        {"game car", 0, 2, 5, false, true, 0, ""},
        {"warp core", 0, 2, 5, true, false, 1, "[engines] Slot 0: WARP CORE\n"},
        {"warp core, no car", 0, 9, 5, true, false, 1, "[engines] Slot 0: WARP CORE\n"},
        {"no car, no warp", 0, 9, 5, false, true, 0, ""},
        {"slot 2", 2, 2, 36 + 4, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_sound_state();
        fakes.restore();
        FakeRoutine& send = fakes.at(engine_slots::send_message);
        brimlow::set_rom(c.image ? std::make_shared<const std::vector<uint8_t>>(image) : nullptr);
        set_warp_core_slot(c.slot, c.warp);
        mem.put_u8(race::view_cars + 40 * std::min(c.slot, 1u), c.car);
        mem.put_u8(race::car_record(c.car) + 0x7EA, c.car_id);
        ctx.gpr[reg::a0] = 0x1234;
        testing::internal::CaptureStderr();
        int32_t result = assign(c.slot);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        const uint32_t sp = gamecode::testing::bench_memory::stack_top - 48;
        EXPECT_EQ(uint32_t(ctx.gpr[reg::sp]), c.result ? sp + 48 : sp);
        EXPECT_EQ(ctx.gpr[reg::a0], 0x1234);  // the message's registers are put back
        ASSERT_EQ(send.count(), c.result ? 1u : 0u);
        if (c.result) {
            EXPECT_EQ(send.last().a(0), engine_slots::sound_mutex_queue);
            EXPECT_EQ(send.last().a(1), 0u);
            EXPECT_EQ(send.last().a(2), 0u);
        }
    }

    // A game engine that a preview starts is always the game's.
    engine_hook_state().preview_starting = 1;
    set_warp_core_slot(0, true);
    EXPECT_EQ(assign(0), 0);
}

TEST_F(EngineHooksTest, WarpIndexIsRememberedAndTheGameGetsEngineZero) {
    struct Case {
        uint32_t t0, t8;
        bool warp0, warp1;
        uint32_t t0_after;
    };
    // The index is the low half, signed.
    for (Case c : {Case{10, 1, false, true, 0}, Case{0xFFFF000A, 0, true, true, 0}, Case{9, 1, true, false, 9},
                   Case{12, 2, true, false, 0}, Case{0xFFFC, 0, false, false, 0xFFFC}}) {
        auto r = call(engine_slot_warp_hook).reg(reg::t0, c.t0).reg(reg::t8, c.t8).run();
        EXPECT_EQ(warp_core_slot(0), c.warp0) << c.t0 << " " << c.t8;
        EXPECT_EQ(warp_core_slot(1), c.warp1) << c.t0 << " " << c.t8;
        EXPECT_EQ(r.gpr(reg::t0), c.t0_after) << c.t0;
    }
}

TEST_F(EngineHooksTest, WarpVoiceOfASlotFollowsItsLevel) {
    fancy_ufo::set_engine_pcm(std::vector<int16_t>(50, 1), std::vector<int16_t>(40, 1));
    mem.put_u8(race::engine_volume, 20);
    set_warp_engine_voice(rdram, 1, true, 0.5f);
    const EngineVoice& voice = pc_sample_mixer().warp[1];
    ASSERT_NE(voice.layers[0].sample, nullptr);
    EXPECT_FLOAT_EQ(voice.layers[0].rate_scale, 0.9f + 0.45f * 0.5f);
    EXPECT_FLOAT_EQ(voice.layers[1].rate_scale, 0.7f + 0.9f * 0.5f);
    EXPECT_FLOAT_EQ(voice.layers[0].target_left, (0.8f + 0.1f) * 0.85f * 0.5f * 0.70710677f);
    EXPECT_FLOAT_EQ(voice.layers[1].target_right, (0.1f + 0.3f) * 0.85f * 0.5f * 0.70710677f);
    EXPECT_EQ(pc_sample_mixer().warp[0].layers[0].sample, nullptr);
    set_warp_engine_voice(rdram, 2, false, 0.0f);  // no slot 2: nothing
    EXPECT_NE(voice.layers[0].sample, nullptr);
    set_warp_engine_voice(rdram, 1, false, 0.0f);
    EXPECT_EQ(voice.layers[0].sample, nullptr);
    fancy_ufo::set_engine_pcm({}, {});
}

TEST_F(EngineHooksTest, PlayerZerosEngineRoutineUpdatesEveryCarAndTheStopSilencesThem) {
    mem.put_u16(race::car_record(5) + 0x7E4, 1);
    mem.put_u16(race::player_count, 1);
    auto s = std::make_shared<Sample>();
    s->samples.assign(8, 100);
    sound_caches().game[3] = s;
    mem.put_u32(0x800BD1FC, 3);
    mem.put_u32(0x800BD200, 12);
    call(engine_player_update_hook).args(100u, 50u, 1u).run();
    EXPECT_EQ(pc_sample_mixer().last_engine_update_memory.load(), nullptr);  // player 1: no update
    call(engine_player_update_hook).args(100u, 50u, 0x10000u).run();           // low half 0
    EXPECT_EQ(pc_sample_mixer().last_engine_update_memory.load(), rdram);
    EXPECT_EQ(pc_sample_mixer().engines[5].layers[0].sample, s);
    call(engine_voices_stop_hook).run();
    EXPECT_EQ(pc_sample_mixer().engines[5].layers[0].sample, nullptr);
}

} // namespace
} // namespace vessik::audio
