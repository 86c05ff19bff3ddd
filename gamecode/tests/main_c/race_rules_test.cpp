// The race rules on the route: crediting gates (laps, sounds, time bonus, lap times, the finish
// order, digits for the HUD), the stuck-car watch with the wreck sequence and the respawn blink,
// and the car respawn and start placement.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/path_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t clock = 0x80117488, accum = 0x8010C034, time_limit = 0x8010C204, race_mode = 0x8010C3E8;
constexpr uint32_t game_mode = 0x8010C0D0, laps = 0x8010C0E2, car_count = 0x8010C15A, humans = 0x8010C3E2;
constexpr uint32_t fixed_respawn = 0x800FAE6C, partner = 0x8010C169, finished_flag = 0x8010C0E0;
constexpr uint32_t sound = 0x80064908, finish_models = 0x8008F080, wreck_physics = 0x8006DE20;

uint32_t car(uint32_t k) { return car_record::address(k); }
uint32_t object(uint32_t k) { return player_record::address(k); }
uint32_t slot(uint32_t s) { return 0x800C2140 + 40 * s; }

// Four gates on a 100-point spine along x: gate g's spine crossing at 25 g, loop start gate 1
// (the lap gate), gate 3 arms; first-lap times 10 s, later laps 20 s.
PathSpec four_gates() {
    PathSpec path;
    for (int i = 0; i < 100; ++i) path.spine.push_back({int16_t(10 * i), 0, 0});
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 100; ++i) path.lanes[size_t(k)].push_back({int16_t(10 * i), 0, int16_t(5 * k), 40});
    }
    for (int g = 0; g < 4; ++g) {
        PathCheckpoint c{.first_lap_time = 10, .later_lap_time = 20};
        c.crossings.fill(int16_t(25 * g));
        path.checkpoints.push_back(c);
    }
    path.loop_start_checkpoint = 1;
    path.flag1_checkpoint = 1;
    path.flag2_checkpoint = 3;
    return path;
}

class RaceRulesTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_route_constants(mem);
        write_route_tables(mem, four_gates());
        mem.put_u8(car_count, 4);
        mem.put_u16(humans, 1);
        mem.put_u16(laps, 3);
        mem.put_f32(clock, 100.0f);
        mem.put_f32(time_limit, 200.0f);
        for (uint32_t k = 0; k < 8; ++k) {
            mem.record(car(k)).u16(0x7E0, uint16_t(k)).u16(0x7E2, uint16_t(k)).u16(0x6C8, 0xFFFF).u16(0x804, 1);
        }
        mem.put_u8(car(0) + 0x7E8, 2);
        play = &fakes.at(sound);
        fakes.at(finish_models);
    }
    void mode8(uint32_t k, bool on = true) { mem.put_u8(0x800D9C10 + 9 * k + 8, on ? 8 : 0); }
    // The sounds played since call `first` of the sound fake.
    std::vector<uint32_t> sounds(size_t first = 0) {
        std::vector<uint32_t> ids;
        for (size_t i = first; i < play->count(); ++i) ids.push_back(play->call(i).a(0));
        return ids;
    }
    FakeRoutine* play = nullptr;
};

// --- Gates and laps ---------------------------------------------------------------------------

TEST_F(RaceRulesTest, GatesAdvanceArmAndCountLaps) {
    for (bool route_car : {true, false}) {
        mode8(1, route_car);
        mem.record(car(1)).u16(0x800, 0).u8(0x7FC, 0).u8(0x7FD, 0);
        mem.put_u8(object(1) + 0x345, 0);
        struct Pass {
            int16_t last, next;
            uint8_t armed, laps;
        };
        // Gate 1 (the lap gate) passed before gate 3 counts no lap; after the last gate comes the
        // loop start (gate 1), not gate 0.
        const Pass passes[] = {{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}, {3, 1, 1, 0}, {1, 2, 1, 1}};
        for (const Pass& p : passes) {
            run(car_checkpoint_pass_8008F220, car(1));
            EXPECT_EQ(mem.s16(car(1) + 0x7FE), p.last);
            EXPECT_EQ(mem.s16(car(1) + 0x800), p.next);
            EXPECT_EQ(mem.u8(car(1) + 0x7FC), p.armed);
            EXPECT_EQ(mem.u8(car(1) + 0x7FD), p.laps);
        }
        EXPECT_EQ(mem.u8(object(1) + 0x345), route_car ? 5 : 0) << "gates counted for mode-8 cars only";
    }
    EXPECT_EQ(play->count(), 5u * 2) << "a gate sound pair for each pass of the mode-8 car";

    // Race mode 3 counts the lap but records no lap time and no finish.
    mem.put_u32(race_mode, 3);
    mem.record(car(0)).u16(0x800, 1).u8(0x7FC, 1).u8(0x7FD, 2);
    run(car_checkpoint_pass_8008F220, car(0));
    EXPECT_EQ(mem.u8(car(0) + 0x7FD), 3);
    EXPECT_EQ(mem.u8(0x802407F0), 0) << "no lap time";
    EXPECT_EQ(mem.u8(object(0) + 0xEA), 0) << "no finish";
}

TEST_F(RaceRulesTest, GateLapAndFinishSounds) {
    struct Case {
        const char* what;
        int16_t next;
        uint8_t laps_done, place, partner_race, fixed;
        bool route_car;
        std::vector<uint32_t> sounds;
    };
    const Case cases[] = {
        {"plain gate", 2, 0, 0, 0, 0, true, {0x4B, 0x60}},
        {"a lap that does not finish", 1, 0, 0, 0, 0, true, {0x4B, 0x60}},
        {"finish in first place", 1, 2, 0, 0, 0, true, {0x33}},
        {"finish in third place", 1, 2, 2, 0, 0, true, {0x35}},
        {"finish in fifth place", 1, 2, 4, 0, 0, true, {0x38}},
        {"two-player tag race", 2, 0, 0, 1, 0, true, {}},
        {"fixed respawn race", 2, 0, 0, 0, 1, true, {}},
        {"not a mode-8 car", 2, 0, 0, 0, 0, false, {}},
    };
    for (const Case& k : cases) {
        mode8(1, k.route_car);
        mem.record(car(1)).u16(0x800, uint16_t(k.next)).u8(0x7FC, 1).u8(0x7FD, k.laps_done);
        mem.record(object(1)).u8(0xE9, k.place).u8(0xEA, 0);
        mem.put_u8(partner, k.partner_race);
        mem.put_u8(fixed_respawn, k.fixed);
        mem.put_u8(0x8010C020, 9);
        const size_t first = play->count();
        run(car_checkpoint_pass_8008F220, car(1));
        EXPECT_EQ(sounds(first), k.sounds) << k.what;
    }
    // The finish hands the car over: the blink ends, the finish camera starts.
    mode8(1);
    mem.put_u8(partner, 0), mem.put_u8(fixed_respawn, 0);
    mem.record(car(1)).u16(0x800, 1).u8(0x7FD, 2).u16(0x804, 0).u32(0x7F4, 0xFF);
    mem.record(object(1)).u8(0xEA, 0).u16(0x300, 0);
    run(car_checkpoint_pass_8008F220, car(1));
    EXPECT_EQ(mem.u8(0x800BFC50 + 1), 1);
    EXPECT_EQ(mem.u32(car(1) + 0x7F4), 0xF7u);
    EXPECT_EQ(mem.f32(0x800BFC30 + 4), 100.0f);
    EXPECT_EQ(mem.s16(object(1) + 0x300), 1);
    EXPECT_EQ(mem.s16(car(1) + 0x804), 1);
}

TEST_F(RaceRulesTest, TimeBonusForTheFirstCarToReachAGateCount) {
    mem.put_u8(0x8010C17B, 1);
    mem.put_u8(0x8010C211, 2);
    mem.put_f32(0x800CFBEC, 0.5f);
    mode8(0), mode8(1);
    // Car 0 reaches 1 gate first: (5 - 2) x 0.5 + 1 = 2.5 times gate 0's first-lap 10 s.
    mem.put_u16(car(0) + 0x800, 0);
    run(car_checkpoint_pass_8008F220, car(0));
    EXPECT_EQ(mem.f32(time_limit), 225.0f);
    EXPECT_EQ(mem.f32(0x8010C3C4), 103.0f);
    EXPECT_EQ(mem.u32(0x8010C038), 1u);
    EXPECT_EQ(mem.f32(0x802406C0), 103.0f) << "the race time shown for 3 s";
    // Car 1 reaching the same count adds nothing.
    mem.put_u16(car(1) + 0x800, 0);
    run(car_checkpoint_pass_8008F220, car(1));
    EXPECT_EQ(mem.f32(time_limit), 225.0f);
    // Later laps use the later-laps time; the finish gate on the last lap adds none.
    mem.record(car(0)).u16(0x800, 2).u8(0x7FD, 1);
    run(car_checkpoint_pass_8008F220, car(0));
    EXPECT_EQ(mem.f32(time_limit), 275.0f);
    mem.record(car(0)).u16(0x800, 1).u8(0x7FC, 1).u8(0x7FD, 2);
    run(car_checkpoint_pass_8008F220, car(0));
    EXPECT_EQ(mem.f32(time_limit), 1.0f) << "the finish of the only human player ends the race clock";
    EXPECT_EQ(mem.u8(finished_flag), 1);
}

TEST_F(RaceRulesTest, LapTimesKeepToTheirTableOfEight) {
    mem.put_u16(humans, 2);
    const uint32_t next_table = 0x800D3DF8 + 32;
    mem.put_f32(next_table, 7.0f);
    for (int lap = 1; lap <= 10; ++lap) {
        mem.put_f32(clock, 12.5f * float(lap));
        run(player_lap_time_record_8008EBE0, 0u);
    }
    EXPECT_EQ(mem.u8(0x802407F0), 8);
    for (uint32_t m = 0; m < 8; ++m) EXPECT_EQ(mem.f32(0x800D3DF8 + 4 * m), 12.5f) << m;
    EXPECT_EQ(mem.f32(next_table), 7.0f) << "the next player's table is left alone";
    // Not for a player number beyond the human players.
    run(player_lap_time_record_8008EBE0, 2u);
    EXPECT_EQ(mem.u8(0x802407F0 + 2), 0);
}

TEST_F(RaceRulesTest, FinishOrder) {
    mem.put_f32(0x8010C430, 100.0f);
    mem.put_u16(0x8010C158, 8);
    // Cars 0 (40 s) and 1 and 2 (both 50 s) finished; car 3 is driven by the computer for its
    // player and is timed by its progress: 9 x 100 + 0 - 870 = 30 s.
    mem.record(object(0)).u8(0xEA, 1).f32(0xEC, 40.0f);
    mem.record(object(1)).u8(0xEA, 1).f32(0xEC, 50.0f);
    mem.record(object(3)).u8(0xEA, 1).u8(0x343, 1).f32(0xFC, 870.0f);
    run(car_finish_record_8008E8EC, 2u, std::bit_cast<uint32_t>(50.0f));
    EXPECT_EQ(mem.u8(object(2) + 0xEA), 1);
    EXPECT_EQ(mem.f32(object(2) + 0xEC), 50.0f);
    // Sorted: car 3, 0, 1, 2 (equal times keep the list's order); the computer-driven car's place
    // is shifted by the total places less the finished cars: 0 + 8 - 4.
    EXPECT_EQ(mem.s8(object(3) + 0xE9), 4);
    EXPECT_EQ(mem.s8(object(0) + 0xE9), 1);
    EXPECT_EQ(mem.s8(object(1) + 0xE9), 2);
    EXPECT_EQ(mem.s8(object(2) + 0xE9), 3);
    EXPECT_EQ(mem.u8(finished_flag), 0) << "car 2 is not a human player's";
}

TEST_F(RaceRulesTest, DigitsAndTheTimeLimit) {
    struct Case {
        float value;
        char format;
        uint32_t count;
        std::vector<uint8_t> digits;
    };
    const Case cases[] = {
        {1234.9f, 'c', 3, {9, 9, 9, 0}},
        {75.678f, 'f', 6, {0, 1, 1, 5, 6, 7, 0}},
        {-3.0f, 'c', 3, {0, 0, 0, 0}},
        {3599.99f, 'f', 6, {5, 9, 5, 9, 9, 9, 0}},
        {42.0f, 'x', 0, {0xEE, 0xEE}},
    };
    const uint32_t out = mem.alloc(8);
    for (const Case& k : cases) {
        mem.put_bytes(out, std::vector<uint8_t>(8, 0xEE));
        EXPECT_EQ(call(number_to_digits_8008ECC4).args(k.value, out, uint32_t(k.format)).run().v0(), k.count);
        EXPECT_EQ(mem.bytes(out, uint32_t(k.digits.size())), k.digits) << k.value << " " << k.format;
    }
    struct Limit {
        float clock, accum;
        uint32_t nearly_out;
    };
    for (const Limit& k : {Limit{59.6f, 0, 1}, Limit{59.4f, 0, 0}, Limit{70.0f, 10.4f, 1}, Limit{59.4f, 80.0f, 0}}) {
        mem.put_f32(time_limit, 60.0f);
        mem.put_f32(clock, k.clock);
        mem.put_f32(accum, k.accum);
        EXPECT_EQ(run(race_time_nearly_out_8008F788).v0(), k.nearly_out) << k.clock << " " << k.accum;
    }
    EXPECT_EQ(mem.f32(accum), 0.0f) << "an accumulator above the clock is cleared";
}

// --- The stuck-car watch, wrecks and the blink -------------------------------------------------

class WatchTest : public RaceRulesTest {
protected:
    void SetUp() override {
        RaceRulesTest::SetUp();
        mem.put_u32(game_mode, 3);
        mem.put_f32(0x800CFBB4, 0.5f);
        for (uint32_t k = 0; k < 4; ++k) mem.record(car(k)).u16(0x7E6, 1).f32(0x808, 1.0f);
        wreck = &fakes.at(wreck_physics);
    }
    FakeRoutine* wreck = nullptr;
};

TEST_F(WatchTest, AbortsFallenAndStuckCars) {
    struct Case {
        const char* what;
        float speed, height, timer;
        bool reverse;
        bool aborted;
        float timer_after;
    };
    const Case cases[] = {
        {"fallen while moving", 30, -190.5f, 0, false, true, 0},
        {"moving", 30, 0, 95, false, false, 0},
        {"slow, timer starts", 10, 0, 0, false, false, 100},
        {"slow for 5.9 s", 10, 0, 94.1f, false, false, 94.1f},
        {"slow for 6.5 s", 10, 0, 93.5f, false, true, 0},
        {"slow for 6.5 s holding reverse", 10, 0, 93.5f, true, false, 93.5f},
        {"slow for 12.5 s holding reverse", 10, 0, 87.5f, true, true, 0},
    };
    for (const Case& k : cases) {
        const size_t before = wreck->count();
        mem.record(car(2)).f32(0x3D4, k.speed).f32(0x7F8, k.timer).u8(0x6D0, 0);
        mem.record(object(2)).f32(0x004, k.height).u8(0x342, 0).u8(0x343, 0);
        mem.put_u16(slot(2) + 0x16, 0x20);
        mem.put_u16(slot(2) + 0x04, k.reverse ? 0x20 : 0x01);
        run(car_watch_update_8008CDA4);
        SCOPED_TRACE(k.what);
        ASSERT_EQ(wreck->count() - before, k.aborted ? 1u : 0u);
        EXPECT_EQ(mem.f32(car(2) + 0x7F8), k.timer_after);
        if (k.aborted) {
            EXPECT_EQ(wreck->last().a(0), 2u);
            EXPECT_EQ(wreck->last().a(1), car(2));
            EXPECT_EQ(wreck->last().a(2), 1u);
            EXPECT_EQ(mem.u8(object(2) + 0x342), 2);
            EXPECT_EQ(mem.s8(object(2) + 0x343), -1);
            EXPECT_EQ(mem.u8(car(2) + 0x6D0), 1);
        }
    }
}

TEST_F(WatchTest, LeavesCarsAloneWhenTheRulesSaySo) {
    struct Case {
        const char* what;
        uint32_t address;
        uint32_t value;
    };
    const Case cases[] = {
        {"auto-abort cheat", 0x8010C168, 1}, {"race finished", finished_flag, 1}, {"car finished", object(2) + 0xEA, 1},
        {"race mode 2", race_mode + 3, 2},   {"outside game mode 3", game_mode + 3, 0},
    };
    mem.put_f32(object(2) + 0x004, -500.0f);
    for (const Case& k : cases) {
        mem.record(car(2)).f32(0x3D4, 0).f32(0x7F8, 50.0f);
        const uint8_t was = mem.u8(k.address);
        mem.put_u8(k.address, uint8_t(k.value));
        run(car_watch_update_8008CDA4);
        EXPECT_EQ(wreck->count(), 0u) << k.what;
        EXPECT_EQ(mem.f32(car(2) + 0x7F8), 0.0f) << k.what;
        mem.put_u8(k.address, was);
    }
    // Outside game mode 3 the fixed-respawn race kind still aborts.
    mem.put_u32(game_mode, 0);
    mem.put_u8(fixed_respawn, 1);
    run(car_watch_update_8008CDA4);
    EXPECT_EQ(wreck->count(), 1u);

    // The first 5 s of the race time: every timer cleared.
    mem.put_f32(clock, 104.0f);
    mem.put_f32(accum, 99.5f);
    mem.put_f32(car(5) + 0x7F8, 1.0f);
    mem.record(object(5)).f32(0x338, 2.0f).f32(0x34C, 3.0f);
    run(car_watch_update_8008CDA4);
    EXPECT_EQ(mem.f32(car(5) + 0x7F8), 0.0f);
    EXPECT_EQ(mem.f32(object(5) + 0x338), 0.0f);
    EXPECT_EQ(mem.f32(object(5) + 0x34C), 0.0f);
}

TEST_F(WatchTest, WayBackHeadingAfterTwoSecondsWithoutProgress) {
    mem.put_u8(car_count, 0);
    FakeRoutine& products = fakes.at(0x80054454);
    FakeRoutine& angle = fakes.at(0x8005C8E8).returns_float(1.25f);
    mem.record(object(0)).f32(0x000, 30.0f).f32(0x004, 2.0f).f32(0x008, 1.0f).u16(0xF4, 0xFFFF).u16(0xF6, 3);
    mem.record(object(0)).f32(0xFC, 10.0f).f32(0x100, 5.0f);
    run(car_watch_update_8008CDA4);
    EXPECT_EQ(mem.f32(object(0) + 0x100), 10.0f) << "rising progress: the best moves on";
    run(car_watch_update_8008CDA4);
    EXPECT_EQ(mem.f32(object(0) + 0x338), 100.0f) << "no progress: the timer starts";
    mem.put_f32(clock, 101.5f);
    run(car_watch_update_8008CDA4);
    EXPECT_EQ(angle.count(), 0u);
    mem.put_f32(clock, 102.5f);
    run(car_watch_update_8008CDA4);
    ASSERT_EQ(products.count(), 1u);
    // Five points ahead of spine point 3: point 8 at (80, 0, 0), from the car at (30, 2, 1).
    const uint32_t d = products.last().a(0);
    EXPECT_EQ(mem.f32(d), 50.0f);
    EXPECT_EQ(mem.f32(d + 4), -2.0f);
    EXPECT_EQ(mem.f32(d + 8), -1.0f);
    EXPECT_EQ(products.last().a(2), object(0) + 0x24);
    EXPECT_EQ(mem.f32(object(0) + 0x34C), 1.25f);
}

TEST_F(WatchTest, WreckSequence) {
    mem.put_u16(humans, 2);
    FakeRoutine& request = fakes.at(0x8005E250);
    FakeRoutine& parts = fakes.at(0x80081E08);
    mem.record(object(1)).u8(0x347, 1).u8(0x348, 3);
    mem.put_floats(0x800E79D0 + 64 + 0x24, {1.0f, 2.0f, 3.0f});
    // A computer-driven car starts no wreck sequence.
    mem.put_u8(car(1) + 0x648, 1);
    mem.put_u8(object(1) + 0x343, 1);
    run(car_wreck_sequence_step_8008E40C, 1u);
    EXPECT_EQ(mem.u8(object(1) + 0x342), 0);

    mem.put_u8(object(1) + 0x343, 0);
    run(car_wreck_sequence_step_8008E40C, 1u);
    EXPECT_EQ(mem.u8(object(1) + 0x342), 1);
    EXPECT_EQ(mem.f32(object(1) + 0x104), 100.0f);
    EXPECT_EQ(mem.u16(slot(1) + 0x1E), 1) << "the player's wreck counter";
    EXPECT_EQ(mem.u8(object(1) + 0x348), 4);
    EXPECT_EQ(mem.u8(object(1) + 0x349), 3);
    EXPECT_EQ(mem.f32(0x80240390 + 48 + 0x28), 2.0f) << "the race camera starts where the view's camera is";
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x62});
    ASSERT_EQ(request.count(), 1u);
    EXPECT_EQ(request.last().a(0), 0x4Eu);
    EXPECT_EQ(request.last().a(2), 0xFFu);
    EXPECT_EQ(wreck->last().a(2), 0u);
    EXPECT_EQ(parts.last().a(0), 1u);

    // The wait: 3.5 s.
    mem.put_f32(clock, 103.4f);
    run(car_wreck_sequence_step_8008E40C, 1u);
    EXPECT_EQ(mem.u8(object(1) + 0x342), 1);
    mem.put_f32(clock, 103.6f);
    run(car_wreck_sequence_step_8008E40C, 1u);
    EXPECT_EQ(mem.u8(object(1) + 0x342), 2);
    EXPECT_EQ(sounds().back(), 0x4062u);
}

TEST_F(WatchTest, BlinkSpeedsUpAndEnds) {
    mode8(0);
    for (uint8_t computer : {0, 1}) {
        mem.record(car(0)).u16(0x7E4, 1).u16(0x6C8, 0).u32(0x7F4, 0);
        mem.record(object(0)).u8(0xE8, 1).u16(0x300, 0).u8(0x309, 0).u8(0x343, computer);
        std::vector<int> shown;
        for (int frame = 0; frame < 8; ++frame) {
            run(cars_respawn_blink_update_8008D3F8);
            mem.put_u16(car(0) + 0x6C8, 0xFFFF);
            shown.push_back(mem.u32(car(0) + 0x7F4) & 8 ? 1 : 0);
        }
        // The restart, then one frame cleared and three shown while under a second has passed.
        const std::vector<int> pattern = computer ? std::vector<int>(8, 0) : std::vector<int>{0, 0, 1, 1, 1, 0, 1, 1};
        EXPECT_EQ(shown, pattern);
    }
    // Three seconds in: shown for 2 frames. Past 5 s the blink ends and hands the car over.
    mem.put_f32(clock, 103.2f);
    mem.record(object(0)).u8(0x343, 0).u8(0x308, 0).u8(0x309, 1);
    run(cars_respawn_blink_update_8008D3F8);
    EXPECT_EQ(mem.s8(object(0) + 0x308), 1);
    EXPECT_NE(mem.u32(car(0) + 0x7F4) & 8, 0u);
    mem.put_f32(clock, 105.9f);
    run(cars_respawn_blink_update_8008D3F8);
    EXPECT_EQ(mem.s16(object(0) + 0x300), 0) << "5 whole seconds are not past the limit";
    mem.put_f32(clock, 106.0f);
    mem.put_u16(car(0) + 0x804, 0);
    run(cars_respawn_blink_update_8008D3F8);
    EXPECT_EQ(mem.s16(object(0) + 0x300), 1);
    EXPECT_EQ(mem.s16(car(0) + 0x804), 1);
    EXPECT_EQ(mem.u32(car(0) + 0x7F4) & 8, 0u);
}

TEST_F(WatchTest, VisualResetMasks) {
    FakeRoutine& visual = fakes.at(0x80087290);
    struct Car {
        bool route_car;
        int8_t choice;
        uint32_t mask;
    };
    // An unknown choice keeps the mask of the car before (0x3FFFE7 for the first).
    const Car cars[] = {{true, 5, 0x3FFFE7}, {true, 2, 0x3FFF97}, {true, 9, 0x3FFF97}, {true, 1, 0x3FFFF7}, {false, 2, 0x3FFFE7}};
    for (uint32_t k = 0; k < 5; ++k) {
        mode8(k, cars[k].route_car);
        mem.put_u8(0x800D401C + k, uint8_t(cars[k].choice));
        mem.record(car(k)).u16(0x7E4, 1).u32(0x7F4, 0xFFFFFFFF).u8(0x7EA, uint8_t(20 + k));
        mem.record(object(k)).u8(0xE8, 1).u16(0x300, 1).u8(0x309, 2);
    }
    run(cars_respawn_blink_update_8008D3F8);
    ASSERT_EQ(visual.count(), 5u);
    for (uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(mem.u32(car(k) + 0x7F4), cars[k].mask) << k;
        EXPECT_EQ(mem.s8(object(k) + 0x309), 3);
    }
    EXPECT_EQ(visual.call(1).a(1), 21u);
    // Odd phase with a model instance in place: nothing more to do.
    run(cars_respawn_blink_update_8008D3F8);
    EXPECT_EQ(visual.count(), 5u);
}

TEST_F(WatchTest, RacingNormallyAndRespawnPoints) {
    struct Case {
        uint32_t address;
        uint32_t value;
        uint32_t racing;
    };
    const Case cases[] = {{0, 0, 1}, {object(3) + 0x342, 1, 0}, {car(3) + 0x648, 1, 0}, {car(3) + 0x6C9, 0, 0},
                          {car(3) + 0x805, 0, 0}, {car(3) + 0x80E, 1, 0}};
    for (const Case& k : cases) {
        const uint8_t was = k.address ? mem.u8(k.address) : 0;
        if (k.address) mem.put_u8(k.address, uint8_t(k.value));
        EXPECT_EQ(run(car_is_racing_normally_8008CC48, 3u).v0(), k.racing) << std::hex << k.address;
        if (k.address) mem.put_u8(k.address, was);
    }

    // Track 3 (15 on the reversed lists): the counter steps through the list and wraps.
    mem.put_u8(0x8010C3F0, 3);
    mem.put_u8(0x80119848, 1);
    mem.put_u32(0x800C456C + 4 * 15, mem.new_halves({40, 41, 42}));
    mem.put_u16(0x800C45CC + 2 * 15, 3);
    std::vector<int> picked;
    for (int i = 0; i < 4; ++i) {
        run(respawn_point_cycle_8008E6B4);
        picked.push_back(mem.s16(0x80110BDC));
    }
    EXPECT_EQ(picked, (std::vector<int>{41, 42, 40, 41}));
    mem.put_u16(0x800C45CC + 2 * 15, 0);
    run(respawn_point_cycle_8008E6B4);
    EXPECT_EQ(mem.s16(0x80110BDC), 40) << "an empty list yields entry 0";
}

// --- Respawn --------------------------------------------------------------------------------------

class RespawnTest : public RaceRulesTest {
protected:
    void SetUp() override {
        RaceRulesTest::SetUp();
        for (uint32_t routine : {0x8008E050u, 0x800703ECu, 0x8006942Cu, 0x80069254u, 0x8006DA90u}) fakes.at(routine);
        orient = &fakes.at(0x8006D348);
        mem.put_f32(0x800CFC04, 1.0f);
        mem.put_f32(0x800CFC00, 2.0f);
        mem.put_f32(0x800CFC0C, 1.0f);
        mem.put_f32(0x800CFC10, 1.0f);
        mem.put_f32(0x800CFC14, 100.0f);
        mode8(0);
        // Car 0 came off 2.5 s ago at spine point 20, between gates 0 and 1, with a speed value.
        mem.record(car(0)).f32(0x6C4, 97.5f).f32(0x670, 200.0f).f32(0x674, 0).f32(0x678, 0).u32(0x6C0, 10)
            .u16(0x7FE, 0).u16(0x800, 1);
    }
    FakeRoutine* orient = nullptr;
    float target_x() { return mem.f32(car(0) + 0x664); }
};

TEST_F(RespawnTest, MovesForwardByTimeOffAndSpeed) {
    struct Case {
        const char* what;
        float x;
        int16_t last, next;
        uint8_t laps_done, speed;
        float target;
    };
    const Case cases[] = {
        // V = 40 (lane 0's speed), K = 1, off 2.5 + 1.5 s: 40 x 4 / 20 = 8 points.
        {"from spine 20", 200, 0, 1, 0, 40, 280},
        // On the final lap, 10 points before the lap gate's crossing (25): at most half of them.
        {"final lap", 150, 0, 1, 2, 40, 200},
        // A speed value above the threshold counts as 146: 146 x 4 / 20 = 29.
        {"fast", 200, 0, 1, 0, 200, 490},
    };
    for (const Case& k : cases) {
        PathSpec path = four_gates();
        for (auto& lane : path.lanes) for (auto& p : lane) p.speed = k.speed;
        write_route_tables(mem, path);
        mem.record(car(0)).f32(0x6C4, 97.5f).f32(0x670, k.x).u32(0x6C0, 10).u16(0x7FE, uint16_t(k.last))
            .u16(0x800, uint16_t(k.next)).u8(0x7FD, k.laps_done);
        run(car_respawn_80090A40, car(0));
        EXPECT_EQ(target_x(), k.target) << k.what;
        EXPECT_EQ(mem.f32(car(0) + 0x668), 1.5f);
        EXPECT_EQ(mem.u32(car(0) + 0x6C0), 58u) << "the speed value after a respawn";
        EXPECT_EQ(mem.f32(car(0) + 0x6CC), 100.0f);
        EXPECT_EQ(orient->last().a(0), 1u);
        EXPECT_EQ(orient->last().a(1), uint32_t(k.target / 10));
        EXPECT_EQ(orient->last().gpr(reg::s0), car(0) + 0x67C);
    }
}

TEST_F(RespawnTest, GateCreditNeedsHalfASecondLeft) {
    for (float left : {0.4f, 0.6f}) {
        // From spine 45 eight points on to 53, past the next gate's crossing (gate 2, at 50).
        mem.record(car(0)).f32(0x6C4, 97.5f).f32(0x670, 450.0f).u32(0x6C0, 10).u16(0x7FE, 1).u16(0x800, 2);
        mem.put_f32(time_limit, 100.0f + left);
        run(car_respawn_80090A40, car(0));
        EXPECT_EQ(target_x(), 530.0f);
        EXPECT_EQ(mem.s16(car(0) + 0x800), left > 0.5f ? 3 : 2) << left;
    }
}

TEST_F(RespawnTest, LaneRespawnAndQuaternionSigns) {
    mode8(0, false);
    mem.put_u16(object(0) + 0x334, 2);
    // Lane 2 runs along z = 10; from its point 20 eight points on.
    run(car_respawn_80090A40, car(0));
    EXPECT_EQ(target_x(), 280.0f);
    EXPECT_EQ(mem.f32(car(0) + 0x66C), 10.0f);
    EXPECT_EQ(orient->last().a(0), 0u);
    EXPECT_EQ(orient->last().a(2), 2u);

    // The target's quaternion takes the sign nearer the drawn one.
    struct Case {
        std::vector<float> drawn, target, q;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, -1, 0}, {2, -2, 0, 0}},
        {{1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0, 0, 1, 0, -1, 0}, {-2, 2, 0, 0}},
    };
    for (const Case& k : cases) {
        for (uint32_t i = 0; i < 9; ++i) {
            mem.put_f32(object(0) + 0x24 + 4 * i, k.drawn[i]);
            mem.put_f32(car(0) + 0x67C + 4 * i, k.target[i]);
        }
        mem.put_f32(car(0) + 0x6C4, 97.5f);
        run(car_respawn_80090A40, car(0));
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(mem.f32(car(0) + 0x6B0 + 4 * i), k.q[i]) << i;
        EXPECT_EQ(mem.s16(car(0) + 0x6C8), 0);
    }
}

TEST_F(RespawnTest, StartPlacement) {
    mem.put_floats(0x800CC2BC + 12, {1.0f, 2.0f, 3.0f});
    mem.record(car(1)).f32(0x6C4, 0.0f).u16(0x6D4, 1).u32(0x6C0, 77).f32(0x090, 9.0f).f32(0x424, 2.0f).u16(0x7FE, 2);
    run(car_respawn_80090A40, car(1));
    EXPECT_EQ(mem.u32(car(1) + 0x6C0), 77u) << "no speed value of its own";
    EXPECT_EQ(mem.f32(car(1) + 0x090), 9.0f);
    EXPECT_EQ(mem.f32(car(1) + 0x70C), 2.0f) << "the start vector table's row";
    EXPECT_EQ(mem.s16(car(1) + 0x6C8), -1);
    EXPECT_EQ(mem.s16(car(1) + 0x71C), 1);

    // A rolling start takes lane 1's speed at the car's gate: 40 x 2.0 x 0.5.
    mem.put_u8(fixed_respawn, 1);
    mem.put_f32(0x800CFBFC, 2.0f);
    mem.put_u16(object(1) + 0x334, 1);
    run(car_respawn_80090A40, car(1));
    EXPECT_EQ(mem.u32(car(1) + 0x6C0), 40u);
    EXPECT_EQ(mem.f32(car(1) + 0x03C), 40.0f);
    EXPECT_EQ(mem.f32(car(1) + 0x0B4), 40.0f);
    EXPECT_EQ(mem.f32(car(1) + 0x46C), 20.0f) << "spin rate = wheel speed / radius";
}

TEST_F(RespawnTest, DrawTransformsCarriedForward) {
    FakeRoutine& turn = fakes.at(0x8005EBCC);
    mem.record(car(0)).u16(0x7E4, 1).f32(0x818, 2.0f).f32(0x714, 9.5f).f32(0x224, 1.0f).f32(0x218, 3.0f).f32(0x040, 0.25f);
    mem.record(car(1)).u16(0x7E4, 0).f32(0x7B0, 7.0f);
    call(car_draw_transforms_extrapolate_80091ADC).args(10.0f).run();
    EXPECT_EQ(mem.f32(car(0) + 0x7B0), 1.0f + 3.0f * 1.0f);
    EXPECT_EQ(mem.f32(car(1) + 0x7B0), 7.0f) << "a car out of the race keeps its transform";
    ASSERT_EQ(turn.count(), 1u);
    EXPECT_EQ(mem.f32(turn.last().a(0)), 0.25f);
    EXPECT_EQ(turn.last().a(1), car(0) + 0x7BC);
}

} // namespace
