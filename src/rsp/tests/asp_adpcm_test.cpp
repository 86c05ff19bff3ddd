// ADPCM decode: hand-checked frames and a cross-check against a plain VADPCM decoder.
#include <random>

#include "asp_fixture.hpp"

namespace vessik::rsp::test {
namespace {

constexpr uint32_t book_address = samples_address + 0x10000;
constexpr uint32_t data_address = samples_address;
constexpr uint32_t loop_address = state_address + 0x100;

class AspAdpcmTest : public AspTest {
protected:
    void write_book(const std::vector<int16_t>& book) {
        for (size_t i = 0; i < book.size(); i++) set_game16(book_address + 2 * uint32_t(i), uint16_t(book[i]));
    }
    void write_data(const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); i++) game8(data_address + uint32_t(i)) = bytes[i];
    }
    // Book, compressed data at DMEM 0x5C0 (in), output at 0x700, then one decode of `count`.
    void add_decode(uint16_t book_bytes, uint16_t data_bytes, uint16_t count, uint32_t flags) {
        add(w0_of(op_load_book, 0, book_bytes), book_address & 0xFFFFFF);
        add_load(0, data_address, data_bytes);
        add(w0_of(op_set_buffer, 0, 0), 0x01400000u | count);
        add(w0_of(op_adpcm, flags, 0), state_address & 0xFFFFFF);
    }
    static int16_t out(int i) { return dmem_s16(0x700 + 32 + 2 * i); }
};

TEST_F(AspAdpcmTest, CountZeroWithInitialiseSavesSilence) {
    for (uint32_t i = 0; i < 32; i++) game8(state_address + i) = 0x55;
    add_decode(32, 16, 0, 0x01);
    EXPECT_EQ(run(), 1);
    for (uint32_t i = 0; i < 32; i++) {
        EXPECT_EQ(game8(state_address + i), 0) << i;
        EXPECT_EQ(dmem8(0x700 + i), 0) << i;
    }
}

TEST_F(AspAdpcmTest, ResidualScaling) {
    // A zero codebook leaves out[i] = (2048 * residual * 32) >> 16 = the residual.
    write_book(std::vector<int16_t>(16, 0));
    struct Case { uint8_t scale; int32_t unit; };
    for (Case c : {Case{0, 1}, Case{3, 8}, Case{11, 2048}, Case{12, 4096}, Case{15, 4096}}) {
        SetUp();
        write_data({uint8_t(c.scale << 4), 0x01, 0x7F, 0x8E, 0x23, 0x45, 0x67, 0x9A, 0xBC});
        add_decode(32, 16, 1, 0x01);  // count 1 decodes one whole frame
        EXPECT_EQ(run(), 1);
        const int nibbles[16] = {0, 1, 7, -1, -8, -2, 2, 3, 4, 5, 6, 7, -7, -6, -5, -4};
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(out(i), nibbles[i] * c.unit) << "scale " << int(c.scale) << " sample " << i;
        }
        EXPECT_EQ(dmem16(0x700 + 64), 0);  // one frame only
    }
}

TEST_F(AspAdpcmTest, ClampedSamplesBecomeTheHistory) {
    // c2 = 1.0 on every lane makes each half-frame a running sum of its residuals plus the
    // newest history sample.
    std::vector<int16_t> book(16, 0);
    for (int i = 8; i < 16; i++) book[i] = 0x0800;
    write_book(book);
    write_data({0xC0, 0x77, 0x77, 0x77, 0x77, 0x88, 0x88, 0x88, 0x88});
    add_decode(32, 16, 32, 0x01);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(out(0), 28672);
    for (int i = 1; i < 8; i++) EXPECT_EQ(out(i), 32767) << i;
    // The second half starts from the clamped 32767: 32767 - 32768.
    EXPECT_EQ(out(8), -1);
    EXPECT_EQ(out(9), -32768);
    EXPECT_EQ(game_s16(state_address + 30), -32768);
}

TEST_F(AspAdpcmTest, LoopFlagLoadsHistoryFromTheLoopState) {
    write_book({0, 0, 0, 0, 0, 0, 0, 0, 0x0800, 0, 0, 0, 0, 0, 0, 0});
    write_data({0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    set_game16(loop_address + 30, 1000);   // loop history: newest sample 1000
    set_game16(state_address + 30, 2000);  // the voice's own record, not read
    add(w0_of(op_set_loop, 0, 0), loop_address & 0xFFFFFF);
    add_decode(32, 16, 32, 0x02);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem_s16(0x700 + 30), 1000);
    EXPECT_EQ(out(0), 1000);  // c2[0] * h2 with every residual 0
    EXPECT_EQ(out(1), 0);
    // The state goes to the command's address.
    EXPECT_EQ(game_s16(state_address + 30), 0);
    EXPECT_EQ(game_s16(loop_address + 30), 1000);
}

TEST_F(AspAdpcmTest, OtherScaleConstantsFollowTheAccumulatorFormula) {
    // k2 and k3 come from the microcode data; with k3 not a power of two the sum's low 32 bits
    // are scaled by k3 and the top 16 bits of the 48-bit product kept.
    const int16_t k2 = 0x0555, k3 = -3;
    set_ucode16(0x00A, uint16_t(k2));
    set_ucode16(0x008, uint16_t(k3));
    std::vector<int16_t> book(16);
    for (int i = 0; i < 16; i++) book[i] = int16_t(i * 397 - 3000);
    write_book(book);
    write_data({0x90, 0x7F, 0x80, 0x19, 0xE6, 0x5A, 0xA5, 0x0F, 0xF0});
    set_game16(state_address + 28, uint16_t(-12345));
    set_game16(state_address + 30, 23456);
    add_decode(32, 16, 32, 0x00);
    EXPECT_EQ(run(), 1);
    const int nibbles[16] = {7, -1, -8, 0, 1, -7, -2, 6, 5, -6, -6, 5, 0, -1, -1, 0};
    int32_t h1 = -12345, h2 = 23456;
    int16_t want[16];
    for (int half = 0; half < 2; half++) {
        int32_t r[8];
        for (int i = 0; i < 8; i++) r[i] = nibbles[8 * half + i] * (1 << 9);
        for (int i = 0; i < 8; i++) {
            int64_t acc = int64_t(k2) * r[i] + int64_t(book[i]) * h1 + int64_t(book[8 + i]) * h2;
            for (int j = 0; j < i; j++) acc += int64_t(book[8 + i - 1 - j]) * r[j];
            int64_t low32 = int32_t(uint32_t(uint64_t(acc)));
            want[8 * half + i] = int16_t(std::clamp<int64_t>((low32 * k3) >> 16, -32768, 32767));
        }
        h1 = want[8 * half + 6];
        h2 = want[8 * half + 7];
    }
    int unclamped = 0;
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(out(i), want[i]) << i;
        unclamped += want[i] > -32768 && want[i] < 32767;
    }
    EXPECT_GT(unclamped, 8);
}

TEST_F(AspAdpcmTest, EnteredAfterItsStateLoadItDecodesFromWhatDmemHolds) {
    // A jump table naming the continuation after the state load skips the clearing and the
    // load: the history is whatever the output buffer holds.
    set_ucode16(0x010 + 2 * op_adpcm, 0x14FC);
    write_book({0, 0, 0, 0, 0, 0, 0, 0, 0x0800, 0, 0, 0, 0, 0, 0, 0});
    write_data({0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    for (uint32_t i = 0; i < 16; i++) set_game16(samples_address + 0x800 + 2 * i, uint16_t(i == 15 ? 777 : 1));
    set_game16(state_address + 30, 2000);
    add_load(0x140, samples_address + 0x800, 32);  // history into the output buffer at 0x700
    add_decode(32, 16, 32, 0x00);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem_s16(0x700 + 30), 777);
    EXPECT_EQ(out(0), 777);
    EXPECT_EQ(game_s16(state_address + 30), 0);  // the state is still saved
}

// The published VADPCM decoding, sample by sample in 64 bits.
std::vector<int16_t> reference_vadpcm(const std::vector<uint8_t>& data, const std::vector<int16_t>& book,
                                      int predictors) {
    std::vector<int16_t> out;
    int64_t prev1 = 0, prev2 = 0;
    for (size_t f = 0; f + 9 <= data.size(); f += 9) {
        int scale = data[f] >> 4;
        int pred = data[f] & 15;
        if (pred >= predictors) pred = 0;
        const int16_t* book0 = &book[16 * pred];
        const int16_t* book1 = book0 + 8;
        for (int half = 0; half < 2; half++) {
            int64_t in[8];
            for (int j = 0; j < 8; j++) {
                uint8_t byte = data[f + 1 + half * 4 + j / 2];
                int nibble = (j % 2 == 0) ? byte >> 4 : byte & 15;
                if (nibble >= 8) nibble -= 16;
                in[j] = int64_t(nibble) * (int64_t(1) << scale);
            }
            for (int j = 0; j < 8; j++) {
                int64_t sum = in[j] * 2048 + book0[j] * prev2 + book1[j] * prev1;
                for (int k = 0; k < j; k++) sum += book1[j - 1 - k] * in[k];
                int64_t v = std::clamp<int64_t>(sum >> 11, -32768, 32767);
                out.push_back(int16_t(v));
            }
            prev2 = out[out.size() - 2];
            prev1 = out.back();
        }
    }
    return out;
}

TEST_F(AspAdpcmTest, MatchesAReferenceDecoderAcrossCalls) {
    std::mt19937 rng(1234);
    const int predictors = 4;
    std::vector<int16_t> book(16 * predictors);
    for (auto& c : book) c = int16_t(std::uniform_int_distribution<int>(-4096, 4096)(rng));
    write_book(book);
    const int frames_per_call = 6;
    const int calls = 3;
    std::vector<uint8_t> data(9 * frames_per_call * calls);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = uint8_t(rng());
        // Encoders use scales up to 11; predictor numbers past the book select predictor 0 in
        // the reference and read past the book in the microcode, so keep them in range.
        if (i % 9 == 0) data[i] = uint8_t((rng() % 12) << 4 | (rng() % predictors));
    }
    std::vector<int16_t> expect = reference_vadpcm(data, book, predictors);
    std::vector<int16_t> got;
    for (int call = 0; call < calls; call++) {
        SetUp();
        std::vector<uint8_t> part(data.begin() + 9 * frames_per_call * call,
                                  data.begin() + 9 * frames_per_call * (call + 1));
        write_data(part);
        add_decode(uint16_t(32 * predictors), 9 * frames_per_call, 32 * frames_per_call, call == 0 ? 0x01 : 0);
        ASSERT_EQ(run(), 1);
        for (int i = 0; i < 16 * frames_per_call; i++) got.push_back(out(i));
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(game_s16(state_address + 2 * i), got[got.size() - 16 + i]);
        }
    }
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], expect[i]) << "sample " << i;
}

TEST_F(AspAdpcmTest, OutputOverlappingItsInputStillDecodesFrameByFrame) {
    // The compressed frames sit where the last output frame lands: each frame is read before
    // its output is written, so the result matches a decode from a separate buffer.
    std::mt19937 rng(99);
    std::vector<int16_t> book(32);
    for (auto& c : book) c = int16_t(std::uniform_int_distribution<int>(-3000, 3000)(rng));
    write_book(book);
    std::vector<uint8_t> data(36);
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i % 9 == 0 ? (rng() % 10) << 4 | (rng() % 2) : rng());
    write_data(data);
    add(w0_of(op_load_book, 0, 64), book_address & 0xFFFFFF);
    add_load(0x80, data_address, 36);                    // frames at 0x640
    add(w0_of(op_set_buffer, 0, 0x80), 0x00000080);      // in 0x640, out 0x5C0, four frames
    add(w0_of(op_adpcm, 0x01, 0), state_address & 0xFFFFFF);
    EXPECT_EQ(run(), 1);
    std::vector<int16_t> want = reference_vadpcm(data, book, 2);
    for (int i = 0; i < 64; i++) EXPECT_EQ(dmem_s16(0x5E0 + 2 * i), want[size_t(i)]) << i;
}

} // namespace
} // namespace vessik::rsp::test
