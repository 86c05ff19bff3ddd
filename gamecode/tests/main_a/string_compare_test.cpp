// String comparison as the sorted banks use it, node variants, and the instance field readers.
#include <gtest/gtest.h>

#include "gamecode/main_a/node_variants.hpp"
#include "gamecode/main_a/string_compare.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace ir = gamecode::instance_record;
namespace nr = gamecode::node_record;

namespace {

class StringCompareTest : public GameCodeTest {};

TEST_F(StringCompareTest, ComparisonsStopWhereTheStringsPartOrTheLimitEnds) {
    struct Case {
        const char* a;
        const char* b;
        uint32_t limit;   // 0xFFFFFFFF: no limit (string_compare)
        int32_t expected;
    };
    const Case cases[] = {
        {"abc", "abd", ~0u, -1},  {"ab", "abc", ~0u, -'c'},   {"", "", ~0u, 0},     {"abc", "ab", ~0u, 'c'},
        {"\xE9", "a", ~0u, 0xE9 - 'a'},                        // bytes are unsigned
        {"abcX", "abcY", 3, 0},   {"abcX", "abcY", 4, -1},    {"abc", "xyz", 0, 0}, {"ab", "ab", 9, 0},
    };
    for (const Case& c : cases) {
        uint32_t a = mem.new_text(c.a), b = mem.new_text(c.b);
        int32_t got = c.limit == ~0u ? run(string_compare_80058B94, a, b).v0_s32()
                                     : run(string_compare_n_80058BF8, a, b, c.limit).v0_s32();
        EXPECT_EQ(got, c.expected) << c.a << " / " << c.b << " / " << c.limit;
        if (c.limit == ~0u) {
            EXPECT_EQ(run(string_compare_call_80058BD8, a, b).v0_s32(), c.expected);
        }
    }
}

TEST_F(StringCompareTest, NamesCompareFifteenBytesAndNullIsMinusOne) {
    uint32_t a = mem.new_text("ABCDEFGHIJKLMNOpqr"), b = mem.new_text("ABCDEFGHIJKLMNOxyz");
    EXPECT_EQ(run(name_compare_80058C6C, a, b).v0_s32(), 0);
    EXPECT_EQ(run(name_compare_80058C6C, 0u, b).v0_s32(), -1);
    EXPECT_EQ(run(name_compare_80058C6C, a, 0u).v0_s32(), -1);
    uint32_t r1 = mem.alloc(16), r2 = mem.alloc(16);
    mem.put_text(r1 + 4, "car");
    mem.put_text(r2 + 4, "cat");
    EXPECT_EQ(run(record_name_compare_80058CA0, r1, r2).v0_s32(), 'r' - 't');
}

TEST_F(StringCompareTest, InstanceReadersAndTheFlagsWriter) {
    InstanceTree tree(mem);
    int16_t parent = tree.add(1);
    int16_t child = tree.add_child(parent, 2);
    int16_t next = tree.add_child(parent, 3);
    run(instance_flags_set_800543D0, int32_t(child), 0x80000123u);
    EXPECT_EQ(mem.u32(ir::address(child)), 0x80000123u);
    EXPECT_EQ(run(instance_flags_get_800543EC, 0xFFFF0000u | uint32_t(child)).v0(), 0x80000123u) << "the low half is the index";
    EXPECT_EQ(run(instance_first_child_get_80058CF0, int32_t(parent)).v0_s32(), child);
    EXPECT_EQ(run(instance_next_sibling_get_80058CC4, int32_t(child)).v0_s32(), next);
    EXPECT_EQ(run(instance_next_sibling_get_80058CC4, int32_t(next)).v0_s32(), -1);
    EXPECT_EQ(run(instance_first_child_get_80058CF0, -1).v0_s32(), -1);
    EXPECT_EQ(run(instance_next_sibling_get_80058CC4, -1).v0_s32(), -1);
}

TEST_F(StringCompareTest, NodeVariantsSetValuesAndChangedBits) {
    // Bank 63 holds 1024 records; record 1023 has three entries, its neighbour below one.
    uint32_t bank = mem.alloc(nr::size * 1024);
    mem.put_u32(nr::bank_table + 8 * 63, bank);
    uint32_t record = bank + nr::size * 1023, below = bank + nr::size * 1022;
    mem.put_u32(record, 3);
    mem.put_u32(below, 1);
    for (uint32_t i = 0; i < 3; ++i) mem.put_u16(record + 6 + 12 * i, 0x0001);
    const uint32_t handle = 63u << 10 | 1023;

    CallResult r = run(node_variant_set_80053BE4, 0xABCD0000u | handle, 0xFFFFu, 0x12345u);
    EXPECT_EQ(r.v0(), 1u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mem.u16(record + 4 + 12 * i), 0x2345u);
        EXPECT_EQ(mem.u16(record + 6 + 12 * i), 0x8001u);
    }
    EXPECT_EQ(mem.u32(record + 4 + 36), 0u) << "the fourth entry is not touched";
    EXPECT_EQ(mem.words(below, 4), (std::vector<uint32_t>{1, 0, 0, 0}));
    EXPECT_EQ(r.stack_word(0), 0xABCD0000u | handle);
    EXPECT_EQ(r.stack_word(4), 0xFFFFu);
    EXPECT_EQ(r.stack_word(8), 0x12345u);

    EXPECT_EQ(run(node_variant_set_80053BE4, handle, 3, 7).v0(), 0u) << "index equal to the count";
    EXPECT_EQ(mem.u16(record + 4 + 36), 0u);
    EXPECT_EQ(run(node_variant_set_80053BE4, handle, 1, 7).v0(), 1u);
    EXPECT_EQ(mem.u16(record + 16), 7u);
    EXPECT_EQ(mem.u16(record + 4), 0x2345u);
    mem.put_u32(record, 0);
    EXPECT_EQ(run(node_variant_set_80053BE4, handle, -1, 9).v0(), 1u) << "every entry of none";
}

} // namespace
