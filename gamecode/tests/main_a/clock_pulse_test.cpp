// Seconds from the console's counter and the half-second text pulse.
#include <gtest/gtest.h>

#include "gamecode/main_a/clock_pulse.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace k = gamecode::clock_pulse;

namespace {

// The rate comes with the game's data; one whose fractions of a second are exact floats.
constexpr uint64_t counter_rate = 48000000;

class ClockPulseTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u32(k::counter_rate, uint32_t(counter_rate >> 32));
        mem.put_u32(k::counter_rate + 4, uint32_t(counter_rate));
    }
    void at_counter(uint64_t counter) {
        fakes.at(k::get_time_routine).does([counter](uint8_t*, GameContext* c) {
            ozarur::set_gpr32(*c, reg::v0, uint32_t(counter >> 32));
            ozarur::set_gpr32(*c, reg::v1, uint32_t(counter));
        });
    }
};

TEST_F(ClockPulseTest, SecondsAreTheCounterOverItsRate) {
    at_counter(counter_rate * 3 / 2);
    EXPECT_EQ(run(clock_seconds_800619B4).f0(), 1.5f);
    at_counter(counter_rate * 100000);   // beyond 32 bits
    EXPECT_FLOAT_EQ(run(clock_seconds_800619B4).f0(), 100000.0f);
}

TEST_F(ClockPulseTest, PulseIsATriangleWaveOfHalfASecond) {
    struct Case {
        uint64_t counter;
        float pulse;
    };
    const Case cases[] = {
        {counter_rate / 8, 0.5f},       // 0.125 s
        {counter_rate / 4, 1.0f},       // 0.25 s: a fraction of exactly 0.5 is not folded
        {counter_rate * 3 / 8, 0.5f},   // 0.375 s
        {counter_rate / 2, 0.0f},       // 0.5 s
        {counter_rate * 21 / 8, 0.5f},  // 2.625 s
        {0, 0.0f},
    };
    for (const Case& c : cases) {
        at_counter(c.counter);
        run(blink_phase_update_800619FC);
        EXPECT_EQ(mem.f32(k::text_pulse), c.pulse) << c.counter;
    }
}

} // namespace
