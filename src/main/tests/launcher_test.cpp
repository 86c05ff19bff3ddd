#include "vessik/launcher.hpp"

#include <gtest/gtest.h>

namespace vessik {
namespace {

TEST(LauncherTest, ProgressNeverGoesBackNorPastItsTarget) {
    float m = 0.0f;
    float previous = 0.0f;
    // While the prewarm works the bar follows its progress slowly.
    for (float target : {0.1f, 0.1f, 0.3f, 0.2f, 0.5f}) {
        for (int i = 0; i < 5; ++i) {
            m = advance_progress(m, target, false);
            EXPECT_GE(m, previous);
            EXPECT_LE(m, std::max(target, previous));
            previous = m;
        }
    }
    // Finished: steps of at least 0.03 up to exactly 1.
    int frames = 0;
    while (m < 1.0f) {
        float next = advance_progress(m, 1.0f, true);
        EXPECT_GE(next - m, std::min(0.03f, 1.0f - m) - 1e-6f);
        m = next;
        ASSERT_LT(++frames, 100);
    }
    EXPECT_EQ(m, 1.0f);
    EXPECT_EQ(advance_progress(1.0f, 1.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(advance_progress(0.0f, 0.01f, false), 0.004f);
}

} // namespace
} // namespace vessik
