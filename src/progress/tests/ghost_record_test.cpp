// The record's operations: capacity, recording, stepping through a run and writing a stored car
// state back into game memory.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "ghost_fixture.hpp"
#include "ozarur/game_memory.hpp"

namespace vessik::ghost {
namespace {

using testing::golden_ghost;

TEST(GhostRecordTest, CapacityFollowsTheLapsAndTheTracksMinimum) {
    struct Case {
        uint32_t track;
        int32_t laps;
        uint32_t ticks;
    };
    for (Case c : {Case{12, 1, 14100}, Case{3, 3, 27600}, Case{17, 0, 27600}, Case{5, 10, 90600}, Case{13, 2, 18600}}) {
        EXPECT_EQ(recording_capacity(c.track, c.laps), c.ticks) << c.track << " " << c.laps;
    }
}

TEST(GhostRecordTest, ARecordingTakesTicksUpToItsCapacityAndKeepsOrDropsTheRun) {
    Ghost g;
    TickRecord tick;
    EXPECT_FALSE(append_tick(g, tick, {})) << "no recording is open";
    Header key;
    key.track = 3;
    key.laps = 3;
    key.time = 99.0f;
    start_recording(g, key, 2);
    const TickRecord* reserved = g.ticks.data();
    Patch patches[] = {{10, 0, 1}, {11, 0, 2}};
    EXPECT_TRUE(append_tick(g, tick, patches));
    EXPECT_TRUE(append_tick(g, tick, std::span(patches).first(1)));
    EXPECT_FALSE(append_tick(g, tick, patches)) << "the capacity is reached";
    EXPECT_EQ(g.ticks.data(), reserved) << "the ticks never move within the capacity";
    EXPECT_EQ(g.patch_starts, (std::vector<uint32_t>{0, 2, 3}));
    ASSERT_TRUE(stop_recording(g, true, 61.5f));
    EXPECT_EQ(g.header.flags, 0);
    EXPECT_EQ(g.header.track, 3);
    EXPECT_EQ(g.header.time, 61.5f);
    EXPECT_EQ(g.header.tick_count, 2u);
    EXPECT_FALSE(stop_recording(g, true, 1.0f)) << "nothing is open any more";

    start_recording(g, key, 10);
    EXPECT_TRUE(append_tick(g, tick, patches));
    EXPECT_FALSE(stop_recording(g, false, 1.0f));
    EXPECT_TRUE(g == Ghost{}) << "a dropped run leaves an empty record";
}

TEST(GhostRecordTest, RecordsOfTwoHundredthsOfASecondHoldOneFrameInSix) {
    Ghost g = golden_ghost();
    g.header.tick_seconds = 0.02f;
    g.header.flags = 1;
    for (int32_t frame : {2, 8, -2, -8}) {
        TickRecord tick;
        TickStep step;
        EXPECT_EQ(next_tick(g, frame, tick, step), -1) << frame;
        EXPECT_EQ(g.header.cursor, 0u);
    }
    for (int32_t frame : {0, 1, 3, -4}) {
        g.header.cursor = 0;
        TickRecord tick;
        TickStep step;
        EXPECT_EQ(next_tick(g, frame, tick, step), 0) << frame;
        EXPECT_EQ(g.header.cursor, 1u) << frame;
    }
}

TEST(GhostRecordTest, SteppingHandsOutEachTicksPatchesAndKeyframesThenTheClearedEnd) {
    Ghost g = golden_ghost();
    TickRecord tick;
    TickStep step;
    EXPECT_EQ(next_tick(g, 0, tick, step), 0);
    EXPECT_EQ(g.header.cursor, 0u) << "only a record being played back advances";
    g.header.flags = 1;

    ASSERT_EQ(next_tick(g, 0, tick, step), 0);
    EXPECT_EQ(tick.control_word, 1);
    ASSERT_EQ(step.patch_count, 2u);
    EXPECT_EQ(step.patches[1].index, 455);
    ASSERT_NE(step.keyframe, nullptr);
    EXPECT_EQ(*step.keyframe, (std::vector<uint32_t>{9, 10}));

    ASSERT_EQ(next_tick(g, 1, tick, step), 0);
    EXPECT_EQ(tick.control_word, 7);
    ASSERT_EQ(step.patch_count, 1u);
    EXPECT_EQ(step.patches[0].value, 0xDEADBEEFu);
    EXPECT_EQ(step.keyframe, nullptr);

    // Past the end: controls 0, 2, 3 and the wing are cleared, the rest kept, nothing handed out.
    tick.controls[1] = 0.5f;
    tick.wing_flags = 3;
    tick.wing_values[0] = 1.0f;
    for (int frame = 2; frame < 4; frame++) {
        ASSERT_EQ(next_tick(g, frame, tick, step), 0);
        EXPECT_EQ(g.header.cursor, 2u);
        EXPECT_EQ(step.patch_count, 0u);
        EXPECT_EQ(step.keyframe, nullptr);
        EXPECT_EQ(tick.controls[0], 0.0f);
        EXPECT_EQ(tick.controls[1], 0.5f);
        EXPECT_EQ(tick.control_word, 7);
        EXPECT_EQ(tick.wing_flags, 0);
        EXPECT_EQ(tick.wing_values[0], 0.0f);
    }

    // A keyframe goes out with tick 60 only while the record has one for it.
    Ghost longer;
    start_recording(longer, Header{}, 200);
    for (int i = 0; i < 121; i++) append_tick(longer, TickRecord{}, {});
    stop_recording(longer, true, 1.0f);
    longer.keyframes = {{1}, {2}};
    longer.header.flags = 1;
    std::vector<int> with_keyframe;
    for (int i = 0; i < 121; i++) {
        next_tick(longer, i, tick, step);
        if (step.keyframe != nullptr) with_keyframe.push_back(i);
    }
    EXPECT_EQ(with_keyframe, (std::vector<int>{0, 60}));
}

TEST(GhostRecordTest, ApplyingAStateLeavesExcludedWordsAndPointersAloneAndMovesClocksToLiveTime) {
    std::vector<uint8_t> memory(0x120000);
    uint8_t* rdram = memory.data();
    constexpr uint32_t car = 2;
    auto word = [&](uint32_t i) -> uint32_t& { return ozarur::game_word(rdram, state_word_address(car, i)); };
    EXPECT_EQ(state_word_address(car, 518), 0x800F5470u + 2 * 2076 + 4 * 518);
    EXPECT_EQ(state_word_address(car, 521), 0x800D39D8u + 2 * 12 + 8);
    EXPECT_EQ(state_word_address(car, 734), 0x801124A0u + 2 * 852 + 4 * 212);

    std::vector<uint32_t> state(740, 0x11111111);
    word(100) = 0x80400000;  // the game holds pointers here: never overwritten
    word(101) = 0x80FFFFFF;
    word(102) = 0x803FFFFF;
    word(103) = 0x81000000;
    state[104] = 0x80400000;  // stored pointers are never written
    state[105] = 0x80FFFFFF;
    state[106] = 0x803FFFFF;
    state[107] = 0x81000000;
    for (uint32_t i : {435u, 453u, 463u}) state[i] = std::bit_cast<uint32_t>(1.5f);
    state[510] = 0;
    apply_state(rdram, car, state, true, true, ClockOffsets{0.25f, 2.0f});

    int excluded = 0;
    for (uint32_t i = 0; i < state_words; i++) excluded += excluded_word(i) ? 1 : 0;
    EXPECT_EQ(excluded, 134);
    for (uint32_t i : {0u, 455u, 504u, 513u, 579u, 582u, 588u, 713u, 734u}) EXPECT_EQ(word(i), 0u) << i;
    EXPECT_EQ(word(1), 0x11111111u);
    EXPECT_EQ(word(587), 0x11111111u);
    EXPECT_EQ(word(714), 0x11111111u);
    EXPECT_EQ(word(100), 0x80400000u);
    EXPECT_EQ(word(101), 0x80FFFFFFu);
    EXPECT_EQ(word(102), 0x11111111u);
    EXPECT_EQ(word(103), 0x11111111u);
    EXPECT_EQ(word(104), 0u);
    EXPECT_EQ(word(105), 0u);
    EXPECT_EQ(word(106), 0x803FFFFFu);
    EXPECT_EQ(word(107), 0x81000000u);
    EXPECT_EQ(std::bit_cast<float>(word(435)), 3.5f);
    EXPECT_EQ(std::bit_cast<float>(word(453)), 1.75f);
    EXPECT_EQ(std::bit_cast<float>(word(463)), 1.75f);
    EXPECT_EQ(word(510), 0u) << "a lap clock of 0.0 stays 0.0";
    EXPECT_EQ(ozarur::game_word(rdram, state_word_address(car + 1, 522)), 0u) << "no word past 735";

    state[510] = std::bit_cast<uint32_t>(1.5f);
    apply_state(rdram, car, state, false, true, ClockOffsets{0.25f, 2.0f});
    EXPECT_EQ(std::bit_cast<float>(word(510)), 3.5f);
    EXPECT_EQ(word(455), 0x11111111u);
    apply_state(rdram, car, state, false, false, ClockOffsets{0.25f, 2.0f});
    EXPECT_EQ(std::bit_cast<float>(word(510)), 1.5f);
}

} // namespace
} // namespace vessik::ghost
