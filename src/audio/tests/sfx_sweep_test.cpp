// The sound-effect sweep through the game-code call harness: its modes and environment values,
// the game's sound routines it drives (faked) and what it logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/announcer.hpp"
#include "audio/game_natives.hpp"
#include "audio/sample_mixer.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "sound_state.hpp"

namespace vessik::audio {
namespace {

using gamecode::testing::FakeRoutine;
using gamecode::testing::GameCodeTest;

constexpr uint32_t effect_voices_stop = 0x800620EC;
constexpr uint32_t music_stop = 0x80061E10;
constexpr uint32_t effect_voice_start = 0x80062264;
const char* const switches[] = {"VESSIK_TEST_SFX_SWEEP", "VESSIK_TEST_SFX_SWEEP_FIRST", "VESSIK_TEST_SFX_SWEEP_COUNT",
                                "VESSIK_TEST_SFX_SWEEP_DELAY"};

class SfxSweepTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        clear();
        mixed_clock().rate = 1000;
    }
    void TearDown() override {
        clear();
        GameCodeTest::TearDown();
    }
    void clear() {
        for (const char* name : switches) unsetenv(name);
        sweep_state() = {};
        test::reset_sound_state();
    }
    // One tick at mixed frame e; what it printed.
    std::string tick_at(uint64_t e) {
        mixed_clock().frames = e;
        testing::internal::CaptureStdout();
        call(vessik::music::audio_frame_hook).run();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SfxSweepTest, GameSoundsFromFirstToTheLimitOneEveryOneAndAHalfSeconds) {
    setenv("VESSIK_TEST_SFX_SWEEP", "vessik", 1);
    setenv("VESSIK_TEST_SFX_SWEEP_FIRST", "0x10", 1);
    setenv("VESSIK_TEST_SFX_SWEEP_COUNT", "0x20", 1);  // reads as 0: up to the limit
    setenv("VESSIK_TEST_SFX_SWEEP_DELAY", "2.5", 1);
    mem.put_u32(0x800BD1FC, 0x203);
    mem.put_u32(0x800BD200, 0x80000005);  // negative: not listed
    mem.put_u32(0x800BD248, 0x0C);
    FakeRoutine& stop = fakes.at(effect_voices_stop);
    FakeRoutine& music = fakes.at(music_stop);
    FakeRoutine& play = fakes.at(effect_voice_start);

    EXPECT_EQ(tick_at(0), "");
    EXPECT_EQ(tick_at(2499), "");  // the delay: 2.5 s of mixed audio
    std::string first = tick_at(2500);
    EXPECT_EQ(first.find("[sweep] vessik engine 0x03\n"), 0u) << first;
    EXPECT_NE(first.find("[sweep] vessik engine 0x0C\n"), std::string::npos);
    EXPECT_EQ(first.find("0x80000005"), std::string::npos);
    EXPECT_NE(first.find("[sweep] vessik 0x10 frame 2500\n"), std::string::npos) << first;
    ASSERT_EQ(play.count(), 1u);
    EXPECT_EQ(play.last().a(0), 0x10u);
    EXPECT_EQ(play.last().a(1), 0u);

    EXPECT_EQ(tick_at(3999), "");
    EXPECT_EQ(tick_at(4000), "[sweep] vessik 0x11 frame 4000\n");
    uint64_t e = 4000;
    for (int n = 0x12; n <= 115; n++) {
        e += 1500;
        char line[64];
        std::snprintf(line, sizeof line, "[sweep] vessik 0x%02X frame %llu\n", n, static_cast<unsigned long long>(e));
        EXPECT_EQ(tick_at(e), line);
    }
    e += 1500;
    EXPECT_EQ(tick_at(e), "[sweep] done frame " + std::to_string(e) + "\n");
    EXPECT_EQ(tick_at(e + 100000), "");
    EXPECT_EQ(play.count(), 116u - 0x10);
    EXPECT_EQ(stop.count(), 116u - 0x10 + 1);  // before each sound and before "done"
    EXPECT_EQ(music.count(), stop.count());
}

TEST_F(SfxSweepTest, ModesAndDelays) {
    struct Case {
        const char* mode;
        const char* delay;
        uint64_t quiet_until;  // the last frame at which nothing starts
    };
    // Unparsable delays read as 0 seconds; without one the sweep waits 14 s.
    for (Case c : {Case{"vessik", nullptr, 13999}, Case{"vessik", "soon", 0}, Case{"pellix", "0", UINT64_MAX},
                   Case{"VESSIK", "0", UINT64_MAX}, Case{nullptr, "0", UINT64_MAX}}) {
        SCOPED_TRACE(std::string(c.mode ? c.mode : "unset") + " " + (c.delay ? c.delay : "unset"));
        clear();
        mixed_clock().rate = 1000;
        fakes.restore();
        FakeRoutine& play = fakes.at(effect_voice_start);
        fakes.at(effect_voices_stop);
        fakes.at(music_stop);
        if (c.mode) setenv("VESSIK_TEST_SFX_SWEEP", c.mode, 1);
        if (c.delay) setenv("VESSIK_TEST_SFX_SWEEP_DELAY", c.delay, 1);
        if (c.quiet_until != 0) tick_at(c.quiet_until == UINT64_MAX ? 1'000'000 : c.quiet_until);
        EXPECT_EQ(play.count(), 0u);
        tick_at(c.quiet_until == UINT64_MAX ? 2'000'000 : c.quiet_until + 1);
        // The sequel's sweep waits for its engine, which is not ready.
        EXPECT_EQ(play.count(), c.quiet_until == UINT64_MAX ? 0u : 1u);
    }
}

} // namespace
} // namespace vessik::audio
