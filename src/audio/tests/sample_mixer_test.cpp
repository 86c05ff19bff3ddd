// The PC-side sample mixer: voices, ramps, loops, the timed fade and the staleness gate.
#include "audio/sample_mixer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sound_state.hpp"

namespace vessik::audio {
namespace {

SampleRef make_sample(std::vector<int16_t> samples, uint32_t loop_start = 0, uint32_t loop_end = 0, float rate = 0) {
    auto s = std::make_shared<Sample>();
    s->samples = std::move(samples);
    s->loop_start = loop_start;
    s->loop_end = loop_end;
    s->rate = rate;
    return s;
}

class SampleMixerTest : public testing::Test {
protected:
    void SetUp() override { test::reset_sound_state(); }
    void TearDown() override { test::reset_sound_state(); }
    PcSampleMixer& m = pc_sample_mixer();
};

TEST_F(SampleMixerTest, LayerInterpolatesAndRampsItsGains) {
    VoiceLayer layer;
    assign_layer(layer, make_sample({0, 100, 200, 300, 400}));
    layer.gain_left = layer.target_left = 1.0f;
    layer.target_right = 256.0f;
    layer.step = 0.5f;
    std::vector<float> out(8, 0.0f);
    EXPECT_TRUE(mix_layer(layer, out.data(), 4, 0, 0.5f, true));
    // Frames at positions 0, 0.5, 1, 1.5; the right gain moves 1/256 of the way first.
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 25.0f);
    EXPECT_FLOAT_EQ(out[4], 50.0f);
    EXPECT_FLOAT_EQ(out[6], 75.0f);
    EXPECT_FLOAT_EQ(out[3], 50.0f * 1.99609375f * 0.5f);
    EXPECT_DOUBLE_EQ(layer.position, 2.0);
}

TEST_F(SampleMixerTest, UnloopedEngineLayerStopsButKeepsItsSample) {
    auto s = make_sample({1000, 1000, 1000, 1000});
    note_engine_update(nullptr);
    {
        std::lock_guard lock(mixer_mutex);
        auto& l = m.engines[3].layers[0];
        assign_layer(l, s);
        l.gain_left = l.gain_right = l.target_left = l.target_right = 1.0f;
    }
    std::vector<float> out(20, 0.0f);
    mix_pc_samples(out.data(), out.size(), 32000, 1.0f);
    // Positions 0, 1, 2 play; at 3 = count - 1 the layer stops for the block.
    EXPECT_FLOAT_EQ(out[4], 1000.0f);
    EXPECT_FLOAT_EQ(out[6], 0.0f);
    EXPECT_EQ(m.engines[3].layers[0].sample, s);
    std::vector<float> more(4, 0.0f);
    mix_pc_samples(more.data(), more.size(), 32000, 1.0f);
    EXPECT_FLOAT_EQ(more[0], 0.0f);

    // The one-shot voice in the same place lets its sample go.
    {
        std::lock_guard lock(mixer_mutex);
        assign_layer(m.one_shot, s);
        m.one_shot.gain_left = 1.0f;
    }
    mix_pc_samples(out.data(), out.size(), 32000, 1.0f);
    EXPECT_EQ(m.one_shot.sample, nullptr);
}

TEST_F(SampleMixerTest, LoopedLayerWrapsLargeStepsInOneFrame) {
    VoiceLayer layer;
    assign_layer(layer, make_sample({0, 10, 20, 30, 40, 50, 60, 70}, 2, 6));
    layer.gain_left = 1.0f;
    layer.position = 5.0 + 4.0 * 3 + 0.5;  // three loop lengths past 5.5
    std::vector<float> out(2, 0.0f);
    EXPECT_TRUE(mix_layer(layer, out.data(), 1, 0, 1.0f, false));
    EXPECT_DOUBLE_EQ(layer.position - layer.step, 5.5);
    // i = 5, next wraps to the loop start: 50 + (20 - 50) * 0.5.
    EXPECT_FLOAT_EQ(out[0], 35.0f);
}

TEST_F(SampleMixerTest, EmptyBlocksOnlyRefreshSteps) {
    note_engine_update(nullptr);
    auto s = make_sample({0, 0, 0}, 0, 0, 22050.0f);
    {
        std::lock_guard lock(mixer_mutex);
        assign_layer(m.engines[0].layers[1], s);
        m.engines[0].layers[1].rate_scale = 2.0f;
        assign_layer(m.warp[1].layers[0], s);
    }
    mix_pc_samples(nullptr, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(m.engines[0].layers[1].step, 1.0f);
    mix_pc_samples(nullptr, 0, 44100, 1.0f);
    EXPECT_FLOAT_EQ(m.engines[0].layers[1].step, 1.0f);
    EXPECT_FLOAT_EQ(m.warp[1].layers[0].step, 0.5f);
    EXPECT_DOUBLE_EQ(m.engines[0].layers[1].position, 0.0);
}

TEST_F(SampleMixerTest, TimedVoiceFadesOutInATenthAndAHalf) {
    std::vector<int16_t> tone(1000, 100);
    {
        std::lock_guard lock(mixer_mutex);
        assign_layer(m.timed, make_sample(tone, 0, 1000, 1000.0f));
        m.timed.gain_left = m.timed.gain_right = m.timed.target_left = m.timed.target_right = 1.0f;
        m.timed_remaining = 0.0f;
    }
    // At 1000 Hz: 64 frames are 0.064 s, the gain falls by 0.064 / 0.12 per block.
    std::vector<float> out(2 * 64, 0.0f);
    mix_pc_samples(out.data(), out.size(), 1000, 1.0f);
    EXPECT_NEAR(m.timed.gain_left, 1.0f - 0.064f / 0.12f, 1e-6);
    EXPECT_NEAR(out[0], 100.0f * (1.0f - 0.064f / 0.12f), 1e-3);
    mix_pc_samples(out.data(), out.size(), 1000, 1.0f);
    EXPECT_EQ(m.timed.sample, nullptr);
}

TEST_F(SampleMixerTest, StaleEnginesFallSilentAndHoldTheirPlace) {
    auto s = make_sample(std::vector<int16_t>(100, 500));
    {
        std::lock_guard lock(mixer_mutex);
        auto& l = m.engines[0].layers[0];
        assign_layer(l, s);
        l.gain_left = l.target_left = 1.0f;
    }
    m.last_engine_update_ms = steady_now_ms() - 1500;
    std::vector<float> out(8, 0.0f);
    mix_pc_samples(out.data(), out.size(), 32000, 1.0f);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_DOUBLE_EQ(m.engines[0].layers[0].position, 0.0);
    note_engine_update(nullptr);
    mix_pc_samples(out.data(), out.size(), 32000, 1.0f);
    EXPECT_FLOAT_EQ(out[0], 500.0f);
    EXPECT_DOUBLE_EQ(m.engines[0].layers[0].position, 4.0);
}

TEST_F(SampleMixerTest, ReassigningTheSameSampleKeepsThePosition) {
    auto a = make_sample({1, 2, 3});
    auto b = make_sample({4, 5, 6});
    VoiceLayer layer;
    assign_layer(layer, a);
    layer.position = 1.5;
    layer.gain_left = 0.7f;
    assign_layer(layer, a);
    EXPECT_DOUBLE_EQ(layer.position, 1.5);
    assign_layer(layer, b);
    EXPECT_DOUBLE_EQ(layer.position, 0.0);
    EXPECT_FLOAT_EQ(layer.gain_left, 0.0f);
    EXPECT_EQ(layer.sample, b);
}

} // namespace
} // namespace vessik::audio
