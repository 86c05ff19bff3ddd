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

} // namespace
} // namespace Prism
