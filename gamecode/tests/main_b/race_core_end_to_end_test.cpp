// The race core below the car step on a synthetic track: a flat floor, a ramp, a curved section
// and a tube section in one quadtree with their track sections; the ground probe and the path
// orientation at chosen points; then one car held on the floor through a second of physics steps
// (drivetrain, wheel pass, force and torque sums, accelerations and integration in the per-car
// driver's order, the contacts replaced by a fixed ride height).
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/curved_surfaces.hpp"
#include "gamecode/main_b/drivetrain.hpp"
#include "gamecode/main_b/force_sums.hpp"
#include "gamecode/main_b/path_points.hpp"
#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/wheel_forces.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;
namespace tc = gamecode::track_collision;

namespace {

// The ramp rises 3 in 4 along z over x in [100, 140]: normal (0, 0.8, -0.6), forward row
// (0, 0.6, 0.8).
const Matrix3 ramp_frame{1, 0, 0, 0, 0.8f, -0.6f, 0, 0.6f, 0.8f};

class RaceCoreEndToEndTest : public RaceCoreTest {
protected:
    uint16_t floor, ramp, curved, tube_floor;

    void SetUp() override {
        RaceCoreTest::SetUp();
        CollisionSpec spec;
        floor = add_floor(spec, 0, -50, 50, 0, 100);
        curved = add_floor(spec, 0, -20, 20, 100, 110, tc::polygon::curved_road, 1);
        tube_floor = add_floor(spec, 0, -40, 40, 110, 210, tc::polygon::tube_section, 2);
        const uint16_t first = uint16_t(spec.vertices.size());
        spec.vertices.insert(spec.vertices.end(), {{100, 0, 0}, {40, 0, 0}, {40, 0, 50}, {0, 0, 50}});
        spec.polygons.push_back({.frame = ramp_frame, .vertices = {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)}});
        ramp = uint16_t(spec.polygons.size() - 1);

        // A root over [-256, 256)^2 whose north-east quadrant is a node of its own.
        const std::vector<uint16_t> all{floor, curved, tube_floor, ramp};
        CollisionNode root{.x_min = -256, .x_max = 256, .z_min = -256, .z_max = 256};
        for (auto& q : root.quadrants) {
            q.polygons = all;
        }
        root.quadrants[1] = {.child = 1};
        spec.nodes = {root, one_cell(all, 0, 256, 0, 256)};

        // Section 0: the straight; 1: 10 long with bows of 4; 2: the tube (outer 20, flat 10,
        // length 100); 3: the tube's far end.
        TrackSection straight{.length = 100};
        TrackSection bowed{.origin = {0, 0, 100}, .length = 10, .bow_left = 4, .bow_right = 4};
        TrackSection tube{.origin = {0, 0, 110}, .width = 20, .length = 10, .end_skew = 100, .bow_left = 4, .bow_right = 4};
        TrackSection far_end{.origin = {0, 0, 210}, .width = 20, .length = 10, .end_skew = 100};
        spec.sections = {straight, bowed, tube, far_end};
        write_collision(mem, spec);
    }
};

TEST_F(RaceCoreEndToEndTest, SurfacesAndPathFramesOfTheTrack) {
    struct Case {
        const char* name;
        Vector3 point;
        uint16_t polygon;
        std::vector<float> surface, frame;
    };
    const std::vector<float> level{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<float> ramp_rows(ramp_frame.begin(), ramp_frame.end());
    const Case cases[] = {
        {"flat floor", {10, 5, 50}, floor, {10, 0, 50}, level},
        {"ramp: 4 along its normal", {120, 20, 20}, ramp, {120, 16.8f, 22.4f}, ramp_rows},
        {"curved section: the flat height, the refined frame", {0, 2, 105}, curved, {0, 0, 105}, level},
        {"tube floor at the axis height", {0, 7.5f, 160}, tube_floor, {0, 0, 160}, level},
        {"tube round side", {22, 7.5f, 160}, tube_floor, {17.5f, 7.5f, 160}, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p = ground_probe(c.point);
        EXPECT_EQ(p.polygon, polygon_address(c.polygon));
        expect_near(p.surface, c.surface, 2e-3f);
        expect_near(p.frame, c.frame, 2e-4f);
    }
    EXPECT_EQ(ground_probe({23, 7.5f, 160}).polygon, 0u) << "5.5 behind the tube's wall";
    EXPECT_EQ(ground_probe({200, 5, 50}).polygon, 0u) << "no polygon there";

    // The bow of section 1 over its local length 10: 10 under the chord half way.
    uint32_t point = mem.new_floats({0, 2, 105}), local = mem.alloc(12), frame = mem.alloc(36);
    call(curved_road_refine_8006BDA8).args(0u, 1u, point, local, frame).run();
    EXPECT_NEAR(mem.f32(local + 4), 12.0f, 1e-4f);

    // Path points on the floor and up the ramp: a car placed there stands on the surface,
    // facing the next point.
    PathSpec path;
    path.spine = {{0, 0, 50}, {0, 0, 90}, {120, 15, 20}, {120, 30, 40}};
    path.checkpoints.resize(1);
    write_route_tables(mem, path);
    uint32_t out = mem.alloc(36);
    run(path_point_orientation_8006D348, 1u, 0, -1, out);
    expect_near(mem.floats(out, 9), level, 1e-5f);
    run(path_point_orientation_8006D348, 1u, 2, -1, out);
    expect_near(mem.floats(out, 9), ramp_rows, 2e-4f);
}

TEST_F(RaceCoreEndToEndTest, ACarHeldOnTheFloorThroughASecondOfSteps) {
    CarDataSpec data;
    Car car = write_car(mem, 3, {.car_data = new_car_data(mem, data), .position = {0, 0.5f, 50},
                                 .orientation = {1.0001f, 0, 0, 0, 1.0001f, 0, 0, 0, 1.0001f}});
    mem.put_f32(car.car_data + drivetrain::engine_inverse_inertia, 1.0f);
    const uint32_t table = new_flat_torque_curve(mem);
    const float rolling = 30 / 1.1f;
    mem.record(car.record)
        .u32(cr::torque_curve, table)
        .u16(cr::engine_running, 1)
        .u16(cr::auto_gearbox, 1)
        .u16(cr::gear_selector, 1)
        .f32(cr::engine_speed, 3000)
        .f32(cr::wheel_inverse_inertia, 0.5f)
        .f32(cr::wheel_coupling, 50)
        .f32(cr::throttle, 1)
        .f32(cr::physics_time, 1)
        .f32(cr::local_velocity + 8, 30);
    mem.put_floats(car.record + cr::gravity_world, {0, -3000, 0});
    for (uint32_t w = 0; w < 4; ++w) {
        mem.put_f32(car.record + wr::offset_in_car(w) + wr::spin_rate, rolling);
    }
    auto row_length = [&](uint32_t r) {
        std::vector<float> m = mem.floats(car.record + cr::orientation + 12 * r, 3);
        return std::hypot(m[0], m[1], m[2]);
    };

    GameFunction* const driver_order[] = {
        car_update_800712EC,          // car_step's drivetrain, before the physics step
        car_wheel_and_drag_forces_8006AFD8, car_force_sum_8006A02C,   car_yaw_torque_compute_80069E74,
        car_torque_sum_80069AB4,      car_accel_compute_80069A54,        car_velocity_integrate_800697D0,
        car_body_integrate_8006942C,
    };
    float speed_before = 30;
    for (uint16_t step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const uint16_t count = uint16_t(150 + step);
        mem.put_u16(rigid_body::physics_substep_count, count);
        // In place of the contacts: every wheel on the level floor at a fixed compression, no
        // brakes this step.
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_u32(car.record + cr::wheel_contact + 4 * w, 0);
            mem.put_f32(car.record + cr::suspension_compression + 4 * w, 2.5f);
            mem.put_f32(car.record + cr::wheel_drive_torque + 4 * w, 0);
            mem.put_floats(car.record + cr::wheel_ground_frame + cr::mat3 * w, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        }
        for (GameFunction* routine : driver_order) {
            run(routine, car.record);
        }

        // The drivetrain drives the rear wheels alike and leaves the front ones free.
        const float left = mem.f32(car.record + cr::wheel_drive_torque + 8), right = mem.f32(car.record + cr::wheel_drive_torque + 12);
        EXPECT_GT(left, 0.0f);
        EXPECT_EQ(left, right);
        EXPECT_EQ(mem.f32(car.record + cr::wheel_drive_torque), 0.0f);
        EXPECT_EQ(mem.f32(car.record + cr::wheel_drive_torque + 4), 0.0f);
        // Symmetric loads: no yaw torque; the drag holds the car back.
        EXPECT_EQ(mem.f32(car.record + cr::torque + 4), 0.0f);
        EXPECT_EQ(mem.f32(car.record + cr::local_velocity), 0.0f);
        EXPECT_LT(mem.f32(car.record + cr::drag_force + 8), 0.0f);
        // Car 3's rows are renormalised when the count's low ten bits reach 3 x 64.
        for (uint32_t r = 0; r < 3; ++r) {
            EXPECT_NEAR(row_length(r), count < 192 ? 1.0001f : 1.0f, 1e-6f) << "row " << r;
        }

        // Held on the floor.
        mem.put_f32(car.record + cr::position + 4, 0.5f);
        mem.put_f32(car.record + cr::local_velocity + 4, 0);
        mem.put_floats(car.record + cr::angular_velocity, {0, 0, 0});
        speed_before = mem.f32(car.record + cr::local_velocity + 8);
    }
    EXPECT_GT(speed_before, 30.0f) << "driven forward over the second";
    EXPECT_GT(mem.f32(car.record + cr::position + 8), 50 + 30.0f) << "and moved on along z";
    EXPECT_GT(mem.f32(car.record + wr::offset_in_car(2) + wr::spin_rate), rolling);

    // Rolling backwards, the drag pushes forward.
    mem.record(car.record).f32(cr::throttle, 0).u16(cr::gear_selector, 0).f32(cr::local_velocity + 8, -speed_before);
    for (uint32_t w = 0; w < 4; ++w) {
        mem.put_f32(car.record + wr::offset_in_car(w) + wr::spin_rate, -speed_before / 1.1f);
    }
    for (GameFunction* routine : driver_order) {
        run(routine, car.record);
    }
    EXPECT_GT(mem.f32(car.record + cr::drag_force + 8), 0.0f);
}

} // namespace
