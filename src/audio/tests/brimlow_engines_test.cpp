// Brimlow's engine tables built from its cartridge image, and the car query.
#include "audio/brimlow_engines.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "bank_builder.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {
namespace {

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
