// Sound-bank samples: VADPCM decoding and sounds read from the game's bank (game memory and
// cartridge image) and from Brimlow's bank (its cartridge image).
#include "audio/bank_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ozarur/game_memory.hpp"

namespace vessik::audio {
namespace {

TEST(VadpcmTest, ScaleCodesAndPredictorFallback) {
    std::vector<int16_t> book(4 * 16, 0);
    book[0] = 0x0800;  // predictor 0: book0[0] = 1.0 carries out[6] into the second half's first sample
    const uint8_t frame[9] = {0x2C, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    std::vector<int16_t> out;
    ASSERT_TRUE(decode_vadpcm(frame, 9, book, 4, out));  // predictor 12 -> predictor 0
    ASSERT_EQ(out.size(), 16u);
    const int codes[16] = {1, 2, 3, 4, 5, 6, 7, -8, -7, -6, -5, -4, -3, -2, -1, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(out[i], codes[i] * 4) << i;
    EXPECT_EQ(out[8], codes[8] * 4 + out[6]);
    EXPECT_EQ(out[9], codes[9] * 4);

    out.clear();
    EXPECT_TRUE(decode_vadpcm(frame, 8, book, 4, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(decode_vadpcm(frame, 9, book, 5, out));
    EXPECT_TRUE(out.empty());
}

TEST(VadpcmTest, SumsClampAndCarry) {
    std::vector<int16_t> book(16, 0);
    for (int i = 8; i < 16; i++) book[i] = 0x0800;
    const uint8_t frame[9] = {0xC0, 0x77, 0x77, 0x77, 0x77, 0x88, 0x88, 0x88, 0x88};
    std::vector<int16_t> out;
    ASSERT_TRUE(decode_vadpcm(frame, 9, book, 1, out));
    EXPECT_EQ(out[0], 28672);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[8], -1);  // -32768 plus the clamped history 32767, not the sum
}

// Writes a one-instrument bank through `put` (big-endian bytes at bank addresses that count
// from `origin`); the wave data goes to `wave` in the image.
struct BankBuilder {
    std::function<void(uint32_t, uint8_t)> put;
    uint32_t origin;  // address of the bank's first record (the instrument)
    void word(uint32_t a, uint32_t v) { for (int i = 0; i < 4; i++) put(a + i, uint8_t(v >> (24 - 8 * i))); }
    void half(uint32_t a, uint16_t v) { put(a, uint8_t(v >> 8)), put(a + 1, uint8_t(v)); }

    // Instrument at origin, its sound at +0x40, envelope +0x80, key map +0xA0, wave table +0xC0,
    // codebook +0x100, loop +0x180. Offsets are written as origin-relative plus `pointer_base`.
    void build(uint32_t pointer_base, uint32_t wave_base, uint32_t length, int predictors, uint32_t loop_start,
               uint32_t loop_end, uint32_t loop_count) {
        auto at = [&](uint32_t off) { return pointer_base + off; };
        half(origin + 14, 1);
        word(origin + 16, at(0x40));
        word(origin + 0x40, at(0x80));
        word(origin + 0x44, at(0xA0));
        word(origin + 0x48, at(0xC0));
        put(origin + 0x4D, 127);   // volume
        put(origin + 0x80 + 13, 64);  // decay volume
        put(origin + 0xA0 + 4, 60);   // key base
        put(origin + 0xA0 + 5, uint8_t(int8_t(-1200 / 100)));  // detune -12 cents
        word(origin + 0xC0, wave_base);
        word(origin + 0xC4, length);
        put(origin + 0xC8, 0);
        word(origin + 0xCC, at(0x180));
        word(origin + 0xD0, at(0x100));
        word(origin + 0x100, 2);
        word(origin + 0x104, uint32_t(predictors));
        word(origin + 0x180, loop_start);
        word(origin + 0x184, loop_end);
        word(origin + 0x188, loop_count);
    }
};

class GameBankTest : public testing::Test {
protected:
    static void SetUpTestSuite() { rdram_ = ozarur::reserve_game_memory(); }
    static void TearDownTestSuite() { ozarur::release_game_memory(rdram_); }
    void SetUp() override {
        rom_.assign(0x2000, 0);
        for (int f = 0; f < 4; f++) rom_[0x1000 + 9 * f] = 0x00, rom_[0x1001 + 9 * f] = 0x11;  // codes 1, 1
        builder_.put = [](uint32_t a, uint8_t v) { ozarur::game_byte(rdram_, a) = v; };
        builder_.origin = 0x80200000;
        ozarur::game_word(rdram_, 0x800D2478) = 0x80200000;
    }
    static uint8_t* rdram_;
    std::vector<uint8_t> rom_;
    BankBuilder builder_;
};
uint8_t* GameBankTest::rdram_ = nullptr;

TEST_F(GameBankTest, ReadsTheSoundWithLoopLevelAndPitch) {
    // Wave base with its top four bits set; loop end past the 64 decoded samples is cut.
    builder_.build(0x80200000, 0xB0001000, 36, 1, 10, 1000, 0xFFFFFFFF);
    testing::internal::CaptureStderr();
    SampleRef s = decode_game_sound(rdram_, rom_, 0);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->samples.size(), 64u);
    EXPECT_EQ(s->samples[0], 1);
    EXPECT_EQ(s->samples[1], 1);
    EXPECT_EQ(s->samples[2], 0);
    EXPECT_EQ(s->loop_start, 10u);
    EXPECT_EQ(s->loop_end, 64u);
    EXPECT_FLOAT_EQ(s->level, 1.0f * 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(s->pitch, std::pow(2.0f, -12.0f / 1200.0f));
    EXPECT_EQ(s->rate, 0.0f);
    EXPECT_NE(log.find("[engines] Sound 0x00: wave 0xB0001000 len 36 type 0, key base 60 detune -12, volume 127, sustain 64\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("[engines] Sound 0x00: rms "), std::string::npos);
}

TEST_F(GameBankTest, RefusedSounds) {
    struct Case { const char* what; uint32_t length; int predictors; uint32_t wave; };
    for (Case c : {Case{"eight bytes of wave data", 8, 1, 0x1000}, Case{"no predictors", 36, 0, 0x1000},
                   Case{"17 predictors", 36, 17, 0x1000}, Case{"data past the image", 36, 1, 0x1FF0}}) {
        builder_.build(0x80200000, c.wave, c.length, c.predictors, 0, 0, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(decode_game_sound(rdram_, rom_, 0), nullptr) << c.what;
        testing::internal::GetCapturedStderr();
    }
    builder_.build(0x80200000, 0x1000, 36, 1, 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(decode_game_sound(rdram_, rom_, 1), nullptr);   // past the sound count
    EXPECT_EQ(decode_game_sound(rdram_, rom_, -1), nullptr);
    ozarur::game_word(rdram_, 0x800D2478) = 0x00200000;        // not a game address
    EXPECT_EQ(decode_game_sound(rdram_, rom_, 0), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(GameBankTest, OneSampleLoopIsNoLoopAndFailuresAreCached) {
    builder_.build(0x80200000, 0x1000, 36, 1, 20, 21, 1);
    testing::internal::CaptureStderr();
    SampleRef s = decode_game_sound(rdram_, rom_, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->loop_end, 0u);

    builder_.word(builder_.origin + 0x100, 3);  // order 3: refused
    EXPECT_EQ(game_sound(rdram_, rom_, 0), nullptr);
    builder_.word(builder_.origin + 0x100, 2);  // readable now, but the empty entry stays
    EXPECT_EQ(game_sound(rdram_, rom_, 0), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(BrimlowBankTest, ReadsInstrumentZeroFromTheImage) {
    std::vector<uint8_t> image(0xD78C40 + 0x100, 0);
    BankBuilder b;
    b.put = [&](uint32_t a, uint8_t v) { image.at(0xD73AE0 + a) = v; };
    b.word(4, 0x20);          // bank 0 at control offset 0x20
    b.word(0x20 + 12, 0x100); // its instrument 0 at 0x100
    b.origin = 0x100;
    b.build(0x100, 0x10, 18, 1, 0, 0, 0);
    for (int f = 0; f < 2; f++) image[0xD78C40 + 0x10 + 9 * f + 1] = 0x70;  // code 7 then 0
    SampleRef s = decode_brimlow_sound(image, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->samples.size(), 32u);
    EXPECT_EQ(s->samples[0], 7);
    EXPECT_EQ(decode_brimlow_sound(image, 1), nullptr);
    // Fields past the image read as 0: a cut image has no sound.
    image.resize(0xD73AE0 + 0x120);
    EXPECT_EQ(decode_brimlow_sound(image, 0), nullptr);
}

} // namespace
} // namespace vessik::audio
