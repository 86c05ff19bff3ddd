#include "ozarur/game_memory.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ozarur {
namespace {

class GameMemoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rdram = reserve_game_memory(); }
    static void TearDownTestSuite() {
        release_game_memory(rdram);
        rdram = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(rdram, nullptr);
        std::memset(rdram, 0, 0x100);
    }
    static inline uint8_t* rdram = nullptr;
};

TEST_F(GameMemoryTest, AccessorsUseTheGameByteOrder) {
    game_byte(rdram, 0x80000000) = 0xAB;
    EXPECT_EQ(rdram[3], 0xAB);
    game_half(rdram, 0x80000002) = 0x1234;
    uint16_t h;
    std::memcpy(&h, rdram, 2);
    EXPECT_EQ(h, 0x1234);
    game_word(rdram, 0x80000004) = 0xDEADBEEF;
    uint32_t w;
    std::memcpy(&w, rdram + 4, 4);
    EXPECT_EQ(w, 0xDEADBEEFu);

    // A word reads back as its big-endian bytes through the byte accessor.
    game_word(rdram, 0x80000010) = 0x11223344;
    EXPECT_EQ(game_byte(rdram, 0x80000010), 0x11);
    EXPECT_EQ(game_byte(rdram, 0x80000013), 0x44);
    EXPECT_EQ(game_half(rdram, 0x80000010), 0x1122);
    EXPECT_EQ(game_half(rdram, 0x80000012), 0x3344);
}

TEST_F(GameMemoryTest, DoublewordsAreHighWordFirst) {
    game_dword(rdram, 0x80000020, 0x0102030405060708ull);
    EXPECT_EQ(game_word(rdram, 0x80000020), 0x01020304u);
    EXPECT_EQ(game_word(rdram, 0x80000024), 0x05060708u);
    EXPECT_EQ(game_dword(rdram, 0x80000020), 0x0102030405060708ull);
    game_double(rdram, 0x80000028, 1.5);
    EXPECT_EQ(game_word(rdram, 0x80000028), 0x3FF80000u);
    EXPECT_EQ(game_double(rdram, 0x80000028), 1.5);
}

TEST_F(GameMemoryTest, ByteStringsRoundTrip) {
    const char text[] = "Vessik!";
    copy_to_game(rdram, 0x80000041, text, sizeof text);
    EXPECT_EQ(game_byte(rdram, 0x80000041), 'V');
    EXPECT_EQ(game_byte(rdram, 0x80000047), '!');
    char back[sizeof text] = {};
    copy_from_game(rdram, back, 0x80000041, sizeof text);
    EXPECT_STREQ(back, text);
}

TEST_F(GameMemoryTest, TopOfUsableRangeIsWritable) {
    game_word(rdram, 0x9FFFFFFC) = 7;
    EXPECT_EQ(game_word(rdram, 0x9FFFFFFC), 7u);
}

using GameMemoryDeathTest = GameMemoryTest;

TEST_F(GameMemoryDeathTest, TouchingOutsideTheUsableRangeFaults) {
    EXPECT_DEATH(game_word(rdram, 0xA0000000) = 1, "");
    EXPECT_DEATH(game_word(rdram, 0x00000000) = 1, "");
    EXPECT_DEATH(
        {
            volatile uint32_t* below = &game_word(rdram, 0x7FFFFFFC);
            (void)*below;
        },
        "");
}

} // namespace
} // namespace ozarur
