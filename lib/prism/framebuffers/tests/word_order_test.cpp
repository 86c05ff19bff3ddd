#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "prism/framebuffers/word_order.hpp"
#include "prism/interpreter/rdram.hpp"

namespace Prism {
namespace {

// Game memory of 16 bytes whose host bytes are 0x00..0x0F: console byte a is host byte a ^ 3.
std::vector<uint8_t> memory(size_t n = 16) {
    std::vector<uint8_t> m(n);
    std::iota(m.begin(), m.end(), uint8_t(0));
    return m;
}

// Uploads read game memory through the interpreter's reader.
void readConsoleBytes(uint8_t* out, std::vector<uint8_t>& m, uint32_t size, uint32_t address, uint32_t bytes) {
    Rdram(m.data(), size).readConsoleBytes(out, address, bytes);
}

TEST(WordOrderTest, VectorSwapMatchesThePlainOneAtEveryLength) {
    std::vector<uint8_t> source(1000);
    for (size_t i = 0; i < source.size(); i++) source[i] = uint8_t(i * 37 + 5);
    for (size_t n : {0, 4, 28, 32, 36, 64, 996}) {
        std::vector<uint8_t> fast(n), slow(n);
        swapWordOrder(fast.data(), source.data(), n);
        plain::swapWordOrder(slow.data(), source.data(), n);
        EXPECT_EQ(fast, slow) << n;
    }
    std::vector<uint8_t> inPlace(source.begin(), source.begin() + 64);
    swapWordOrder(inPlace.data(), inPlace.data(), 64);
    EXPECT_EQ(inPlace[0], source[3]);
    EXPECT_EQ(inPlace[63], source[60]);
}

TEST(WordOrderTest, ConsoleBytesAtAnyAlignmentAndPastGameMemory) {
    struct Case {
        uint32_t address, bytes;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {0, 8, {3, 2, 1, 0, 7, 6, 5, 4}},
        {2, 5, {1, 0, 7, 6, 5}},
        {13, 6, {14, 13, 12, 0, 0, 0}}, // the last two words' bytes, then zeros past the end
        {40, 3, {0, 0, 0}},
    };
    std::vector<uint8_t> m = memory();
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.bytes, 0xEE);
        readConsoleBytes(out.data(), m, uint32_t(m.size()), c.address, c.bytes);
        EXPECT_EQ(out, c.expected) << c.address;
    }
    // 36 aligned bytes take the word path and its tail.
    std::vector<uint8_t> big = memory(48), out(36);
    readConsoleBytes(out.data(), big, 48, 4, 36);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[35], 36);
}

TEST(WordOrderTest, WritingBackTouchesOnlyTheSpan) {
    // One to three bytes at a word's start land at host positions 3, 2 and 1; the rest keep.
    for (uint32_t n = 1; n <= 3; n++) {
        std::vector<uint8_t> m = memory();
        const uint8_t bytes[3] = {0xA0, 0xA1, 0xA2};
        writeConsoleBytes(m.data(), 16, 4, bytes, n);
        std::vector<uint8_t> expected = memory();
        for (uint32_t i = 0; i < n; i++) expected[4 + (i ^ 3)] = bytes[i];
        EXPECT_EQ(m, expected) << n;
    }
    // A span across words from an odd address, cut at the end of game memory, reads back.
    std::vector<uint8_t> m(40, 0x55);
    std::vector<uint8_t> bytes(40);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0x80));
    writeConsoleBytes(m.data(), 40, 3, bytes.data(), 40);
    EXPECT_EQ(m[0 ^ 3], 0x55);
    std::vector<uint8_t> back(37);
    readConsoleBytes(back.data(), m, 40, 3, 37);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));
}

} // namespace
} // namespace Prism
