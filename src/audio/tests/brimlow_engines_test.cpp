// Brimlow's engine tables built from its cartridge image, and the car query.
#include "audio/brimlow_engines.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "bank_builder.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {
namespace {

void put_word(std::vector<uint8_t>& image, uint32_t address, uint32_t value) {
    uint32_t at = address - 0x800369B0u;
    for (int i = 0; i < 4; i++) image.at(at + i) = uint8_t(value >> (24 - 8 * i));
}
void put_float(std::vector<uint8_t>& image, uint32_t address, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put_word(image, address, bits);
}

std::vector<uint8_t> brimlow_program_image() {
    auto image = make_brimlow_image();
    for (uint32_t j = 0; j < 21; j++) image.at(0x8007D284 - 0x800369B0 + j) = uint8_t(j % 9);
    for (uint32_t e = 0; e < 18; e++) {
        put_word(image, 0x80058228 + 8 * e, 0x80000000u);             // negative: no sound
        put_word(image, 0x80058228 + 8 * e + 4, e % 2 ? 35 : 0x200);   // 35: none; 0x200 -> sound 0
        put_float(image, 0x80058198 + 8 * e + 4, 1.5f + float(e));
    }
    put_float(image, 0x80058354 + 44 + 4 * 10, 0.75f);   // layer 1's last gain by revs
    put_float(image, 0x800582B8 + 52 * 0 + 4 * 12, 0.25f);
    put_float(image, 0x800AE3DC, 1234.5f);
    put_word(image, 0x800AE3E0, uint32_t(-2));
    return image;
}

TEST(BrimlowEnginesTest, BuildsEveryEntryFromTheProgramData) {
    auto image = brimlow_program_image();
    testing::internal::CaptureStderr();
    auto bank = zq::build_brimlow_bank(image);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[engines] Brimlow engines ready (1 sounds)\n");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->car_map[10], 1);
    const auto& e0 = bank->entries[0];
    EXPECT_EQ(e0.layers[0].sample, nullptr);
    ASSERT_NE(e0.layers[1].sample, nullptr);
    EXPECT_EQ(e0.layers[1].sample->samples[0], 7);
    EXPECT_EQ(bank->entries[2].layers[1].sample, e0.layers[1].sample);  // decoded once
    EXPECT_EQ(bank->entries[1].layers[1].sample, nullptr);
    EXPECT_FLOAT_EQ(bank->entries[4].layers[1].pitch_revs, 5.5f);
    EXPECT_FLOAT_EQ(e0.layers[1].gain_by_revs[10], 0.75f);
    EXPECT_FLOAT_EQ(bank->entries[17].layers[0].gain_by_load[12], 0.25f);
    EXPECT_FLOAT_EQ(e0.gain_scale, 1234.5f);
    EXPECT_FLOAT_EQ(e0.gain_offset, -2 * 3270.0f);
    EXPECT_FLOAT_EQ(e0.revs_scale, 0.8f);
    EXPECT_FLOAT_EQ(e0.load_scale, 0.3f);
}

TEST(BrimlowEnginesTest, BadCarMapOrSoundDropsTheBank) {
    auto image = brimlow_program_image();
    image.at(0x8007D284 - 0x800369B0 + 20) = 9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(zq::build_brimlow_bank(image), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[engines] Brimlow engines not found, its cars play Vessik's\n");

    image = brimlow_program_image();
    put_word(image, 0x80058228 + 8 * 5, 1);  // sound 1: the instrument has one sound
    testing::internal::CaptureStderr();
    EXPECT_EQ(zq::build_brimlow_bank(image), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(BrimlowEnginesTest, CarQueryBuildsOnceWhenAnImageIsThere) {
    uint8_t* rdram = ozarur::reserve_game_memory();
    ASSERT_NE(rdram, nullptr);
    const uint32_t car = 0x80100000;
    brimlow_bank_state() = {};
    brimlow::set_rom(nullptr);
    ozarur::game_byte(rdram, car + 0x7EA) = 36 + 10;
    EXPECT_EQ(brimlow_engine_of_car(rdram, car), -1);
    EXPECT_FALSE(brimlow_bank_state().attempted);  // tried again once an image is loaded

    brimlow::set_rom(std::make_shared<const std::vector<uint8_t>>(brimlow_program_image()));
    BrimlowBankHolder holder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(brimlow_engine_bank(rdram, car, holder), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(holder.bank, nullptr);
    EXPECT_EQ(holder.car_map[10], 1);

    ozarur::game_byte(rdram, car + 0x7EA) = 35;  // not a Brimlow car
    EXPECT_EQ(brimlow_engine_of_car(rdram, car), -1);
    brimlow_bank_state() = {};
    brimlow::set_rom(nullptr);
    ozarur::release_game_memory(rdram);
}

} // namespace
} // namespace vessik::audio
