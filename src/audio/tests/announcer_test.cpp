// Announcer cues: recorded when the other announcer is chosen, used up by the next effect
// request, spoken (or silenced) by Brimlow's announcer; and the sweep's last number.
#include "audio/announcer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/game_natives.hpp"
#include "bank_builder.hpp"
#include "ozarur/game_memory.hpp"
#include "sound_state.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {
namespace {

class AnnouncerTest : public testing::Test {
protected:
    void SetUp() override {
        test::reset_sound_state();
        announcer_state().reset();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        ozarur::game_word(rdram, 0x800D5700) = 1;
        ozarur::game_byte(rdram, 0x800D5774) = 40;
        ozarur::reset_context(context);
    }
    void TearDown() override {
        announcer_state().reset();
        test::reset_sound_state();
    }

    void announce(int32_t cue) { announcer_cue_hook(rdram, &context, cue); }
    int32_t request(int32_t effect) {
        ozarur::set_gpr32(context, ozarur::reg::a0, uint32_t(effect));
        ozarur::set_gpr32(context, ozarur::reg::v0, 77);
        return play_announcer_cue_hook(rdram, &context);
    }

    uint8_t* rdram = testsupport::bench_memory();
    ozarur::GameContext context{};
};

TEST_F(AnnouncerTest, TheGamesOwnAnnouncerRecordsNoCue) {
    mixed_clock().frames = 4410;
    testing::internal::CaptureStderr();
    announce(2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[announcer] cue 2, announcer 0, stream frame 4410\n");
    EXPECT_EQ(announcer_state().cue.load(), -1);
    brimlow::set_rom(std::make_shared<const std::vector<uint8_t>>(make_brimlow_image(94)));
    EXPECT_EQ(request(114), 0);
    EXPECT_EQ(pc_sample_mixer().one_shot.sample, nullptr);
}

TEST_F(AnnouncerTest, BrimlowsAnnouncerSpeaksTheCuesEffect) {
    struct Case {
        const char* what;
        int32_t cue, effect;
        bool image, effects_on;
        int32_t result;
        bool plays;
    };
    const Case cases[] = {
        {"cue 1 then its effect", 1, 105, true, true, 1, true},
        {"cue 0 then its effect", 0, 108, true, true, 1, true},
        {"cue 3 silences its effect", 3, 113, true, true, 1, false},
        {"cue 1 then another effect", 1, 108, true, true, 0, false},
        {"no Brimlow image", 1, 105, false, true, 0, false},
        {"the game's effects are off", 2, 114, true, false, 0, false},
        {"no such cue", 4, 105, true, true, 0, false},
    };
    set_announcer(2);
    auto image = std::make_shared<const std::vector<uint8_t>>(make_brimlow_image(94));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_sound_state();
        brimlow::set_rom(c.image ? image : nullptr);
        ozarur::game_word(rdram, 0x800D5700) = c.effects_on ? 1 : 0;
        testing::internal::CaptureStderr();
        announce(c.cue);
        int32_t result = request(c.effect);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ozarur::arg_u32(context, ozarur::reg::v0), c.result ? 0u : 77u);
        EXPECT_EQ(pc_sample_mixer().one_shot.sample != nullptr, c.plays);
        EXPECT_EQ(log.find("played by announcer 2") != std::string::npos, c.result == 1) << log;
        // Used up either way: the same request again is the game's.
        EXPECT_EQ(request(c.effect), 0);
    }
    // Sound 92 at half its pitch.
    test::reset_sound_state();
    brimlow::set_rom(image);
    testing::internal::CaptureStderr();
    announce(1);
    request(105);
    testing::internal::GetCapturedStderr();
    const VoiceLayer& voice = pc_sample_mixer().one_shot;
    ASSERT_NE(voice.sample, nullptr);
    EXPECT_FLOAT_EQ(voice.step, 0.5f * voice.sample->pitch);
}

TEST(SweepTest, LastNumberReadsTheCountAsDecimal) {
    struct Case {
        int mode;
        const char* count;
        int last;
    };
    // "0x20" reads as 0 (kept on purpose): the whole range.
    for (Case c : {Case{1, nullptr, 116}, Case{1, "0x20", 116}, Case{1, "50", 50}, Case{1, "116", 116},
                   Case{1, "-5", 116}, Case{1, "soon", 116}, Case{2, "200", 119}, Case{2, "118", 118}}) {
        EXPECT_EQ(sweep_last_number(c.mode, c.count), c.last) << c.mode << " " << (c.count ? c.count : "unset");
    }
}

TEST(PauseExtrasTest, SwitchFollowsTheOption) {
    announcer_state().reset();
    EXPECT_EQ(pause_extras_flag(), 1);
    set_pause_extras_flag(0);
    EXPECT_EQ(pause_extras_flag(), 0);
    announcer_state().reset();
}

} // namespace
} // namespace vessik::audio
