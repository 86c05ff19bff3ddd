// Polygon records: filling and refilling a record, texture coordinates from the image's size
// with the mirrored corners, the pool's free records, and its bound.
#include <gtest/gtest.h>

#include "gamecode/main_a/polygon_records.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace pr = gamecode::polygon_record;

namespace {

class PolygonRecordsTest : public GameCodeTest {
protected:
    uint32_t points = 0, colour = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        // Bank 0: a 16 x 8 image at index 3 (handle 3).
        write_image_bank(mem, 0, {{"A", 4, 4}, {"B", 4, 4}, {"C", 4, 4}, {"D", 16, 8}});
        points = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        colour = mem.new_words({0x11223344});
    }
    uint32_t vertex(uint32_t record, uint32_t i) const { return record + pr::vertices + pr::vertex_size * i; }
    std::pair<int16_t, int16_t> st(uint32_t record, uint32_t i) const {
        return {mem.s16(vertex(record, i) + pr::vertex_s), mem.s16(vertex(record, i) + pr::vertex_t)};
    }
    CallResult set(uint32_t record, uint32_t count, uint32_t pts, int32_t handle, uint32_t col, uint32_t flags) {
        return call(polygon_set_80053D28).args(record, count, pts, handle, col, flags).caller_word(12, 0).run();
    }
};

TEST_F(PolygonRecordsTest, TextureCoordinatesFollowTheImageAndTheMirroredCorners) {
    const uint32_t record = pr::address(5);
    struct Case {
        uint8_t mirrored_track;
        uint32_t flags;
        std::pair<int16_t, int16_t> corners[4];
    };
    const Case cases[] = {
        {0, 0x80, {{1008, 496}, {496, 496}, {496, 240}, {1008, 240}}},
        {1, 0x01, {{1008, 496}, {496, 496}, {496, 240}, {1008, 240}}},
        {1, 0x80, {{496, 496}, {1008, 496}, {1008, 240}, {496, 240}}},   // slots 4..7
    };
    for (const Case& c : cases) {
        mem.put_u8(pr::track_mirrored, c.mirrored_track);
        CallResult r = set(record, 4, points, 3, colour, c.flags);
        EXPECT_EQ(r.v0(), 4u);
        EXPECT_EQ(r.stack_word(12), 3u) << "the handle's home slot";
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(st(record, i), c.corners[i]) << "vertex " << i << " flags " << c.flags;
        }
    }
    // Points are scaled by 16, the colour goes to every vertex.
    EXPECT_EQ(mem.floats(vertex(record, 2), 3), (std::vector<float>{112, 128, 144}));
    EXPECT_EQ(mem.u32(vertex(record, 3) + pr::vertex_color), 0x11223344u);
    EXPECT_EQ(mem.u16(record + pr::flags), 0x80u);
}

TEST_F(PolygonRecordsTest, RefillKeepsWhatItIsNotGiven) {
    const uint32_t record = pr::address(0);
    set(record, 3, points, 3, colour, 0x4000);
    // 0x4000: x and y copied as they are, z untouched.
    EXPECT_EQ(mem.floats(vertex(record, 1), 3), (std::vector<float>{4, 5, 0}));

    const uint32_t other = mem.new_words({0xAABBCCDD});
    EXPECT_EQ(set(record, 0, 0, -2, other, 0).v0(), 3u) << "count 0 keeps 3";
    EXPECT_EQ(mem.s16(record + pr::image_handle), 3);
    EXPECT_EQ(mem.u16(record + pr::flags), 0x4000u);
    EXPECT_EQ(mem.u32(vertex(record, 2) + pr::vertex_color), 0xAABBCCDDu);
    EXPECT_EQ(mem.u32(vertex(record, 3) + pr::vertex_color), 0u) << "only the record's three vertices";
    EXPECT_EQ(mem.floats(vertex(record, 1), 2), (std::vector<float>{4, 5}));

    // -1 removes the image: the coordinates stay as they were.
    mem.put_u16(vertex(record, 0) + pr::vertex_s, 77);
    set(record, 1, 0, -1, 0, 0);
    EXPECT_EQ(mem.s16(record + pr::image_handle), -1);
    EXPECT_EQ(mem.s16(vertex(record, 0) + pr::vertex_s), 77);

    mem.put_u16(record + pr::vertex_count, 0);
    EXPECT_EQ(set(record, 0, points, 3, colour, 0).v0(), 0u);
}

TEST_F(PolygonRecordsTest, BatchTakesTheFirstFreeRecordAndStopsAtTheEndOfThePool) {
    CallResult first = call(polygon_set_batch_80054010).args(4u, points, 3, colour, 0x201u).run();
    EXPECT_EQ(first.v0(), pr::address(0));
    EXPECT_EQ(mem.u16(pr::address(0) + pr::flags), 0x201u);
    EXPECT_EQ(st(pr::address(0), 1), (std::pair<int16_t, int16_t>{496, 496}));
    run(polygon_set_batch_80054010, 3u, points, -1, colour, 0x1u);
    run(polygon_set_batch_80054010, 3u, points, -1, colour, 0x1u);
    EXPECT_EQ(mem.s32(pr::polygon_count), 3);

    // A freed record below the count is taken before the pool grows.
    call(polygon_flags_clear_80053CE4).args(pr::address(1), 0xFFFFu).run();
    EXPECT_EQ(run(polygon_set_batch_80054010, 3u, points, -1, 0u, 0x2u).v0(), pr::address(1));
    EXPECT_EQ(mem.s32(pr::polygon_count), 3);
    EXPECT_EQ(mem.s32(pr::polygon_count_peak), 3);

    // All 1024 in use: 0, and nothing written past the pool (the overlay lists follow it).
    for (uint32_t r = 0; r < pr::capacity; ++r) {
        mem.put_u16(pr::address(r) + pr::flags, 1);
    }
    mem.put_u32(pr::polygon_count, pr::capacity);
    mem.put_u32(pr::address(pr::capacity), 0x5A5A5A5A);
    EXPECT_EQ(run(polygon_set_batch_80054010, 4u, points, 3, colour, 0x1u).v0(), 0u);
    EXPECT_EQ(mem.s32(pr::polygon_count), int32_t(pr::capacity));
    EXPECT_EQ(mem.u32(pr::address(pr::capacity)), 0x5A5A5A5Au);
    EXPECT_EQ(mem.u32(pr::address(pr::capacity) + 4), 0u);
}

TEST_F(PolygonRecordsTest, OneLineWriters) {
    const uint32_t record = pr::address(2);
    mem.record(record).u16(pr::vertex_count, 4).u16(pr::flags, 0x0101);
    auto flags_after = [&](GameFunction* routine, uint32_t a1) {
        CallResult r = call(routine).args(record, a1).caller_word(4, 0).run();
        return std::pair{mem.u16(record + pr::flags), r.stack_word(4)};
    };
    EXPECT_EQ(flags_after(polygon_flags_set_80053CD0, 0x12004u), (std::pair<uint16_t, uint32_t>{0x2105, 0x12004}));
    EXPECT_EQ(flags_after(polygon_flags_clear_80053CE4, 0x0100u), (std::pair<uint16_t, uint32_t>{0x2005, 0x0100}));
    run(polygon_bit15_set_80053D0C, record);
    EXPECT_EQ(mem.u16(record + pr::flags), 0xA005u);
    run(polygon_bit15_clear_80053CFC, record);
    EXPECT_EQ(mem.u16(record + pr::flags), 0x2005u);
    EXPECT_EQ(call(polygon_tag_set_80053D1C).args(record, 0x1FFFEu).caller_word(4, 0).run().stack_word(4), 0x1FFFEu);
    EXPECT_EQ(mem.s16(record + pr::tag), -2);
    run(polygon_clear_80053CC8, record);
    EXPECT_EQ(mem.s16(record + pr::vertex_count), 0);
    EXPECT_EQ(mem.u16(record + pr::flags), 0x2005u) << "a cleared record stays taken";
}

} // namespace
