// Sound-bank samples: VADPCM decoding and sounds read from the game's bank (game memory and
// cartridge image) and from Brimlow's bank (its cartridge image).
#include "audio/bank_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bank_builder.hpp"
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

    sound_caches() = {};
    builder_.word(builder_.origin + 0x100, 3);  // order 3: refused
    EXPECT_EQ(game_sound(rdram_, rom_, 0), nullptr);
    builder_.word(builder_.origin + 0x100, 2);  // readable now, but the empty entry stays
    EXPECT_EQ(game_sound(rdram_, rom_, 0), nullptr);
    testing::internal::GetCapturedStderr();
    sound_caches() = {};
}

TEST(BrimlowBankTest, ReadsInstrumentZeroFromTheImage) {
    std::vector<uint8_t> image = make_brimlow_image();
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
