#include "source_stand_in.hpp"

namespace gamecode::audio::testing {
namespace {

class EffectTest : public AudioTest {
protected:
    static constexpr uint32_t heap_record = work + 0x40;
    static constexpr uint32_t config = work + 0x80;
    static constexpr uint32_t table = work + 0x100;
    static constexpr uint32_t fx = work + 0x300;
    static constexpr uint32_t aux = work + 0x380;
    static constexpr uint32_t list = work + 0x10000;

    void SetUp() override {
        AudioTest::SetUp();
        call(audio_heap_init_80009960, {heap_record, 0x80300000, 0x10000});
        make_stand_in(rdram, &ctx, aux);
        game_byte(rdram, config + synth_config::effect_type) = 6;   // the table supplied below
        game_word(rdram, config + synth_config::custom_effect_table) = table;
        game_word(rdram, config + synth_config::output_rate) = 32000;
        ozarur::game_double(rdram, effect_depth_c1, 1000.0);
    }
    void build(std::vector<int32_t> words) {
        for (uint32_t i = 0; i < words.size(); ++i) {
            game_word(rdram, table + 4 * i) = uint32_t(words[i]);
        }
        call(effect_init_80012E80, {fx, config, heap_record});
        call(effect_param_800184A4, {fx, 1, aux});
        base = w(fx + effect::line_base);
    }
    std::vector<Command> pull(int32_t k) {
        uint32_t end = call(effect_pull_800184BC, {fx, work + 0x400, uint32_t(k), 0, list});
        return commands_between(rdram, list, end);
    }
    uint32_t section(uint32_t i) { return w(fx + effect::sections) + delay_section::size * i; }
    static uint32_t phys(uint32_t a) { return a & 0x1FFFFFFF; }
    uint32_t base = 0;
};

TEST_F(EffectTest, OneSectionReadsWritesAndMixesItsTwoTaps) {
    // One section: input tap 0, output tap 400 samples back; feedback 0x1000, feed-forward
    // 0x2000, gain 0x3000, no modulation, no low-pass; a line of 1000 samples.
    build({1, 1000, 0, 400, 0x1000, 0x2000, 0x3000, 0, 0, 0});
    const uint32_t out = base + 2000 - 800;   // 400 samples back, wrapped to the line's end
    const std::vector<Command> expected = {
        {0xFF0000A0, aux},
        {0x08000000, 320}, {0x0C00DA83, 0x06C006C0}, {0x0C005A82, 0x080006C0},   // aux into the line's input
        {0x08000000, 0x06C00140}, {0x06000000, phys(base)},                         // save it at the write position
        {0x02000800, 320},
        {0x08000000, 320}, {0x04000000, phys(base)}, {0x08000000, 320},             // input tap into 0x000
        {0x08000140, 320}, {0x04000000, phys(out)}, {0x08000000, 320},              // output tap into 0x140
        {0x0C002000, 0x00000140},                                                   // feed-forward
        {0x08000000, 0x01400140}, {0x06000000, phys(out)},
        {0x0C001000, 0x01400000},                                                   // feedback
        {0x08000000, 0x00000140}, {0x06000000, phys(base)},
        {0x08000000, 0x01400140}, {0x06000000, phys(out)},
        {0x0C003000, 0x01400800},                                                   // into the wet output
        {0x0A000800, 0x06C00140},
    };
    EXPECT_EQ(pull(160), expected);
    EXPECT_EQ(w(fx + effect::write_position), base + 320);
}

TEST_F(EffectTest, RunsCrossingTheLineEndSplitAndTheWritePositionWraps) {
    build({1, 1000, 0, 400, 0, 0, 0, 0, 0, 0});
    game_word(rdram, fx + effect::write_position) = base + 2 * 950;
    auto got = pull(160);
    // Saving at the write position: 50 samples to the end, 110 from the base.
    EXPECT_EQ(got[4], (Command{0x08000000, 0x06C00064}));
    EXPECT_EQ(got[5], (Command{0x06000000, phys(base + 1900)}));
    EXPECT_EQ(got[6], (Command{0x08000000, (0x6C0u + 100) << 16 | 220}));
    EXPECT_EQ(got[7], (Command{0x06000000, phys(base)}));
    EXPECT_EQ(w(fx + effect::write_position), base + 2 * 110);

    // Landing exactly on the line's end is not past it: no wrap until the next run.
    game_word(rdram, fx + effect::write_position) = base + 2 * 840;
    pull(160);
    EXPECT_EQ(w(fx + effect::write_position), base + 2000);
    pull(160);
    EXPECT_EQ(w(fx + effect::write_position), base + 320);
}

TEST_F(EffectTest, ASectionReadingThePreviousOutputReusesItsBuffer) {
    build({2, 1000, 0, 200, 0, 0x1000, 0x1000, 0, 0, 0,
                    200, 500, 0, 0x1000, 0x1000, 0, 0, 0});
    auto got = pull(16);
    size_t loads = size_t(std::count_if(got.begin(), got.end(), [](Command c) { return c.first >> 24 == 0x04; }));
    EXPECT_EQ(loads, 3u);   // the input of section 1 is section 0's output, already in 0x140
    // Section 1 works with the buffers exchanged: its output tap goes to 0x000.
    EXPECT_NE(std::find(got.begin(), got.end(), Command{0x0C001000, 0x01400000}), got.end());
    EXPECT_EQ(got[got.size() - 2], (Command{0x0C001000, 0x00000800}));
}

TEST_F(EffectTest, LowPassAndModulatedSectionsWriteTheirCommands) {
    // Section 0 modulated (rate 500, depth 10), section 1 low-passed with cutoff 0x2000.
    build({2, 2000, 0, 800, 0, 0, 0x3000, 500, 10, 0,
                    0, 1200, 0, 0, 0x3000, 0, 0, 0x2000});
    uint32_t d0 = section(0), d1 = section(1);
    uint32_t rs = w(d0 + delay_section::resampler);
    uint32_t lp = w(d1 + delay_section::lowpass);
    // Modulation: a sawtooth stepping 2^-7 a sample; 160 samples from 1.0 pass 2.0 and drop
    // by 4 to -1.75, which gives depth x (1.75 - 1) = 6 samples.
    game_float(rdram, d0 + delay_section::increment) = 0.0078125f;
    game_float(rdram, d0 + delay_section::depth) = 8.0f;

    auto got = pull(160);
    EXPECT_EQ(game_float(rdram, d0 + delay_section::value), -1.75f);
    // 6/800 in 1.15 steps is 245/32768: ratio 32523/32768 asks for 158 of the 160 samples
    // and the read position drifts 2 samples.
    EXPECT_EQ(int32_t(w(d0 + delay_section::offset)), -2);
    EXPECT_NEAR(game_float(rdram, rs + resampler::fraction), 160.0 * 32523 / 32768 - 158, 1e-4);
    EXPECT_EQ(w(rs + resampler::first_run), 0u);
    const uint32_t tap = base + 4000 - 1600;
    const std::vector<Command> modulated = {
        {0x08000280, 316}, {0x04000000, phys(tap)}, {0x08000000, 316},
        {0x08000280, 0x0140 << 16 | 320}, {0x05017F0B, phys(w(rs + resampler::state))}};
    auto at = std::search(got.begin(), got.end(), modulated.begin(), modulated.end());
    EXPECT_NE(at, got.end());

    const std::vector<Command> lowpass = {
        {0x08000140, 0x01400140}, {0x0B000020, phys(lp + lowpass::coefficients)},
        {0x0E013000, phys(w(lp + lowpass::state))}};
    EXPECT_NE(std::search(got.begin(), got.end(), lowpass.begin(), lowpass.end()), got.end());
    EXPECT_EQ(w(lp + lowpass::first_run), 0u);   // gain 16384 - 0x2000 / 2, first run once
    got = pull(160);
    EXPECT_EQ(game_float(rdram, d0 + delay_section::value), -0.5f);

    // Section fields change one by one: 7 + 8 is section 1's cutoff.
    game_word(rdram, work) = 0x4000;
    call(effect_param_set_80018248, {fx, 17, work});
    EXPECT_EQ(h(lp + lowpass::gain), 16384 - 0x2000);
}

} // namespace
} // namespace gamecode::audio::testing
