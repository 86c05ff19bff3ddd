#include "vessik/hitch_profiler.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <iterator>
#include <signal.h>
#include <thread>

#include "ozarur/platform/host_thread.hpp"
#include "testsupport/child_check.hpp"

namespace vessik {
namespace {

// Waits at the bottom of `depth` frames of its own.
[[gnu::noinline]] int wait_deep(int depth, std::mutex& m, std::condition_variable& cv, bool& done) {
    if (depth > 0) {
        int below = wait_deep(depth - 1, m, cv, done);
        asm volatile("" ::: "memory");  // keeps the frame: no tail call
        return below + 1;
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    return 0;
}

std::filesystem::path log_path() {
    return std::filesystem::temp_directory_path() / ("vessik_hitch_" + std::to_string(getpid()) + ".log");
}

[[noreturn]] void profile_a_blocked_game_thread() {
    alarm(20);
    std::filesystem::path path = log_path();
    setenv("VESSIK_HITCH_LOG", path.c_str(), 1);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<pid_t> game_tid{0};
    std::thread game([&] {
        pthread_setname_np(pthread_self(), "[Game] 3");
        game_tid = pid_t(syscall(SYS_gettid));
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
    });
    std::atomic<pid_t> deep_tid{0};
    std::thread deep([&] {
        // Longer than the host keeps: the record still carries the whole name.
        ozarur::platform::set_current_thread_name("[Game] -2147483648");
        deep_tid = pid_t(syscall(SYS_gettid));
        wait_deep(150, m, cv, done);
    });
    while (game_tid == 0 || deep_tid == 0) std::this_thread::yield();
    hitch_profiler_start();
    hitch_profiler_start();  // a second start does nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    hitch_display_list_event(1);
    hitch_display_list_event(0);
    hitch_present_event(1);
    pthread_setname_np(game.native_handle(), "[Game] 4");  // a new name gets a second T record
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    hitch_profiler_flush();
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    game.join();
    deep.join();

    std::ifstream in(path);
    std::string line;
    CHILD_CHECK(std::getline(in, line) && line == "F 1000000000");
    std::set<std::string> events;
    std::set<unsigned> stacks;
    int modules = 0, game_samples = 0, names = 0, renames = 0, long_names = 0, deep_samples = 0;
    std::map<unsigned, int> depth_of;
    bool libc = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "M") {
            ++modules;
            libc |= line.find("libc.so") != std::string::npos;
        } else if (kind == "T") {
            names += line == "T " + std::to_string(game_tid.load()) + " [Game] 3";
            renames += line == "T " + std::to_string(game_tid.load()) + " [Game] 4";
            long_names += line == "T " + std::to_string(deep_tid.load()) + " [Game] -2147483648";
        } else if (kind == "E") {
            long long time;
            std::string text;
            fields >> time >> text;
            events.insert(text);
        } else if (kind == "S") {
            unsigned id;
            fields >> id;
            CHILD_CHECK(stacks.insert(id).second);  // each stack written once
            unsigned long long address;
            int depth = 0;
            while (fields >> std::hex >> address) ++depth;
            CHILD_CHECK(depth >= 1 && depth <= 96);
            depth_of[id] = depth;
        } else if (kind == "s") {
            long long time;
            unsigned long tid;
            unsigned id;
            fields >> time >> tid >> id;
            CHILD_CHECK(stacks.count(id) == 1);  // its stack came first
            game_samples += tid == unsigned(game_tid.load());
            if (tid == unsigned(deep_tid.load())) {
                ++deep_samples;
                CHILD_CHECK(depth_of[id] == 96);  // 150 frames deep: cut at 96
            }
        } else {
            CHILD_CHECK(!"unknown record");
        }
    }
    CHILD_CHECK(modules >= 2 && libc);
    CHILD_CHECK(names == 1 && renames == 1 && long_names == 1);
    CHILD_CHECK(deep_samples > 0);
    // Blocked the whole time, yet sampled tick after tick by its name.
    CHILD_CHECK(game_samples >= 20);
    CHILD_CHECK(events.count("D") && events.count("d") && events.count("P"));
    std::filesystem::remove(path);
    std::_Exit(0);
}

TEST(HitchProfilerTest, LogsModulesNamesEventsAndSamplesOfABlockedGameThread) {
    EXPECT_EXIT(profile_a_blocked_game_thread(), ::testing::ExitedWithCode(0), "");
}

// A thread that never answers (it blocks the sampling signal) is given up within 100 ms, the log
// says so once, and the profiler goes on at its pace.
[[noreturn]] void a_thread_that_never_answers() {
    alarm(20);
    std::filesystem::path path = log_path();
    setenv("VESSIK_HITCH_LOG", path.c_str(), 1);
    std::atomic<bool> stop{false};
    std::thread deaf([&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, hitch_sample_signal());
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        pthread_setname_np(pthread_self(), "[Game] 9");
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    hitch_profiler_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    hitch_profiler_event("marker");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    hitch_profiler_flush();
    stop = true;
    deaf.join();
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t first = text.find(" watchdog\n");
    CHILD_CHECK(first != std::string::npos);
    CHILD_CHECK(text.find(" watchdog\n", first + 1) == std::string::npos);
    CHILD_CHECK(text.find(" marker\n") != std::string::npos);
    std::filesystem::remove(path);
    std::_Exit(0);
}

TEST(HitchProfilerTest, AThreadThatNeverAnswersIsGivenUpAndLogged) {
    EXPECT_EXIT(a_thread_that_never_answers(), ::testing::ExitedWithCode(0), "");
}

TEST(HitchProfilerTest, AnEmptySwitchStartsNothing) {
    EXPECT_EXIT(
        {
            setenv("VESSIK_HITCH_LOG", "", 1);
            hitch_profiler_start();
            std::fflush(stdout);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(HitchProfilerTest, AnUnopenableLogIsReportedAndTheProgramGoesOn) {
    EXPECT_EXIT(
        {
            setenv("VESSIK_HITCH_LOG", "/nonexistent-folder/hitch.log", 1);
            hitch_profiler_start();
            hitch_profiler_event("ignored");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "Hitch profiler: can't open /nonexistent-folder/hitch.log");
}

TEST(HitchProfilerTest, StackHash) {
    uintptr_t a[2] = {0x1000, 0x2000};
    uint64_t h = 0x14650FB0739D0383ull;
    h = (h ^ 0x1000) * 0x100000001B3ull;
    h = (h ^ 0x2000) * 0x100000001B3ull;
    EXPECT_EQ(hitch_stack_hash(a, 2), h);
    EXPECT_EQ(hitch_stack_hash(a, 0), 0x14650FB0739D0383ull);
}

} // namespace
} // namespace vessik
