#include "source_stand_in.hpp"

namespace gamecode::audio::testing {
namespace {

class ResamplerTest : public AudioTest {
protected:
    static constexpr uint32_t heap_record = work + 0x40;
    static constexpr uint32_t r = work + 0x100;
    static constexpr uint32_t source = work + 0x180;
    static constexpr uint32_t offset_word = work + 0x400;
    static constexpr uint32_t list = work + 0x10000;

    void SetUp() override {
        AudioTest::SetUp();
        call(audio_heap_init_80009960, {heap_record, 0x80300000, 0x10000});
        call(resampler_init_80012C0C, {r, heap_record});
        make_stand_in(rdram, &ctx, source);
        call(alResampleParam, {r, 1, source});
        ozarur::game_double(rdram, resample_ratio_limit, 2.0);
        game_float(rdram, resample_ratio_clamp) = 1.5f;
    }
    std::vector<Command> pull(int32_t n) {
        game_half(rdram, offset_word) = 0x440;
        uint32_t end = call(resampler_pull_800140EC, {r, offset_word, uint32_t(n), 0, list});
        return commands_between(rdram, list, end);
    }
    uint32_t state() { return w(r + resampler::state) & 0x1FFFFFFF; }
};

TEST_F(ResamplerTest, UnitRatioAsksForTheRunAndWritesPitch8000) {
    EXPECT_EQ(pull(160), (std::vector<Command>{{0xFF0000A0, source}, {0x08000140, 0x04400140}, {0x05018000, state()}}));
    EXPECT_EQ(pull(160)[2], (Command{0x05008000, state()}));   // first-run flag only once
    EXPECT_TRUE(pull(0).empty());
    EXPECT_EQ(stand_in_log.pulls, (std::vector<int32_t>{160, 160}));
}

TEST_F(ResamplerTest, RatiosAskForTheSamplesTheirStepsNeed) {
    game_float(rdram, r + resampler::ratio) = 0.75f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pull(160)[2].first, 0x05006000u | (i == 0 ? 0x10000u : 0u));
    }
    EXPECT_EQ(stand_in_log.pulls, (std::vector<int32_t>(4, 120)));
    EXPECT_EQ(game_float(rdram, r + resampler::fraction), 0.0f);

    // 1.0001 keeps only its 1.15 step, 32771/32768: each run of 160 leaves 480/32768 of a
    // sample over, so the 69th run asks for one more.
    stand_in_log.pulls.clear();
    game_float(rdram, r + resampler::ratio) = 1.0001f;
    for (int i = 0; i < 70; ++i) {
        pull(160);
    }
    EXPECT_EQ(game_float(rdram, r + resampler::ratio), 32771.0f / 32768.0f);
    std::vector<int32_t> expected(70, 160);
    expected[68] = 161;
    EXPECT_EQ(stand_in_log.pulls, expected);

    // Above the limit in game data, the data's clamp replaces the ratio and stays.
    stand_in_log.pulls.clear();
    game_float(rdram, r + resampler::ratio) = 3.0f;
    game_float(rdram, r + resampler::fraction) = 0.0f;
    EXPECT_EQ(pull(160)[2].first & 0xFFFF, 0xC000u);
    EXPECT_EQ(game_float(rdram, r + resampler::ratio), 1.5f);
    EXPECT_EQ(stand_in_log.pulls, (std::vector<int32_t>{240}));
}

TEST_F(ResamplerTest, UnityPitchMovesTheSourcesSamplesFromWhereTheyLanded) {
    call(alResampleParam, {r, 8, 0});
    stand_in_log.advance = 6;   // the source's data began 6 bytes into its buffer
    EXPECT_EQ(pull(100), (std::vector<Command>{{0xFF000064, source}, {0x0A000146, 0x044000C8}}));
}

// Envelope mixer: the equal-power table is eq[c] = 32767 - 256c, and the ramp data makes the
// rate the growth per 8 samples: table[k] = log2((8 + k) / 16), K = ln 2, F = 65536.
class EnvMixerTest : public SynthTest {
protected:
    static constexpr uint32_t m = work + 0x4000;
    static constexpr uint32_t source = work + 0x4100;
    static constexpr uint32_t records = work + 0x4200;
    static constexpr uint32_t list = work + 0x10000;

    void SetUp() override {
        SynthTest::SetUp();
        open_synth(1, 4);
        for (uint32_t i = 0; i < 128; ++i) {
            game_half(rdram, equal_power_table + 2 * i) = uint16_t(32767 - 256 * i);
        }
        for (uint32_t k = 0; k < 8; ++k) {
            ozarur::game_double(rdram, env_rate_table + 8 * k, std::log2((8.0 + k) / 16.0));
        }
        ozarur::game_double(rdram, env_rate_scale, std::log(2.0));
        ozarur::game_double(rdram, env_fraction_scale, 65536.0);
        call(env_mixer_init_80012D3C, {m, heap_record});
        make_stand_in(rdram, &ctx, source);
        call(env_mixer_param_80014414, {m, 1, source});
    }
    // Queues a record (taken from the test's own area) for the mixer.
    uint32_t add(int32_t type, int32_t delta, uint32_t data = 0, uint32_t more = 0) {
        uint32_t rec = records + param::size * next_record++;
        game_word(rdram, rec + param::next) = 0;
        game_word(rdram, rec + param::delta) = uint32_t(delta);
        game_half(rdram, rec + param::type) = uint16_t(type);
        game_half(rdram, rec + param::unity) = 0;
        game_word(rdram, rec + param::data) = data;
        game_word(rdram, rec + param::more) = more;
        call(env_mixer_param_80014414, {m, 3, rec});
        return rec;
    }
    uint32_t add_start(int32_t delta, int16_t volume, uint8_t pan, uint8_t fx, int32_t attack) {
        uint32_t rec = add(13, delta);
        game_word(rdram, rec + param::pitch) = float_bits(1.25f);
        game_half(rdram, rec + param::volume) = uint16_t(volume);
        game_byte(rdram, rec + param::pan) = pan;
        game_byte(rdram, rec + param::fx_mix) = fx;
        game_word(rdram, rec + param::attack) = uint32_t(attack);
        game_word(rdram, rec + param::wave) = 0x80123450;
        return rec;
    }
    std::vector<Command> pull(int32_t n, int32_t start_time) {
        uint32_t end = call(env_mixer_pull_80014A0C, {m, work + 0x400, uint32_t(n), uint32_t(start_time), list});
        return commands_between(rdram, list, end);
    }
    uint32_t state() { return w(m + env_mixer::state) & 0x1FFFFFFF; }
    static std::vector<Command> mix_header(uint32_t in, uint32_t out, int32_t k) {
        return {{0x08000000 | in, (0x440 + out) << 16 | uint32_t(2 * k)}, {0x08080580 + out, (0x6C0 + out) << 16 | (0x800 + out)}};
    }
    static std::vector<Command> volumes(int16_t cl, int16_t cr, uint16_t lt, uint32_t lr, uint16_t rt, uint32_t rr,
                                        uint16_t dry, uint16_t wet) {
        return {{0x09060000 | uint16_t(cl), 0}, {0x09040000 | uint16_t(cr), 0}, {0x09020000 | lt, lr},
                {0x09000000 | rt, rr}, {0x09080000 | dry, wet}};
    }
    uint32_t next_record = 0;
};

TEST_F(EnvMixerTest, RampRateAndEstimateFollowTheRampData) {
    // 1 to 4096 over 1024 samples: 2^12 in 128 steps of 8, each step 2^(3/32) = 1.06714.
    const uint32_t fraction = work + 0x500;
    set_reg(&ctx, reg::s1, fraction);
    ctx.fpr[14].d = 4096.0;
    ctx.fpr[16].d = 1.0;
    EXPECT_EQ(call(env_rate_compute_800144F4, {1024}), 1u);
    EXPECT_NEAR(game_half(rdram, fraction), std::floor(65536.0 * (std::pow(2.0, 3.0 / 32.0) - 1.0)), 1.0);
    uint16_t f = game_half(rdram, fraction);
    ctx.fpr[12].fl = 1.0f;
    call(env_volume_estimate_8001495C, {1024, 1, f});
    EXPECT_NEAR(ctx.fpr[0].fl, 4096.0f, 4096.0f * 0.005f);
    ctx.fpr[12].fl = 3.0f;
    call(env_volume_estimate_8001495C, {7, 1, f});   // under one step: unchanged
    EXPECT_EQ(ctx.fpr[0].fl, 3.0f);

    // Zero-length ramps jump: up at the largest rate, down at none.
    ctx.fpr[14].d = 100.0;
    ctx.fpr[16].d = 100.0;
    EXPECT_EQ(call(env_rate_compute_800144F4, {0}), 0x7FFFu);
    EXPECT_EQ(game_half(rdram, fraction), 0xFFFF);
    ctx.fpr[14].d = 99.0;
    EXPECT_EQ(call(env_rate_compute_800144F4, {0}), 0u);
    EXPECT_EQ(game_half(rdram, fraction), 0);

    ctx.fpr[12].d = -12.0;
    call(split_mantissa_exponent_80014328, {0, 0, fraction});
    EXPECT_EQ(ctx.fpr[0].d, -0.75);
    EXPECT_EQ(int32_t(w(fraction)), 4);
    ctx.fpr[12].d = 0.75;
    call(scale_by_power_of_two_80014300, {0, 0, 3});
    EXPECT_EQ(ctx.fpr[0].d, 6.0);
}

TEST_F(EnvMixerTest, StartWithParametersSetsVolumesAtItsSampleAndPassesPitchUp) {
    // Stopped until the start: the first 32 samples write nothing.
    add_start(32, 0x4000, 0, 0, 0);
    std::vector<Command> expected = mix_header(0, 64, 128);
    // volume 0x4000 squared is 8192; pan 0 takes eq[0] left and eq[127] right.
    auto v = volumes(8191, 63, 8191, 0x7FFFFFFF, 63, 0x7FFFFFFF, 32767, 255);
    expected.insert(expected.end(), v.begin(), v.end());
    expected.push_back({0x03090000, state()});
    auto got = pull(160, 0);
    ASSERT_EQ(got.size(), expected.size() + 1);
    EXPECT_EQ(got[0], (Command{0xFF000080, source}));
    EXPECT_EQ(std::vector<Command>(got.begin() + 1, got.end()), expected);
    EXPECT_EQ(w(m + env_mixer::motion), 1u);
    // Wave table, start and pitch travel up the chain.
    EXPECT_EQ(stand_in_log.params,
              (std::vector<std::pair<int32_t, uint32_t>>{{5, 0x80123450}, {9, 0}, {7, float_bits(1.25f)}}));
    EXPECT_EQ(free_parameters(), 5u);   // the record went back to the synthesizer's pool

    // Nothing changed since: the next run mixes without sending volumes again.
    got = pull(160, 160);
    EXPECT_EQ(got.back(), (Command{0x03080000, state()}));
    EXPECT_EQ(got.size(), 4u);
}

TEST_F(EnvMixerTest, AChangeDuringARampStartsFromTheEstimatedLevel) {
    add_start(0, 0x4000, 64, 127, 1000);   // an attack ramp: the currents start at 1
    pull(160, 0);
    EXPECT_EQ(h(m + env_mixer::current_left), 1);
    EXPECT_EQ(w(m + env_mixer::segment_length), 1000u);
    EXPECT_EQ(h(m + env_mixer::dry), 255);   // effect mix 127: all wet
    EXPECT_EQ(h(m + env_mixer::wet), 32767);

    // A pan change 672 samples into the segment: the level reached is estimated.
    int16_t rate = h(m + env_mixer::left_rate);
    uint16_t fraction = game_half(rdram, m + env_mixer::left_fraction);
    add(12, 672, 0);
    for (int32_t t = 160; t <= 640; t += 160) {
        pull(160, t);
    }
    ctx.fpr[12].fl = 1.0f;
    call(env_volume_estimate_8001495C, {672, uint32_t(int32_t(rate)), fraction});
    EXPECT_EQ(h(m + env_mixer::current_left), int16_t(ctx.fpr[0].fl));
    // An exponential ramp from 1 to 4095 is at 4095^0.672 = 268 there (the rate's table step
    // makes it a little slower).
    EXPECT_NEAR(h(m + env_mixer::current_left), 268, 20);
    EXPECT_EQ(h(m + env_mixer::pan), 0);
    EXPECT_EQ(w(m + env_mixer::segment_samples), 800u);
}

TEST_F(EnvMixerTest, ZeroLengthRampsJumpAndTheNextRecordSetsTheTargets) {
    add_start(0, 0x4000, 0, 0, 0);   // currents 8191 and 63
    pull(160, 0);
    add(11, 160, 0x2000, 0);          // volume 0x800: targets 2047 and 15, below: no ramp
    auto got = pull(160, 160);
    EXPECT_EQ(h(m + env_mixer::volume), 0x800);
    auto v = volumes(8191, 63, 2047, 0, 15, 0, 32767, 255);
    EXPECT_EQ(std::vector<Command>(got.begin() + 3, got.begin() + 8), v);
    add(12, 320, 127);
    pull(160, 320);
    EXPECT_EQ(h(m + env_mixer::current_left), 2047);
    EXPECT_EQ(h(m + env_mixer::current_right), 15);
    EXPECT_EQ(h(m + env_mixer::pan), 127);
    // Upward with no ramp: the largest rate.
    add(11, 480, 0x4000, 0);
    got = pull(160, 480);
    EXPECT_EQ(got[5], (Command{0x09020000 | 63, 0x7FFFFFFF}));   // pan 127: eq[127] on the left
    EXPECT_EQ(got[6], (Command{0x09000000 | 8191, 0x7FFFFFFF}));
}

TEST_F(EnvMixerTest, SquaredVolumesKeepTheirLow16BitsAndLevelsNeverReachZero) {
    // 0x8000 squared is 32768, which its 16 bits keep as -32768, as the game's do.
    add_start(0, int16_t(-32768), 0, 0, 0);
    pull(160, 0);
    EXPECT_EQ(h(m + env_mixer::volume), -32768);
    EXPECT_EQ(h(m + env_mixer::current_left), -32767);
    EXPECT_EQ(h(m + env_mixer::current_right), -255);

    // A ramp whose estimate reaches 0 leaves the level at 1.
    add_start(160, 0x4000, 64, 0, 1000);
    pull(160, 160);
    game_half(rdram, m + env_mixer::left_rate) = 0;
    game_half(rdram, m + env_mixer::left_fraction) = 0;
    add(12, 480, 64);
    pull(160, 320);
    EXPECT_EQ(h(m + env_mixer::current_left), 1);
    EXPECT_GT(h(m + env_mixer::current_right), 1);
}

TEST_F(EnvMixerTest, AFreeRecordHandsAStolenVoiceBackAfterItsRamp) {
    uint32_t pv = physical_voice(0);
    game_word(rdram, pv + pvoice::stamp_offset) = 512;
    add(0, 64, pv);
    pull(160, 0);
    EXPECT_EQ(w(pv + pvoice::stamp_offset), 0u);
    EXPECT_EQ(list_of(globals + synth::lame_voices), std::vector<uint32_t>{pv});
}

TEST_F(EnvMixerTest, StampsAcrossTheSampleClockWrapAndEqualStampsSplitExactly) {
    // The run starts 128 samples before the 32-bit sample clock wraps; a record stamped 16
    // after the wrap acts on the run's sample 144.
    add_start(int32_t(0xFFFFFF80), 0x4000, 64, 0, 0);
    add(12, 16, 10);
    add(12, 16, 20);   // same stamp: an empty sub-run between, no commands
    auto got = pull(160, int32_t(0xFFFFFF80));
    std::vector<int32_t> pulls = stand_in_log.pulls;
    EXPECT_EQ(pulls, (std::vector<int32_t>{144, 16}));
    EXPECT_EQ(h(m + env_mixer::pan), 20);
    EXPECT_EQ(got[8].first >> 24, 0x03u);
    EXPECT_EQ(got[9], (Command{0xFF000010, source}));
    EXPECT_EQ(got[10], (Command{0x08000120, 0x05600020}));   // resumes at sample 144's offsets

    // A record beyond the run stays queued for a later one.
    add(15, 400);
    pull(160, 16);
    EXPECT_NE(w(m + env_mixer::first_record), 0u);
    pull(160, 176);
    pull(160, 336);
    EXPECT_EQ(w(m + env_mixer::first_record), 0u);
    EXPECT_EQ(w(m + env_mixer::last_record), 0u);
    EXPECT_EQ(w(m + env_mixer::motion), 0u);   // the stop reset the mixer
    EXPECT_EQ(stand_in_log.params.back(), (std::pair<int32_t, uint32_t>{4, 0}));
}

} // namespace
} // namespace gamecode::audio::testing
