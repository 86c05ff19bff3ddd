#include "prism/render/workload_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace Prism {
namespace {

TEST(WorkloadQueueTest, TheWriterWaitsForTheRenderThreadOnlyWhenTheRingIsFull) {
    WorkloadQueue q;
    EXPECT_EQ(q.previousWriteIndex(), 3);
    q.advanceWriteCursor();
    q.advanceWriteCursor();
    EXPECT_EQ(q.writeIndex(), 2);
    // Slot 3 follows slot 2 only once slot 0 is finished (slot 3 was finished last).
    auto third = std::async(std::launch::async, [&] { q.advanceWriteCursor(); });
    EXPECT_NE(third.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    ASSERT_EQ(q.takeWorkload(), 0);
    q.finishWorkload(false);
    third.get();
    EXPECT_EQ(q.writeIndex(), 3);
    EXPECT_EQ(q.takeWorkload(), 1);
    // A paused repeat renders the slot before the write index again and releases nothing.
    q.repeatPrevious();
    EXPECT_EQ(q.takeWorkload(), 2);
    q.finishWorkload(true);
    auto fourth = std::async(std::launch::async, [&] { q.advanceWriteCursor(); });
    EXPECT_NE(fourth.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    q.finishWorkload(false);
    fourth.get();
    EXPECT_EQ(q.writeIndex(), 0);
}

TEST(WorkloadQueueTest, WaitsEndWhenProcessedOrStopped) {
    WorkloadQueue q;
    q.waitForWorkload(5); // not running: returns at once
    q.start();
    auto waiter = std::async(std::launch::async, [&] { q.waitForWorkload(2); });
    q.markProcessed(1);
    EXPECT_NE(waiter.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    q.markProcessed(2);
    waiter.get();
    auto taker = std::async(std::launch::async, [&] { return q.takeWorkload(); });
    auto late = std::async(std::launch::async, [&] { q.waitForWorkload(9); });
    q.stop();
    EXPECT_FALSE(taker.get());
    late.get();
    q.lockUnlock();
}

TEST(WorkloadQueueTest, ANeverStartedQueueIsDestroyedQuietly) {
    auto q = std::make_unique<WorkloadQueue>();
    EXPECT_FALSE(q->running());
    q->stop();
    q.reset();
}

} // namespace
} // namespace Prism
