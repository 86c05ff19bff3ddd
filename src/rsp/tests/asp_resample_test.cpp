// Resample: fixed cases and a cross-check against a plain reference of the filter.
#include <cmath>

#include "asp_fixture.hpp"

namespace vessik::rsp::test {
namespace {

constexpr uint16_t in_offset = 0x40;  // input at DMEM 0x600, room for history before it
constexpr uint32_t out_dmem = 0x700;

class AspResampleTest : public AspTest {
protected:
    int16_t tap(int row, int k) { return game_s16(ucode_data_address + 0x0C0 + 8 * row + 2 * k); }
    void write_input(const std::vector<int16_t>& v) {
        for (size_t i = 0; i < v.size(); i++) set_game16(samples_address + 2 * uint32_t(i), uint16_t(v[i]));
    }
    void add_resample(size_t input_samples, uint16_t count, uint32_t flags, uint16_t pitch) {
        add_load(in_offset, samples_address, uint16_t(2 * input_samples));
        add(w0_of(op_set_buffer, 0, in_offset), 0x01400000u | count);
        add(w0_of(op_resample, flags, pitch), state_address & 0xFFFFFF);
    }
    static int16_t out(int i) { return dmem_s16(out_dmem + 2 * i); }

    // Output k of a stream read from its start at 2*pitch*k (1/65536 samples), as stated.
    int16_t reference(const std::vector<int16_t>& stream, uint64_t position) {
        size_t w = size_t(position >> 16);
        int row = int((position & 0xFFFF) >> 10);
        int32_t p[4];
        for (int k = 0; k < 4; k++) {
            int64_t prod = (2 * int64_t(stream[w + k]) * tap(row, k) + 0x8000) >> 16;
            p[k] = std::clamp<int64_t>(prod, -32768, 32767);
        }
        auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -32768, 32767)); };
        return int16_t(c(c(p[0] + p[1]) + c(p[2] + p[3])));
    }
};

TEST_F(AspResampleTest, UnitPitchUsesRowZero) {
    std::vector<int16_t> in(24);
    for (int i = 0; i < 24; i++) in[i] = int16_t(1000 * (i + 1));
    write_input(in);
    add_resample(24, 32, 0x01, 0x8000);
    EXPECT_EQ(run(), 1);
    // Row 0 is (0, 32768 clamped to 32767, 0, 0): output k is the second sample of its window,
    // the four carried zeros then the input.
    for (int k = 0; k < 16; k++) {
        int16_t s1 = k < 3 ? 0 : in[k - 3];
        EXPECT_EQ(out(k), int16_t((2 * s1 * 32767 + 0x8000) >> 16)) << k;
    }
    EXPECT_EQ(dmem16(out_dmem + 32), 0);
    // Next window starts at stream sample 16 = input 12; fraction 0; no history offset.
    for (int k = 0; k < 4; k++) EXPECT_EQ(game_s16(state_address + 2 * k), in[12 + k]);
    EXPECT_EQ(game_s16(state_address + 8), 0);
    EXPECT_EQ(game_s16(state_address + 10), 0);
    EXPECT_EQ(game_s16(state_address + 16), in[16]);
}

TEST_F(AspResampleTest, GroupCounts) {
    struct Case { uint16_t count; int outputs; };
    for (Case c : {Case{0, 8}, Case{24, 16}, Case{16, 8}}) {
        SetUp();
        std::vector<int16_t> in(32, 5000);
        write_input(in);
        add_resample(32, c.count, 0x01, 0x8000);
        ASSERT_EQ(run(), 1);
        EXPECT_NE(out(c.outputs - 1), 0) << c.count;
        EXPECT_EQ(out(c.outputs), 0) << c.count;
        EXPECT_EQ(game_s16(state_address), 5000);  // the state advanced
    }
}

TEST_F(AspResampleTest, HalfPitchAlternatesRows) {
    // Mark each row by its first tap; with one sample of 0x4000 and the rest 0 the output is
    // that tap halved (rounded), showing the row used.
    for (int row = 0; row < 64; row++) {
        for (int k = 0; k < 4; k++) set_ucode16(0x0C0 + 8 * row + 2 * k, uint16_t(k == 0 ? 100 * row : 0));
    }
    write_input(std::vector<int16_t>(16, 0x4000));
    add_resample(16, 32, 0x01, 0x4000);
    EXPECT_EQ(run(), 1);
    for (int k = 0; k < 16; k++) {
        int row = (k % 2) ? 32 : 0;
        int16_t s0 = (k / 2) < 4 ? 0 : 0x4000;  // four carried zeros lead the stream
        EXPECT_EQ(out(k), int16_t((2 * s0 * 100 * row + 0x8000) >> 16)) << k;
    }
}

TEST_F(AspResampleTest, ProductsSaturateThenSumInTwoStages) {
    set_ucode16(0x0C0 + 0, 0x7FFF);
    set_ucode16(0x0C0 + 2, 0x7FFF);
    set_ucode16(0x0C0 + 4, 0x8000);
    set_ucode16(0x0C0 + 6, 0x8000);
    write_input(std::vector<int16_t>(16, 32767));
    add_resample(16, 16, 0x01, 0x8000);
    EXPECT_EQ(run(), 1);
    // 32766 + 32766 -> 32767; -32767 + -32767 -> -32768; sum -1 (a single clamp would give -2).
    EXPECT_EQ(out(4), -1);

    SetUp();
    for (int k = 0; k < 4; k++) set_ucode16(0x0C0 + 8 * 32 + 2 * k, k == 0 ? 0x8000 : 0);
    write_input(std::vector<int16_t>(16, -32768));
    add_resample(16, 32, 0x01, 0x4000);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(out(9), 32767);  // row 32, window starting at input 0: -32768 * -32768
}

TEST_F(AspResampleTest, MatchesTheReferenceAcrossCallsWithAndWithoutHistory) {
    std::vector<int16_t> stream(4, 0);  // the carried zeros of the first call
    for (int i = 0; i < 400; i++) {
        stream.push_back(int16_t(std::lround(12000 * std::sin(i * 0.21) + 7000 * std::sin(i * 1.3))));
    }
    for (uint32_t history : {0u, 0x02u}) {
        const uint16_t pitch = 0x5A3D;  // about 0.7 input samples per output
        const uint16_t counts[3] = {48, 64, 32};
        uint64_t position = 0;
        size_t fed = 4;  // stream samples handed to the microcode so far
        std::vector<int16_t> got;
        for (int call = 0; call < 3; call++) {
            SetUp();
            std::vector<int16_t> input(stream.begin() + fed, stream.begin() + fed + 64);
            write_input(input);
            add_resample(64, counts[call], call == 0 ? 0x01 : history, pitch);
            ASSERT_EQ(run(), 1);
            int outputs = counts[call] / 2;
            for (int k = 0; k < outputs; k++) got.push_back(out(k));
            // Where the next call's input must start: after the carried window, or after the
            // history block.
            position += uint64_t(2 * pitch) * outputs;
            size_t window = size_t(position >> 16);
            for (int k = 0; k < 4; k++) ASSERT_EQ(game_s16(state_address + 2 * k), stream[window + k]) << call;
            ASSERT_EQ(uint16_t(game_s16(state_address + 8)), uint16_t(position & 0xFFFF));
            if (history) {
                // The 16-byte block starts 8 - D bytes after the window's start and the next
                // input continues after it (h = 16 - D). With h = 0 the window lies right
                // before the input, which follows it directly.
                uint16_t h = uint16_t(game_s16(state_address + 10));
                fed = h == 0 ? window + 4 : window + (8 + h) / 2;
            } else {
                fed = window + 4;
            }
        }
        std::vector<int16_t> want;
        for (size_t k = 0; k < got.size(); k++) want.push_back(reference(stream, uint64_t(2 * pitch) * k));
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); k++) ASSERT_EQ(got[k], want[k]) << "history " << history << " output " << k;
    }
}

TEST_F(AspResampleTest, OutputOverTheConsumedInputMatchesASeparateBuffer) {
    // Written over the window base, each group's outputs land on samples no later window
    // reads, so reading the windows from DMEM as they go gives the separate buffer's result.
    std::vector<int16_t> in(40);
    for (int i = 0; i < 40; i++) in[i] = int16_t(i * 811 - 15000);
    write_input(in);
    std::vector<int16_t> results[2];
    for (uint32_t out_offset : {0x140u, 0x40u}) {
        SetUp();
        add_load(0x48, samples_address, 80);               // input at 0x608, window base 0x600
        add(w0_of(op_set_buffer, 0, 0x48), (out_offset << 16) | 64);
        add(w0_of(op_resample, 0x01, 0x8000), state_address & 0xFFFFFF);
        ASSERT_EQ(run(), 1);
        for (int k = 0; k < 32; k++) results[out_offset == 0x40].push_back(dmem_s16(0x5C0 + out_offset + 2 * k));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_NE(results[0][10], 0);
}

} // namespace
} // namespace vessik::rsp::test
