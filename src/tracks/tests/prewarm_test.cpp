#include "vessik/tracks/prewarm.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(PrewarmTest, StartsOnceAndFinishes) {
    EXPECT_FALSE(vessik::prewarm::is_finished());
    vessik::prewarm::start("vessik.n64.us");
    vessik::prewarm::start("vessik.n64.us");
    for (int i = 0; i < 2000 && !vessik::prewarm::is_finished(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    vessik::prewarm::Status status = vessik::prewarm::get_status();
    EXPECT_TRUE(status.finished);
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.progress, 1.0f);
}
