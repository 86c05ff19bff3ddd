#include "gamecode/testing/race_fixtures.hpp"

#include "gamecode/main_b/drivetrain.hpp"

#include <stdexcept>

namespace gamecode::testing {

namespace cr = car_record;
namespace cd = car_data_record;
namespace pr = player_record;
namespace wr = wheel_record;

namespace {

void put_floats(GameMemory& mem, uint32_t address, const float* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        mem.put_f32(address + 4 * i, values[i]);
    }
}

void clear(GameMemory& mem, uint32_t address, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        mem.put_u8(address + i, 0);
    }
}

} // namespace

void write_car_data(GameMemory& mem, uint32_t address, const CarDataSpec& spec) {
    clear(mem, address, cd::size);
    put_floats(mem, address + cd::inverse_inertia, spec.inverse_inertia.data(), 3);
    put_floats(mem, address + cd::spring_rate, spec.spring_rate.data(), 4);
    mem.put_f32(address + cd::anti_roll_rate, spec.anti_roll_rate);
    put_floats(mem, address + cd::bump_damping, spec.bump_damping.data(), 4);
    put_floats(mem, address + cd::rebound_damping, spec.rebound_damping.data(), 4);
    mem.put_f32(address + cd::drag_coefficient, spec.drag_coefficient);
    mem.put_f32(address + cd::rolling_resistance, spec.rolling_resistance);
    mem.put_f32(address + cd::rear_grip, spec.rear_grip);
    for (uint32_t k = 0; k < 4; ++k) {
        put_floats(mem, address + cd::wheel_mount + cr::vec3 * k, spec.wheel_mount[k].data(), 3);
    }
    mem.put_f32(address + cd::final_drive, spec.final_drive);
    mem.put_f32(address + cd::clutch_capacity, spec.clutch_capacity);
    put_floats(mem, address + cd::torque_scale_gear1, spec.torque_scale.data(), 4);
    put_floats(mem, address + cd::gear_ratios, spec.gear_ratio.data(), 6);
    mem.put_u16(address + cd::forward_gears, uint16_t(spec.forward_gears));
    mem.put_f32(address + cd::upshift_factor, spec.upshift_factor);
    mem.put_f32(address + cd::downshift_factor, spec.downshift_factor);
}

uint32_t new_car_data(GameMemory& mem, const CarDataSpec& spec) {
    uint32_t address = mem.alloc(cd::size);
    write_car_data(mem, address, spec);
    return address;
}

Car write_car(GameMemory& mem, uint32_t index, const CarSpec& spec) {
    if (index >= cr::count) {
        throw std::out_of_range("a race has eight cars");
    }
    Car car{index, cr::address(index), pr::address(index), spec.car_data != 0 ? spec.car_data : new_car_data(mem)};
    clear(mem, car.record, cr::size);
    clear(mem, car.player, pr::size);

    auto c = mem.record(car.record);
    c.u32(cr::car_data, car.car_data)
        .u16(cr::car_index, uint16_t(index))
        .u16(cr::player_index, uint16_t(index))
        .u16(cr::car_active, 1)
        .u16(cr::collision_enabled, 1)
        .u16(cr::drive_active, 1)
        .u8(cr::driver_type, spec.player ? uint8_t(cr::driven_by_player) : 0)
        .u8(cr::car_model, spec.car_model)
        .f32(cr::mass, spec.mass)
        .f32(cr::collision_mass, spec.mass)
        .f32(cr::step_time, spec.step_time)
        .f32(cr::inverse_step_time, 1.0f / spec.step_time)
        .f32(cr::car_radius, spec.car_radius)
        .f32(cr::crash_threshold, spec.crash_threshold)
        .f32(cr::control_gain_a, 1.0f)
        .f32(cr::control_gain_b, 1.0f)
        .f32(cr::control_gain, 1.0f);
    put_floats(mem, car.record + cr::orientation, spec.orientation.data(), 9);
    put_floats(mem, car.record + cr::orientation_copy, spec.orientation.data(), 9);
    put_floats(mem, car.record + cr::position, spec.position.data(), 3);
    put_floats(mem, car.record + cr::shown_position, spec.position.data(), 3);

    const float mu = spec.friction;
    const float stiffness = spec.cornering_stiffness;
    for (uint32_t k = 0; k < 4; ++k) {
        c.u32(cr::wheel_contact + 4 * k, uint32_t(cr::no_ground_contact));
        mem.record(car.record + wr::offset_in_car(k))
            .f32(wr::radius, spec.wheel_radius)
            .f32(wr::lateral_stiffness, spec.lateral_stiffness)
            .f32(wr::lateral_damping, spec.lateral_damping)
            .f32(wr::friction, mu)
            .f32(wr::spin_gain, spec.spin_gain)
            .f32(wr::curve_a, 3 * mu / stiffness)
            .f32(wr::cornering_stiffness, stiffness)
            .f32(wr::curve_b, stiffness * stiffness / (3 * mu))
            .f32(wr::curve_c, stiffness * stiffness * stiffness / (27 * mu * mu));
    }

    put_floats(mem, car.player + pr::player_position, spec.position.data(), 3);
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t offset = cr::vec3 * k + 4 * i;
            mem.put_f32(car.player + pr::wheel_mounts + offset, mem.f32(car.car_data + cd::wheel_mount + offset));
        }
    }
    mem.record(car.player)
        .u8(pr::view_index, spec.player ? uint8_t(index) : uint8_t(0xFF))
        .u8(pr::view_count, spec.player ? 1 : 0)
        .u32(pr::setup_record, spec.player ? car_setup_record::address(index) : 0);
    return car;
}

uint32_t new_flat_torque_curve(GameMemory& mem, uint16_t value) {
    const uint32_t table = mem.alloc(240);
    for (uint32_t i = 0; i < 120; ++i) {
        mem.put_u16(table + 2 * i, value);
    }
    return table;
}

uint32_t new_throttle_torque_curve(GameMemory& mem, uint16_t full) {
    const uint32_t table = mem.alloc(240);
    for (uint32_t row = 0; row < 10; ++row) {
        for (uint32_t column = 0; column < 12; ++column) {
            mem.put_u16(table + 24 * row + 2 * column, uint16_t(full * row / 9));
        }
    }
    return table;
}

Car write_driving_car(GameMemory& mem, uint32_t index, Vector3 at, uint32_t torque_curve) {
    CarDataSpec data{.spring_rate = {3000, 3000, 3000, 3000}, .bump_damping = {300, 300, 300, 300},
                     .rebound_damping = {300, 300, 300, 300}};
    for (Vector3& mount : data.wheel_mount) {
        mount[1] = -3;
    }
    const uint32_t car_data = new_car_data(mem, data);
    mem.put_f32(car_data + drivetrain::engine_inverse_inertia, 1.0f);
    Car car = write_car(mem, index, {.car_data = car_data, .position = at});
    const float corners[4][2] = {{3, 5}, {-3, 5}, {3, -5}, {-3, -5}};
    for (uint32_t k = 0; k < 4; ++k) {
        mem.put_floats(car.record + cr::body_point_local + cr::vec3 * k, {corners[k][0], 0, corners[k][1]});
        mem.put_floats(car.record + cr::body_point_world + cr::vec3 * k, {at[0] + corners[k][0], at[1], at[2] + corners[k][1]});
        mem.put_floats(car.record + cr::body_point_previous + cr::vec3 * k, {at[0] + corners[k][0], at[1], at[2] + corners[k][1]});
        const Vector3& mount = data.wheel_mount[k];
        mem.put_floats(car.record + cr::wheel_point_world + cr::vec3 * k, {at[0] + mount[0], at[1] + mount[1], at[2] + mount[2]});
    }
    mem.put_floats(car.record + cr::lead_point, {at[0], at[1], at[2]});
    mem.put_floats(car.record + cr::gravity_world, {0, -3000, 0});
    mem.record(car.record)
        .u32(cr::torque_curve, torque_curve)
        .u32(cr::boost_torque_curve, torque_curve)
        .u16(cr::engine_running, 1)
        .u16(cr::auto_gearbox, 1)
        .f32(cr::engine_speed, 1000)
        .f32(cr::wheel_inverse_inertia, 0.5f)
        .f32(cr::wheel_coupling, 0.5f)
        .f32(cr::control_step, 1.0f / 60);
    return car;
}

} // namespace gamecode::testing
