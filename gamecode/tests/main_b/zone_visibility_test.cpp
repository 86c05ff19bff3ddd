// Zone visibility of a view: the zone search (first of equal distances, the height penalty), the
// groups each zone's masks show over 64 and 128 groups, forced and hidden groups, the turning
// groups of track 5 and the tracks past the game's twelve.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/model_drawing.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace ir = gamecode::instance_record;
namespace reg = ozarur::reg;
namespace zv = gamecode::zone_visibility;

namespace {

constexpr uint32_t track3_masks = 0x800C7788;

struct Zone {
    float origin[3];
    float low[3], high[3];
    int16_t next;
};

class ZoneVisibilityTest : public GameCodeTest {
protected:
    uint32_t zones = 0;
    int16_t first = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        write_math_constants(mem);
        mem.put_floats(zv::rotate_dead_band, {-0.001f, 0.001f});
        // Zones 0 and 1 overlap around the origin (same distance); zone 2 far off.
        zones = write_zones({{{0, 0, 0}, {-10, -5, -10}, {10, 20, 10}, 1},
                             {{0, 0, 0}, {-20, -5, -20}, {20, 20, 20}, 2},
                             {{100, 0, 0}, {-10, -5, -10}, {10, 20, 10}, -1}});
        InstanceTree tree(mem);
        first = tree.add(0);
        for (int g = 1; g < 130; ++g) tree.add(0);
        mem.put_u16(zv::first_group_instance, uint16_t(first));
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        GameCodeTest::TearDown();
    }
    uint32_t write_zones(const std::vector<Zone>& list) {
        uint32_t at = mem.alloc(100 * uint32_t(list.size()));
        for (uint32_t n = 0; n < list.size(); ++n) {
            const Zone& z = list[n];
            uint32_t r = at + 100 * n;
            mem.put_floats(r + zv::zone_origin, {z.origin[0], z.origin[1], z.origin[2]});
            mem.put_u16(r + zv::zone_next, uint16_t(z.next));
            mem.put_floats(r + zv::zone_box_min, {z.low[0], z.low[1], z.low[2]});
            mem.put_floats(r + zv::zone_box_max, {z.high[0], z.high[1], z.high[2]});
        }
        mem.put_u32(zv::zone_records, at);
        return at;
    }
    void masks(uint32_t table, uint32_t zone, uint64_t low, uint64_t high) {
        mem.put_words(table + 16 * zone, {uint32_t(low >> 32), uint32_t(low), uint32_t(high >> 32), uint32_t(high)});
    }
    bool shown(int g) { return !(mem.u32(ir::address(first + g)) & ir::mark_all_views); }
    void update(float x, float y, float z, uint32_t force = 0) {
        run(view_zone_update_8007C27C, 0u, mem.new_floats({x, y, z}), force);
    }
};

TEST_F(ZoneVisibilityTest, ZoneSearchKeepsTheFirstOfEqualDistancesAndPenalisesHeight) {
    uint32_t result = mem.new_words({uint32_t(-1)}), best = mem.alloc(4), steps = mem.new_words({0}), index = mem.alloc(4);
    call(zone_find_8007C06C).args(zones, mem.new_floats({3, 0, 4}), result, best).reg(reg::t0, steps).reg(reg::t1, index).run();
    EXPECT_EQ(mem.s32(result), 0);
    EXPECT_EQ(mem.f32(best), 5.0f);
    EXPECT_EQ(mem.s32(steps), 3);
    // Above 0.75 of the box's height the height over its floor is added: zone 1 (floor -5)
    // and zone 0 tie again, the first is kept.
    mem.put_u32(result, uint32_t(-1));
    mem.put_u32(steps, 0);
    call(zone_find_8007C06C).args(zones, mem.new_floats({3, 16, 4}), result, best).reg(reg::t0, steps).reg(reg::t1, index).run();
    EXPECT_EQ(mem.s32(result), 0);
    EXPECT_EQ(mem.f32(best), 5.0f + 21.0f);
    // Only zone 1 holds (15, 0, 0).
    mem.put_u32(result, uint32_t(-1));
    mem.put_u32(steps, 0);
    call(zone_find_8007C06C).args(zones, mem.new_floats({15, 0, 0}), result, best).reg(reg::t0, steps).reg(reg::t1, index).run();
    EXPECT_EQ(mem.s32(result), 1);
    EXPECT_EQ(mem.s32(index), 1);
}

TEST_F(ZoneVisibilityTest, MasksShowGroupsPerZoneOver128Groups) {
    mem.put_u8(zv::track_number, 3);
    mem.put_u8(zv::group_counts + 3, 130);   // more than the two masks hold: 128
    masks(track3_masks, 0, 1ull << 0 | 1ull << 63, 1ull << 0 | 1ull << 63);
    masks(track3_masks, 2, 1ull << 5, 0);
    masks(zv::no_zone_mask, 0, 1ull << 7, 0);
    struct Case {
        float x;
        std::vector<int> visible;
    };
    const Case cases[] = {{0, {0, 63, 64, 127}}, {100, {5}}, {500, {7}}};
    for (const Case& c : cases) {
        update(c.x, 0, 0);
        std::vector<int> got;
        for (int g = 0; g < 130; ++g) {
            if (shown(g)) got.push_back(g);
        }
        std::vector<int> expected = c.visible;
        expected.push_back(128);   // past the count: never touched
        expected.push_back(129);
        EXPECT_EQ(got, expected) << c.x;
    }
    // Forced: every group shown, unless every group is to be hidden.
    update(500, 0, 0, 1);
    EXPECT_TRUE(shown(100));
    mem.put_u8(zv::hide_all_groups, 1);
    update(500, 0, 0, 1);
    EXPECT_FALSE(shown(7));
}

TEST_F(ZoneVisibilityTest, TrackFiveTurnsItsGroupsUnlessPausedAndLaterTracksTakeTheNoZoneRecord) {
    mem.put_u8(zv::track_number, 5);
    mem.put_u8(zv::group_counts + 5, 2);
    mem.put_words(zv::turning_mask, {0, 2, 0, 0});   // group 1 turns
    mem.put_f32(zv::turn_angle, 0.5f);
    uint32_t turning = mem.u32(ir::address(first + 1) + ir::transform);
    mem.put_u8(zv::pause_flag, 1);
    update(0, 0, 0);
    EXPECT_EQ(mem.f32(turning), 1.0f);
    mem.put_u8(zv::pause_flag, 0);
    update(0, 0, 0);
    EXPECT_NEAR(mem.f32(turning), std::cos(0.5), 1e-6);
    EXPECT_NEAR(mem.f32(turning + 8), -std::sin(0.5), 1e-6);
    EXPECT_EQ(mem.f32(mem.u32(ir::address(first) + ir::transform)), 1.0f);

    // A track past the game's twelve: the no-zone record, even inside a zone.
    mem.put_u8(zv::track_number, 20);
    mem.put_u8(zv::group_counts + 20, 2);
    masks(zv::no_zone_mask, 0, 2, 0);
    update(0, 0, 0);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
}

} // namespace
