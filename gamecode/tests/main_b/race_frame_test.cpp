// The race frame's gating and its computer-car turn, and the per-car control step.
#include <bit>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/race_frame.hpp"
#include "gamecode/testing/game_code_test.hpp"

namespace gamecode::testing {
namespace {

namespace rf = gamecode::race_frame;
namespace rt = gamecode::race_frame::routine;

class RaceFrameTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        for (uint32_t a : {rt::path_movers_step, rt::car_display_snapshots_update, rt::car_sound_step,
                           rt::car_object_contacts, rt::car_tyre_sound_update}) {
            fakes.at(a);
        }
        control = &fakes.at(rt::car_control_step);
    }
    std::vector<uint32_t> stepped_cars() const {
        std::vector<uint32_t> cars;
        for (size_t i = 0; i < control->count(); ++i) cars.push_back(control->call(i).a(0));
        return cars;
    }
    void computer_list(std::initializer_list<uint16_t> cars) {
        mem.put_halves(rf::computer_car_list, cars);
        mem.put_u16(rf::race_car_count, uint16_t(cars.size()));
    }
    FakeRoutine* control = nullptr;
};

TEST_F(RaceFrameTest, ClockAlwaysAdvancesStepsOnlyInARunningRaceMode) {
    struct Case {
        int32_t mode;
        uint8_t background;
        uint16_t running;
        bool steps;
    };
    const Case cases[] = {{3, 0, 1, true}, {10, 0, 1, true}, {5, 1, 1, true}, {5, 0, 1, false}, {3, 0, 0, false}};
    mem.put_u16(rf::physics_substep_count, 0xFFFF);
    float clock = 0.0f;
    for (const Case& c : cases) {
        mem.put_u32(rf::game_mode, uint32_t(c.mode));
        mem.put_u8(rf::background_race, c.background);
        mem.put_u16(rf::race_running, c.running);
        size_t sounds = fakes.at(rt::car_sound_step).count();
        call(race_frame_step_80076578).freg(12, 0.25f).run();
        clock += 0.25f;
        EXPECT_EQ(mem.f32(rf::physics_dt_scale), clock);
        EXPECT_EQ(fakes.at(rt::car_sound_step).count() - sounds, c.steps ? 1u : 0u) << c.mode;
    }
    EXPECT_EQ(mem.u16(rf::physics_substep_count), 4);   // wrapped from 0xFFFF
}

TEST_F(RaceFrameTest, ComputerTurnFollowsTheSteppingTable) {
    // Row 0: 1, 2, then row 1's first entry 0; row 1: 0, -1; row 2: 3, -1.
    mem.put_halves(rf::computer_step_table, {1, 2, 0, 0, 0xFFFF, 0, 3, 0xFFFF, 0});
    computer_list({4, 5, 6});
    struct Frame {
        int16_t counter;                // car_physics_counter before the frame
        std::vector<uint32_t> stepped;
        int16_t row, column, turn;      // after the frame
    };
    const Frame frames[] = {
        {0, {5, 6}, 0, 1, 0},     // two cars from the second car on: the turn wraps
        {2, {}, 0, 2, 0},         // an entry of 0 steps none and keeps the turn
        {2, {}, 0, 3, 0},         // column 2's next entry is read in the next row (0): the cycle runs on
        {2, {4, 5, 6}, 2, 0, 0},  // then -1: the cycle restarts on the row the counter names
    };
    mem.put_u16(rf::drone_tick_state, 0);
    mem.put_u16(rf::car_physics_state, 1);
    for (const Frame& f : frames) {
        size_t before = control->count();
        mem.put_u16(rf::car_physics_counter, uint16_t(f.counter));
        call(computer_cars_step_80075C3C).freg(12, 2.5f).run();
        std::vector<uint32_t> cars = stepped_cars();
        cars.erase(cars.begin(), cars.begin() + long(before));
        EXPECT_EQ(cars, f.stepped);
        EXPECT_EQ(mem.s16(rf::drone_tick_counter), f.row);
        EXPECT_EQ(mem.s16(rf::drone_tick_state), f.column);
        EXPECT_EQ(mem.s16(rf::car_physics_state), f.turn);
    }
}

TEST_F(RaceFrameTest, MinusOneRestartsOnTheCountersRowAndAWrapTakesSnapshots) {
    mem.put_halves(rf::computer_step_table, {1, 0xFFFF, 0, 2, 0xFFFF, 0});
    computer_list({1, 2});
    mem.put_u16(rf::car_physics_counter, 1);
    mem.put_u32(rf::game_mode, 3);
    mem.put_u16(rf::race_running, 1);
    mem.put_u8(rf::car_sounds_on, 1);
    call(race_frame_step_80076578).freg(12, 0.5f).run();
    EXPECT_EQ(mem.s16(rf::drone_tick_counter), 1);
    EXPECT_EQ(mem.s16(rf::drone_tick_state), 0);
    EXPECT_EQ(stepped_cars(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(std::bit_cast<float>(control->call(0).a(1)), 0.5f);
    EXPECT_EQ(mem.s16(rf::car_physics_state), 0);
    EXPECT_EQ(fakes.at(rt::car_display_snapshots_update).count(), 1u);
    EXPECT_EQ(fakes.at(rt::car_tyre_sound_update).count(), 2u);
    EXPECT_EQ(fakes.at(rt::car_sound_step).last().a(0), 1u);
    EXPECT_EQ(fakes.at(rt::car_sound_step).last().a(1), 1u);
}

TEST_F(RaceFrameTest, PlayerCarsAndSpeedsOfTheOthers) {
    mem.put_u16(rf::setup_record_count, 2);
    mem.put_u8(car_setup_record::address(0), 3);
    mem.put_u8(car_setup_record::address(1), 6);
    mem.put_u8(player_record::address(6) + player_record::finish_state, 2);
    call(player_cars_step_80075DC0).freg(12, 1.5f).run();
    EXPECT_EQ(stepped_cars(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(fakes.at(rt::car_object_contacts).last().a(0), car_record::address(6));

    for (uint32_t i : {0u, 1u, 2u}) {
        mem.put_floats(car_record::address(i) + car_record::velocity, {3.0f, 4.0f, 12.0f});
        mem.put_f32(car_record::address(i) + car_record::speed, 7.0f);
    }
    mem.put_u32(player_record::address(1) + player_record::setup_record, car_setup_record::address(0));
    mem.put_u16(car_record::address(2) + car_record::speed_frozen, 1);
    run(car_speeds_update_800763FC);
    EXPECT_EQ(mem.f32(car_record::address(0) + car_record::speed), 13.0f);
    EXPECT_EQ(mem.f32(car_record::address(1) + car_record::speed), 7.0f);
    EXPECT_EQ(mem.f32(car_record::address(2) + car_record::speed), 7.0f);
}

class CarControlStepTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        for (uint32_t a : {rt::car_place_step, rt::car_step, rt::drone_drive, rt::car_sound_step, rt::car_motion_publish}) {
            fakes.at(a);
        }
        mem.put_floats(rf::control_dt_max, {0.1f, 0.05f, 0.01f, 0.02f, 0.5f});
        for (uint32_t l = 0; l < rf::vibration_levels; ++l) {
            mem.put_u32(rf::vibration_thresholds + 4 * l, 100 * (l + 1));
        }
    }
    uint32_t car(uint32_t i) const { return car_record::address(i); }
    uint32_t player(uint32_t i) const { return player_record::address(i); }
    void step(uint32_t i, float t) { call(car_control_step_80075880).args(i, t).run(); }
};

TEST_F(CarControlStepTest, ElapsedTimeLimitsAndGain) {
    const uint32_t c = car(2);
    mem.put_f32(c + car_record::control_gain_a, 2.0f);
    mem.put_f32(c + car_record::control_gain_b, 3.0f);
    mem.put_u16(c + car_record::wheel_surface_value, 2);
    mem.put_u16(c + car_record::control_mode, 0);
    struct Case {
        float last, t, dt;
    };
    const Case cases[] = {{1.0f, 1.1f, 0.1f}, {1.0f, 1.2f, 0.05f}, {1.0f, 1.005f, 0.02f}, {1.0f, 1.01f, 0.01f}};
    for (const Case& k : cases) {
        mem.put_f32(c + car_record::last_control_time, k.last);
        step(2, k.t);
        float dt = k.t - k.last;
        float expected = dt > 0.1f ? 0.05f : (0.01f > dt ? 0.02f : dt);
        EXPECT_EQ(mem.f32(c + car_record::control_step), expected * 12.0f) << k.t;
        EXPECT_EQ(mem.f32(c + car_record::last_control_time), k.t);
    }
    EXPECT_EQ(mem.f32(c + car_record::control_gain), 12.0f);   // (1 + 0.5 x 2) x (3 x 2)
    EXPECT_EQ(fakes.at(rt::car_place_step).last().a(0), c);
    EXPECT_EQ(fakes.at(rt::car_motion_publish).last().a(0), 2u);
}

TEST_F(CarControlStepTest, FinishingCarsStopBelowFiveAndLeaveTheTurn) {
    // A computer car in the middle of the list stops: the rest move down, the turn goes back.
    mem.put_halves(rf::computer_car_list, {1, 4, 5, 7});
    mem.put_u16(rf::race_car_count, 4);
    mem.put_u16(rf::car_physics_state, 1);
    mem.put_u16(rf::car_physics_counter, 4);
    mem.put_u8(player(4) + player_record::finish_state, 1);
    mem.put_u8(player(4) + player_record::wreck_state, 2);
    mem.put_f32(car(4) + car_record::speed, 4.9f);
    mem.put_u16(car(4) + car_record::drive_active, 1);
    step(4, 1.0f);
    EXPECT_EQ(mem.s8(player(4) + player_record::finish_state), 2);
    EXPECT_EQ(mem.u8(player(4) + player_record::wreck_state), 0);
    EXPECT_EQ(mem.f32(car(4) + car_record::speed), 0.0f);
    EXPECT_EQ(mem.words(rf::computer_car_list, 2), (std::vector<uint32_t>{0x00010005, 0x00070007}));
    EXPECT_EQ(mem.s16(rf::race_car_count), 3);
    EXPECT_EQ(mem.s16(rf::car_physics_state), 0);
    EXPECT_EQ(mem.s16(rf::car_physics_counter), 3);
    EXPECT_EQ(fakes.at(rt::car_motion_publish).count(), 0u);

    // The last entry stopping moves nothing.
    mem.put_u16(rf::car_physics_state, 2);
    mem.put_u8(player(7) + player_record::finish_state, 1);
    step(7, 1.0f);   // drive_active 0
    EXPECT_EQ(mem.words(rf::computer_car_list, 2), (std::vector<uint32_t>{0x00010005, 0x00070007}));
    EXPECT_EQ(mem.s16(rf::race_car_count), 2);
    EXPECT_EQ(mem.s16(rf::car_physics_state), 1);

    // At 5.0 with the drive on it is still driven; a player car stopping keeps a counter below 9.
    const uint32_t setup = car_setup_record::address(0);
    mem.put_u8(setup + 1, 2);
    mem.put_u8(rf::port_vibration_level + 2, 9);
    mem.put_u32(player(0) + player_record::setup_record, setup);
    mem.put_u8(player(0) + player_record::finish_state, 1);
    mem.put_f32(car(0) + car_record::speed, 5.0f);
    mem.put_u16(car(0) + car_record::drive_active, 1);
    mem.put_u16(car(0) + car_record::control_mode, uint16_t(-1));
    step(0, 1.0f);
    EXPECT_EQ(mem.s8(player(0) + player_record::finish_state), 1);
    EXPECT_EQ(fakes.at(rt::car_step).count(), 1u);
    mem.put_f32(car(0) + car_record::speed, 4.0f);
    step(0, 1.1f);
    EXPECT_EQ(mem.s8(player(0) + player_record::finish_state), 2);
    EXPECT_EQ(mem.s16(rf::car_physics_counter), 2);
    EXPECT_EQ(mem.u8(rf::port_vibration_level + 2), 0);
}

TEST_F(CarControlStepTest, VibrationLevelsOfAPlayerCar) {
    const uint32_t setup = car_setup_record::address(1), c = car(3);
    mem.put_u8(setup + 1, 1);
    mem.put_u32(player(3) + player_record::setup_record, setup);
    mem.put_u16(c + car_record::drive_active, 1);
    mem.put_u16(c + car_record::control_mode, uint16_t(-1));
    mem.put_u32(rf::game_mode, 3);
    struct Case {
        float fx, fy, fz;
        int8_t full;
        uint8_t level;
    };
    const Case cases[] = {
        {10.0f, 20.0f, 30.0f, 1, 0},     {10.0f, 20.0f, 30.0f, 0, 0xFC},   // -4 as its byte
        {-150.0f, 0.0f, 100.0f, 1, 2},   {0.0f, 4000.0f, 0.0f, 1, 40},     {0.0f, 4000.0f, 0.0f, 0, 36},
    };
    for (const Case& k : cases) {
        mem.put_floats(c + car_record::force, {k.fx, k.fy, k.fz});
        mem.put_u8(rf::vibration_full, uint8_t(k.full));
        step(3, 1.0f);
        EXPECT_EQ(mem.u8(rf::port_vibration_level + 1), k.level) << k.fy;
    }
    EXPECT_EQ(fakes.at(rt::drone_drive).count(), 0u);
    EXPECT_EQ(fakes.at(rt::car_sound_step).count(), 0u);   // car 3 with player 0 not finished
}

} // namespace
} // namespace gamecode::testing
