// The wheel ground probe and suspension, and the body points pushed out of surfaces, on small
// collision tables and cars the tests lay out themselves.
#include <gtest/gtest.h>

#include <string>

#include "gamecode/main_b/wheel_contacts.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace tc = gamecode::track_collision;
namespace k = gamecode::wheel_contacts;

namespace {

constexpr uint32_t sound_effect_play = 0x80064908;
constexpr uint32_t car_object_contacts = 0x8006F3C0;

class WheelContactsTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        write_route_tables(mem, test_route());
        mem.put_f32(wrecks::timer_game_time, 100);  // past the wreck grace
    }
    // The floors as polygons 0.. of one cell over the whole test area.
    void floors(CollisionSpec spec) {
        std::vector<uint16_t> all;
        for (uint16_t i = 0; i < spec.polygons.size(); ++i) {
            all.push_back(i);
        }
        spec.nodes.push_back(one_cell(all));
        write_collision(mem, spec);
    }
    // A computer car at rest, raced by the game (control_mode -1), its points set by the test.
    Car racing_car() {
        Car c = write_car(mem, 1, {});
        mem.put_u16(c.record + cr::control_mode, 0xFFFF);
        return c;
    }
    struct WheelProbe {
        std::vector<float> local, frame;
        int32_t kind;
    };
    WheelProbe probe_wheel(const Car& c, Vector3 point, uint32_t wheel = 2) {
        const uint32_t p = mem.new_floats({point[0], point[1], point[2]});
        const uint32_t local = mem.new_floats({99, 99, 99});
        const uint32_t frame = mem.new_floats({99, 99, 99, 99, 99, 99, 99, 99, 99});
        const uint32_t kind = mem.alloc(4);
        mem.put_u32(kind, 99);
        call(wheel_ground_probe_8006F704).args(c.record, p, local, kind, frame, wheel).run();
        return {mem.floats(local, 3), mem.floats(frame, 9), int32_t(mem.u32(kind))};
    }
};

TEST_F(WheelContactsTest, WheelProbeTakesTheNearestFloorItsSurfaceAndTheNoFloorFallback) {
    CollisionSpec spec;
    // A road at 0 (type 2, material 5, surface value 3 negated), a lower road at -2 inside it, a
    // one-sided surface at 1 that never carries a wheel, and a second road at 0 (kept out by the tie).
    add_floor(spec, 0, -50, 50, -50, 50, 0x8352);
    add_floor(spec, -2, -10, 10, -10, 10, 0x0021);
    add_floor(spec, 1, -50, 50, -50, 50, 0x0005);
    add_floor(spec, 0, -50, 50, -50, 50, 0x0071);
    floors(spec);
    Car c = racing_car();
    // Over the road: polygon 0, the tie with polygon 3 keeps the earlier one.
    WheelProbe road = probe_wheel(c, {20, 1.5f, 20});
    EXPECT_EQ(road.kind, 2);
    expect_near(road.local, {70, 1.5f, 70});
    EXPECT_EQ(mem.u16(c.record + cr::wheel_material + 4), 5u);
    EXPECT_EQ(mem.s16(c.record + cr::wheel_surface_value + 4), -3);
    EXPECT_EQ(mem.u16(c.record + cr::wheel_polygon_shape + 4), mem.u16(polygon_address(0) + tc::polygon::shape));
    EXPECT_EQ(mem.u16(c.record + cr::wheel_last_polygon + 4), 0u);
    EXPECT_NE(mem.u32(c.record + cr::wheel_cell_node + 8), 0u) << "the leaf is kept for the next query";

    // 1 over the lower road and 1 under the road (-1 is the lower signed height): the road wins.
    WheelProbe under = probe_wheel(c, {5, -1, 5});
    EXPECT_EQ(under.kind, 2);
    EXPECT_FLOAT_EQ(under.local[1], -1.0f);

    // Outside every floor: kind 1, a virtual floor 200 under the wheel and the rest frame.
    WheelProbe none = probe_wheel(c, {80, 3, 80});
    EXPECT_EQ(none.kind, k::kind_no_floor);
    expect_near(none.local, {80, 203, 80});
    expect_near(none.frame, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(mem.u16(c.record + cr::wheel_material + 4), 1u);
    EXPECT_EQ(mem.s16(c.record + cr::wheel_surface_value + 4), 0);
    EXPECT_EQ(mem.u16(c.record + cr::wheel_polygon_shape + 4), 0u);
}

TEST_F(WheelContactsTest, DestroyingSurfacesWreckOnlyACarTheGameRaces) {
    struct Case {
        uint16_t type;
        float height;        // of the wheel point over the surface
        int16_t control_mode;
        uint8_t finish_state;
        bool wrecked_flag, surface_wreck, sound;
    };
    const Case cases[] = {
        {3, 0.2f, -1, 0, false, true, true},  {4, 0.2f, -1, 0, true, false, false},
        {7, 0.2f, -1, 0, false, true, false}, {2, 0.2f, -1, 0, false, false, false},
        {3, 0.25f, -1, 0, false, false, false},  // not below 0.25
        {3, 0.2f, 0, 0, false, false, false},    // a car not raced by the game
        {7, 0.2f, -1, 1, false, false, false},   // finished
    };
    for (const Case& t : cases) {
        SCOPED_TRACE("type " + std::to_string(t.type) + " at " + std::to_string(t.height));
        CollisionSpec spec;
        add_floor(spec, 0, -50, 50, -50, 50, t.type);
        floors(spec);
        Car c = racing_car();
        mem.put_u16(c.record + cr::control_mode, uint16_t(t.control_mode));
        mem.put_u8(c.player + pr::finish_state, t.finish_state);
        FakeRoutine& play = fakes.at(sound_effect_play);
        probe_wheel(c, {0, t.height, 0});
        EXPECT_EQ(mem.u8(c.record + cr::wrecked), t.wrecked_flag ? 1 : 0);
        EXPECT_EQ(mem.u8(c.record + cr::surface_wreck), t.surface_wreck ? 1 : 0);
        EXPECT_EQ(mem.u8(c.player + pr::wreck_state), t.surface_wreck ? 2 : 0) << "car_wreck took the car";
        EXPECT_EQ(play.count(), t.sound ? 1u : 0u);
        if (t.sound) {
            EXPECT_EQ(play.last().a(0), k::wreck_sound);
        }
        fakes.restore();
    }
}

TEST_F(WheelContactsTest, SuspensionFollowsTheFloorWithinThreeUnits) {
    CollisionSpec spec;
    add_floor(spec, 0, -50, 50, -50, 50, 0x0012);
    floors(spec);
    struct Case {
        const char* name;
        float wheel_y, height_before, travel_before;
        float compression, height_after, travel, rate;
        int32_t kind;
    };
    const Case cases[] = {
        {"resting 0.5 deep", -0.5f, 0.25f, 0, 0.75f, 0.75f, -0.75f, -40, 2},       // rate clamped
        {"three under the road", -3, 1, -4.0f, 3, 3, -4, 0, 2},                    // c = 4 clamps at 3
        {"lifted off", 1, 0.5f, 0, -0.5f, 0, 0.5f, 30, 8},
        {"over no floor", 300, 0, 0, -3, 0, 500, 40, 8},                             // kind 1 becomes 8
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Car c = racing_car();
        for (uint32_t w = 0; w < 4; ++w) {
            const float x = t.wheel_y > 100 ? 80.0f + float(w) : float(w);
            mem.put_floats(c.record + cr::wheel_point_world + 12 * w, {x, t.wheel_y, 0});
            mem.put_floats(c.record + cr::body_point_world + 12 * w, {float(w), 20, 0});
            mem.put_f32(c.record + cr::wheel_height + 4 * w, t.height_before);
            mem.put_f32(c.record + cr::wheel_travel + 4 * w, t.travel_before);
        }
        FakeRoutine& objects = fakes.at(car_object_contacts);
        run(car_wheel_contacts_800703EC, c.record);
        EXPECT_EQ(objects.count(), 1u);
        for (uint32_t w = 0; w < 4; ++w) {
            EXPECT_FLOAT_EQ(mem.f32(c.record + cr::suspension_compression + 4 * w), t.compression);
            EXPECT_FLOAT_EQ(mem.f32(c.record + cr::wheel_height + 4 * w), t.height_after);
            EXPECT_NEAR(mem.f32(c.record + cr::wheel_travel + 4 * w), t.travel, 1e-4f);
            EXPECT_NEAR(mem.f32(c.record + cr::wheel_travel_rate + 4 * w), t.rate, 1e-3f);
            EXPECT_EQ(int32_t(mem.u32(c.record + cr::wheel_contact + 4 * w)), t.kind);
            EXPECT_EQ(mem.u16(c.record + cr::wheel_material + 2 * w), t.kind == 8 ? 8u : 1u);
        }
        fakes.restore();
    }
}

struct BodyCase {
    const char* name;
    uint16_t type;
    float y, previous_y, velocity_y;
    float push;  // of the car along the normal; 0 = no contact
};

TEST_F(WheelContactsTest, BodyPointsPushTheCarOutOnlyWhenEnteringASurface) {
    const BodyCase cases[] = {
        {"sunk into the road", 2, -0.5f, 0.5f, -6, 0.75f},
        {"moving out of it", 2, -0.5f, 0.5f, 6, 0},
        {"three over the road", 2, 3, 3.5f, -6, 0},
        {"three over a one-sided surface: lowered by 3.5", 5, 3, 3.5f, -6, 0.75f},
        {"one-sided surface entered from behind", 5, -0.5f, -1, -6, 0},
        {"one-sided surface entered from above", 6, -0.5f, 0.1f, -6, 4.25f},
    };
    for (const BodyCase& t : cases) {
        SCOPED_TRACE(t.name);
        CollisionSpec spec;
        add_floor(spec, 0, -50, 50, -50, 50, t.type);
        floors(spec);
        Car c = racing_car();
        mem.put_f32(c.record + cr::wheel_coupling, 0.5f);
        mem.put_floats(c.record + cr::lead_point, {1, 1, 1});
        for (uint32_t j = 0; j < 4; ++j) {
            mem.put_floats(c.record + cr::body_point_world + 12 * j, {float(j), t.y, 0});
            mem.put_floats(c.record + cr::wheel_point_world + 12 * j, {float(j), 2, 0});
        }
        const uint32_t previous = mem.new_floats({0, t.previous_y, 0});
        const uint32_t velocity = mem.new_floats({0, t.velocity_y, 0});
        call(body_point_contact_8006FC94).args(c.record, c.record + cr::body_point_world, previous, velocity, 0u).run();
        EXPECT_FLOAT_EQ(mem.f32(c.record + cr::position + 4), t.push);
        EXPECT_FLOAT_EQ(mem.f32(c.record + cr::lead_point + 4), 1 + t.push);
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(mem.f32(c.record + cr::body_point_world + 12 * j + 4), t.y + t.push);
            EXPECT_FLOAT_EQ(mem.f32(c.record + cr::wheel_point_world + 12 * j + 4), 2 + t.push);
        }
        expect_near(mem.floats(previous, 3), {0, t.y + t.push, 0});
        // (-Vl.y) x S x factor, S = 0.5 x 60, an eighth with the wheel off the ground and upright.
        const float factor = t.type == 2 ? race_core::contact_factor_normal : race_core::contact_factor_one_sided[1];
        const float force = t.push != 0 ? 6 * 30 * factor * 0.125f : 0;
        expect_near(mem.floats(c.record + cr::wheel_contact_force, 3), {0, force, 0}, 1e-3f);
    }
}

TEST_F(WheelContactsTest, BodyContactForceOnTheGroundAndTheForwardPushInTheAir) {
    CollisionSpec spec;
    add_floor(spec, 0, -50, 50, -50, 50, 0x0002);
    floors(spec);
    struct Case {
        int32_t wheel_contact;
        float velocity_z;
        std::vector<float> force;
        float air_push;
    };
    // F = (0, 6 x 30 x 1.0, -vz x 30 x 0.5).
    const Case cases[] = {
        {2, 0.5f, {0, 180, -7.5f}, 0},
        {8, 0.5f, {0, 22.5f, 0}, -7.5f},     // small: to the forward push
        {8, 1.0f, {0, 22.5f, -15}, 0},       // 15 is not below the limit of 10
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.wheel_contact) + " " + std::to_string(t.velocity_z));
        Car c = racing_car();
        mem.put_f32(c.record + cr::wheel_coupling, 0.5f);
        mem.put_u32(c.record + cr::wheel_contact + 4 * 3, uint32_t(t.wheel_contact));
        mem.put_floats(c.record + cr::wheel_contact_force + 36, {1, 1, 1});
        mem.put_floats(c.record + cr::body_point_world + 36, {0, -0.5f, 0});
        const uint32_t velocity = mem.new_floats({0, -6, t.velocity_z});
        call(body_point_contact_8006FC94).args(c.record, c.record + cr::body_point_world + 36, 0u, velocity, 3u).run();
        std::vector<float> expected = t.force;
        for (float& f : expected) {
            f += 1;
        }
        expect_near(mem.floats(c.record + cr::wheel_contact_force + 36, 3), expected, 1e-3f);
        EXPECT_FLOAT_EQ(mem.f32(c.record + cr::air_forward_push), t.air_push);
    }
}

TEST_F(WheelContactsTest, DestroyingSurfaceTouchedByABodyPointWrecksTheCar) {
    for (uint8_t slot_record : {uint8_t(8), uint8_t(0)}) {
        CollisionSpec spec;
        add_floor(spec, 0, -50, 50, -50, 50, 0x0003);
        floors(spec);
        Car c = racing_car();
        mem.put_u8(wrecks::slot_surface_records + wrecks::slot_surface_record_size * 1, slot_record);
        mem.put_floats(c.record + cr::body_point_world, {0, -0.5f, 0});
        const uint32_t velocity = mem.new_floats({0, -6, 0});
        FakeRoutine& play = fakes.at(sound_effect_play);
        call(body_point_contact_8006FC94).args(c.record, c.record + cr::body_point_world, 0u, velocity, 0u).run();
        EXPECT_FLOAT_EQ(mem.f32(c.record + cr::position + 4), 0.75f) << "pushed out first";
        EXPECT_EQ(mem.u8(c.record + cr::surface_wreck), 1);
        EXPECT_EQ(mem.u8(c.player + pr::wreck_state), 2);
        expect_near(mem.floats(c.record + cr::wheel_contact_force, 3), {0, 0, 0});
        EXPECT_EQ(play.count(), slot_record == 8 ? 1u : 0u);
        fakes.restore();
    }
}

} // namespace
