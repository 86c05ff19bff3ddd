// Mixer and pole filter on small fixtures.
#include "asp_fixture.hpp"

#include <cmath>

namespace vessik::rsp::test {
namespace {

class AspMixerTest : public AspTest {
protected:
    void write_samples(uint32_t address, const std::vector<int16_t>& v) {
        for (size_t i = 0; i < v.size(); i++) set_game16(address + 2 * uint32_t(i), uint16_t(v[i]));
    }
};

int16_t mix_expect(int16_t d, int16_t s, int16_t g) {
    int64_t acc = 2 * int64_t(d) * k6_mix + 0x8000 + 2 * int64_t(s) * g;
    return int16_t(std::clamp<int64_t>(acc >> 16, -32768, 32767));
}

TEST_F(AspMixerTest, MixerScalesAddsAndClamps) {
    std::vector<int16_t> src(32), dst(32);
    for (int i = 0; i < 32; i++) {
        src[i] = int16_t(i * 1000 - 16000);
        dst[i] = int16_t(i * -900 + 12000);
    }
    src[3] = 32767, dst[3] = 32767;    // clamps high
    src[4] = -32768, dst[4] = -32768;  // clamps low
    write_samples(samples_address, src);
    write_samples(samples_address + 64, dst);
    struct Case { int16_t gain; uint16_t count; int mixed; };
    for (Case c : {Case{0x4000, 1, 16}, Case{0, 32, 16}, Case{0x7FFF, 33, 32}, Case{-0x8000, 0, 0}}) {
        SetUp();
        add_load(0, samples_address, 128);                          // src at 0x5C0, dst at 0x600
        add(w0_of(op_set_buffer, 0, 0), c.count);
        add(w0_of(op_mixer, 0, uint16_t(c.gain)), 0x00000040);
        ASSERT_EQ(run(), 1);
        for (int i = 0; i < 32; i++) {
            int16_t want = i < c.mixed ? mix_expect(dst[i], src[i], c.gain) : dst[i];
            EXPECT_EQ(dmem_s16(0x600 + 2 * i), want) << "gain " << c.gain << " sample " << i;
        }
    }
    EXPECT_EQ(mix_expect(32767, 32767, 0x7FFF), 32767);
}

TEST_F(AspMixerTest, MixerFullScaleNegativeProductsSaturate) {
    // With k6 = -32768 both products can be (-32768)^2: the sum is 2^31 and must clamp high.
    set_ucode16(0x00C, 0x8000);
    write_samples(samples_address, std::vector<int16_t>(32, -32768));
    add_load(0, samples_address, 64);
    add(w0_of(op_set_buffer, 0, 0), 32);
    add(w0_of(op_mixer, 0, 0x8000), 0x00000000);  // source = destination
    ASSERT_EQ(run(), 1);
    for (int i = 0; i < 16; i++) EXPECT_EQ(dmem_s16(0x5C0 + 2 * i), 32767) << i;
}

// The filter as stated, over a linear input, for the cross-check below.
std::vector<int16_t> reference_pole(const std::vector<int16_t>& x, int16_t g, const int16_t* h1, const int16_t* h2,
                                    int32_t l1, int32_t l2) {
    uint16_t u = uint16_t(4 * g);
    int16_t h2s[8];
    for (int k = 0; k < 8; k++) h2s[k] = int16_t(std::floor(double(h2[k]) * u / 65536.0));
    std::vector<int16_t> y;
    for (size_t base = 0; base < x.size(); base += 8) {
        for (int i = 0; i < 8; i++) {
            int64_t acc = int64_t(g) * x[base + i] + int64_t(h1[i]) * l1 + int64_t(h2[i]) * l2;
            for (int j = 0; j < i; j++) acc += int64_t(h2s[i - 1 - j]) * x[base + j];
            acc = int32_t(uint32_t(acc));
            y.push_back(int16_t(std::clamp<int64_t>((acc * 4) >> 16, -32768, 32767)));
        }
        l1 = y[y.size() - 2];
        l2 = y.back();
    }
    return y;
}

TEST_F(AspMixerTest, PoleFilterMatchesItsFormulaAndCarriesState) {
    const int16_t h1[8] = {-3000, 1200, 800, -400, 200, 100, -50, 25};
    const int16_t h2[8] = {5000, -2500, 1000, 600, -300, 150, 75, -40};
    std::vector<int16_t> book(h1, h1 + 8);
    book.insert(book.end(), h2, h2 + 8);
    write_samples(samples_address + 0x1000, book);
    std::vector<int16_t> x(32);
    for (int i = 0; i < 32; i++) x[i] = int16_t((i * 7919) % 20000 - 10000);
    write_samples(samples_address, x);
    const int16_t g = 0x2345;

    // Two calls of 16 samples each (count 20 makes 16: groups of eight, rounded up from 16 bytes).
    for (int call = 0; call < 2; call++) {
        SetUp();
        add(w0_of(op_load_book, 0, 32), (samples_address + 0x1000) & 0xFFFFFF);
        add_load(0, samples_address + 32 * call, 32);
        add(w0_of(op_set_buffer, 0, 0), 0x00800000u | (call == 0 ? 20 : 32));
        add(w0_of(op_pole, call == 0 ? 0x01 : 0x00, uint16_t(g)), state_address & 0xFFFFFF);
        ASSERT_EQ(run(), 1);
        std::vector<int16_t> part(x.begin() + 16 * call, x.begin() + 16 * call + 16);
        int32_t l1 = 0, l2 = 0;
        if (call == 1) {
            auto first = reference_pole(std::vector<int16_t>(x.begin(), x.begin() + 16), g, h1, h2, 0, 0);
            l1 = first[14], l2 = first[15];
        }
        auto want = reference_pole(part, g, h1, h2, l1, l2);
        for (int i = 0; i < 16; i++) EXPECT_EQ(dmem_s16(0x640 + 2 * i), want[i]) << call << " " << i;
        EXPECT_EQ(dmem16(0x640 + 32), 0);
        for (int i = 0; i < 4; i++) EXPECT_EQ(game_s16(state_address + 2 * i), want[12 + i]);
    }
}

TEST_F(AspMixerTest, PoleFilterWithCountZeroLeavesTheStateAlone) {
    for (uint32_t i = 0; i < 8; i++) game8(state_address + i) = 0x33;
    add(w0_of(op_set_buffer, 0, 0), 0x00800000);
    add(w0_of(op_pole, 0x01, 0x1000), state_address & 0xFFFFFF);
    EXPECT_EQ(run(), 1);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(game8(state_address + i), 0x33);
}

TEST_F(AspMixerTest, PoleFilterGainOf0x4000DropsTheInputTerms) {
    // u = 4 * 0x4000 mod 65536 = 0: only g*x and the history terms remain.
    std::vector<int16_t> book(16, 0);
    book[0] = 0x1000;  // h1[0]
    book[8] = 0x2000;  // h2[0]
    book[9] = 0x7000;  // h2[1]: would feed x[0] into y[1] if u were not 0
    write_samples(samples_address + 0x1000, book);
    write_samples(samples_address, {100, 200, 0, 0, 0, 0, 0, 0});
    write_samples(state_address, {0, 0, 40, 80});
    add(w0_of(op_load_book, 0, 32), (samples_address + 0x1000) & 0xFFFFFF);
    add_load(0, samples_address, 16);
    add(w0_of(op_set_buffer, 0, 0), 0x00800010);
    add(w0_of(op_pole, 0, 0x4000), state_address & 0xFFFFFF);
    EXPECT_EQ(run(), 1);
    // y0 = (0x4000*100 + 0x1000*40 + 0x2000*80) * 4 >> 16
    EXPECT_EQ(dmem_s16(0x640), (0x4000 * 100 + 0x1000 * 40 + 0x2000 * 80) * 4 >> 16);
    EXPECT_EQ(dmem_s16(0x642), (0x4000 * 200 + 0x7000 * 80) * 4 >> 16);
}

} // namespace
} // namespace vessik::rsp::test
