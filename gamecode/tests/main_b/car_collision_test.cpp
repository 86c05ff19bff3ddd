// The car-car collision response on two box cars (corners at x +-3, z +-5): the forces in the
// struck car's frame and their shares, the side force of a corner by the side, the wreck rules,
// the tag race and the flag handed over on contact, and the push of a deep overlap.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/car_collision.hpp"
#include "gamecode/main_b/object_contacts.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::car_collision;

namespace {

constexpr uint32_t car_wreck = 0x8006E1A8, sound_effect_play = 0x80064908, car_collision_damage = 0x8006B730;
constexpr uint32_t game_mode = 0x8010C0D0;

// The damage level of a side in `status_flags` (the race constants' two bits per side).
uint32_t damage_level(const GameMemory& mem, uint32_t car, uint32_t side) {
    return (mem.u32(car + cr::status_flags) >> race_core::damage_shift(side)) & 3;
}

class CarCollisionTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        fakes.at(sound_effect_play);
        mem.put_f32(k::side_factor_left, 40000);
        mem.put_f32(k::side_factor_right, 40000);
    }
    // The striker's collision with the struck car; a0 is the striker.
    void collide(const Car& striker, const Car& struck, Vector3 corner) {
        const std::vector<float> s = mem.floats(striker.record + cr::lead_point, 3);
        const std::vector<float> t = mem.floats(struck.record + cr::lead_point, 3);
        const uint32_t separation = mem.new_floats({s[0] - t[0], s[1] - t[1], s[2] - t[2]});
        const uint32_t p = mem.new_floats({corner[0], corner[1], corner[2]});
        call(car_car_collision_8006E2A8).args(striker.record, striker.record, struck.record, separation, p, 5.0f).run();
    }
    std::vector<float> force(const Car& c) { return mem.floats(c.record + cr::collision_force, 3); }
};

TEST_F(CarCollisionTest, ForcesInTheStruckCarsFrameSharedByMass) {
    const Matrix3 facing_x{0, 0, -1, 0, 1, 0, 1, 0, 0};  // forward along world x
    struct Case {
        const char* name;
        Matrix3 struck_orientation;
        Vector3 striker_at, striker_velocity, corner;
        float striker_mass, struck_mass;
        std::vector<float> striker_force, struck_force;
    };
    const Case cases[] = {
        {"slow nose into tail: at least 4000", identity_matrix, {0, 0, -9}, {0, 0, 1}, {3, 0, -4}, 3000, 3000,
         {0, 0, -4000}, {0, 0, 4000}},
        {"faster: 2000 per unit of closing speed", identity_matrix, {0, 0, -9}, {0, 0, 5}, {3, 0, -4}, 3000, 3000,
         {0, 0, -10000}, {0, 0, 10000}},
        {"into the nose from ahead", identity_matrix, {0, 0, 9}, {0, 0, 0}, {3, 0, 4}, 3000, 3000,
         {0, 0, 4000}, {0, 0, -4000}},
        {"the lighter car takes the larger share", identity_matrix, {0, 0, -9}, {0, 0, 1}, {3, 0, -4}, 3000, 1000,
         {0, 0, -2000}, {0, 0, 6000}},
        {"vertical closing speed", identity_matrix, {0, 0, -9}, {0, -2, 1}, {3, 0, -4}, 3000, 3000,
         {0, 200, -4000}, {0, -200, 4000}},
        {"struck car facing x: each force in its own car's frame", facing_x, {-9, 0, 0}, {1, 0, 0}, {0, 0, -4}, 3000, 3000,
         {-4000, 0, 0}, {0, 0, 4000}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Car struck = box_car(1, {0, 0, 0});
        for (uint32_t i = 0; i < 9; ++i) {
            mem.put_f32(struck.record + cr::orientation_copy + 4 * i, t.struck_orientation[i]);
        }
        Car striker = box_car(0, t.striker_at);
        mem.put_floats(striker.record + cr::velocity, {t.striker_velocity[0], t.striker_velocity[1], t.striker_velocity[2]});
        mem.put_f32(striker.record + cr::collision_mass, t.striker_mass);
        mem.put_f32(struck.record + cr::collision_mass, t.struck_mass);
        collide(striker, struck, t.corner);
        expect_near(force(striker), t.striker_force, 0.05f);
        expect_near(force(struck), t.struck_force, 0.05f);
    }
}

TEST_F(CarCollisionTest, ACornerBySideGetsNoZForceAndAnXForceGrowingWithItsDepthSquared) {
    struct Case {
        float striker_x, corner_x, struck_force_x;
    };
    const Case cases[] = {
        {-5.5f, -2.5f, 10000},   // 0.5 in from the left side: 0.25 x 40000
        {-5.0f, -2.0f, 40000},   // twice as deep, four times the force
        {-5.9f, -2.9f, 4000},    // shallow: the least force
        {5.5f, 2.5f, -10000},    // the right side pushes the other way
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.corner_x);
        Car struck = box_car(1, {0, 0, 0});
        Car striker = box_car(0, {t.striker_x, 0, 0});
        mem.put_floats(striker.record + cr::velocity, {0, 0, 3});  // sliding along: no z force
        collide(striker, struck, {t.corner_x, 0, 5});
        expect_near(force(struck), {t.struck_force_x, 0, 0}, 0.05f);
        expect_near(force(striker), {-t.struck_force_x, 0, 0}, 0.05f);
        // The struck car's damaged side is the one the striker came from (x < 0: 1).
        EXPECT_EQ(damage_level(mem, struck.record, t.striker_x < 0 ? 1 : 0), 1u);
    }
}

TEST_F(CarCollisionTest, StrongBlowsAndTheContactRuleWreckCarsOthersAreDamaged) {
    // A slow nose-to-tail touch: each car takes 4000; a threshold of 8000 is not passed.
    struct Case {
        const char* name;
        uint8_t rule;
        bool striker_player;
        float struck_threshold;
        int8_t struck_finish;
        uint8_t invulnerable;
        uint8_t striker_wrecked, struck_wrecked;
    };
    const Case cases[] = {
        {"below half the threshold", 0, false, 8000, 0, 0, 0, 0},
        {"above half the threshold", 0, false, 7999, 0, 0, 0, 1},
        {"rule 1: every contact", 1, false, 8000, 0, 0, 1, 1},
        {"rule 2 without a player's car", 2, false, 8000, 0, 0, 0, 0},
        {"rule 2 with a player's car", 2, true, 8000, 0, 0, 1, 1},
        {"an invulnerable player", 1, true, 8000, 0, 1, 0, 1},
        {"a finished car is damaged, not wrecked", 1, false, 7999, 2, 0, 1, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Car struck = box_car(1, {0, 0, 0});
        Car striker = box_car(0, {0, 0, -9});
        mem.put_f32(striker.record + cr::crash_threshold, 8000);
        mem.put_f32(struck.record + cr::crash_threshold, t.struck_threshold);
        mem.put_u8(striker.record + cr::driver_type, t.striker_player ? 2 : 0);
        mem.put_u8(struck.player + pr::finish_state, uint8_t(t.struck_finish));
        mem.put_u8(k::contact_rule, t.rule);
        mem.put_u8(wrecks::player_invulnerable, t.invulnerable);
        collide(striker, struck, {3, 0, -4});
        EXPECT_EQ(mem.u8(striker.record + cr::wrecked), t.striker_wrecked);
        EXPECT_EQ(mem.u8(struck.record + cr::wrecked), t.struck_wrecked);
        // A car the rule wrecks is not damaged (the invulnerable player neither); the others are,
        // the striker on the side of its force, the struck car on the side it was hit.
        const bool striker_spared = t.rule == 1 || (t.rule == 2 && t.striker_player);
        EXPECT_EQ(damage_level(mem, striker.record, 0), striker_spared ? 0u : 1u);
        EXPECT_EQ(damage_level(mem, struck.record, 2), t.struck_wrecked ? 0u : 1u);
        EXPECT_FLOAT_EQ(mem.f32(struck.record + cr::collision_force + 8), 4000.0f);
    }
}

TEST_F(CarCollisionTest, TheTagRaceOnlyPassesItOn) {
    FakeRoutine& wreck = fakes.at(car_wreck);
    struct Case {
        const char* name;
        uint8_t striker_it, struck_it, striker_wreck_state;
        int32_t mode;
        float last_tag;
        int32_t wrecked_index;  // -1: nothing happens
    };
    const Case cases[] = {
        {"the striker is it", 1, 0, 0, 3, 0, 1},
        {"the struck car is it", 0, 1, 0, 3, 0, 0},
        {"1.5 s after the last tag", 1, 0, 0, 3, 8.5f, -1},
        {"2 s after the last tag", 1, 0, 0, 3, 8.0f, -1},
        {"the last tag later than the clock", 1, 0, 0, 3, 50.0f, 1},
        {"neither is it", 0, 0, 0, 3, 0, -1},
        {"it but wrecked", 1, 0, 2, 3, 0, -1},
        {"another game mode", 1, 0, 0, 1, 0, -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const size_t wrecks_before = wreck.count();
        Car struck = box_car(1, {0, 0, 0});
        Car striker = box_car(0, {0, 0, -9});
        mem.put_floats(striker.record + cr::velocity, {0, 0, 20});
        mem.put_u32(object_contacts::race_kind, 2);
        mem.put_u8(wrecks::tag_switch, 1);
        mem.put_u32(game_mode, uint32_t(t.mode));
        mem.put_f32(wrecks::timer_game_time, 10.0f);
        mem.put_f32(k::last_tag_time, t.last_tag);
        mem.put_u8(car_setup_record::address(0) + car_setup_record::tag_it, t.striker_it);
        mem.put_u8(car_setup_record::address(1) + car_setup_record::tag_it, t.struck_it);
        mem.put_u8(striker.player + pr::wreck_state, t.striker_wreck_state);
        collide(striker, struck, {3, 0, -4});

        expect_near(force(striker), {0, 0, 0});
        expect_near(force(struck), {0, 0, 0});
        const bool tagged = t.wrecked_index >= 0;
        ASSERT_EQ(wreck.count(), wrecks_before + (tagged ? 1 : 0));
        EXPECT_EQ(mem.u8(car_setup_record::address(0) + car_setup_record::tag_it), tagged ? t.striker_it ^ 1 : t.striker_it);
        EXPECT_EQ(mem.u8(car_setup_record::address(1) + car_setup_record::tag_it), tagged ? t.struck_it ^ 1 : t.struck_it);
        EXPECT_FLOAT_EQ(mem.f32(k::last_tag_time), tagged ? 10.0f : t.last_tag);
        if (tagged) {
            EXPECT_EQ(wreck.last().a(0), uint32_t(t.wrecked_index));
            EXPECT_EQ(wreck.last().a(1), 0u);
            EXPECT_EQ(fakes.at(sound_effect_play).last().a(0), k::tag_sound);
        }
    }
}

TEST_F(CarCollisionTest, AFlagHandedOverWrecksTheOtherCarAndHalvesItsSpeed) {
    struct Case {
        const char* name;
        uint8_t striker_flag, struck_flag;
        int16_t struck_index;
        uint8_t striker_wrecked, struck_wrecked;
    };
    const Case cases[] = {
        {"from the striker", 1, 0, 1, 0, 1},
        {"from the struck car", 0, 1, 1, 1, 0},
        {"a path mover takes no flag", 1, 0, -1, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Car struck = box_car(1, {0, 0, 0});
        Car striker = box_car(0, {0, 0, -9});
        mem.put_u8(striker.player + pr::pass_flag, t.striker_flag);
        mem.put_u8(struck.player + pr::pass_flag, t.struck_flag);
        mem.put_u16(struck.record + cr::car_index, uint16_t(t.struck_index));
        mem.put_floats(struck.record + cr::world_velocity, {4, 0, 8});
        mem.put_floats(striker.record + cr::world_velocity, {2, 0, 6});
        collide(striker, struck, {3, 0, -4});
        EXPECT_EQ(mem.u8(striker.record + cr::wrecked), t.striker_wrecked);
        EXPECT_EQ(mem.u8(struck.record + cr::wrecked), t.struck_wrecked);
        expect_near(mem.floats(struck.record + cr::world_velocity, 3), t.struck_wrecked ? std::vector<float>{2, 0, 4} : std::vector<float>{4, 0, 8});
        expect_near(mem.floats(striker.record + cr::world_velocity, 3), t.striker_wrecked ? std::vector<float>{1, 0, 3} : std::vector<float>{2, 0, 6});
        EXPECT_EQ(mem.u8(striker.player + pr::pass_flag), t.struck_index < 0 ? t.striker_flag : 0);
        EXPECT_EQ(mem.u8(struck.player + pr::pass_flag), 0);
        // The contact forces follow all the same.
        EXPECT_FLOAT_EQ(mem.f32(struck.record + cr::collision_force + 8), 4000.0f);
    }
}

TEST_F(CarCollisionTest, ADeepOverlapPushesThePairApart) {
    FakeRoutine& damage = fakes.at(car_collision_damage);
    Car struck = box_car(1, {0, 0, 0});
    Car striker = box_car(0, {1, 0, -2});
    mem.put_floats(striker.record + cr::velocity, {0, 0, 30});
    collide(striker, struck, {3, 0, 3});
    // The pair push of strength 500 along the separation (1, 0, -2), no velocity forces.
    const float s = 500 / std::sqrt(5.0f);
    expect_near(force(striker), {s, 0, -2 * s}, 1e-3f);
    expect_near(force(struck), {-s, 0, 2 * s}, 1e-3f);
    ASSERT_EQ(damage.count(), 2u);
    EXPECT_EQ(damage.call(0).a(0), striker.record);
    EXPECT_EQ(damage.call(0).a(1), 0xFFFFFFFFu);
    EXPECT_EQ(damage.call(1).a(0), struck.record);
    EXPECT_EQ(damage.call(1).a(1), 2u);  // from behind, on the right: 0 + 2
}

} // namespace
