#include <gtest/gtest.h>

#include <vector>

#include "prism/frames/display_frame_planner.hpp"

namespace Prism {
namespace {

using Request = DisplayFramePlanner::Request;

Request fixedRate(uint32_t gameRate, uint32_t targetRate) {
    Request r;
    r.gameRate = gameRate;
    r.targetRate = targetRate;
    r.displayChosen = true;
    return r;
}

// Every game frame that cannot be interpolated is one display frame at full current weight.
TEST(DisplayFramePlannerTest, SingleFrameWhenNothingToInterpolate) {
    struct Case {
        const char* name;
        Request request;
        float deltaTime;
        FrameWeights weights;
    };
    Request noTarget = fixedRate(20, 0);
    Request sameRate = fixedRate(60, 60);
    Request fasterGame = fixedRate(90, 60);
    Request noRate = fixedRate(0, 60);
    Request notShown = fixedRate(20, 60);
    notShown.displayChosen = false;
    Request paused = fixedRate(20, 60);
    paused.pausedRepeat = true;
    paused.pausedWeight = 0.25f;
    const Case cases[] = {
        {"target rate 0", noTarget, 1.0f / 20, {1.0f, 0.0f}},
        {"target equals game", sameRate, 1.0f / 60, {1.0f, 0.0f}},
        {"game faster", fasterGame, 1.0f / 90, {1.0f, 0.0f}},
        {"game rate 0", noRate, 1.0f / 30, {1.0f, 0.0f}},
        {"no shown framebuffer", notShown, 1.0f / 20, {1.0f, 0.0f}},
        {"paused repeat", paused, 1.0f / 20, {0.25f, 0.75f}},
    };
    for (const Case& c : cases) {
        DisplayFramePlanner planner;
        for (int workload = 0; workload < 2; workload++) {
            DisplayFramePlan plan = planner.plan(c.request);
            EXPECT_EQ(plan.count, 1u) << c.name;
            EXPECT_FALSE(plan.interpolating) << c.name;
            EXPECT_FLOAT_EQ(plan.deltaTime, c.deltaTime) << c.name;
            EXPECT_FLOAT_EQ(plan.weights.current, c.weights.current) << c.name;
            EXPECT_FLOAT_EQ(plan.weights.previous, c.weights.previous) << c.name;
        }
    }
}

TEST(DisplayFramePlannerTest, FixedRateSharesDisplayFramesOutByWeight) {
    DisplayFramePlanner planner;
    for (int workload = 0; workload < 3; workload++) {
        DisplayFramePlan plan = planner.plan(fixedRate(20, 60));
        ASSERT_EQ(plan.count, 3u);
        EXPECT_TRUE(plan.interpolating);
        EXPECT_FLOAT_EQ(plan.deltaTime, 1.0f / 60);
        const float current[] = {1 / 3.0f, 2 / 3.0f, 1.0f}, previous[] = {0.0f, 1 / 3.0f, 2 / 3.0f};
        for (int k = 0; k < 3; k++) {
            FrameWeights w = planner.nextFixedWeights();
            EXPECT_NEAR(w.current, current[k], 1e-6) << workload << " " << k;
            EXPECT_NEAR(w.previous, previous[k], 1e-6) << workload << " " << k;
        }
    }
    // A rate that does not divide: over ten game frames at 20 shown at 50, 25 display frames.
    uint32_t total = 0;
    for (int workload = 0; workload < 10; workload++) {
        DisplayFramePlan plan = planner.plan(fixedRate(20, 50));
        total += plan.count;
        for (uint32_t k = 0; k < plan.count; k++) {
            FrameWeights w = planner.nextFixedWeights();
            EXPECT_GE(w.current, w.previous);
        }
    }
    EXPECT_EQ(total, 25u);
}

// A display target still being shown makes the next game frame drop its first display frame;
// frames skipped or cut keep the accumulators in step so later game frames are whole again.
TEST(DisplayFramePlannerTest, SkipsAndCutsKeepTheCadence) {
    DisplayFramePlanner planner;
    planner.plan(fixedRate(20, 60));
    for (int k = 0; k < 3; k++) planner.nextFixedWeights();
    planner.requestSkipNext();
    DisplayFramePlan plan = planner.plan(fixedRate(20, 60));
    ASSERT_EQ(plan.count, 2u);
    FrameWeights w = planner.nextFixedWeights();
    EXPECT_NEAR(w.current, 2 / 3.0f, 1e-6);
    EXPECT_NEAR(w.previous, 1 / 3.0f, 1e-6);
    planner.nextFixedWeights();
    EXPECT_EQ(planner.plan(fixedRate(20, 60)).count, 3u);

    // Cut after the first frame: the two left out are counted as shown.
    planner.nextFixedWeights();
    planner.skipFrames(2);
    EXPECT_EQ(planner.plan(fixedRate(20, 60)).count, 3u);
    EXPECT_NEAR(planner.nextFixedWeights().current, 1 / 3.0f, 1e-6);
}

TEST(DisplayFramePlannerTest, DisplayPacedWeightsFollowTheClock) {
    DisplayFramePlanner planner;
    Request r = fixedRate(20, 60);
    r.targetRateIsDisplay = true;
    const uint64_t ms = 1000000;
    r.submitTime = 1000 * ms;
    DisplayFramePlan plan = planner.plan(r);
    EXPECT_TRUE(plan.displayPaced);
    EXPECT_EQ(plan.count, 4u); // an upper bound: three frames of 60 in a period of 20, plus one
    EXPECT_EQ(planner.pacedEnd(), 1050 * ms);
    FrameWeights a = planner.pacedWeights(1025 * ms, 0.0f);
    EXPECT_NEAR(a.current, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(a.previous, 0.0f);
    FrameWeights b = planner.pacedWeights(1060 * ms, a.current);
    EXPECT_FLOAT_EQ(b.current, 1.0f);
    EXPECT_NEAR(b.previous, 0.5f, 1e-6);

    // The next submission, 8 ms late, moves the reference an eighth of the way (1 ms).
    r.submitTime = 1058 * ms;
    planner.plan(r);
    EXPECT_EQ(planner.pacedEnd(), 1101 * ms);
    // More than a period off: the submission itself becomes the reference.
    r.submitTime = 1300 * ms;
    planner.plan(r);
    EXPECT_EQ(planner.pacedEnd(), 1350 * ms);
}

} // namespace
} // namespace Prism
