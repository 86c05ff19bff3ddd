// The race cameras on small fixtures: the collision sweep through real collision tables (steps,
// pushes, ignored polygons, the budget), the car snapshot's vote, flags and damage steps, the
// chase camera's shared steps, the special views, and a chase camera following a car of the
// synthetic race whose wanted point lies behind a wall.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_cameras.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "gamecode/testing/synthetic_race.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace rc = gamecode::race_cameras;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t cell_query = 0x8006CE28, curve_height = 0x8006C2B8;

Vector3 read3(const GameMemory& mem, uint32_t a) { return {mem.f32(a), mem.f32(a + 4), mem.f32(a + 8)}; }
void expect_near(Vector3 got, Vector3 want, float tolerance, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " [" << i << "]";
}

// --- Camera collision sweep --------------------------------------------------------------------------

class CameraSweepTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        wanted = mem.alloc(12);
        current = mem.alloc(12);
        anchor = mem.alloc(12);
        orientation = mem.alloc(36);
        mem.put_floats(orientation, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    }
    // A floor at y 0 over [-50, 50]^2 with the flags given, and `extra` far-away floors before it in
    // the cell's list.
    void floor(uint16_t flags = 0, int extra = 0) {
        CollisionSpec spec;
        std::vector<uint16_t> list;
        for (int i = 0; i < extra; ++i) list.push_back(add_floor(spec, -1000.0f, 0, 1, 0, 1));
        list.push_back(add_floor(spec, 0.0f, -50, 50, -50, 50, flags));
        spec.nodes = {one_cell(list)};
        root = write_collision(mem, spec).nodes;
    }
    CallResult sweep(uint32_t start, Vector3 w, Vector3 c, Vector3 a, int32_t budget) {
        mem.put_floats(wanted, {w[0], w[1], w[2]});
        mem.put_floats(current, {c[0], c[1], c[2]});
        mem.put_floats(anchor, {a[0], a[1], a[2]});
        return call(camera_collision_sweep_8008BDC0).args(start, wanted, current, anchor, orientation, uint32_t(budget)).run();
    }
    // Records the x of each lookup and runs the real one.
    FakeRoutine& lookups() {
        return fakes.at(cell_query).does([](uint8_t* rdram, GameContext* c) { collision_cell_query_8006CE28(rdram, c); });
    }
    std::vector<int32_t> xs(const FakeRoutine& f) {
        std::vector<int32_t> out;
        for (const RecordedCall& c : f.calls()) out.push_back(int32_t(c.a(1)));
        return out;
    }
    uint32_t wanted = 0, current = 0, anchor = 0, orientation = 0, root = 0;
};

TEST_F(CameraSweepTest, StepsThroughOpenSpace) {
    floor();
    struct Case {
        bool from_anchor;
        int32_t budget;
        std::vector<int32_t> steps;   // x of each lookup
        float end_x;
    } cases[] = {
        {true, 1, {5, 10, 12}, 12.0f},    // from the anchor the point always travels all the way
        {false, 1, {5}, 5.0f},
        {false, 0, {5}, 5.0f},            // a budget of 0 behaves as 1
        {false, 3, {5, 10, 12}, 12.0f},
        {false, 9, {5, 10, 12}, 12.0f},
    };
    for (const Case& c : cases) {
        FakeRoutine& f = lookups();
        const CallResult r = sweep(c.from_anchor ? 0 : root, {12, 3, 0}, c.from_anchor ? Vector3{40, 40, 40} : Vector3{0, 3, 0},
                                   {0, 3, 0}, c.budget);
        EXPECT_EQ(xs(f), c.steps) << c.budget;
        expect_near(read3(mem, current), {c.end_x, 3, 0}, 1e-5f, "current");
        expect_near(read3(mem, wanted), {c.end_x, 3, 0}, 1e-5f, "wanted");
        EXPECT_EQ(r.v0(), root);
        EXPECT_EQ(mem.f32(orientation), 9.0f) << "no push, no re-aim";
        fakes.restore();
    }

    // Standing on the wanted point: no lookup, nothing moves, the node given comes back.
    FakeRoutine& f = lookups();
    EXPECT_EQ(sweep(root + 20, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, 2).v0(), root + 20);
    EXPECT_EQ(f.count(), 0u);
    expect_near(read3(mem, current), {1, 2, 3}, 0, "current");

    // Outside the tree: open space, and the collision root instead of 0.
    EXPECT_EQ(sweep(root, {900, 3, 0}, {896, 3, 0}, {0, 0, 0}, 1).v0(), root);
}

TEST_F(CameraSweepTest, PushesOutOfPolygonsItMovesInto) {
    struct Case {
        uint16_t flags;
        Vector3 from, to;
        float end_y;   // NAN: the point ends on `to` and the orientation is left
    } cases[] = {
        {0, {0, 0.5f, 0}, {0, -0.1f, 0}, 0.25f},      // lifted by 0.35
        {0, {0, 0.05f, 0}, {0, -4.9f, 0}, 0.25f},     // pushed by 5.15
        {0, {0, 0.0f, 0}, {0, -5.0f, 0}, NAN},        // -5.0 is not above the lowest height
        {0, {0, -0.5f, 0}, {0, -0.1f, 0}, NAN},       // moving up, out of it
        {0, {1, -0.1f, 0}, {0, -0.1f, 0}, NAN},       // level: the normal component is 0.0
        {6, {0, 0.5f, 0}, {0, -0.1f, 0}, NAN},        // kind 6 never moves the point
        {5, {0, -0.3f, 0}, {0, -0.5f, 0}, NAN},       // kind 5 stops only points from its front
        {0, {0, -0.3f, 0}, {0, -0.5f, 0}, 0.25f},
    };
    for (const Case& c : cases) {
        floor(c.flags, 40);   // 41 polygons: more than the frame's own buffer holds
        mem.put_floats(orientation, {9, 9, 9, 9, 9, 9, 9, 9, 9});
        sweep(root, c.to, c.from, {0, 10, -10}, 1);
        const Vector3 end = read3(mem, current);
        if (std::isnan(c.end_y)) {
            expect_near(end, c.to, 0, "not pushed");
            EXPECT_EQ(mem.f32(orientation), 9.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(end[1], c.end_y) << c.to[1];
        expect_near(read3(mem, wanted), end, 0, "wanted");
        // Re-aimed from the pushed point toward the anchor: row 2 along (0, 10 - y, -10).
        const float dy = 10.0f - end[1], l = std::sqrt(dy * dy + 100.0f);
        expect_near(read3(mem, orientation + 24), {0, dy / l, -10.0f / l}, 1e-6f, "look row");
    }
    // The list went to the sweep's block: index 0 first, then the others backward, the floor first.
    EXPECT_EQ(mem.u16(0x80E1F000), 0);
    EXPECT_EQ(mem.u16(0x80E1F000 + 2), 40);
}

TEST_F(CameraSweepTest, CurvedPolygonsDecideByTheirRefinedHeight) {
    floor(0x2000);
    for (float refined : {-0.1f, 3.0f}) {
        // The plane height 100 passes the test's 250.0; the curve routine gives the height.
        FakeRoutine& curve = fakes.at(curve_height).does([refined](uint8_t* rdram, GameContext* c) {
            ozarur::game_float(rdram, uint32_t(c->gpr[reg::a3]) + 4) = refined;
        });
        sweep(root, {0, 100, 0}, {0, 100.5f, 0}, {0, 110, 0}, 1);
        ASSERT_EQ(curve.count(), 1u);
        EXPECT_EQ(curve.last().a(5), 0x3E800000u) << "0.25";
        EXPECT_EQ(curve.last().a(6), 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(mem.f32(current + 4), refined < 0.25f ? 100.0f + 0.35f : 100.0f);
        fakes.restore();
    }
}

// --- Car render snapshot -----------------------------------------------------------------------------

class CarSnapshotTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        extrapolate = &fakes.at(0x80091ADC);
        pitch = &fakes.at(0x8005EA7C);
        roll = &fakes.at(0x8005ADFC);
        mem.put_u16(0x800D1FB0 + 0x10, 2);   // the held thread is running
        // Tilt record: thresholds 10 ahead / -10 behind, span 10, limits 0.5 and -0.5; roll band 5,
        // span 10, limit 0.2. Every car id's tilt row picks it.
        tilt = mem.new_floats({10, 10, 0.5f, -10, 10, -0.5f, 5, 10, 0.2f});
        mem.put_u32(0x800C0D58, tilt);
        mem.put_floats(0x800CFCD0, {0.5f, 0.5f, 0.5f, 0.5f});
        mem.put_f32(0x800CFCC4, 100.0f);
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_u32(player_record::damage_zone_masks + 4 * w, 0x3u << (20 + 2 * w));
            mem.put_u8(player_record::damage_zone_shifts + w, uint8_t(20 + 2 * w));
        }
        model = mem.alloc(0x100);
        for (uint32_t c = 0; c < 8; ++c) {
            mem.put_u32(car(c) + car_record::car_data, model);
            mem.put_u8(0x800D9C18 + 9 * c, 8);
        }
        mem.put_floats(model + 0x7C, {-1, 0, 2, 1, 0, 2, -1, 0, -2, 1, 0, -2});
    }
    static uint32_t car(uint32_t c) { return car_record::address(c); }
    static uint32_t object(uint32_t c) { return player_record::address(c); }
    FakeRoutine *extrapolate = nullptr, *pitch = nullptr, *roll = nullptr;
    uint32_t tilt = 0, model = 0;
};

TEST_F(CarSnapshotTest, CopiesTheTakingPartCars) {
    for (uint32_t c : {1u, 2u, 3u}) {
        mem.put_u16(car(c) + car_record::car_active, c == 2 ? 0 : 1);
        mem.put_floats(car(c) + car_record::lead_point, {float(c), 2, 3});
        mem.put_floats(car(c) + car_record::orientation_copy, {0, 0, -1, 0, 1, 0, 1, 0, 0});
        mem.put_floats(object(c), {7, 7, 7});
    }
    mem.put_u8(object(3) + player_record::finish_state, 2);
    mem.put_floats(car(1) + car_record::velocity, {4, 5, 6});
    mem.put_f32(car(1) + car_record::wheel_force + 8, 30.0f);   // Z 30: pitch (30 - 10) x 0.5 / 10, at most 0.5
    mem.put_f32(car(1) + car_record::wheel_force + 12, -12.0f); // X -12: roll (-12 + 5) x -0.02 = 0.14
    mem.put_f32(object(1) + 0xD8, 0.2f);
    mem.put_f32(0x80117488, 42.0f);
    run(car_render_snapshot_update_8009A264);

    EXPECT_EQ(extrapolate->count(), 1u);
    expect_near(read3(mem, object(1)), {1, 2, 3}, 0, "position");
    expect_near(read3(mem, object(1) + 0x0C), {4, 5, 6}, 0, "velocity");
    expect_near(read3(mem, object(2)), {7, 7, 7}, 0, "a car taking no part keeps its snapshot");
    expect_near(read3(mem, object(3)), {7, 7, 7}, 0, "a stopped car keeps its snapshot");
    EXPECT_FLOAT_EQ(mem.f32(object(1) + 0xD8), 0.5f * 0.2f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(mem.f32(object(1) + 0xDC), 0.5f * 0.14f);
    EXPECT_FLOAT_EQ(pitch->last().f12(), mem.f32(object(1) + 0xD8));
    EXPECT_FLOAT_EQ(roll->last().f12(), mem.f32(object(1) + 0xDC));
    EXPECT_EQ(roll->last().a(1), object(1) + 0x48);
    // Wheel 0 at (-1, 0, 2) in the car's frame: turned by the rows, then moved to the car.
    expect_near(read3(mem, object(1) + 0xA8), {-1, 0, 2}, 0, "wheel offset");
    expect_near(read3(mem, object(1) + 0x6C), {1 + 2, 2, 3 + 1}, 1e-6f, "wheel 0 in the world");
    // Collision off for the first time: the clock taken and both bytes marked.
    EXPECT_EQ(mem.f32(object(1) + 0x304), 42.0f);
    EXPECT_EQ(mem.u8(object(1) + 0x308), 0xFF);
}

TEST_F(CarSnapshotTest, WheelVote) {
    mem.put_u16(car(0) + car_record::car_active, 1);
    mem.put_u16(object(0) + 0x33C, 0x4005);
    struct Case {
        uint16_t material[4], value[4];
        uint16_t vote;
    } cases[] = {
        {{8, 8, 8, 8}, {0, 0, 0, 0}, 0x4005},               // no wheel counts: the previous value stays
        {{1, 1, 1, 1}, {0xC001, 7, 0xC001, 7}, 0xC001},      // a tie: the lower wheel's value
        {{1, 1, 1, 1}, {0xC001, 7, 7, 7}, 7},
        {{8, 8, 1, 1}, {0x8002, 0x8002, 7, 0}, 0x8002},      // surface 8 with a value still counts
    };
    for (const Case& c : cases) {
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_u16(car(0) + car_record::wheel_material + 2 * w, c.material[w]);
            mem.put_u16(car(0) + car_record::wheel_polygon_shape + 2 * w, c.value[w]);
        }
        run(car_render_snapshot_update_8009A264);
        EXPECT_EQ(mem.u16(object(0) + 0x33C), c.vote);
        EXPECT_EQ(mem.u8(object(0) + 0x344), c.vote >> 14);
    }
    mem.put_u8(0x800D9C18, 1);   // this car's state keeps the vote out
    for (uint32_t w = 0; w < 4; ++w) mem.put_u16(car(0) + car_record::wheel_polygon_shape + 2 * w, 3);
    run(car_render_snapshot_update_8009A264);
    EXPECT_EQ(mem.u16(object(0) + 0x33C), 0x8002);
}

TEST_F(CarSnapshotTest, EffectFlagsAndDamageSteps) {
    const uint32_t r = car(0);
    mem.record(r).u16(car_record::car_active, 1).u16(car_record::collision_enabled, 1).f32(car_record::speed, 25.0f);
    mem.put_f32(r + car_record::brake, 0.5f);
    mem.put_f32(r + car_record::wheel_contact_force + 12 * 1, 20.0f);   // wheel 1: 400 >= 100, and side B
    mem.put_u8(r + car_record::bump_level, 3);
    // Wheel 1's step 0 becomes 1; wheel 2 stands at step 1 and is hit too, but a step never passes 2.
    mem.put_f32(r + car_record::wheel_contact_force + 12 * 2, 11.0f);
    mem.put_u32(r + car_record::status_flags, 0x60 | (1u << 24));
    run(car_render_snapshot_update_8009A264);
    const uint32_t f = mem.u32(r + car_record::status_flags);
    EXPECT_EQ(f & 0x70, 0u) << "not wrecked and no bit 0x10: cleared";
    EXPECT_EQ(f & 0x1000, 0x1000u);
    EXPECT_EQ(f & 0x180, 0x180u);
    EXPECT_EQ(f & 0x800, 0x800u);
    EXPECT_EQ(f & 0x08, 0x08u) << "collision back on after last frame's 0";
    EXPECT_EQ((f >> 22) & 3, 1u);
    EXPECT_EQ((f >> 24) & 3, 1u);
    EXPECT_EQ(mem.u32(object(0) + 0xE4), f);

    // Car ids 18, 20 and 21 take no steps; the invincible cheat spares a player's car.
    for (uint8_t id : {18, 20, 21, 0}) {
        mem.put_u32(r + car_record::status_flags, 0);
        mem.put_u8(r + car_record::car_model, id);
        mem.put_u8(r + car_record::driver_type, 2);
        mem.put_u8(0x80119634, id == 0 ? 1 : 0);
        run(car_render_snapshot_update_8009A264);
        EXPECT_EQ(mem.u32(r + car_record::status_flags) & 0xFF00000, 0u) << int(id);
    }
}

// --- Chase camera and its shared steps ---------------------------------------------------------------

class RaceCameraTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        mem.put_floats(rc::world_up, {0, 1, 0});
        mem.put_floats(rc::fallback_right, {1, 0, 0});
        mem.put_f32(rc::tick_step, 1.0f / 60);
        mem.put_f32(0x800CFD10, 0.001f);              // stretch per unit of speed
        mem.put_f64(0x800CFD18, 10.0);
        mem.put_f64(0x800CFD28, 50.0);                // smoothing: 0.9 - 0.5 s / 50, then 0.4
        mem.put_f64(0x800CFD30, 0.5);
        mem.put_f64(0x800CFD38, 0.9);
        mem.put_f64(0x800CFD40, 0.4);
        mem.put_f64(0x800CFD48, 1.0);
        mem.put_f64(0x800CFD50, 1.0);
        for (uint32_t a = 0x800CFD58; a <= 0x800CFD78; a += 8) mem.put_f64(a, 1e-6);
        mem.put_f32(0x800CFCE0, 0.5f);
        mem.put_f64(0x800CFCE8, 0.625);
        mem.put_f32(0x800CFCF4, 1000.0f);
        mem.put_f32(0x800CFCF8, 0.01f);
        record = player_record::address(1);
        mem.record(record).u8(rc::race_car, 1).u8(rc::view, 1).u8(rc::camera_mode, 2).u32(0xF0, 0xFFFFFFFF);
        mem.put_floats(record + rc::matrix_a, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        mem.put_floats(record + rc::matrix_b, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        target = mem.new_floats({10, 2, 20});
    }
    uint32_t camera() const { return rc::record_address(1); }
    uint32_t record = 0, target = 0;
};

TEST_F(RaceCameraTest, CarModelPlacedWithTheFrameScale) {
    FakeRoutine& place = fakes.at(0x8005A2D8);
    const uint32_t matrix = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::vector<float> seen;
    place.does([&](uint8_t*, GameContext* c) { seen = mem.floats(uint32_t(c->gpr[reg::a2]), 9); });
    run(car_instance_transform_apply_8009ABDC, record, target, matrix);
    EXPECT_EQ(place.count(), 0u) << "a negative instance word";

    mem.put_u32(record + 0xF0, 0x00010007);
    run(car_instance_transform_apply_8009ABDC, record, target, matrix);
    EXPECT_EQ(place.last().a(0), 7u);
    EXPECT_EQ(place.last().a(1), target);
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    mem.put_u8(rc::frame_scale, 2);
    mem.put_f32(rc::frame_scale_factors + 8, 0.5f);
    run(car_instance_transform_apply_8009ABDC, record, target, matrix);
    EXPECT_EQ(seen, (std::vector<float>{1, 1, 3, 4, 2.5f, 6, 7, 4, 9}));
    EXPECT_EQ(mem.f32(matrix + 4), 2.0f) << "the caller's matrix is left";
}

TEST_F(RaceCameraTest, LookAtBlendFollowsTheFrameRate) {
    mem.put_f32(rc::blend_source + 4, 0.8f);
    mem.put_u16(car_record::address(1) + car_record::control_mode, 0xFFFF);
    const uint32_t offset = mem.new_floats({0, 4, -8});
    struct Case {
        int32_t retraces;
        float blend;
    } cases[] = {{1, 0.4f}, {2, 0.4f}, {3, 0.3f}, {4, 0.25f}, {5, 0.2f}, {6, 0.4f}};
    for (const Case& c : cases) {
        mem.put_u32(rc::retraces, uint32_t(c.retraces));
        mem.put_floats(camera() + rc::position, {0, 0, 0});
        run(camera_look_at_update_8009AC74, record, target, 0u, offset);
        EXPECT_FLOAT_EQ(mem.f32(rc::look_blend + 4), c.blend) << c.retraces;
        EXPECT_FLOAT_EQ(mem.f32(camera() + rc::position + 4), 6.0f * (1.0f - c.blend));
    }
    mem.put_u16(car_record::address(1) + car_record::control_mode, 0);   // blend 0: straight to the point
    run(camera_look_at_update_8009AC74, record, target, 0u, offset);
    expect_near(read3(mem, camera() + rc::position), {10, 6, 12}, 0, "position");
    expect_near(read3(mem, camera() + rc::forward_row), {0, -4 / std::sqrt(80.0f), 8 / std::sqrt(80.0f)}, 1e-6f, "forward");
}

TEST_F(RaceCameraTest, ResetAndChaseOfAStandingCar) {
    struct Case {
        uint8_t split, far, id;
        float height, distance;
    } cases[] = {{0, 0, 15, 7, 16}, {0, 1, 3, 6, 16}, {1, 0, 3, 12, 30}, {1, 1, 3, 6, 20}};
    for (const Case& c : cases) {
        mem.put_u8(0x800FAE6C, c.split);
        mem.put_u8(0x800E7BB0, c.far);
        mem.put_u8(car_record::address(1) + car_record::car_model, c.id);
        mem.put_u32(rc::camera_words + 64, 5);
        mem.record(record).u8(rc::camera_mode, 7).u8(rc::chosen_mode, 1);
        run(camera_chase_reset_8009B480, record);
        EXPECT_EQ(mem.f32(rc::height + 4), c.height);
        EXPECT_EQ(mem.f32(rc::distance + 4), c.distance);
        EXPECT_EQ(mem.u8(record + rc::camera_mode), 2);
        EXPECT_EQ(mem.u8(record + rc::chosen_mode), 2);
        EXPECT_EQ(mem.u32(rc::camera_words + 64), 0u);
        EXPECT_EQ(mem.u8(rc::just_reset + 1), 1);
    }

    // Standing: the car's axis and world up; the smoothed direction left from before is not used
    // on the first frame after the reset, and is on the next.
    mem.put_floats(rc::chase_direction + 12, {1, 0, 0});
    run(camera_chase_8009C228, record, target);
    EXPECT_EQ(mem.u8(rc::just_reset + 1), 0);
    expect_near(read3(mem, rc::chase_direction + 12), {0, 0, -1}, 0, "car axis");
    expect_near(read3(mem, camera() + rc::position), {10, 2 + 6, 20 - 20}, 1e-5f, "base offset");
    expect_near(read3(mem, camera() + rc::forward_row), {0, -0.2873478f, 0.9578263f}, 1e-6f, "forward");
    expect_near(read3(mem, camera() + rc::right_row), {1, 0, 0}, 1e-6f, "right");
    mem.put_floats(rc::chase_direction + 12, {1, 0, 0});
    run(camera_chase_8009C228, record, target);
    const Vector3 smoothed = read3(mem, rc::chase_direction + 12);
    EXPECT_NEAR(smoothed[0], 0.9f / std::sqrt(0.81f + 0.01f), 1e-6f) << "q = 0.9 at rest";
}

TEST_F(RaceCameraTest, ChaseOffsetOfAMovingCar) {
    // Velocity (0, -30, 40): s = 40 across the ground. Pointed back and scaled to d = 16 it is
    // (0, -12, -16); e = 16 above 10 shortens x and z by (16 - 4.5) / 16 and y becomes |6 + 12|;
    // then blended from the base (0, 6, -16) by (40 - 1) / 99.
    mem.put_f32(0x800CFCF4, 10.0f);
    mem.put_floats(record + 0x0C, {0, -30, 40});
    const uint32_t out = mem.alloc(12);
    struct Case {
        uint8_t mode;
        Vector3 offset;
        float source;
    } cases[] = {
        {2, {0, 6 + 12 * 39.0f / 99, -16 + 4.5f * 39.0f / 99}, 1 - 40 * 0.01f},
        {8, {0, 6, -16}, 0},   // mode 8: the base unrotated, the speed taken as 0
    };
    for (const Case& c : cases) {
        mem.put_u8(record + rc::camera_mode, c.mode);
        call(camera_chase_offset_8009B180).reg(reg::s0, record).reg(reg::s4, out).freg(22, 16.0f).freg(26, 6.0f).run();
        expect_near(read3(mem, out), c.offset, 1e-4f, "offset");
        EXPECT_FLOAT_EQ(mem.f32(rc::blend_source + 4), c.source) << int(c.mode);
    }
}

// --- Special views -------------------------------------------------------------------------------------

TEST_F(RaceCameraTest, FlyByLastsThirtyAndTenFrames) {
    mem.put_f32(rc::height + 4, 6.0f);
    mem.put_f32(rc::distance + 4, 16.0f);
    mem.put_u8(record + rc::camera_mode, 7);
    const uint32_t first = mem.new_floats({50, 20, 50});
    run(camera_flyby_8009B5B0, 0u, record, first, 0u);
    EXPECT_EQ(mem.s16(rc::flyby_counter + 2), -1);
    expect_near(read3(mem, camera() + rc::position), {50, 20, 50}, 0, "start");
    expect_near(read3(mem, first), {50, 20, 50}, 0, "less the car position (0)");

    const Vector3 goal{10, 8, 4};   // the target plus the chase offset (0, 6, -16)
    const float dx = (10 - 50) * 4.0f / 30, dz = (4 - 50) * 4.0f / 30, dy = (8 - 20) * 4.0f / 30;
    const Vector3 aim{10 + dx + dz, 8 + dy + 30, 4 + dz - dx};
    for (int frame = 1; frame <= 41; ++frame) {
        run(camera_flyby_8009B5B0, 1u, record, target, 0u);
        if (frame == 30) expect_near(read3(mem, camera() + rc::position), aim, 1e-3f, "swoop end");
        if (frame == 40) expect_near(read3(mem, camera() + rc::position), goal, 1e-3f, "glide end");
        EXPECT_EQ(mem.s8(record + rc::camera_mode), frame <= 40 ? 7 : 2) << frame;
    }
}

TEST_F(RaceCameraTest, OrbitFixedPointAndLaneViews) {
    // The orbit: the angle from the clock's milliseconds; frozen once 10 s have passed.
    std::vector<float> angles;
    fakes.at(0x800078B0).does([&](uint8_t*, GameContext* c) { angles.push_back(c->fpr[12].fl); }).returns_float(1.0f);
    fakes.at(0x800076F0).returns_float(0.0f);
    mem.put_floats(0x800CFCFC, {0.001f, 2.0f, 0.001f, 1.0f});
    mem.put_u8(rc::orbit_state + 1, 1);
    mem.put_f32(rc::orbit_start + 4, 1.0f);
    for (float clock : {8.5f, 11.25f, 13.0f}) {
        mem.put_f32(rc::race_clock, clock);
        run(camera_orbit_8009BB9C, record, target, 0u);
    }
    EXPECT_FLOAT_EQ(angles[0], 2.5f);         // 8500 ms modulo 6000 x 0.001
    EXPECT_FLOAT_EQ(angles[1], 5.25f * 2.0f); // frozen at 11.25 s
    EXPECT_FLOAT_EQ(angles[2], 5.25f * 2.0f);
    EXPECT_EQ(mem.u8(rc::orbit_state + 1), 2);
    expect_near(read3(mem, camera() + rc::position), {25, 12, 20}, 0, "15 cos, 10, 15 sin");

    // The fixed point: kept by the steps, the camera stands on it.
    const uint32_t point = mem.new_floats({-5, 9, 1});
    run(camera_fixed_point_8009BAC0, 0u, record, point, 0u);
    mem.put_floats(point, {0, 0, 0});
    run(camera_fixed_point_8009BAC0, 1u, record, target, 0u);
    run(camera_fixed_point_8009BAC0, 1u, record, target, 0u);
    expect_near(read3(mem, rc::fixed_point + 12), {-5, 9, 1}, 0, "fixed point");
    expect_near(read3(mem, camera() + rc::position), {-5, 9, 1}, 0, "camera");

    // The lane view: lane 2's points 10 apart along x; 100 units a second.
    const uint32_t points = mem.alloc(8 * 10);
    for (uint32_t i = 0; i < 10; ++i) mem.put_halves(points + 8 * i, {uint16_t(10 * i), 0, 0});
    mem.put_u32(rc::lanes + 8 * 2 + 4, points);
    mem.put_u16(record + 0x334, 2);
    fakes.at(0x8006DB00).does([](uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, reg::v0, uint32_t(c->gpr[reg::a0]) + 1); });
    const uint32_t start = mem.new_floats({0.9f});
    mem.put_f32(rc::race_clock, 5.0f);
    run(camera_path_follow_8009AE54, 0x10000u, record, start, 0u);
    EXPECT_EQ(mem.s16(rc::lane_number + 2), 2);
    mem.put_f32(rc::race_clock, 0.05f);   // the clock was reset: timing starts again from 0
    run(camera_path_follow_8009AE54, 1u, record, target, 0u);
    EXPECT_EQ(mem.f32(rc::lane_start_time + 4), 0.0f);
    expect_near(read3(mem, camera() + rc::position), {5, 10, 0}, 1e-5f, "half way to point 1");
    mem.put_f32(rc::race_clock, 0.25f);
    run(camera_path_follow_8009AE54, 1u, record, target, 0u);
    EXPECT_EQ(mem.s16(rc::lane_point + 2), 2);
    EXPECT_FLOAT_EQ(mem.f32(rc::lane_passed + 4), 20.0f);
    expect_near(read3(mem, camera() + rc::position), {25, 10, 0}, 1e-4f, "past point 2");
}

TEST_F(RaceCameraTest, TrailingAndNearChase) {
    mem.put_f32(0x800CFD0C, 0.25f);
    fakes.at(0x8005A2D8);
    mem.put_u8(record + rc::camera_mode, 4);
    mem.put_floats(camera() + rc::position, {10, 2, 20});
    run(camera_trailing_8009BE90, record, target, record + rc::matrix_b);
    // A quarter of the way from the old point to the target plus (0, 16, -30).
    expect_near(read3(mem, camera() + rc::position), {10, 2 + 4, 20 - 7.5f}, 1e-5f, "trailing");

    fakes.at(0x80054BB0).returns(0);
    mem.put_f32(rc::height + 4, 6.0f);
    mem.put_f32(rc::distance + 4, 16.0f);
    mem.put_u16(car_record::address(1) + car_record::control_mode, 0);
    for (int8_t mode : {8, 10}) {
        mem.put_u8(record + rc::camera_mode, uint8_t(mode));
        run(camera_near_chase_8009C050, record, target, record + rc::matrix_b, target);
        expect_near(read3(mem, camera() + rc::position), {10, 8, mode == 10 ? 36.0f : 4.0f}, 1e-5f, "near chase");
    }
}

// --- A chase camera behind a car backed against a wall ---------------------------------------------

class RaceCameraWallTest : public GameCodeTest {};

TEST_F(RaceCameraWallTest, CameraPointStaysAQuarterOffTheWall) {
    SyntheticRace race = write_synthetic_race(mem);
    // The synthetic floor and a wall 8 units behind player 0's car (at z -14, facing +z), its
    // normal toward the car.
    CollisionSpec spec;
    std::vector<uint16_t> list;
    for (float x0 : {-400.0f, 0.0f}) {
        for (float z0 : {-400.0f, 0.0f}) list.push_back(add_floor(spec, 0, x0, x0 + 400, z0, z0 + 400, 0x0032));
    }
    const uint16_t first = uint16_t(spec.vertices.size());
    spec.vertices.push_back({40, -5, -22});
    spec.vertices.push_back({80, 0, 0});
    spec.vertices.push_back({80, 0, 40});
    spec.vertices.push_back({0, 0, 40});
    spec.polygons.push_back({.flags = 0x0001, .frame = {1, 0, 0, 0, 0, 1, 0, 1, 0},
                             .vertices = {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)}});
    list.push_back(uint16_t(spec.polygons.size() - 1));
    spec.nodes.push_back(one_cell(list, -512, 512, -512, 512));
    write_collision(mem, spec);

    // The draw transforms carried forward to the physics time itself.
    fakes.at(0x80091ADC).does([](uint8_t* rdram, GameContext*) {
        for (uint32_t c = 0; c < 8; ++c) {
            const uint32_t r = car_record::address(c);
            for (uint32_t i = 0; i < 3; ++i) ozarur::game_word(rdram, r + car_record::lead_point + 4 * i) = ozarur::game_word(rdram, r + car_record::position + 4 * i);
            for (uint32_t i = 0; i < 9; ++i) ozarur::game_word(rdram, r + car_record::orientation_copy + 4 * i) = ozarur::game_word(rdram, r + car_record::orientation + 4 * i);
        }
    });
    mem.put_u16(0x800D1FB0 + 0x10, 2);
    mem.put_u32(0x800C0D58, mem.new_floats({1e9f, 1, 0, -1e9f, 1, 0, 1e9f, 1, 0}));   // no body tilt
    mem.put_floats(rc::world_up, {0, 1, 0});
    mem.put_floats(rc::fallback_right, {1, 0, 0});
    mem.put_f32(rc::tick_step, 1.0f / 60);
    mem.put_u32(rc::retraces, 1);
    for (uint32_t a = 0x800CFD28; a <= 0x800CFD78; a += 8) mem.put_f64(a, a == 0x800CFD28 ? 50.0 : 1e-6);
    const uint32_t o = race.cars[0].player, camera = 0x800E79D0, target = mem.alloc(12);
    mem.record(o).u8(rc::race_car, 0).u8(rc::view, 0).u32(0xF0, 0xFFFFFFFF);
    run(camera_chase_reset_8009B480, o);

    for (int frame = 0; frame < 60; ++frame) synthetic_race_frame(mem, ctx);   // settled and rolling
    for (int frame = 0; frame < 20; ++frame) {
        synthetic_race_frame(mem, ctx);
        run(car_render_snapshot_update_8009A264);
        const Vector3 p = read3(mem, o);
        mem.put_floats(target, {p[0], p[1] + 2, p[2]});
        run(camera_chase_8009C228, o, target);
        ASSERT_LT(mem.f32(rc::records + rc::position + 8), -22.0f - 0.25f) << "the chase point lies past the wall";
        // The flow code's sweep for the chase modes: the camera's node, the wanted point, the
        // camera point, the anchor, the camera's orientation and the retraces + 1.
        const CallResult r = call(camera_collision_sweep_8008BDC0)
                                 .args(mem.u32(camera + 0x30), rc::records + rc::position, camera + 0x34, target, camera, 2u)
                                 .run();
        mem.put_u32(camera + 0x30, r.v0());
        const Vector3 point = read3(mem, camera + 0x34);
        EXPECT_NEAR(point[2], -22.0f + 0.25f, 1e-3f) << frame;
        EXPECT_GT(point[1], 0.25f) << frame;
        EXPECT_NEAR(point[0], p[0], 8.0f) << frame;
    }
}

} // namespace
