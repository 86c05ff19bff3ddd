// The kept routines: Controller Pak page chains, the RSP task copy, the controller request
// block, the argument spills and the empty bodies.
#include <gtest/gtest.h>

#include <cstring>

#include "boot/boot_test_support.hpp"
#include "gamecode/boot/kept_routines.hpp"

using namespace boot_test;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t pak = 0x80500000;
constexpr uint32_t table = 0x80500100;
constexpr uint32_t words = 0x80500300;
constexpr uint32_t stack = 0x80600000;

void set_table(std::initializer_list<std::pair<uint32_t, uint16_t>> entries, uint16_t rest = 0x0202) {
    for (uint32_t i = 0; i < 128; ++i) game_half(rdram(), table + 2 * i) = rest;
    for (auto [page, value] : entries) game_half(rdram(), table + 2 * page) = value;
}
uint16_t entry(uint32_t page) { return game_half(rdram(), table + 2 * page); }

uint32_t claim(uint32_t wanted, uint32_t bank) {
    GameContext ctx = fresh_context(stack);
    ctx.gpr[ozarur::reg::v0] = 0;
    game_word(rdram(), stack + 16) = bank;
    game_word(rdram(), stack + 20) = words + 4;
    game_word(rdram(), stack + 24) = words + 8;
    return call(pak_pages_claim_8000E244, ctx, {pak, table, wanted, words});
}

uint32_t release(uint32_t start, uint32_t bank, uint32_t flag) {
    GameContext ctx = fresh_context(stack);
    ctx.gpr[ozarur::reg::v0] = 0;
    game_word(rdram(), stack + 16) = bank;
    game_word(rdram(), stack + 20) = words + 12;
    game_word(rdram(), stack + 24) = flag;
    return call(pak_pages_release_8000DA80, ctx, {pak, table, start, 0});
}

} // namespace

TEST(KeptRoutines, PakPagesClaim) {
    game_word(rdram(), pak + 0x60) = 5;
    set_table({{5, 3}, {9, 3}});
    EXPECT_EQ(claim(2, 0), 0u);
    EXPECT_EQ(entry(5), 0x0009u);
    EXPECT_EQ(entry(9), 1u);
    EXPECT_EQ(game_word(rdram(), words), 5u);
    EXPECT_EQ(game_word(rdram(), words + 4), 2u);
    EXPECT_EQ(game_word(rdram(), words + 8), 0u);

    // Not enough free pages: the chain stays open and the last page is reported.
    set_table({{5, 3}, {9, 3}});
    EXPECT_EQ(claim(3, 0), 0u);
    EXPECT_EQ(entry(5), 0x0009u);
    EXPECT_EQ(entry(9), 3u);
    EXPECT_EQ(game_word(rdram(), words + 4), 2u);
    EXPECT_EQ(game_word(rdram(), words + 8), 9u);

    // No free page from the first usable one on (page 2 lies below it).
    set_table({{2, 3}});
    EXPECT_EQ(claim(1, 0), 0u);
    EXPECT_EQ(game_word(rdram(), words), 0xFFFFFFFFu);
    EXPECT_EQ(entry(2), 3u);

    // In another bank the first usable page is 1.
    set_table({{2, 3}, {3, 3}});
    EXPECT_EQ(claim(2, 1), 0u);
    EXPECT_EQ(entry(2), 0x0103u);
}

TEST(KeptRoutines, PakPagesRelease) {
    game_word(rdram(), pak + 0x60) = 5;
    set_table({{6, 1}});
    EXPECT_EQ(release(6, 0, 1), 0u);
    EXPECT_EQ(entry(6), 3u);
    EXPECT_EQ(game_half(rdram(), words + 12), 1u);

    set_table({{6, 0x0002}});
    EXPECT_EQ(release(6, 0, 1), 3u);
    EXPECT_EQ(entry(6), 0x0002u);

    // A chain 6 -> 7 -> 8 -> end, all freed.
    set_table({{6, 0x0007}, {7, 0x0008}, {8, 1}});
    EXPECT_EQ(release(6, 0, 1), 0u);
    EXPECT_EQ(entry(6), 3u);
    EXPECT_EQ(entry(7), 3u);
    EXPECT_EQ(entry(8), 3u);
    EXPECT_EQ(game_half(rdram(), words + 12), 1u);
}

TEST(KeptRoutines, TaskCopyControllerBlockSpillsAndEmptyBodies) {
    uint8_t* m = rdram();
    for (uint32_t i = 0; i < 16; ++i) game_word(m, 0x80500400 + 4 * i) = 0x80100000 + i;
    game_word(m, 0x80500400 + 0x18) = 0;
    game_word(m, 0x80500400 + 0x38) = 0xA4001000;
    GameContext ctx = fresh_context();
    EXPECT_EQ(call(rsp_task_copy_physical_80007250, ctx, {0x80500400}), 0x80025860u);
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t off = 4 * i;
        uint32_t original = off == 0x18 ? 0 : off == 0x38 ? 0xA4001000 : 0x80100000 + i;
        EXPECT_EQ(game_word(m, 0x80500400 + off), original);
        bool physical = off == 0x10 || off == 0x18 || off == 0x20 || off == 0x28 || off == 0x2C || off == 0x30 ||
                        off == 0x38;
        EXPECT_EQ(game_word(m, 0x80025860 + off), physical ? original & 0x1FFFFFFF : original) << off;
    }

    for (uint32_t count : {4u, 0u}) {
        for (uint32_t i = 0; i < 0x48; ++i) game_byte(m, 0x800258A0 + i) = 0xAB;
        game_byte(m, 0x800258E1) = uint8_t(count);
        call(controller_request_pack_80008934, ctx);
        for (uint32_t c = 0; c < count; ++c) {
            EXPECT_EQ(read_bytes(0x800258A0 + 8 * c, 8), (std::vector<uint8_t>{0xFF, 1, 4, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
        }
        EXPECT_EQ(game_byte(m, 0x800258A0 + 8 * count), 0xFEu);
        EXPECT_EQ(game_byte(m, 0x800258A0 + 8 * count + 1), count == 4 ? 0u : 0u);
        EXPECT_EQ(game_word(m, 0x800258DC), 1u);
    }

    GameContext spill = fresh_context(0x80600000);
    call(argument_spill_stub_800076CC, spill, {1, 2, 3, 4});
    EXPECT_EQ(read_bytes(0x80600000, 16),
              (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}));

    EXPECT_EQ(call(address_to_cached_8000C640, ctx, {0x00123456}), 0x80123456u);
    EXPECT_EQ(call(address_to_cached_8000C640, ctx, {0x80123456}), 0x80123456u);

    GameContext before = fresh_context();
    before.gpr[ozarur::reg::v0] = 1234;
    for (GameFunction* empty : {empty_routine_80006968, empty_routine_8000CC30, empty_routine_8000DCC8,
                                empty_routine_8000E4A8, empty_routine_8000E570}) {
        GameContext after = before;
        empty(rdram(), &after);
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
    }
}
