// A race car's handling from the car tables (row by driver, class values and factor, mass,
// wheels and tyre curves) and its reset: start placement in a turned frame, the super speed
// cheat, the player reset rule and the pending respawns.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/handling_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;

namespace {

constexpr uint32_t resync_step = 0x8006722C, player_slot_reset = 0x80067D00, rows_rescale = 0x80069330;
constexpr uint32_t wheels_update = 0x800703EC, body_vectors_update = 0x8006942C, position_words_update = 0x80069254;

uint32_t car_class_entry(uint32_t id) { return boot_layout::car_table_entry(boot_layout::car_tables + 0x5210, 1, 0, id); }

class CarSetupTest : public GameCodeTest {
protected:
    // Race car `index` of car id 5 with car number `index`, driven by a player or the computer.
    uint32_t car(uint32_t index, bool player, float forward_speed = 0) {
        const uint32_t c = car_record::address(index);
        mem.record(c).u16(0x7E0, uint16_t(index)).u16(0x7E2, uint16_t(index)).u8(0x7E8, player ? 2 : 1).u8(0x7EA, 5)
            .f32(0x03C, forward_speed).f32(0x624, 1.25f);
        return c;
    }
};

TEST_F(CarSetupTest, HandlingReadsTheDriversRowAndTheClassValues) {
    write_handling(mem);
    struct Case {
        bool player;
        int8_t cheat;
        float mass, collision, crash, factor, value_a, value_b;
        uint8_t rim, split;
        uint32_t curve;
    };
    const Case cases[] = {
        // Computer car: row 0 whatever its number; class 9 (factor 0.5).
        {false, 0, 200, 7, 11, 0.5f, 1.5f, 3, 4, 1, 0x80700001},
        // Player car number 2: row 3, setting 0.5 above row 0; class 10 (0.75); both class sums
        // negative, so 0.0.
        {true, 0, 210, 507, 61, 0.75f, 0, 0, 7, 0, 0x80700002},
        // The mass cheat adds cheat x 1000 / divisor to the base.
        {false, 5, 210, 7, 11, 0.5f, 1.5f, 3, 4, 1, 0x80700001},
    };
    for (const Case& k : cases) {
        mem.put_u8(0x8010C179, uint8_t(k.cheat));
        const uint32_t c = car(2, k.player);
        run(car_handling_setup_8008DBA0, c);
        SCOPED_TRACE(k.player ? "player" : "computer");
        EXPECT_EQ(mem.f32(c + 0x5B0), k.mass);
        EXPECT_EQ(mem.f32(c + 0x5AC), 32 * k.mass) << "weight";
        EXPECT_EQ(mem.f32(c + 0x5B4), k.collision);
        EXPECT_EQ(mem.f32(c + 0x644), k.crash);
        EXPECT_EQ(mem.f32(c + 0x5A8), k.factor);
        EXPECT_EQ(mem.f32(c + 0x5A0), k.value_a);
        EXPECT_EQ(mem.f32(c + 0x5A4), k.value_b);
        EXPECT_EQ(mem.u8(c + 0x59E), k.rim);
        EXPECT_EQ(mem.u8(c + 0x59C), k.split);
        EXPECT_EQ(mem.u8(c + 0x59D), k.split);
        EXPECT_EQ(mem.u32(c + 0x3FC), k.curve);
        EXPECT_EQ(mem.u32(c + 0x400), 0x800CAB4Cu);
    }
}

TEST_F(CarSetupTest, ClassFactorByClassWithTheAddedClasses) {
    write_handling(mem);
    const std::pair<int8_t, float> cases[] = {{0, 0.0f}, {8, 0.0f}, {9, 0.5f}, {10, 0.75f}, {11, -0.25f}, {12, -0.5f}};
    for (auto [cls, factor] : cases) {
        mem.put_u8(car_class_entry(5), uint8_t(cls));
        EXPECT_EQ(call(car_class_factor_get_8008DAA0).args(0u, 5u).run().single(0), factor) << int(cls);
    }
    // An added class reads entry 4 of the offset table rather than past the table's end.
    mem.put_f32(0x800C0DF0 + 16, 0.25f);
    mem.put_f32(0x800C0DF0 + 44, 100.0f);
    mem.put_u8(car_class_entry(5), 11);
    EXPECT_EQ(call(car_class_value_a_get_8008D984).args(0u, 5u).run().single(0), 1.25f);
}

TEST_F(CarSetupTest, WheelsTakeTheirGeometryTyreCurvesAndGrip) {
    const Handling h = write_handling(mem, {.axle_front = 6, .axle_rear = 8});
    const uint32_t c = car(0, false, 10);
    run(car_handling_setup_8008DBA0, c);
    EXPECT_EQ(mem.u32(c), h.car_type_data);
    EXPECT_EQ(mem.f32(c + 0x5B8), 9.0f) << "wheelbase";
    EXPECT_EQ(mem.floats(c + 0xE8, 12), (std::vector<float>{3, 1, 6, -3, 1, 6, 3, 1, -8, -3, 1, -8}));
    EXPECT_FLOAT_EQ(mem.f32(c + 0x658), std::sqrt(74.0f));
    const float weight = 6400;
    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t r = c + 0x424 + 92 * w;
        SCOPED_TRACE(w);
        EXPECT_EQ(mem.floats(r, 6), mem.floats(h.wheel_params[w], 6));
        // A front wheel carries the share of the rear axle's distance (stored negated), a rear
        // wheel that of the front axle's.
        const float position = w < 2 ? 5.0f : 4.0f;
        const float load = position * weight / 9.0f * 0.5f;
        EXPECT_EQ(mem.f32(r + 0x18), load);
        EXPECT_EQ(mem.f32(r + 0x20), 20.0f / load);
        EXPECT_EQ(mem.f32(r + 0x34), 1.0f / 1.5f);
        EXPECT_EQ(mem.f32(r + 0x40), 4.0f);
        EXPECT_EQ(mem.f32(r + 0x48), 5.0f) << "spin rate: speed / radius";
        EXPECT_EQ(mem.f32(c + 0x3C0 + 4 * w), 0.5f * (1.5f * weight));
    }
    EXPECT_EQ(mem.f32(c + 0x408), 0.4f);
    EXPECT_EQ(mem.floats(c + 0x2C0, 3), (std::vector<float>{0, -weight, 0}));
    EXPECT_EQ(mem.f32(c + 0x3A4), 135.0f);
    const float second = 2.0f * 3.0f / (weight * (-5.0f / 9.0f));
    EXPECT_EQ(mem.f32(c + 0x3A8), second);
    EXPECT_EQ(mem.f32(c + 0x3AC), second * 1.25f / 2.0f);
}

TEST_F(CarSetupTest, PlacementPutsBodyAndWheelsAtTheStartPose) {
    write_handling(mem);
    const uint32_t c = car(1, false);
    run(car_handling_setup_8008DBA0, c);
    // A quarter turn: rows (0, 0, -1), (0, 1, 0), (1, 0, 0).
    const std::vector<float> turned{0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (uint32_t k = 0; k < 9; ++k) mem.put_f32(c + 0x6E4 + 4 * k, turned[k]);
    mem.put_floats(c + 0x6D8, {10, 2, 30});
    mem.put_floats(c + 0x708, {0, 1, 2});
    run(car_place_at_start_8008C9A8, c);
    const uint32_t object = player_record::address(1);
    EXPECT_EQ(mem.floats(c + 0x2CC, 9), turned);
    EXPECT_EQ(mem.floats(c + 0x7BC, 9), turned);
    EXPECT_EQ(mem.floats(object + 0x24, 9), turned);
    const std::vector<float> body{12, 3, 30};
    for (uint32_t at : {c + 0x224, c + 0x75C, c + 0x7B0, object}) EXPECT_EQ(mem.floats(at, 3), body);
    // Wheel 0: body point (-2, -1, 4) and mount (3, 1, 6) turned and added to the body.
    EXPECT_EQ(mem.floats(c + 0x230, 3), (std::vector<float>{16, 2, 32}));
    EXPECT_EQ(mem.floats(c + 0x260, 3), (std::vector<float>{18, 4, 27}));
    EXPECT_EQ(mem.floats(c + 0x290, 3), (std::vector<float>{18, 4, 27}));
    for (uint32_t w = 0; w < 4; ++w) {
        EXPECT_EQ(mem.u16(c + 0x60C + 2 * w), 8u);
        EXPECT_EQ(mem.u32(c + 0x5FC + 4 * w), 8u);
    }
}

TEST_F(CarSetupTest, ResetClearsTheWreckAndResetsTheDriversPlayer) {
    write_handling(mem);
    FakeRoutine& resync = fakes.at(resync_step);
    FakeRoutine& player_reset = fakes.at(player_slot_reset);
    struct Case {
        uint8_t slot0_car, slot1_car;
        int16_t players;
        int expected;   // the player reset, -1 for none
    };
    const Case cases[] = {{3, 0, 1, 0}, {3, 3, 2, 0}, {1, 3, 2, 1}, {1, 3, 1, -1}, {1, 2, 2, -1}};
    for (const Case& k : cases) {
        mem.put_u8(0x800C2140, k.slot0_car);
        mem.put_u8(0x800C2168, k.slot1_car);
        mem.put_u16(0x8010C3E2, uint16_t(k.players));
        const uint32_t c = car(3, true, 40);
        mem.put_u8(c + 0x648, 1);
        mem.put_u8(player_record::address(3) + 0x342, 2);
        const std::size_t before = player_reset.count();
        run(car_dynamics_reset_8008E050, c);
        EXPECT_EQ(resync.last().a(0), 3u);
        if (k.expected < 0) {
            EXPECT_EQ(player_reset.count(), before);
        } else {
            ASSERT_EQ(player_reset.count(), before + 1);
            EXPECT_EQ(player_reset.last().a(0), uint32_t(k.expected));
        }
        EXPECT_EQ(mem.u8(c + 0x648), 0);
        EXPECT_EQ(mem.u8(player_record::address(3) + 0x342), 0);
        EXPECT_EQ(mem.f32(c + 0x03C), 0.0f);
        EXPECT_EQ(mem.f32(c + 0x424 + 0x48), 0.0f) << "the reset clears the speed before the spin rate";
        EXPECT_EQ(mem.s16(c + 0x738), 1) << "gear";
        EXPECT_EQ(mem.f32(c + 0x624), 1.25f);
    }
}

TEST_F(CarSetupTest, SuperSpeedRescalesTheStartOrientation) {
    write_handling(mem);
    FakeRoutine& rescale = fakes.at(rows_rescale);
    fakes.at(resync_step);
    fakes.at(player_slot_reset);
    const uint32_t c = car(0, false);
    mem.put_floats(c + 0x6E4, {0, 0, -1, 0, 1, 0, 1, 0, 0});
    run(car_dynamics_reset_8008E050, c);
    EXPECT_EQ(rescale.count(), 0u);
    EXPECT_EQ(mem.floats(c + 0x2CC, 9), mem.floats(c + 0x6E4, 9));
    mem.put_u8(0x80111950, 1);
    run(car_dynamics_reset_8008E050, c);
    ASSERT_EQ(rescale.count(), 1u);
    EXPECT_EQ(rescale.last().a(0), c);
}

TEST_F(CarSetupTest, PendingRespawnsRestartFromTheRespawnPose) {
    write_handling(mem);
    for (uint32_t routine : {resync_step, player_slot_reset, wheels_update, body_vectors_update, position_words_update}) {
        fakes.at(routine);
    }
    mem.put_u8(0x8010C15A, 3);
    const uint32_t untouched = car(0, false, 7);
    mem.put_u16(untouched + 0x6C8, 0xFFFF);
    for (uint32_t i : {1u, 2u}) {
        const uint32_t c = car(i, false);
        mem.record(c).u16(0x6C8, 0xFFFE).u32(0x6C0, i == 1 ? 30u : 0u).f32(0x664, 100.0f + float(i));
        mem.put_floats(c + 0x67C, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
    run(cars_respawn_pending_8008E258);
    EXPECT_EQ(mem.f32(untouched + 0x03C), 7.0f);
    EXPECT_EQ(mem.u16(untouched + 0x3DA), 0u);
    for (uint32_t i : {1u, 2u}) {
        const uint32_t c = car_record::address(i);
        const float speed = i == 1 ? 30.0f : 0.0f;
        SCOPED_TRACE(i);
        EXPECT_EQ(mem.s16(c + 0x6C8), -1);
        EXPECT_EQ(mem.f32(c + 0x6D8), 100.0f + float(i));
        EXPECT_EQ(mem.f32(c + 0x03C), speed);
        EXPECT_EQ(mem.f32(c + 0x090 + 24), speed);
        EXPECT_EQ(mem.f32(c + 0x424 + 92 * 3 + 0x48), speed / 2.0f);
        for (uint32_t field : {0x738u, 0x3E0u, 0x3DEu}) EXPECT_EQ(mem.s16(c + field), 2);
        for (uint32_t field : {0x3DAu, 0x3DCu, 0x71Cu}) EXPECT_EQ(mem.s16(c + field), 1);
    }
}

} // namespace
