// Wrecks and their respawn set-up, and the wreck tests of a physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamecode/main_b/path_points.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::wrecks;

namespace {

class WrecksTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        write_route_tables(mem, test_route());
        CollisionSpec spec;
        spec.nodes.push_back(one_cell({}));
        write_collision(mem, spec);
    }
    Car car(uint32_t index, bool player = true) {
        Car c = write_car(mem, index, {.player = player});
        mem.put_floats(c.record + cr::lead_point, {float(index), 2, 3});
        return c;
    }
};

TEST_F(WrecksTest, WreckIgnoredForFiveSecondsAfterTheMark) {
    struct Case {
        float clock, mark;
        bool wrecked;
        float mark_after;
    };
    const Case cases[] = {
        {10, 5.1f, false, 5.1f}, {10, 5.0f, true, 5.0f},
        {4.9f, 20, false, 0}, {5.0f, 20, true, 0},   // a mark ahead of the clock is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clock) + " after " + std::to_string(c.mark));
        Car wrecked = car(2);
        mem.put_f32(k::timer_game_time, c.clock);
        mem.put_f32(k::race_time_accum, c.mark);
        mem.put_u8(k::physics_snapshot_flag, 1);
        run(car_wreck_8006E1A8, 2, 0);
        EXPECT_EQ(mem.f32(k::race_time_accum), c.mark_after);
        EXPECT_EQ(mem.u8(wrecked.player + pr::wreck_state), c.wrecked ? 2 : 0);
        EXPECT_EQ(mem.u8(wrecked.player + pr::finish_state), c.wrecked ? 0xFF : 0);
        EXPECT_EQ(mem.f32(wrecked.record + cr::wreck_time), c.wrecked ? c.clock : 0.0f);
        const std::vector<float> respawn = c.wrecked ? std::vector<float>{2, 2, 3} : std::vector<float>(3, 0);
        EXPECT_EQ(mem.floats(wrecked.record + cr::respawn_point, 3), respawn);
        EXPECT_EQ(mem.u8(k::physics_snapshot_flag), c.wrecked ? 0 : 1) << "a car shown in a view clears the snapshot flag";
    }
}

TEST_F(WrecksTest, WreckStateSwitchTagRaceAndViewlessCars) {
    mem.put_f32(k::timer_game_time, 30);
    struct Case {
        const char* name;
        uint8_t state_switch, tag;
        int32_t cause;
        bool player;
        uint8_t finish, partner_wreck, snapshot_flag;
        float respawn_x;
    };
    const Case cases[] = {
        {"switch off", 0, 0, 1, true, 0xFF, 0, 0, 2},
        {"switch on, cause 0", 1, 0, 0, true, 0xFF, 0, 0, 2},
        {"switch on, cause 1", 1, 0, 1, true, 0, 0, 0, 2},
        {"tag race: own point, partner wreck", 0, 1, 1, true, 0xFF, 1, 0, 2},
        {"a car in no view keeps the snapshot flag", 0, 0, 1, false, 0xFF, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(3);
        Car wrecked = car(2, c.player);
        mem.put_u8(k::wreck_state_switch, c.state_switch);
        mem.put_u8(k::tag_switch, c.tag);
        mem.put_u8(k::physics_snapshot_flag, 1);
        run(car_wreck_8006E1A8, 2, c.cause);
        EXPECT_EQ(mem.u8(wrecked.player + pr::finish_state), c.finish);
        EXPECT_EQ(mem.u8(wrecked.record + cr::partner_wreck), c.partner_wreck);
        EXPECT_EQ(mem.u8(k::physics_snapshot_flag), c.snapshot_flag);
        EXPECT_EQ(mem.f32(wrecked.record + cr::respawn_point), c.respawn_x);
    }
    // Without the flag (a wreck by the tag partner) the car comes back at its partner's point.
    mem.put_u8(k::tag_switch, 1);
    Car partner = car(3), wrecked = car(2);
    run(car_wreck_physics_8006DE20, 2, wrecked.record, 0);
    EXPECT_EQ(mem.floats(wrecked.record + cr::respawn_point, 3), (std::vector<float>{3, 2, 3}));
    EXPECT_EQ(mem.u8(wrecked.record + cr::partner_wreck), 0);
    // Other modes change nothing but the snapshot flag.
    mem.put_u8(k::physics_snapshot_flag, 1);
    run(car_wreck_physics_8006DE20, 5, partner.record, 1);
    EXPECT_EQ(mem.f32(partner.record + cr::wreck_time), 0.0f);
    EXPECT_EQ(mem.u8(k::physics_snapshot_flag), 0);
}

TEST_F(WrecksTest, PlacementOnThePathFromTheCarsNodeOrTheFixedPoint) {
    // Background race off: node 1's main point 2, facing point 3 along +x; the node's lane point.
    Car placed = car(0);
    mem.record(placed.record).u16(cr::path_node, 1).u16(cr::next_path_node, 2).f32(cr::wreck_time, 9);
    run(car_wreck_physics_8006DE20, 0, placed.record, 0);
    EXPECT_EQ(mem.floats(placed.record + cr::respawn_point, 3), (std::vector<float>{0, 0, 200}));
    std::vector<float> m = mem.floats(placed.record + cr::respawn_orientation, 9);
    EXPECT_NEAR(m[6], 1, 1e-6f);
    EXPECT_NEAR(m[8], 0, 1e-6f);
    EXPECT_EQ(mem.s16(placed.player + pr::node_lane_point), 2);
    EXPECT_EQ(mem.f32(placed.record + cr::wreck_time), 0.0f);

    // Background race: the fixed point 3 lies at node 2 (main point 3); next node 1 over the lap;
    // the nearest lane point of that stretch is 5.
    mem.put_u8(k::background_race, 1);
    mem.put_u16(path_points::fixed_respawn_point, 3);
    Car background = car(0);
    run(car_wreck_physics_8006DE20, 0, background.record, 0);
    EXPECT_EQ(mem.s16(background.record + cr::path_node), 2);
    EXPECT_EQ(mem.s16(background.record + cr::next_path_node), 1);
    EXPECT_EQ(mem.s16(background.player + pr::respawn_lane_point), 5);
    EXPECT_EQ(mem.floats(background.record + cr::respawn_point, 3), (std::vector<float>{10, 0, 200}));

    // No node at or before the fixed point: the car's nodes stay.
    mem.put_u16(path_checkpoint::address(0) + path_checkpoint::crossings, 1);
    mem.put_u16(path_points::fixed_respawn_point, 0);
    Car unplaced = car(0);
    mem.record(unplaced.record).u16(cr::path_node, 7).u16(cr::next_path_node, 8);
    run(car_wreck_physics_8006DE20, 0, unplaced.record, 0);
    EXPECT_EQ(mem.s16(unplaced.record + cr::path_node), 7);
    EXPECT_EQ(mem.s16(unplaced.record + cr::next_path_node), 8);
}

class WreckTestsTest : public RaceCoreTest {
protected:
    Car car(bool player = false, uint8_t model = 0) {
        Car c = write_car(mem, 1, {.player = player, .car_model = model, .crash_threshold = 1000});
        mem.put_floats(c.record + cr::orientation, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        return c;
    }
};

TEST_F(WreckTestsTest, BumpLevelTakesTheHighestWheelAndMarksEachNewHighest) {
    for (uint32_t m = 0; m < 16; ++m) {
        mem.put_u16(k::bump_sound_table + 2 * m, uint16_t(100 + m));
    }
    struct Case {
        const char* name;
        std::array<float, 4> heights;
        int8_t ack;
        uint8_t surface;
        uint8_t level;
        uint16_t sound;
    };
    const Case cases[] = {
        {"levels 1, 3, 3, 2", {1.2f, 2.5f, 2.5f, 1.7f}, 0, 8, 3, 100 + 0b0011},
        {"levels 0, 0, 2, 3", {0.5f, 1.0f, 1.6f, 2.1f}, 0, 8, 3, 100 + 0b1100},
        {"the last bump not yet sounded", {1.2f, 2.5f, 2.5f, 1.7f}, 5, 8, 0, 0},
        {"another surface record", {1.2f, 2.5f, 2.5f, 1.7f}, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car tested = car();
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_f32(tested.record + cr::wheel_height + 4 * w, c.heights[w]);
        }
        mem.put_u8(tested.record + cr::bump_level_ack, uint8_t(c.ack));
        mem.put_u8(k::slot_surface_records + k::slot_surface_record_size * 1, c.surface);
        run(car_wreck_tests_800715E8, tested.record);
        EXPECT_EQ(mem.u8(tested.record + cr::bump_level), c.level);
        EXPECT_EQ(mem.u16(tested.record + cr::bump_sound), c.sound);
    }
}

TEST_F(WreckTestsTest, ForceSpeedAndSpinWreckPastTheirLimits) {
    struct Case {
        const char* name;
        Vector3 force;
        float speed, yaw_rate;
        bool player, invulnerable;
        uint8_t wrecked_before, wrecked;
    };
    const Case cases[] = {
        {"at rest", {0, 0, 0}, 0, 0, false, false, 0, 0},
        {"force 1000: at the threshold", {600, 0, 800}, 0, 0, false, false, 0, 0},
        {"force past the threshold", {600, 0, 801}, 0, 0, false, false, 0, 1},
        {"speed 400.0", {0, 0, 0}, 400.0f, 0, false, false, 0, 0},
        {"speed 400.01", {0, 0, 0}, 400.01f, 0, false, false, 0, 1},
        {"yaw rate 10.0", {0, 0, 0}, 0, 10.0f, false, false, 0, 0},
        {"yaw rate 10.01", {0, 0, 0}, 0, 10.01f, false, false, 0, 1},
        {"yaw rate -10.01", {0, 0, 0}, 0, -10.01f, false, false, 0, 1},
        {"invulnerable player: the flag is cleared", {0, 0, 0}, 401, 0, true, true, 1, 0},
        {"invulnerability spares players only", {0, 0, 0}, 401, 0, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car tested = car(c.player);
        mem.put_u8(k::player_invulnerable, c.invulnerable ? 1 : 0);
        mem.put_floats(tested.record + cr::force, {c.force[0], c.force[1], c.force[2]});
        mem.record(tested.record)
            .f32(cr::speed, c.speed)
            .f32(cr::angular_velocity + 4, c.yaw_rate)
            .u8(cr::wrecked, c.wrecked_before);
        run(car_wreck_tests_800715E8, tested.record);
        EXPECT_EQ(mem.u8(tested.record + cr::wrecked), c.wrecked);
        EXPECT_FLOAT_EQ(mem.f32(tested.record + cr::force_magnitude), std::hypot(c.force[0], c.force[1], c.force[2]));
    }
}

TEST_F(WreckTestsTest, StrikeFromBelowDamagesOnceAndTheRoofWrecksSlowCars) {
    const uint32_t damaged = 1u << race_core::damage_shift(4);
    struct Case {
        const char* name;
        std::array<float, 4> contact_y;
        uint32_t status;
        bool player;
        uint8_t model;
        uint8_t no_damage;
        float up_y, speed;
        uint32_t status_after;
        uint8_t wrecked, tipped;
    };
    const Case cases[] = {
        {"strike under wheel 2", {0, 0, -2001, 0}, 0, false, 0, 0, 1, 10, damaged, 0, 0},
        {"strike at the threshold", {0, 0, -2000, 0}, 0, false, 0, 0, 1, 10, 0, 0, 0},
        {"second strike", {-2500, 0, 0, 0}, damaged | 1, false, 0, 0, 1, 10, damaged | 1, 0, 0},
        {"model 21 takes no damage", {-2500, 0, 0, 0}, 0, false, 21, 0, 1, 10, 0, 0, 0},
        {"player spared by the switch", {-2500, 0, 0, 0}, 0, true, 0, 1, 1, 10, 0, 0, 0},
        {"computer car despite the switch", {-2500, 0, 0, 0}, 0, false, 0, 1, 1, 10, damaged, 0, 0},
        {"on the roof, fast", {-1500, -1500, 0, 0}, 0, false, 0, 0, -1, 150, 0, 0, 1},
        {"on the roof, slow", {-1500, -1500, 0, 0}, 0, false, 0, 0, -1, 50, 0, 1, 1},
        {"one wheel pressed", {-1500, 0, 0, 0}, 0, false, 0, 0, -1, 50, 0, 0, 0},
        {"upright, pressed", {-1500, -1500, 0, 0}, 0, false, 0, 0, 1, 50, 0, 0, 0},
        {"thrust car: one wheel and its own limit", {-1500, 0, 0, 0}, 0, false, 20, 0, 0.3f, 150, 0, 1, 1},
        {"thrust car on its roof at speed", {-1500, -1500, 0, 0}, 0, false, 20, 0, -1, 150, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_u8(k::player_no_damage, c.no_damage);
        Car tested = car(c.player, c.model);
        mem.record(tested.record).u32(cr::status_flags, c.status).f32(cr::speed, c.speed).u8(cr::tipped_over, 1);
        mem.put_f32(tested.record + cr::orientation + 16, c.up_y);
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_f32(tested.record + cr::wheel_contact_force + 12 * w + 4, c.contact_y[w]);
        }
        run(car_wreck_tests_800715E8, tested.record);
        EXPECT_EQ(mem.u32(tested.record + cr::status_flags), c.status_after);
        EXPECT_EQ(mem.u8(tested.record + cr::wrecked), c.wrecked);
        EXPECT_EQ(mem.u8(tested.record + cr::tipped_over), c.tipped);
    }
}

} // namespace
