#include <gtest/gtest.h>

#include "prism/workers/retired_objects.hpp"

namespace Prism {
namespace {

TEST(RetiredObjects, LiveUntilTheEndOfTheFrameAfterTheirs) {
    std::weak_ptr<int> watch;
    {
        auto object = std::make_shared<int>(7);
        watch = object;
        RetiredObjects::retire(std::move(object));
    }
    EXPECT_FALSE(watch.expired());
    RetiredObjects::rotate();  // end of the frame that retired it
    EXPECT_FALSE(watch.expired());
    RetiredObjects::rotate();  // end of the next frame
    EXPECT_TRUE(watch.expired());

    auto other = std::make_shared<int>(8);
    watch = other;
    RetiredObjects::retire(std::move(other));
    RetiredObjects::clear();
    EXPECT_TRUE(watch.expired());
}

// Released objects wait in the lists only while the workload queue runs pipelined.
TEST(RetiredObjects, ReleaseWaitsOnlyWhilePipelined) {
    struct Flag {
        bool* destroyed;
        ~Flag() { *destroyed = true; }
    };
    bool destroyed = false;
    std::unique_ptr<Flag> object(new Flag{&destroyed});
    RetiredObjects::release(object);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(object, nullptr);

    destroyed = false;
    object.reset(new Flag{&destroyed});
    RetiredObjects::setPipelined(true);
    RetiredObjects::release(object);
    RetiredObjects::setPipelined(false);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(destroyed);
    RetiredObjects::clear();
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace Prism
