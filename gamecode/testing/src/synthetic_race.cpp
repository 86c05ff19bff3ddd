#include "gamecode/testing/synthetic_race.hpp"

#include "gamecode/main_a/sound.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/car_sounds.hpp"
#include "gamecode/main_b/computer_drivers.hpp"
#include "gamecode/main_b/path_movers.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/race_frame.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/drone_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "gamecode/testing/race_constants.hpp"

namespace gamecode::testing {

namespace sr = synthetic_race;
namespace rf = race_frame;
namespace cr = car_record;
namespace pr = player_record;
namespace ds = drone_state;
namespace pm = path_movers;

namespace {

constexpr uint16_t floor_flags = 0x0032;  // surface type 2, material 3
constexpr float pi = 3.14159265f;

// Cosine and sine of k x 30 degrees, written out so that no host library's rounding enters.
constexpr float half_root3 = 0.866025404f;
constexpr float cos30[12] = {1, half_root3, 0.5f, 0, -0.5f, -half_root3, -1, -half_root3, -0.5f, 0, 0.5f, half_root3};
float sin30(int k) { return cos30[(k + 9) % 12]; }
static_assert(synthetic_race::mover_points == 12, "the route takes a point every 30 degrees");

// Four squares of 400 around the origin under one root.
void write_floor(GameMemory& mem) {
    CollisionSpec spec;
    std::vector<uint16_t> squares;
    for (float x0 : {-400.0f, 0.0f}) {
        for (float z0 : {-400.0f, 0.0f}) {
            squares.push_back(add_floor(spec, 0, x0, x0 + 400, z0, z0 + 400, floor_flags));
        }
    }
    spec.nodes.push_back(one_cell(squares, -512, 512, -512, 512));
    write_collision(mem, spec);
}

// The control step's elapsed-time limits (a car stepped every other frame takes 1/30 s), no
// trim, and vibration levels every 500 units of force.
void write_control_constants(GameMemory& mem) {
    mem.put_floats(rf::control_dt_max, {0.1f, 0.1f, 0.001f, 0.001f, 0.0f});
    for (uint32_t l = 0; l < rf::vibration_levels; ++l) {
        mem.put_u32(rf::vibration_thresholds + 4 * l, 500 * (l + 1));
    }
    mem.put_u8(rf::vibration_full, 1);
}

// The car sounds' tables: each tyre channel's force breakpoints 100 to 1000 (tone 100 to 500,
// level 0 to 800, flagged above 150 and 650) and its status bits; both players heard, player 0's
// car the listener.
void write_car_sound_data(GameMemory& mem) {
    namespace cs = car_sounds;
    mem.put_f32(cs::threshold_scale, 1.0f);
    for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t e = cs::channel_table + 40 * c;
        mem.put_words(e, {100, 300, 400, 600, 1000});
        mem.record(e)
            .u32(cs::table::tone_top, 500)
            .u32(cs::table::tone_base, 100)
            .u32(cs::table::level_top, 800)
            .u32(cs::table::level_base, 0)
            .u16(cs::table::flag_level_a, 150)
            .u16(cs::table::flag_level_b, 650);
        mem.put_u32(cs::sound_bits_a + 4 * c, 0x100u << c);
        mem.put_u32(cs::sound_bits_b + 4 * c, 0x1000u << c);
    }
    mem.put_u16(cs::sound_player_count, uint16_t(sr::players));
    mem.put_u16(sound::player_count, uint16_t(sr::players));
    mem.put_u16(sound::listener_car, 0);
    mem.put_u8(rf::car_sounds_on, 1);
}

// Row r of the stepping table for r % 9 computer cars: half of them (rounded up) in the
// cycle's second frame, the rest in its first, then the end mark.
void write_stepping_table(GameMemory& mem) {
    for (int16_t r = 0; r <= sr::field_row; ++r) {
        const int16_t c = int16_t(r % 9);
        mem.put_halves(rf::computer_step_table + 6 * uint32_t(r), {uint16_t(c / 2), uint16_t((c + 1) / 2), 0xFFFF});
    }
    mem.put_u16(rf::car_physics_counter, uint16_t(sr::field_row));
    mem.put_u16(rf::drone_tick_counter, uint16_t(sr::field_row));
}

// Car 0 and 1 behind the grid on the inner and outer lane, the computer cars in front.
struct GridSlot {
    int lane;
    float z;
};
constexpr GridSlot grid[8] = {{0, -14}, {3, -14}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, -14}, {2, -14}};

void write_cars(GameMemory& mem, SyntheticRace& race) {
    for (uint32_t i = 0; i < 8; ++i) {
        const float x = sr::lane_radius + 8.0f * float(grid[i].lane);
        Car car = write_driving_car(mem, i, {x, 4, grid[i].z}, race.torque_curve);
        const bool player = i < sr::players;
        mem.record(car.record)
            .u8(cr::driver_type, player ? uint8_t(cr::driven_by_player) : 0)
            .u16(cr::control_mode, 0xFFFF)
            .u16(cr::gear_input, 1)
            .f32(cr::steer_range, sr::steer_range)
            .f32(cr::drone_speed_factor, sr::computer_speed_factor);
        if (player) {
            mem.record(car.record)
                .f32(cr::throttle_input, sr::player_throttle)
                .f32(cr::steer_input, sr::player_steer);
            mem.record(car.player)
                .u8(pr::view_index, uint8_t(i))
                .u8(pr::view_count, 1)
                .u32(pr::setup_record, car_setup_record::address(i));
            mem.record(car_setup_record::address(i)).u8(car_setup_record::car_index, uint8_t(i)).u8(car_setup_record::port, uint8_t(i));
        } else {
            const uint16_t lane = uint16_t(grid[i].lane);
            mem.record(car.player + pr::drone_state)
                .u16(ds::respawn_lane, lane)
                .u16(ds::respawn_lane_point, 0)
                .u16(ds::node_lane_point, 0xFFFF)
                .u16(ds::preferred_lane, lane);
        }
        race.cars[i] = car;
    }
    mem.put_u16(rf::setup_record_count, uint16_t(sr::players));
    for (uint32_t k = 0; k < sr::computer_cars; ++k) {
        mem.put_u16(rf::computer_car_list + 2 * k, uint16_t(sr::players + k));
        mem.put_u16(computer_drivers::drone_turn_list + 2 * k, uint16_t(sr::players + k));
    }
    mem.put_u16(rf::race_car_count, uint16_t(sr::computer_cars));
    mem.put_u16(computer_drivers::drone_turn_count, uint16_t(sr::computer_cars));
    mem.put_u8(computer_drivers::car_slot_count, 8);
    mem.put_u16(computer_drivers::drone_path_node_index, 0xFFFF);
}

// A circle of points run counter-clockwise seen from above, each point's heading stored negated
// (the yaw that faces along the circle there), the first point again and the restart marker.
uint32_t write_mover_route(GameMemory& mem) {
    const uint32_t route = mem.alloc(pm::point_size * uint32_t(sr::mover_points + 2));
    for (int i = 0; i <= sr::mover_points + 1; ++i) {
        const int k = i % sr::mover_points;
        const float a = 2 * pi * float(k) / float(sr::mover_points);
        const bool marker = i == sr::mover_points + 1;
        mem.record(route + pm::point_size * uint32_t(i))
            .f32(pm::point_x, sr::mover_radius * cos30[k])
            .f32(pm::point_z, sr::mover_radius * sin30(k))
            .u16(pm::point_target_speed, uint16_t(marker ? pm::restart_marker : sr::mover_speed))
            .f32(pm::point_heading, -a);
    }
    return route;
}

// Mover 0 at the route's first point, mover 1 half way round following it; each drives a car
// record of its own in the fixture heap.
void write_movers(GameMemory& mem, SyntheticRace& race) {
    race.mover_route = write_mover_route(mem);
    race.mover_cars = mem.alloc(cr::size * sr::movers);
    for (uint32_t m = 0; m < sr::movers; ++m) {
        const uint8_t start = uint8_t(m * sr::mover_points / 2);
        const uint32_t point = race.mover_route + pm::point_size * start;
        const float yaw = -mem.f32(point + pm::point_heading);
        const float c = cos30[start], s = sin30(start);
        const float x = mem.f32(point + pm::point_x), z = mem.f32(point + pm::point_z);
        mem.record(pm::records + pm::size * m)
            .u32(pm::points, race.mover_route)
            .floats(pm::orientation, {c, 0, s, 0, 1, 0, -s, 0, c})
            .floats(pm::position, {x, 0, z})
            .u32(pm::leader, m == 0 ? 0 : pm::records)
            .f32(pm::speed, float(sr::mover_speed))
            .f32(pm::last_distance, 1.0e6f)
            .f32(pm::yaw, yaw)
            .u8(pm::point_index, uint8_t(start + 1));
        mem.record(race.mover_cars + cr::size * m).floats(cr::lead_point, {x, 0, z}).floats(cr::orientation, {c, 0, s, 0, 1, 0, -s, 0, c});
    }
    mem.put_u8(pm::count, uint8_t(sr::movers));
    mem.put_u32(pm::first_car, race.mover_cars);
}

} // namespace

std::vector<MemoryRange> SyntheticRace::state() const {
    return {
        {cr::address(0), cr::size * 8},
        {pr::address(0), pr::size * 8},
        {pm::records, pm::size * sr::movers},
        {mover_cars, cr::size * sr::movers},
        {rf::computer_car_list, 2 * sr::computer_cars},
        {rf::race_car_count, 2},
        {rf::car_physics_state, 2},
        {rf::car_physics_counter, 2},
        {rf::drone_tick_counter, 2},
        {rf::drone_tick_state, 2},
        {rf::physics_dt_scale, 4},
    };
}

SyntheticRace write_synthetic_race(GameMemory& mem) {
    write_math_constants(mem);
    write_race_constants(mem);
    write_drone_constants(mem);
    write_control_constants(mem);
    write_floor(mem);
    write_route_tables(mem, loop_lanes(sr::lane_radius, sr::lane_points, sr::lane_speed));
    write_stepping_table(mem);
    write_car_sound_data(mem);

    SyntheticRace race{};
    race.torque_curve = new_throttle_torque_curve(mem);
    write_cars(mem, race);
    write_movers(mem, race);

    mem.put_u32(rf::game_mode, 3);
    mem.put_u16(rf::race_running, 1);
    return race;
}

void synthetic_race_frame(GameMemory& mem, ozarur::GameContext& ctx) {
    mem.put_f32(wrecks::timer_game_time, mem.f32(wrecks::timer_game_time) + sr::frame_time);
    ctx.fpr[12].fl = sr::frame_time;
    race_frame_step_80076578(mem.rdram(), &ctx);
}

} // namespace gamecode::testing
