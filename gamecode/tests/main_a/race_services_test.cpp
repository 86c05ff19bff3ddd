// Rumble ticks, periodic job flags and stunt scoring on small fixtures.
#include "gamecode/main_a/job_flags.hpp"
#include "gamecode/main_a/rumble.hpp"
#include "gamecode/main_a/stunt_scoring.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "sound_fixture.hpp"

namespace gamecode::testing {
namespace {

namespace rb = gamecode::rumble;

class RumbleTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        // Level L runs in the first L of the ten phases.
        for (uint32_t level = 1; level < 10; ++level) {
            mem.put_u16(rb::patterns + 2 * level, uint16_t((1u << level) - 1));
        }
        mem.put_u8(rb::paks_ready, 0x1);
        mem.put_u32(rb::tick_divider, 1);   // the next call works
        start().returns(0);
        stop().returns(0);
        init().returns(0);
    }
    FakeRoutine& start() { return fakes.at(0x8000CA90); }
    FakeRoutine& stop() { return fakes.at(0x8000C8F0); }
    FakeRoutine& init() { return fakes.at(0x8000CDAC); }
    // One working tick (two calls).
    void tick(uint32_t allowed = 1) {
        run(rumble_tick_80063E4C, allowed);
        run(rumble_tick_80063E4C, allowed);
    }
    bool motor(uint32_t p = 0) { return mem.u8(rb::motor_on + p) != 0; }
};

TEST_F(RumbleTest, ADroppedRequestFadesOutOneLevelPerTick) {
    mem.put_u8(rb::requested_level, 40);
    tick();
    EXPECT_TRUE(motor());
    mem.put_u8(rb::requested_level, 0);
    std::vector<int> levels;
    std::string motor_states;
    for (int t = 0; t < 45; ++t) {
        tick();
        levels.push_back(mem.s8(rb::driven_level));
        motor_states += motor() ? '1' : '0';
    }
    EXPECT_EQ(levels[0], 39);
    EXPECT_EQ(levels[29], 10);
    EXPECT_EQ(levels[39], 0);
    // No break while the level is 10 or more, off for good from level 0 (40 ticks after the drop).
    EXPECT_EQ(motor_states.substr(0, 30), std::string(30, '1'));
    EXPECT_EQ(motor_states.substr(39), std::string(6, '0'));
    EXPECT_NE(motor_states.substr(30, 9).find('0'), std::string::npos);   // levels 9 to 1 pulse
}

TEST_F(RumbleTest, StopsReducedStrengthAndLeavingTheRaceAndRetriesOncePerTick) {
    mem.put_u8(rb::driven_level, 1);
    mem.put_u8(rb::motor_on, 1);
    mem.put_u8(rb::requested_level, uint8_t(-4));
    tick();
    EXPECT_FALSE(motor());
    EXPECT_EQ(stop().count(), 1u);
    EXPECT_EQ(init().count(), 0u);

    // Out of a race: a fresh set-up call before the stop.
    mem.put_u8(rb::motor_on, 1);
    mem.put_u8(rb::requested_level, 40);
    tick(0);
    EXPECT_FALSE(motor());
    EXPECT_EQ(init().count(), 1u);
    EXPECT_EQ(init().last().a(0), rb::controller_si_queue);
    EXPECT_EQ(stop().count(), 2u);

    // Two ports whose starts fail: only the first gets a set-up and a second try.
    mem.put_u8(rb::paks_ready, 0x3);
    mem.put_u8(rb::requested_level + 1, 40);
    start().returns(1);
    tick();
    EXPECT_EQ(start().count(), 3u);
    EXPECT_EQ(init().count(), 2u);
    EXPECT_EQ(init().last().a(2), 0u);
    EXPECT_FALSE(motor(0));
    EXPECT_FALSE(motor(1));
}

// --- Periodic job flags -----------------------------------------------------------------------------

class JobFlagsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        for (uint32_t d = 0; d < 6; ++d) {
            mem.put_u8(gamecode::job_flags::descriptors + 12 * d, uint8_t(5 - d));   // descriptor d sets record 5 - d
            mem.put_u32(gamecode::job_flags::descriptors + 12 * d + 8, rates[d]);
        }
    }
    uint32_t rates[6] = {100, 400, 1, 0, 200, 3};
    bool fires(uint32_t record) { return mem.u8(gamecode::job_flags::records + 12 * record) != 0; }
};

TEST_F(JobFlagsTest, FromResetAJobOfRateHundredFirstFiresInFrameFive) {
    run(job_flags_schedule_800641C0, 0);
    EXPECT_EQ(mem.u16(gamecode::job_flags::load_factor), 64);
    EXPECT_EQ(mem.u32(gamecode::job_flags::records + 12 * 5 + 8), 1024u);   // q = 64
    std::vector<int> frames;
    std::vector<int> every_frame;
    int fired_in_cycle = 0;
    for (int frame = 1; frame <= 256; ++frame) {
        run(job_flags_schedule_800641C0, 2);
        if (fires(5)) {
            frames.push_back(frame);
            ++fired_in_cycle;
        }
        if (fires(4)) {
            every_frame.push_back(frame);
        }
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], 5);
    EXPECT_EQ(frames[1], 9);
    EXPECT_EQ(fired_in_cycle, 63);
    // q = 256 fires in every frame but the first after a reset or a wrap (its accumulator equals
    // the phase there) and the wrap frame itself.
    EXPECT_EQ(every_frame.size(), 254u);
    EXPECT_EQ(every_frame.front(), 2);
    EXPECT_EQ(every_frame.back(), 255);
    // After the wrap the accumulators start again from their steps.
    for (int frame = 1; frame <= 5; ++frame) {
        run(job_flags_schedule_800641C0, 2);
        EXPECT_EQ(fires(5), frame == 5) << frame;
    }
}

TEST_F(JobFlagsTest, AdaptingSettlesFirstThenFollowsTheMeasure) {
    run(job_flags_schedule_800641C0, 0);
    for (int i = 0; i < 15; ++i) {
        run(job_flags_schedule_800641C0, 1);
    }
    EXPECT_EQ(mem.u16(gamecode::job_flags::load_factor), 64);
    run(job_flags_schedule_800641C0, 1);
    EXPECT_EQ(mem.u16(gamecode::job_flags::load_factor), 65);
    // Rate 1: q limited to 2 when raising.
    EXPECT_EQ(mem.u32(gamecode::job_flags::records + 12 * 3 + 8), 0x10000u / 2);
    for (int i = 0; i < 3000; ++i) {
        run(job_flags_schedule_800641C0, 1);
    }
    EXPECT_EQ(mem.u16(gamecode::job_flags::load_factor), 0x800);

    // A heavy measure lowers the factor by a sixteenth, decaying the measure first.
    mem.put_u32(gamecode::job_flags::load_measure, 0x40000);
    run(job_flags_schedule_800641C0, 1);
    EXPECT_EQ(mem.u32(gamecode::job_flags::load_measure), 0x40000u - 0x4000);
    EXPECT_EQ(mem.u16(gamecode::job_flags::load_factor), 0x800 - 0x80);
    // Between the two bounds nothing changes.
    mem.put_u32(gamecode::job_flags::load_measure, 0x20000);
    run(job_flags_schedule_800641C0, 1);
    EXPECT_EQ(mem.u16(gamecode::job_flags::load_factor), 0x800 - 0x80);
}

// --- Stunt scoring ----------------------------------------------------------------------------------

namespace st = gamecode::stunts;

class StuntScoringTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u8(st::records_kept, 1);
        mem.put_u8(st::track_number, 4);
        mem.put_u16(st::port_save_entries, 0xFFFF);   // port 0 has no save entry: default blocks
        for (uint32_t s = 0; s < 4; ++s) {
            mem.put_f32(st::ground_touch + 4 * s, -1.0f);
            mem.put_f32(st::two_wheel_end + 4 * s, -1.0f);
        }
        up(1.0f);
        play();
    }
    FakeRoutine& play() { return fakes.at(0x80064908); }
    uint32_t car = car_record::address(2);
    void wheels(std::array<int, 4> on_ground) {
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_u16(car + car_record::wheel_material + 2 * k, on_ground[k] ? 0 : 8);
        }
    }
    void up(float y) { mem.put_f32(car + car_record::orientation + 16, y); }
    void frame(float t) {
        mem.put_f32(snd::timer_game_time, t);
        run(stunt_scoring_update_80065588, 2, 0);
    }
    uint32_t block() { return st::default_blocks + 32 * 4; }
    uint16_t counter(uint32_t kind) { return mem.u16(block() + 0x16 + 2 * kind); }
    std::vector<uint32_t> sounds() {
        std::vector<uint32_t> out;
        for (const RecordedCall& c : play().calls()) {
            out.push_back(c.a(0));
        }
        return out;
    }
};

TEST_F(StuntScoringTest, TwoWheelRuns) {
    struct Case {
        float length;
        int points;
        uint32_t sound;
        int counts;
    } cases[] = {{1.2f, 1, 7, 1}, {2.0f, 5, 9, 2}};
    float t = 10.0f;
    for (const Case& c : cases) {
        uint16_t before = counter(0);
        std::size_t sounds_before = play().count();
        wheels({1, 0, 1, 0});   // the left side only
        frame(t);
        wheels({1, 1, 1, 1});
        frame(t + c.length);
        ASSERT_EQ(play().count(), sounds_before + 1) << c.length;
        EXPECT_EQ(play().last().a(0), c.sound);
        EXPECT_EQ(mem.u8(st::result_points), c.points);
        EXPECT_EQ(mem.u8(st::result_count), 1);
        EXPECT_EQ(mem.u8(st::result_kind), 0);
        EXPECT_EQ(counter(0) - before, c.counts) << c.length;
        EXPECT_EQ(mem.u32(st::two_wheel_run), 0u);
        t += 10.0f;
    }
    EXPECT_EQ(mem.u16(st::total_score), 6);
    EXPECT_EQ(mem.u8(block() + 2), 5);   // best score in the record block
}

TEST_F(StuntScoringTest, AJumpWithOneFlip) {
    wheels({0, 0, 0, 0});
    frame(20.0f);
    for (float y : {0.5f, -0.2f, -0.9f, -0.2f, 0.7f}) {   // phases 0 -> 1 -> 2 -> 3 -> 0
        up(y);
        frame(21.0f);
    }
    EXPECT_EQ(mem.s32(st::rotations), 1);
    wheels({1, 1, 0, 0});   // two wheels touch: still airborne
    frame(26.5f);
    EXPECT_EQ(mem.u32(st::airborne), 1u);
    EXPECT_TRUE(play().count() == 0);
    wheels({1, 1, 1, 0});
    frame(26.6f);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{11}));
    EXPECT_EQ(mem.u8(st::result_points), 3);   // 6 - 4 for the air, 1 for the flip
    EXPECT_EQ(mem.u8(st::result_count), 2);
    EXPECT_EQ(mem.u8(st::result_kind), 4);
    EXPECT_EQ(mem.u16(st::total_score), 6);
    EXPECT_EQ(counter(1), 1);
    EXPECT_EQ(counter(2), 1);
    EXPECT_EQ(counter(3), 0);
    EXPECT_EQ(mem.u32(st::airborne), 0u);
}

TEST_F(StuntScoringTest, AShortJumpScoresNothingAndRecordsNeedTheirSwitch) {
    wheels({0, 0, 0, 0});
    frame(30.0f);
    wheels({1, 1, 1, 1});
    frame(33.0f);
    EXPECT_TRUE(play().count() == 0);
    EXPECT_EQ(mem.u8(st::result_present), 0);

    // With the records switched off the result is still written, no block changes.
    mem.put_u8(st::records_kept, 0);
    wheels({0, 0, 0, 0});
    frame(40.0f);
    wheels({1, 1, 1, 1});
    frame(46.0f);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{8}));   // air time alone
    EXPECT_EQ(mem.u8(st::result_present), 1);
    EXPECT_EQ(mem.u8(st::result_kind), 1);
    EXPECT_EQ(counter(1), 0);
    EXPECT_EQ(mem.u8(block() + 2), 0);
}

TEST_F(StuntScoringTest, ASaveEntryMarksTheSaveRecordsBlock) {
    FakeRoutine& mark = fakes.at(0x8005F338);
    uint32_t save = mem.alloc(0x400, 16);
    mem.put_u16(st::port_save_entries + 2 * 1, 3);
    mem.put_u8(car_setup_record::address(2) + car_setup_record::port, 1);
    mem.put_u32(car_setup_record::address(2) + car_setup_record::save_record, save);
    mem.put_u8(st::track_number, 0);
    mem.put_u8(st::track_backward, 1);   // slot 12, block 11 of the save record
    run(stunt_count_record_8006544C, 2, 3);
    run(stunt_best_score_record_80065360, 2, 40);
    uint32_t b = save + 0x1F0 + 32 * 11;
    EXPECT_EQ(mem.u16(b + 0x1C), 1);
    EXPECT_EQ(mem.u8(b + 2), 40);
    ASSERT_EQ(mark.count(), 2u);
    EXPECT_EQ(mark.last().a(0), b);
    EXPECT_EQ(mark.last().a(1), 32u);
    EXPECT_EQ(mark.last().gpr(ozarur::reg::t1), 0u);
}

} // namespace
} // namespace gamecode::testing
