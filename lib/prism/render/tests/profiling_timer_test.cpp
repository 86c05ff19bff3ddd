#include <gtest/gtest.h>

#include "prism/render/profiling_timer.hpp"

namespace Prism {
namespace {

// Lets at least `microseconds` pass on the timers' clock.
void spinFor(uint64_t microseconds) {
    const uint64_t start = Timer::current();
    while (Timer::deltaMicroseconds(start) < microseconds) {
    }
}

TEST(ProfilingTimer, LapsFillTheRingAndWrapAfter120) {
    ProfilingTimer timer(120);
    for (int i = 0; i < 120; i++) timer.push(1000.0);
    EXPECT_EQ(timer.index(), 0u);
    // The first lap of a stopped timer measures from itself: about nothing.
    timer.lap();
    EXPECT_LT(timer.data()[0], 50.0);
    EXPECT_EQ(timer.index(), 1u);
    EXPECT_TRUE(timer.running());
    for (int i = 1; i < 120; i++) timer.lap();
    EXPECT_EQ(timer.index(), 0u);
    timer.push(42.0);  // the 121st value overwrites the first
    EXPECT_EQ(timer.data()[0], 42.0);
    EXPECT_EQ(timer.size(), 120u);
}

TEST(ProfilingTimer, StartEndAccumulateUntilCleared) {
    ProfilingTimer timer(4);
    timer.start();
    spinFor(1500);
    const double first = timer.end();
    EXPECT_GE(first, 1.5);
    EXPECT_FALSE(timer.running());
    // Ending a stopped timer adds nothing.
    EXPECT_EQ(timer.end(), first);
    timer.start();
    spinFor(500);
    EXPECT_GE(timer.end(), first + 0.5);
    timer.log();
    EXPECT_EQ(timer.data()[0], timer.total());
    timer.clear();
    EXPECT_EQ(timer.total(), 0.0);
}

TEST(Ring, AverageOfEveryEntry) {
    Ring ring(4);
    for (double value : {1.0, 2.0, 3.0, 6.0, 8.0}) ring.push(value);  // 8 replaces 1
    EXPECT_DOUBLE_EQ(ring.average(), (8.0 + 2.0 + 3.0 + 6.0) / 4.0);
}

} // namespace
} // namespace Prism
