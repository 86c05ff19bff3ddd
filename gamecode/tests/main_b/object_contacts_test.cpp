// A car against scenery posts, path movers and the other cars, with the car-car response faked
// so that the tests see which pair and which corner reached it.
#include <gtest/gtest.h>

#include <string>

#include "gamecode/main_b/object_contacts.hpp"
#include "gamecode/main_b/wheel_contacts.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace k = gamecode::object_contacts;

namespace {

constexpr uint32_t car_car_collision = 0x8006E2A8;

// A collision as the response received it: the three cars, the separation and the corner.
struct Collision {
    uint32_t car, striker, struck;
    std::vector<float> separation, corner;
    float height;
};

class ObjectContactsTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        fakes.at(car_car_collision).does([this](uint8_t*, GameContext* c) {
            const uint32_t sp = uint32_t(c->gpr[ozarur::reg::sp]);
            collisions.push_back({uint32_t(c->gpr[ozarur::reg::a0]), uint32_t(c->gpr[ozarur::reg::a1]),
                                  uint32_t(c->gpr[ozarur::reg::a2]), mem.floats(uint32_t(c->gpr[ozarur::reg::a3]), 3),
                                  mem.floats(mem.u32(sp + 16), 3), mem.f32(sp + 20)});
        });
    }
    std::vector<Collision> collisions;
};

TEST_F(ObjectContactsTest, PointInBoxIncludesItsFacesAndReachesOneUnitBelow) {
    Car c = box_car(0, {0, 0, 0});
    struct Case {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},   {{3, 5, 5}, true},     {{-3, -1.0f, -5}, true},  // faces and corners count
        {{0, -1.01f, 0}, false}, {{0, 5.01f, 0}, false},
        {{3.01f, 0, 0}, false},  {{0, 0, -5.01f}, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.p[0]) + ", " + std::to_string(t.p[1]) + ", " + std::to_string(t.p[2]));
        const uint32_t p = mem.new_floats({t.p[0], t.p[1], t.p[2]});
        EXPECT_EQ(run(car_point_in_box_8006EBC8, c.record, p, 5.0f).v0(), t.inside ? 1u : 0u);
    }
}

TEST_F(ObjectContactsTest, FlattenNormalizeAndHypot) {
    const uint32_t v = mem.new_floats({3, 7, -4});
    CallResult r = run(vector_flatten_normalize_8006EF28, v);
    expect_near(mem.floats(v, 3), {0.6f, 0, -0.8f});
    EXPECT_FLOAT_EQ(r.f0(), -0.8f);
    const uint32_t zero = mem.new_floats({0, 2, 0});
    run(vector_flatten_normalize_8006EF28, zero);
    expect_near(mem.floats(zero, 3), {0, 0, 0});  // a zero vector keeps x and z
    EXPECT_FLOAT_EQ(call(hypot2_8006EF10).freg(12, 3).freg(14, -4).run().f0(), 5.0f);
}

TEST_F(ObjectContactsTest, OnlyTheFirstCornerInsideMakesACarCarCollision) {
    struct Case {
        const char* name;
        Vector3 other_at;
        float other_radius;
        int32_t race_kind;
        uint8_t contacts_off;
        int16_t other_enabled;
        size_t collisions;
    };
    const Case cases[] = {
        {"nose into tail", {0, 0, 9}, 8, 0, 0, 1, 1},        // A's corner 0 enters B's box
        {"spheres just touch", {0, 0, 9}, 1, 0, 0, 1, 1},     // |d| = 8 + 1 is still checked
        {"spheres apart", {0, 0, 9}, 0.99f, 0, 0, 1, 0},
        {"race kind 3", {0, 0, 9}, 8, 3, 0, 1, 0},
        {"switched off", {0, 0, 9}, 8, 0, 1, 1, 0},
        {"switched off in kind 2", {0, 0, 9}, 8, 2, 1, 1, 1},
        {"other without collisions", {0, 0, 9}, 8, 0, 0, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        collisions.clear();
        Car a = box_car(0, {0, 0, 0});
        Car b = box_car(3, t.other_at, t.other_radius);
        mem.put_u32(k::race_kind, uint32_t(t.race_kind));
        mem.put_u8(k::contacts_off, t.contacts_off);
        mem.put_u16(b.record + cr::collision_enabled, uint16_t(t.other_enabled));
        run(car_object_contacts_8006F3C0, a.record);
        ASSERT_EQ(collisions.size(), t.collisions);
        if (t.collisions == 0) {
            continue;
        }
        const Collision& c = collisions[0];
        EXPECT_EQ(c.car, a.record);
        EXPECT_EQ(c.striker, a.record);
        EXPECT_EQ(c.struck, b.record);
        expect_near(c.separation, {-t.other_at[0], -t.other_at[1], -t.other_at[2]});
        // A's corner 0 at (3, 0, 5) in B's frame.
        expect_near(c.corner, {3 - t.other_at[0], 0, 5 - t.other_at[2]});
        EXPECT_FLOAT_EQ(c.height, 5.0f);
    }
}

TEST_F(ObjectContactsTest, ACornerOfTheCarBehindStrikesTheCarAhead) {
    // B sits across A's nose: no corner of A is in B's narrow box, one of B's corners is in A's.
    Car a = box_car(1, {0, 0, 0});
    Car b = box_car(2, {0, 0, 7});
    mem.put_floats(b.record + cr::body_point_local, {1, 0, -1});
    mem.put_floats(b.record + cr::body_point_local + 36, {-1, 0, -3});
    mem.put_floats(b.record + cr::body_point_local + 12, {-1, 0, -1});
    mem.put_floats(b.record + cr::body_point_local + 24, {1, 0, -3});
    run(car_object_contacts_8006F3C0, a.record);
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].striker, b.record);
    EXPECT_EQ(collisions[0].struck, a.record);
    expect_near(collisions[0].corner, {1, 0, 4});  // B's corner 2, the first inside A's box
    // Cars before A in the table are left to their own steps.
    collisions.clear();
    run(car_object_contacts_8006F3C0, b.record);
    EXPECT_TRUE(collisions.empty());
}

TEST_F(ObjectContactsTest, MoversClearTheirForcesAndTakeTheFirstCornerInTheirBox) {
    Car a = box_car(0, {0, 0, 0});
    const uint32_t movers = mem.alloc(2 * cr::size, 8);
    const float at[2][3] = {{200, 0, 0}, {0, 0, 12}};  // the first beyond reach (8 + 72)
    for (uint32_t m = 0; m < 2; ++m) {
        const uint32_t mover = movers + cr::size * m;
        mem.put_floats(mover + cr::lead_point, {at[m][0], at[m][1], at[m][2]});
        mem.put_floats(mover + cr::orientation_copy, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        mem.put_floats(mover + cr::body_point_local, {4, 0, 8});
        mem.put_floats(mover + cr::body_point_local + 36, {-4, 0, -8});
        mem.put_floats(mover + cr::collision_force, {5, 5, 5});
        mem.put_f32(mover + cr::extra_forward_force, 5);
    }
    mem.put_u8(path_movers::count, 2);
    mem.put_u32(path_movers::first_car, movers);
    for (uint8_t slot_record : {uint8_t(0), uint8_t(8)}) {
        collisions.clear();
        mem.put_u8(wrecks::slot_surface_records, slot_record);
        run(car_mover_contacts_8006EC78, a.record);
        ASSERT_EQ(collisions.size(), slot_record == 8 ? 1u : 0u);
    }
    EXPECT_EQ(collisions[0].struck, movers + cr::size);
    expect_near(collisions[0].corner, {3, 0, -7});
    EXPECT_FLOAT_EQ(collisions[0].height, 18.0f);
    expect_near(mem.floats(movers + cr::collision_force, 3), {5, 5, 5});  // out of reach
    expect_near(mem.floats(movers + cr::size + cr::collision_force, 3), {0, 0, 0});
    EXPECT_EQ(mem.f32(movers + cr::size + cr::extra_forward_force), 0.0f);
}

TEST_F(ObjectContactsTest, SceneryPostPushesACarMovingIntoIt) {
    add_scenery_post({0, 0, 6});
    struct Case {
        float velocity_z;
        std::vector<float> position, force;
    };
    // n = (0, 0, -1): the car is pushed back by 0.5; F = (0, -(V.y) x 30 x 1.0, 0) in the frame,
    // which is -z in the world: V.y = -vz.
    const Case cases[] = {
        {4, {0, 0, -0.5f}, {0, 0, -120}},
        {-4, {0, 0, 0}, {0, 0, 0}},   // moving away, overlapping still
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.velocity_z);
        Car a = box_car(0, {0, 0, 0});
        mem.put_f32(a.record + cr::wheel_coupling, 0.5f);
        mem.put_floats(a.record + cr::world_velocity, {0, 0, t.velocity_z});
        run(car_scenery_contacts_8006EF94, a.record);
        expect_near(mem.floats(a.record + cr::position, 3), t.position);
        expect_near(mem.floats(a.record + cr::collision_force, 3), t.force, 1e-3f);
    }
}

TEST_F(ObjectContactsTest, OneStepOfContactsOnAFloorBesideAPostAndACar) {
    // A floor at 0 (type 2, material 3), a post behind the car and a second car across its nose.
    CollisionSpec spec;
    add_floor(spec, 0, -50, 50, -50, 50, 0x0032);
    spec.nodes.push_back(one_cell({0}));
    write_collision(mem, spec);
    add_scenery_post({0, 0, -5.5f});

    Car a = box_car(0, {0, 0, 0});
    Car b = box_car(1, {0, 0, 9});
    mem.put_f32(a.record + cr::wheel_coupling, 0.5f);
    mem.put_floats(a.record + cr::local_velocity, {0, -3, 0});
    mem.put_floats(a.record + cr::world_velocity, {0, 0, -2});
    for (uint32_t j = 0; j < 4; ++j) {
        const std::vector<float> corner = mem.floats(a.record + cr::body_point_local + 12 * j, 3);
        mem.put_floats(a.record + cr::body_point_world + 12 * j, {corner[0], -0.25f, corner[2]});
        mem.put_floats(a.record + cr::body_point_previous + 12 * j, {corner[0], 0.5f, corner[2]});
        mem.put_floats(a.record + cr::wheel_point_world + 12 * j, {corner[0], -0.5f, corner[2]});
    }
    run(car_wheel_contacts_800703EC, a.record);

    // Body point 0 lifted the car by 0.5 (the others then rest at 0.25); the post pushed it
    // forward by 0.5.
    expect_near(mem.floats(a.record + cr::position, 3), {0, 0.5f, 0.5f});
    for (uint32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_FLOAT_EQ(mem.f32(a.record + cr::body_point_previous + 12 * j + 4), 0.25f);
        EXPECT_EQ(mem.u32(a.record + cr::wheel_contact + 4 * j), 2u);
        EXPECT_EQ(mem.u16(a.record + cr::wheel_material + 2 * j), 3u);
        EXPECT_FLOAT_EQ(mem.f32(a.record + cr::suspension_compression + 4 * j), 0.0f);
    }
    EXPECT_GT(mem.f32(a.record + cr::wheel_contact_force + 4), 0.0f);
    EXPECT_FLOAT_EQ(mem.f32(a.record + cr::collision_force + 8), 60.0f);  // 2 x 30 x 1.0 along the post normal
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].struck, b.record);
    expect_near(collisions[0].separation, {0, 0.5f, -9});
}

} // namespace
