// The LZSS loader, the synchronous cartridge read and the decoder's work pool.
#include <gtest/gtest.h>

#include <random>

#include "boot/boot_test_support.hpp"
#include "gamecode/boot/loaders.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"

using namespace boot_test;
using gamecode::testing::LzssWriter;
using ozarur::game_word;

namespace {

constexpr uint32_t offset = 0x3000;
constexpr uint32_t destination = 0x80400010;

uint32_t lzss(FakeCartridge& cart, const std::vector<uint8_t>& stream, GameContext& ctx) {
    cart.image.assign(offset, 0);
    cart.image.insert(cart.image.end(), stream.begin(), stream.end());
    cart.pending.clear();
    return call(lzss_load_80003C6C, ctx, {offset, destination});
}

} // namespace

TEST(LzssLoader, StreamsAndReferences) {
    FakeCartridge cart;
    GameContext ctx = fresh_context();
    for (int r = 0; r < 5; ++r) ctx.gpr[ozarur::reg::s0 + r] = 100 + r;

    EXPECT_EQ(lzss(cart, {0x00, 0x00, 0x00}, ctx), 0u);
    EXPECT_EQ(cart.pending[0x80022948], 0);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(ctx.gpr[ozarur::reg::s0 + r], 100 + r);

    std::vector<uint8_t> eight = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x00, 0x00};
    EXPECT_EQ(lzss(cart, eight, ctx), 8u);
    EXPECT_EQ(read_bytes(destination, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    LzssWriter run;
    run.literal('z');
    run.reference(1, 17);
    run.end();
    EXPECT_EQ(lzss(cart, run.bytes, ctx), 18u);
    EXPECT_EQ(read_bytes(destination, 18), std::vector<uint8_t>(18, 'z'));
}

TEST(LzssLoader, LongStreamCrossesBothInputBuffers) {
    FakeCartridge cart;
    GameContext ctx = fresh_context();
    std::mt19937 rng(9);
    LzssWriter w;
    std::vector<uint8_t> expected;
    while (w.bytes.size() < 10000) {
        if (expected.size() > 20 && rng() % 3 == 0) {
            uint32_t distance = 1 + rng() % 20, length = 2 + rng() % 16;
            w.reference(distance, length);
            for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
        } else {
            uint8_t b = uint8_t(rng());
            w.literal(b);
            expected.push_back(b);
        }
    }
    w.end();
    EXPECT_EQ(lzss(cart, w.bytes, ctx), expected.size());
    EXPECT_EQ(read_bytes(destination, uint32_t(expected.size())), expected);
    ASSERT_GE(cart.transfer_offsets.size(), 3u);
    for (size_t i = 0; i < cart.transfer_offsets.size(); ++i) {
        EXPECT_EQ(cart.transfer_offsets[i], offset + 4096 * i);
        EXPECT_EQ(cart.transfer_targets[i], i % 2 == 0 ? 0x800491E0u : 0x8004A1E0u);
    }
}

TEST(CartridgeRead, ReadsAndWaitsForItsCompletion) {
    FakeCartridge cart;
    cart.image = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    GameContext ctx = fresh_context();
    call(rom_read_80000770, ctx, {2, 0x80400001, 5});
    EXPECT_EQ(read_bytes(0x80400001, 5), (std::vector<uint8_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(cart.pending[0x80022910], 0);
    EXPECT_EQ(uint32_t(ctx.gpr[ozarur::reg::sp]), 0x80700000u);
}

TEST(WorkPool, CountsPastItsSizeWithoutChecking) {
    GameContext ctx = fresh_context();
    EXPECT_EQ(call(pool_init_80003EF0, ctx, {0x80450000, 12000}), 0x800233A8u);
    EXPECT_EQ(call(pool_alloc_80003F10, ctx, {10000}), 0x80450000u);
    EXPECT_EQ(call(pool_alloc_80003F10, ctx, {8}), 0x80450000u + 10000);
    EXPECT_EQ(call(pool_alloc_80003F10, ctx, {8}), 0x80450000u + 10008);
    EXPECT_EQ(game_word(rdram(), 0x800233AC), 12000u);
}
