// The push that parts two touching cars and the damage of the struck side.
#include <gtest/gtest.h>

#include "gamecode/main_b/collision_damage.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace k = gamecode::collision_damage;

namespace {

class CollisionDamageTest : public RaceCoreTest {};

TEST_F(CollisionDamageTest, PairPushIsEqualAndOppositeInEachCarsOwnFrame) {
    // Car B's frame is turned a quarter about y: its x row is world -z, its z row world x.
    const Matrix3 turned{0, 0, -1, 0, 1, 0, 1, 0, 0};
    struct Case {
        Vector3 d;
        bool a_first;
        std::vector<float> on_a, on_b;
    };
    const Case cases[] = {
        {{3, 0, 4}, true, {300, 0, 400}, {400, 0, -300}},   // 500 along d
        {{3, 0, 4}, false, {300, 0, 400}, {400, 0, -300}},  // the pair given the other way round
        {{0, 0, 0}, true, {250, 0, 0}, {0, 0, -250}},       // one spot: the fixed push along x
        {{0.05f, 0, 0.05f}, true, {250, 0, 0}, {0, 0, -250}},
    };
    for (const Case& c : cases) {
        Car a = write_car(mem, 0), b = write_car(mem, 1, {.orientation = turned});
        uint32_t d = mem.new_floats({c.d[0], c.d[1], c.d[2]});
        run(car_pair_push_8006B96C, a.record, c.a_first ? a.record : b.record, c.a_first ? b.record : a.record, d);
        EXPECT_EQ(mem.floats(a.record + cr::collision_force, 3), c.on_a);
        EXPECT_EQ(mem.floats(b.record + cr::collision_force, 3), c.on_b);
    }
}

TEST_F(CollisionDamageTest, StruckSideGetsLevelOneOnceAboveTheThreshold) {
    auto side_bits = [](uint32_t side, uint32_t level) { return level << race_core::damage_shift(side); };
    struct Case {
        const char* name;
        Vector3 force;
        int32_t side;
        uint32_t status;
        uint8_t model = 0;
        bool player = false;
        uint32_t switch_address = 0;   // a no-damage switch set, or 0
        uint32_t expected;
    };
    const Case cases[] = {
        {"just below the threshold", {0, 0, 999.99f}, -1, 1, 0, false, 0, 1},
        {"at the threshold", {0, 0, 1000}, -1, 1, 0, false, 0, 1 | side_bits(2, 1)},
        {"force (-5, 0, 3): side 2", {-5000, 0, 3000}, -1, 0, 0, false, 0, side_bits(2, 1)},
        {"force (5, 0, -3): side 1", {5000, 0, -3000}, -1, 0, 0, false, 0, side_bits(1, 1)},
        {"named side", {-5000, 0, -3000}, 3, 0, 0, false, 0, side_bits(3, 1)},
        {"from above beats a named side", {100, -5000, 200}, 0, 0, 0, false, 0, side_bits(4, 1)},
        {"side already at 1", {-5000, 0, 3000}, -1, side_bits(2, 1), 0, false, 0, side_bits(2, 1)},
        {"side at 2 stays", {-5000, 0, 3000}, -1, side_bits(2, 2), 0, false, 0, side_bits(2, 2)},
        {"car model 20", {-5000, 0, 3000}, -1, 0, 20, false, 0, 0},
        {"car model 18", {-5000, 0, 3000}, -1, 0, 18, false, 0, 0},
        {"player spared by switch a", {-5000, 0, 3000}, -1, 0, 0, true, k::no_damage_a, 0},
        {"player spared by switch b", {-5000, 0, 3000}, -1, 0, 0, true, k::no_damage_b, 0},
        {"computer car with a switch", {-5000, 0, 3000}, -1, 0, 0, false, k::no_damage_a, side_bits(2, 1)},
        {"player without switches", {-5000, 0, 3000}, -1, 0, 0, true, 0, side_bits(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_u8(k::no_damage_a, 0);
        mem.put_u8(k::no_damage_b, 0);
        if (c.switch_address != 0) {
            mem.put_u8(c.switch_address, 1);
        }
        Car car = write_car(mem, 2, {.player = c.player, .car_model = c.model});
        mem.put_floats(car.record + cr::collision_force, {c.force[0], c.force[1], c.force[2]});
        mem.put_u32(car.record + cr::status_flags, c.status);
        run(car_collision_damage_8006B730, car.record, c.side);
        EXPECT_EQ(mem.u32(car.record + cr::status_flags), c.expected);
    }
}

} // namespace
