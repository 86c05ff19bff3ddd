// Model lookup by name: the game's binary search with its extra probe, the bounded copy, and the
// search of a bank range with the default name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gamecode/main_a/model_lookup.hpp"
#include "gamecode/main_a/string_compare.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace mn = gamecode::model_names;

namespace {

class ModelLookupTest : public GameCodeTest {
protected:
    // Bank b of 24-byte entries, sorted by name.
    uint32_t bank(uint32_t b, std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        uint32_t entries = mem.alloc(mn::entry_size * std::max<size_t>(1, names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            for (size_t k = 0; k < names[i].size() && k < 16; ++k) {
                mem.put_u8(entries + mn::entry_size * uint32_t(i) + uint32_t(k), uint8_t(names[i][k]));
            }
        }
        mem.put_words(mn::banks + 8 * b, {entries, uint32_t(names.size())});
        if (mem.u8(mn::bank_count) < b + 1) mem.put_u8(mn::bank_count, uint8_t(b + 1));
        return entries;
    }
    int32_t lookup(uint32_t name, int32_t first, int32_t last) { return run(model_lookup_8005BE3C, name, first, last).v0_s32(); }
};

TEST_F(ModelLookupTest, BinarySearchProbesTheEndOnceMore) {
    // Counts the compares through a fake at the compare routine's address.
    const uint32_t compare = 0x80F30000;
    FakeRoutine& fake = fakes.at(compare).does([](uint8_t* r, GameContext* c) { name_compare_80058C6C(r, c); });
    const uint32_t entries = bank(0, {"B"});
    auto search = [&](const char* key, uint32_t count) {
        return call(bsearch_8005BCB4).args(mem.new_text(key), entries, count, mn::entry_size, compare).run().v0();
    };
    EXPECT_EQ(search("B", 0), 0u);
    EXPECT_EQ(fake.count(), 0u) << "count 0: no compare";
    EXPECT_EQ(search("A", 1), 0u);
    EXPECT_EQ(fake.count(), 2u) << "the element is larger: the loop and the final probe";
    EXPECT_EQ(search("C", 1), 0u);
    EXPECT_EQ(fake.count(), 3u) << "the element is smaller: once";
    EXPECT_EQ(search("B", 1), entries);

    std::vector<std::string> many;
    for (int i = 0; i < 23; ++i) many.push_back(std::string("M") + char('A' + i));
    const uint32_t big = bank(1, many);
    for (int i = 0; i < 23; ++i) {
        uint32_t found = call(bsearch_8005BCB4).args(mem.new_text(many[i]), big, 23u, mn::entry_size, compare).run().v0();
        EXPECT_EQ(found, big + mn::entry_size * uint32_t(i)) << many[i];
    }
}

TEST_F(ModelLookupTest, BoundedCopyPadsWithZeros) {
    const uint32_t dst = mem.new_bytes(std::vector<uint8_t>(8, 0xEE));
    const uint32_t src = mem.new_text("AB");
    EXPECT_EQ(run(string_copy_bounded_8005BDDC, dst, src, 0u).v0(), dst);
    EXPECT_EQ(mem.bytes(dst, 8), std::vector<uint8_t>(8, 0xEE));
    run(string_copy_bounded_8005BDDC, dst, src, 5u);
    EXPECT_EQ(mem.bytes(dst, 8), (std::vector<uint8_t>{'A', 'B', 0, 0, 0, 0xEE, 0xEE, 0xEE}));
    run(string_copy_bounded_8005BDDC, dst, mem.new_text("WXYZ"), 2u);
    EXPECT_EQ(mem.bytes(dst, 3), (std::vector<uint8_t>{'W', 'X', 0}));
}

TEST_F(ModelLookupTest, NamesAreSearchedBankByBankOverARange) {
    bank(0, {"WHEEL", "CAR", "TREE"});
    bank(1, {"SIGN"});
    bank(2, {"ARCH", "WHEEL", "ZEBRA", "BRIDGE"});
    const uint32_t wheel = mem.new_text("WHEEL");
    EXPECT_EQ(lookup(wheel, 0, -1), 2) << "bank 0, index 2";
    EXPECT_EQ(lookup(wheel, 1, 2), 2 << 10 | 2);
    EXPECT_EQ(lookup(wheel, -5, 0), 2) << "a negative first bank starts at 0";
    EXPECT_EQ(lookup(mem.new_text("SIGN"), 0x102, 0x7F), -1) << "banks 2 up to the last";
    EXPECT_EQ(lookup(mem.new_text("BRIDGE"), 2, 1), -1);
    EXPECT_EQ(lookup(mem.new_text("NONE"), 0, -1), -1);

    // A name of 16 characters or more is compared over its first 15.
    bank(3, {"ABCDEFGHIJKLMNOX"});
    EXPECT_EQ(lookup(mem.new_text("ABCDEFGHIJKLMNOPQRS"), 3, 3), 3 << 10);

    // No name (or an empty one): the default name of the game's data.
    mem.put_text(mn::default_model_name, "CAR");
    EXPECT_EQ(lookup(0, 0, 0), 0);
    EXPECT_EQ(lookup(mem.new_text(""), 0, 0), 0);

    mem.put_u8(mn::bank_count, 0);
    EXPECT_EQ(lookup(wheel, 0, -1), -1);
}

} // namespace
