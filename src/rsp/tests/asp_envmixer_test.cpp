// Envelope mixer: ramps, limits, group counts and the aux outputs.
#include "asp_fixture.hpp"

namespace vessik::rsp::test {
namespace {

constexpr uint32_t main_left = 0x640, main_right = 0x680, aux_left = 0x6C0, aux_right = 0x700;

class AspEnvMixerTest : public AspTest {
protected:
    // Input of `samples` copies of x at 0x5C0; buffers as above; volumes and ramps set.
    void add_setup(int16_t x, uint16_t count, int16_t left, int16_t right, int16_t target_l, uint32_t rate_l,
                   int16_t target_r, uint32_t rate_r, int16_t dry, int16_t wet) {
        for (uint32_t i = 0; i < 64; i++) set_game16(samples_address + 2 * i, uint16_t(x));
        add_load(0, samples_address, 128);
        add(w0_of(op_set_buffer, 0, 0), 0x00800000u | count);
        add(w0_of(op_set_buffer, 0x08, 0xC0), 0x01000140);
        add(w0_of(op_set_volume, 0x06, uint16_t(left)), 0);
        add(w0_of(op_set_volume, 0x04, uint16_t(right)), 0);
        add(w0_of(op_set_volume, 0x02, uint16_t(target_l)), rate_l);
        add(w0_of(op_set_volume, 0x00, uint16_t(target_r)), rate_r);
        add(w0_of(op_set_volume, 0x08, uint16_t(dry)), uint16_t(wet));
    }
    void add_envmixer(uint32_t flags) { add(w0_of(op_envmixer, flags, 0), state_address & 0xFFFFFF); }
    static int16_t mixed(int16_t o, int16_t x, int16_t volume, int16_t gain) {
        int64_t g = std::clamp<int64_t>((2 * int64_t(volume) * gain + 0x8000) >> 16, -32768, 32767);
        return int16_t(std::clamp<int64_t>((2 * int64_t(o) * k6_mix + 0x8000 + 2 * int64_t(x) * g) >> 16, -32768, 32767));
    }
    static int16_t record_high(int side, int lane) { return game_s16(state_address + 32 * side + 2 * lane); }
};

TEST_F(AspEnvMixerTest, UnitRateHoldsTheVolumeUnderItsTarget) {
    add_setup(1000, 32, 0x4000, 0x2000, 0x3000, 0x10000, 0x7FFF, 0x10000, 0x7FFF, 0x4000);
    add_envmixer(0x01 | 0x08);
    EXPECT_EQ(run(), 1);
    // Count 32: two groups, the first mixed before the loop; 16 samples per output.
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(dmem_s16(main_left + 2 * i), mixed(0, 1000, 0x3000, 0x7FFF)) << i;
        EXPECT_EQ(dmem_s16(main_right + 2 * i), mixed(0, 1000, 0x2000, 0x7FFF)) << i;
        EXPECT_EQ(dmem_s16(aux_left + 2 * i), mixed(0, 1000, 0x3000, 0x4000)) << i;
        EXPECT_EQ(dmem_s16(aux_right + 2 * i), mixed(0, 1000, 0x2000, 0x4000)) << i;
    }
    EXPECT_EQ(dmem16(main_left + 32), 0);
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(record_high(0, n), 0x3000);
        EXPECT_EQ(record_high(1, n), 0x2000);
    }
    EXPECT_EQ(game_s16(state_address + 64), 0x3000);
    EXPECT_EQ(uint32_t(game_s16(state_address + 66)) << 16 | uint16_t(game_s16(state_address + 68)), 0x10000u);
    EXPECT_EQ(game_s16(state_address + 76), 0x7FFF);
    EXPECT_EQ(game_s16(state_address + 78), 0x4000);
}

// The count's groups, the first of an initialising call among them, and at least two when
// initialising: every output gets exactly those bytes, and the saved volumes are those of the
// last group mixed.
TEST_F(AspEnvMixerTest, GroupsFollowTheCountAndInitialisingMakesAtLeastTwo) {
    constexpr uint16_t sentinel = 0x2222;
    constexpr uint32_t rising = 0x18000;  // 1.5: the first group's lanes 0x1000 + n * 0x100
    struct Case {
        bool init;
        uint16_t count;
        uint32_t bytes;
    } cases[] = {{true, 0, 32},   {true, 16, 32},  {true, 32, 32},  {true, 33, 48},
                 {true, 48, 48},  {false, 0, 16},  {false, 16, 16}, {false, 17, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.init ? "initialising" : "continuing") << ", count " << c.count);
        SetUp();
        // Without initialise the record holds 0x4000 in every lane at rate 1.0.
        for (uint32_t i = 0; i < 80; i++) game8(state_address + i) = 0;
        for (int n = 0; n < 8; n++) {
            set_game16(state_address + 2 * n, 0x4000);
            set_game16(state_address + 32 + 2 * n, 0x4000);
        }
        set_game16(state_address + 64, 0x7FFF);
        set_game16(state_address + 66, 1);
        set_game16(state_address + 70, 0x7FFF);
        set_game16(state_address + 72, 1);
        set_game16(state_address + 76, 0x7FFF);
        set_game16(state_address + 78, 0x7FFF);
        add_setup(1000, c.count, 0x1000, 0x1000, 0x7FFF, rising, 0x7FFF, rising, 0x7FFF, 0x7FFF);
        for (uint32_t i = 0; i < 0xA0; i++) set_game16(samples_address + 0x200 + 2 * i, sentinel);
        add_load(0x80, samples_address + 0x200, 0x140);  // 0x640..0x77F, all four outputs
        add(w0_of(op_set_buffer, 0, 0), 0x00800000u | c.count);
        add_envmixer((c.init ? 0x01 : 0) | 0x08);
        ASSERT_EQ(run(), 1);
        for (uint32_t out : {main_left, main_right, aux_left, aux_right}) {
            for (uint32_t b = 0; b < 64; b += 2) {
                if (b < c.bytes) {
                    EXPECT_NE(dmem16(out + b), sentinel) << "output 0x" << std::hex << out << " + " << std::dec << b;
                } else {
                    EXPECT_EQ(dmem16(out + b), sentinel) << "output 0x" << std::hex << out << " + " << std::dec << b;
                }
            }
        }
        uint32_t groups = c.bytes / 16;
        for (int n = 0; n < 8; n++) {
            int64_t v = c.init ? (0x1000 + n * 0x100) * 65536 : 0x4000 * 65536;
            for (uint32_t g = c.init ? 1 : 0; g < groups; g++) {
                v = (v * (c.init ? rising : 0x10000)) >> 16;
            }
            EXPECT_EQ(record_high(0, n), int16_t(v >> 16)) << "lane " << n;
            EXPECT_EQ(record_high(1, n), int16_t(v >> 16)) << "lane " << n;
        }
    }
}

TEST_F(AspEnvMixerTest, FallingRampSpreadsOverLanesAndStopsAtItsTarget) {
    // v = 0x4000, rate 0.5: the first group's lanes run from v towards v * 0.5 in eighths.
    add_setup(0, 0, 0x4000, 0x4000, 0x1000, 0x8000, 0x1000, 0x8000, 0x7FFF, 0);
    add_envmixer(0x01);  // count 0, initialising: two groups
    EXPECT_EQ(run(), 1);
    // Group 0: 0x4000 - n*0x400; group 1 halves it: 0x2000 - n*0x200 (all above the target).
    for (int n = 0; n < 8; n++) EXPECT_EQ(record_high(0, n), 0x2000 - n * 0x200) << n;

    SetUp();
    add_setup(0, 32, 0, 0, 0, 0, 0, 0, 0, 0);  // the record carries everything now
    add_envmixer(0);
    EXPECT_EQ(run(), 1);
    for (int n = 0; n < 8; n++) EXPECT_EQ(record_high(0, n), 0x1000) << n;
    EXPECT_EQ(game_s16(state_address + 76), 0x7FFF);
}

TEST_F(AspEnvMixerTest, RisingRampIsLimitedFromAbove) {
    add_setup(0, 64, 0x1000, 0x1000, 0x3000, 0x20000, 0x7FFF, 0x10000, 0x7FFF, 0);
    add_envmixer(0x01);
    EXPECT_EQ(run(), 1);
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(record_high(0, n), 0x3000);
        EXPECT_EQ(record_high(1, n), 0x1000);
    }
}

TEST_F(AspEnvMixerTest, WithoutAuxTheWetProductsGoToTheTaskArea) {
    add_setup(3000, 16, 0x4000, 0x4000, 0x7FFF, 0x10000, 0x7FFF, 0x10000, 0x7FFF, 0x7FFF);
    for (uint32_t i = 0; i < 64; i++) set_game16(samples_address + 0x200 + 2 * i, 0x1111);
    add_load(0x100, samples_address + 0x200, 128);  // the aux buffers hold 0x1111
    add(w0_of(op_set_buffer, 0, 0), 0x00800000u | 0);  // count 0
    add_envmixer(0);  // not initialising: one group with the record (all zero)
    add(w0_of(op_set_buffer, 0, 0), 0x00800000u | 16);
    add_envmixer(0x01);
    EXPECT_EQ(run(), 1);
    for (int i = 0; i < 16; i++) EXPECT_EQ(dmem16(aux_left + 2 * i), 0x1111) << i;
    EXPECT_NE(dmem16(0xFE0), 0);
    // count 16 with initialise: two groups on the main outputs.
    EXPECT_EQ(dmem_s16(main_left + 2 * 15), mixed(0, 3000, 0x4000, 0x7FFF));
    EXPECT_EQ(dmem16(main_left + 32), 0);
}

TEST_F(AspEnvMixerTest, BuffersOffWholeLinesGiveTheSameMainMix) {
    // An aux buffer off a 16-byte line takes the register-order path; the main
    // outputs must match the all-aligned run.
    std::vector<int16_t> results[2];
    std::vector<uint8_t> records[2];
    for (int variant = 0; variant < 2; variant++) {
        SetUp();
        for (uint32_t i = 0; i < 64; i++) set_game16(samples_address + 2 * i, uint16_t(int16_t(i * 901 - 20000)));
        add_load(0, samples_address, 128);
        add(w0_of(op_set_buffer, 0, 0), 0x00800020);
        add(w0_of(op_set_buffer, 0x08, 0xC0), variant == 0 ? 0x01000140u : 0x01000188u);
        add(w0_of(op_set_volume, 0x06, 0x3000), 0);
        add(w0_of(op_set_volume, 0x04, 0x5000), 0);
        add(w0_of(op_set_volume, 0x02, 0x7000), 0x00011000);
        add(w0_of(op_set_volume, 0x00, 0x1000), 0x0000C000);
        add(w0_of(op_set_volume, 0x08, 0x6000), 0x3000);
        add_envmixer(0x01 | 0x08);
        add_envmixer(0x08);
        ASSERT_EQ(run(), 1);
        for (int i = 0; i < 24; i++) {  // the two groups of each output and what follows
            results[variant].push_back(dmem_s16(main_left + 2 * i));
            results[variant].push_back(dmem_s16(main_right + 2 * i));
            results[variant].push_back(dmem_s16(aux_left + 2 * i));
        }
        for (uint32_t i = 0; i < 80; i++) records[variant].push_back(game8(state_address + i));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(records[0], records[1]);
    EXPECT_NE(results[0][0], 0);
}

TEST_F(AspEnvMixerTest, OutputsClamp) {
    add_setup(32767, 16, 0x7FFF, 0x7FFF, 0x7FFF, 0x10000, 0x7FFF, 0x10000, 0x7FFF, 0x7FFF);
    for (uint32_t i = 0; i < 64; i++) set_game16(samples_address + 0x200 + 2 * i, 0x7FFF);
    add_load(0x80, samples_address + 0x200, 64);  // main left full scale
    add(w0_of(op_set_buffer, 0, 0), 0x00800010);
    add_envmixer(0x01);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem_s16(main_left), 32767);
    EXPECT_EQ(dmem_s16(main_right), mixed(0, 32767, 0x7FFF, 0x7FFF));
}

} // namespace
} // namespace vessik::rsp::test
