// The one-shot and timed voices' producers: Brimlow sounds, named PCM sounds and the held horn.
#include "audio/effect_sounds.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bank_builder.hpp"
#include "ozarur/game_memory.hpp"
#include "sound_state.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {
namespace {

constexpr float centre = 0.70710677f;

class EffectSoundsTest : public testing::Test {
protected:
    void SetUp() override {
        test::reset_sound_state();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        volume(40);
    }
    void TearDown() override { test::reset_sound_state(); }

    void volume(int8_t setting) { ozarur::game_byte(rdram, 0x800D5774) = uint8_t(setting); }
    void mix(std::size_t frames, uint32_t rate = 1000) {
        note_engine_update(nullptr);
        std::vector<float> out(2 * frames);
        mix_pc_samples(out.data(), out.size(), rate, 1.0f);
    }

    uint8_t* rdram = testsupport::bench_memory();
    PcSampleMixer& m = pc_sample_mixer();
};

TEST_F(EffectSoundsTest, HornHeldAgainRunsOnAndAnotherSoundRestarts) {
    std::vector<int16_t> horn(100, 1000), other(120, 1000);
    ASSERT_TRUE(play_timed_sample(rdram, horn, 1000, 1.0f, 500, 0.6f));
    SampleRef held = m.timed.sample;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->loop_start, 98u);  // held to two samples before the end
    EXPECT_EQ(held->loop_end, 100u);
    EXPECT_FLOAT_EQ(m.timed.gain_left, centre);
    mix(300);  // 0.3 s played; the loop keeps it going
    double position = m.timed.position;
    EXPECT_NEAR(m.timed_remaining, 0.3f, 1e-4);

    ASSERT_TRUE(play_timed_sample(rdram, horn, 1000, 0.5f, 500, 0.6f));
    EXPECT_EQ(m.timed.sample, held);
    EXPECT_EQ(m.timed.position, position);  // no restart
    EXPECT_FLOAT_EQ(m.timed_remaining, 0.6f);
    EXPECT_FLOAT_EQ(m.timed.target_right, 0.5f * centre);

    ASSERT_TRUE(play_timed_sample(rdram, other, 1000, 1.0f, 0, 0.2f));
    EXPECT_NE(m.timed.sample, held);
    EXPECT_EQ(m.timed.position, 0.0);
    EXPECT_FLOAT_EQ(m.timed_remaining, 0.2f);

    EXPECT_FALSE(play_timed_sample(rdram, std::vector<int16_t>(1, 5), 1000, 1.0f, 0, 1.0f));
    EXPECT_FALSE(play_timed_sample(rdram, horn, 0, 1.0f, 0, 1.0f));
    EXPECT_FLOAT_EQ(m.timed_remaining, 0.2f);  // a refused request changes nothing
}

TEST_F(EffectSoundsTest, NamedSoundIsCopiedAgainOnlyForANewLengthOrRate) {
    std::vector<int16_t> tick(50, 300);
    ASSERT_TRUE(time_sprint_clock_sound(rdram, "ps1_check", tick, 24224, 1.0f));
    SampleRef first = m.one_shot.sample;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rate, 24224.0f);
    mix(10, 24224);
    EXPECT_GT(m.one_shot.position, 0.0);

    ASSERT_TRUE(time_sprint_clock_sound(rdram, "ps1_check", tick, 24224, 1.0f));
    EXPECT_EQ(m.one_shot.sample, first);
    EXPECT_EQ(m.one_shot.position, 0.0);  // played again from its start

    ASSERT_TRUE(time_sprint_clock_sound(rdram, "ps1_check", tick, 22050, 0.5f));
    EXPECT_NE(m.one_shot.sample, first);
    EXPECT_EQ(m.one_shot.sample->rate, 22050.0f);
    EXPECT_FLOAT_EQ(m.one_shot.gain_left, 0.5f * centre);
    EXPECT_FALSE(time_sprint_clock_sound(rdram, "ps1_check", std::vector<int16_t>(1, 0), 22050, 1.0f));
}

TEST_F(EffectSoundsTest, BrimlowSoundPlaysAtItsPitchAndAFailureStays) {
    EXPECT_FALSE(play_brimlow_sound(rdram, 0, 0.5f));  // no image: nothing tried, nothing kept

    auto image = make_brimlow_image();
    image.resize(0xD73AE0 + 0x120);  // cut short: sound 0 cannot be read
    brimlow::set_rom(std::make_shared<const std::vector<uint8_t>>(image));
    EXPECT_FALSE(play_brimlow_sound(rdram, 0, 0.5f));
    brimlow::set_rom(std::make_shared<const std::vector<uint8_t>>(make_brimlow_image()));
    EXPECT_FALSE(play_brimlow_sound(rdram, 0, 0.5f));  // the failure is kept
    EXPECT_EQ(m.one_shot.sample, nullptr);

    test::reset_sound_state();
    brimlow::set_rom(std::make_shared<const std::vector<uint8_t>>(make_brimlow_image()));
    volume(50);  // above 40: full
    ASSERT_TRUE(play_brimlow_sound(rdram, 0, 0.5f));
    const Sample& s = *m.one_shot.sample;
    EXPECT_FLOAT_EQ(m.one_shot.step, 0.5f * s.pitch);
    EXPECT_FLOAT_EQ(m.one_shot.gain_right, s.level * 32760.0f / 32767.0f * centre);
    mix(4, 32000);
    EXPECT_FLOAT_EQ(m.one_shot.step, 0.5f * s.pitch);  // no rate: the mixer keeps the step
}

} // namespace
} // namespace vessik::audio
