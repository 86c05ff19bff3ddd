// The save area's dirty bitmap: which blocks a range marks and the ranges refused.
#include <gtest/gtest.h>

#include "gamecode/main_a/save_dirty_blocks.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace k = gamecode::save_dirty_blocks;

namespace {

class SaveDirtyBlocksTest : public GameCodeTest {
protected:
    std::vector<uint8_t> bitmap() { return mem.bytes(k::save_dirty_bitmap, 136); }
    void mark(uint32_t start, uint32_t length, uint32_t flag) {
        call(block_bitmap_mark_8005F338).args(start, length).reg(reg::t1, flag).run();
    }
};

TEST_F(SaveDirtyBlocksTest, RangesSetTheBitsOfEveryBlockTheyTouch) {
    struct Case {
        const char* name;
        uint32_t start, length;
        std::vector<std::pair<uint32_t, uint8_t>> bytes;  // bitmap byte and its value; the rest stay 0
    };
    const uint32_t base = k::save_area;
    const Case cases[] = {
        {"two bytes over a block boundary", 0x8004B1FF, 2, {{0, 0x03}}},
        {"one block", base + 64, 32, {{0, 0x04}}},
        {"nine blocks over two bitmap bytes", base + 32 * 6, 32 * 9, {{0, 0xC0}, {1, 0x7F}}},
        {"ending exactly at the area's end", k::save_area_end - 33, 33, {{135, 0xC0}}},
        {"one byte past the end", k::save_area_end - 33, 34, {}},
        {"starting at the end", k::save_area_end, 1, {}},
        {"starting below the area", base - 1, 8, {}},
        {"zero length on a block boundary", base + 32, 0, {}},  // kept: marks nothing
        {"zero length at the area's start", base, 0, {}},
        {"zero length inside a block", base + 40, 0, {{0, 0x02}}},
        {"a length that wraps the address space", base + 64, 0xFFFFFFF0, {}},
        {"in the car data records (the car store's)", 0x80226000, 16, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_bytes(k::save_dirty_bitmap, std::vector<uint8_t>(136, 0));
        mark(c.start, c.length, 0);
        std::vector<uint8_t> expected(136, 0);
        for (auto [byte, value] : c.bytes) expected[byte] = value;
        EXPECT_EQ(bitmap(), expected);
    }
}

TEST_F(SaveDirtyBlocksTest, ANonZeroLowByteInT1ClearsAndTheDirtyCallSets) {
    mem.put_bytes(k::save_dirty_bitmap, std::vector<uint8_t>(136, 0xFF));
    mark(k::save_area + 32, 64, 0x01);
    EXPECT_EQ(mem.u8(k::save_dirty_bitmap), 0xF9);
    mark(k::save_area + 32, 32, 0x100);   // low byte 0: sets again
    EXPECT_EQ(mem.u8(k::save_dirty_bitmap), 0xFB);

    mem.put_bytes(k::save_dirty_bitmap, std::vector<uint8_t>(136, 0));
    CallResult r = call(front_end_object_setup_8005F3F8).args(k::save_area + 32 * 17, 1u).reg(reg::t1, 0xFF).run();
    EXPECT_EQ(mem.u8(k::save_dirty_bitmap + 2), 0x02);
    EXPECT_EQ(r.gpr(reg::t1), 0u);
}

} // namespace
