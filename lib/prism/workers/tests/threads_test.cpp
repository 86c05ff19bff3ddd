#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "ozarur/platform/host_thread.hpp"
#include "prism/workers/threads.hpp"

namespace Prism {
namespace {

// The calling thread's niceness above the process's own.
int relativeNiceness() {
    return getpriority(PRIO_PROCESS, id_t(gettid())) - getpriority(PRIO_PROCESS, id_t(getpid()));
}

// Each case on a thread of its own: lowering a thread's priority cannot be undone unprivileged.
int nicenessAfter(uint32_t index) {
    int result = 0;
    std::thread([&] {
        setCurrentThreadPriority(index);
        result = relativeNiceness();
    }).join();
    return result;
}

TEST(ThreadPriority, IndicesMapToTheirPrioritiesAndLargeOnesToNormal) {
    const int process = getpriority(PRIO_PROCESS, id_t(getpid()));
    EXPECT_EQ(nicenessAfter(uint32_t(ThreadPriority::Idle)), 19 - process);
    EXPECT_EQ(nicenessAfter(uint32_t(ThreadPriority::Lowest)), std::min(4, 19 - process));
    EXPECT_EQ(nicenessAfter(uint32_t(ThreadPriority::BelowNormal)), std::min(2, 19 - process));
    EXPECT_EQ(nicenessAfter(uint32_t(ThreadPriority::Normal)), 0);
    // Raising above the process may be refused; it never lowers.
    EXPECT_LE(nicenessAfter(uint32_t(ThreadPriority::Highest)), 0);
    for (uint32_t index : {6u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(nicenessAfter(index), 0) << index;
    }
}

TEST(ThreadName, TheHostKeepsFifteenBytes) {
    std::thread([] {
        setCurrentThreadName("Prism Shader Disk");
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "Prism Shader Di");
        EXPECT_EQ(ozarur::platform::current_thread_name(), "Prism Shader Disk");
    }).join();
}

} // namespace
} // namespace Prism
