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
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "ozarur/platform/host_thread.hpp"
#include "testsupport/child_check.hpp"

namespace vessik {
namespace {

// Says it is in place and waits, at the bottom of `depth` frames of its own.
[[gnu::noinline]] int wait_deep(int depth, std::atomic<pid_t>& in_place, std::mutex& m, std::condition_variable& cv,
                                bool& done) {
    if (depth > 0) {
        int below = wait_deep(depth - 1, in_place, m, cv, done);
        asm volatile("" ::: "memory");  // keeps the frame: no tail call
        return below + 1;
    }
    in_place = pid_t(syscall(SYS_gettid));
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    return 0;
}

std::filesystem::path log_path() {
    return std::filesystem::temp_directory_path() / ("vessik_hitch_" + std::to_string(getpid()) + ".log");
}

// The log as written so far, flushed first; a line cut by the flush is left out.
std::vector<std::string> log_lines(const std::filesystem::path& path) {
    hitch_profiler_flush();
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        lines.push_back(text.substr(from, end - from));
    }
    return lines;
}

// The profiler runs on the wall clock, so a loaded machine gives it fewer ticks, or threads that
// answer late: the tests wait tick by tick until the log shows what they look for (alarm() ends
// a run that never gets there) rather than sleeping a fixed time.
template <typename Done>
std::vector<std::string> wait_for_log(const std::filesystem::path& path, Done done) {
    for (;;) {
        std::vector<std::string> lines = log_lines(path);
        if (done(lines)) return lines;
        hitch_profiler_wait_ticks(10);
    }
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct LogSummary {
    std::set<std::string> events;
    int modules = 0, game_samples = 0, names = 0, renames = 0, long_names = 0, deep_samples = 0;
    bool libc = false;
};

// Checks the records' form as it reads them.
LogSummary summarise(const std::vector<std::string>& lines, pid_t game_tid, pid_t deep_tid) {
    LogSummary sum;
    CHILD_CHECK(!lines.empty() && lines[0] == "F 1000000000");
    std::set<unsigned> stacks;
    std::map<unsigned, int> depth_of;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "M") {
            ++sum.modules;
            sum.libc |= line.find("libc.so") != std::string::npos;
        } else if (kind == "T") {
            sum.names += line == "T " + std::to_string(game_tid) + " [Game] 3";
            sum.renames += line == "T " + std::to_string(game_tid) + " [Game] 4";
            sum.long_names += line == "T " + std::to_string(deep_tid) + " [Game] -2147483648";
        } else if (kind == "E") {
            long long time;
            std::string text;
            fields >> time >> text;
            sum.events.insert(text);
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
            sum.game_samples += tid == unsigned(game_tid);
            if (tid == unsigned(deep_tid)) {
                ++sum.deep_samples;
                CHILD_CHECK(depth_of[id] == 96);  // 150 frames deep: cut at 96
            }
        } else {
            CHILD_CHECK(!"unknown record");
        }
    }
    return sum;
}

[[noreturn]] void profile_a_blocked_game_thread() {
    alarm(60);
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
        wait_deep(150, deep_tid, m, cv, done);
    });
    while (game_tid == 0 || deep_tid == 0) std::this_thread::yield();
    hitch_profiler_start();
    hitch_profiler_start();  // a second start does nothing
    hitch_display_list_event(1);
    hitch_display_list_event(0);
    hitch_present_event(1);
    std::string first_name = "T " + std::to_string(game_tid.load()) + " [Game] 3";
    wait_for_log(path, [&](const auto& lines) { return has_line(lines, first_name); });
    pthread_setname_np(game.native_handle(), "[Game] 4");  // a new name gets a second T record
    // Blocked the whole time, yet sampled tick after tick by its name.
    std::vector<std::string> lines = wait_for_log(path, [&](const auto& lines) {
        LogSummary sum = summarise(lines, game_tid, deep_tid);
        return sum.renames > 0 && sum.game_samples >= 20 && sum.deep_samples > 0;
    });
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    game.join();
    deep.join();

    LogSummary sum = summarise(lines, game_tid, deep_tid);
    CHILD_CHECK(sum.modules >= 2 && sum.libc);
    CHILD_CHECK(sum.names == 1 && sum.renames == 1 && sum.long_names == 1);
    CHILD_CHECK(sum.events.count("D") && sum.events.count("d") && sum.events.count("P"));
    std::filesystem::remove(path);
    std::_Exit(0);
}

TEST(HitchProfilerTest, LogsModulesNamesEventsAndSamplesOfABlockedGameThread) {
    EXPECT_EXIT(profile_a_blocked_game_thread(), ::testing::ExitedWithCode(0), "");
}

int count_events(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines) {
        n += line.size() > text.size() + 1 && line[0] == 'E' && line.ends_with(" " + text);
    }
    return n;
}

// A thread that never answers (it blocks the sampling signal) is given up within 100 ms, the log
// says so once, and the profiler goes on at its pace; once it lets the signal in, its late answer
// brings it back into the samples.
//
// The deaf thread itself runs the test: once given up it is never signalled, while the main
// thread sits blocked from before the profiler starts (no CPU time, so never sampled). No other
// thread can then be late to answer, however loaded the machine is.
[[noreturn]] void a_thread_that_never_answers() {
    alarm(60);
    std::filesystem::path path = log_path();
    setenv("VESSIK_HITCH_LOG", path.c_str(), 1);
    pid_t main_tid = pid_t(syscall(SYS_gettid));
    std::thread deaf([&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, hitch_sample_signal());
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        pthread_setname_np(pthread_self(), "[Game] 9");
        pid_t self = pid_t(syscall(SYS_gettid));
        // Starts once the main thread sleeps in join().
        std::string stat_path = "/proc/self/task/" + std::to_string(main_tid) + "/stat";
        for (;;) {
            std::ifstream stat(stat_path);
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            std::size_t paren = text.rfind(')');
            if (paren != std::string::npos && text.compare(paren, 4, ") S ") == 0) break;
            std::this_thread::yield();
        }
        hitch_profiler_start();
        wait_for_log(path, [](const auto& lines) { return count_events(lines, "watchdog") > 0; });
        hitch_profiler_event("marker");
        std::vector<std::string> lines =
            wait_for_log(path, [](const auto& lines) { return count_events(lines, "marker") > 0; });
        CHILD_CHECK(count_events(lines, "watchdog") == 1);
        auto sampled = [&](const std::vector<std::string>& lines) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                std::istringstream fields(line);
                std::string kind;
                long long time = 0;
                pid_t tid = 0;
                fields >> kind >> time >> tid;
                return kind == "s" && tid == self;
            });
        };
        CHILD_CHECK(!sampled(lines));
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // the pending signal is answered now
        wait_for_log(path, sampled);
    });
    deaf.join();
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
