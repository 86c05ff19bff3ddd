#pragma once
// Runs real game threads in a test: bodies are host lambdas behind fake entry addresses.
//
// A test starts its first game thread from the test thread (as the Game Start Thread does).
// A scenario ends with one game thread calling `park()` while every other game thread waits;
// `finish()` then destroys every thread the test made and waits for the clean-up thread to
// join them all, so each test leaves no host thread behind.
//
// `GameThreads` is the mechanism with the game-memory places of its records given by the user
// (the translated game's tests keep them clear of the game's own data); `GameThreadTest` is the
// runtime's own test fixture over it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ozarur/game_memory.hpp"
#include "ozarur/thread_entry.hpp"

namespace ozarur::testing {

// Game memory for the whole test process, reserved once.
uint8_t* test_rdram();

inline constexpr auto failure_guard = std::chrono::seconds(20);

// Where the harness keeps its records, the threads' stacks and its fake entry addresses.
struct GameThreadLayout {
    GameAddress threads = 0x8010'0000u;      // 0x40 bytes per thread record
    GameAddress queues = 0x8011'0000u;       // 0x20 bytes per queue record
    GameAddress queue_arrays = 0x8012'0000u; // 0x100 bytes per queue
    GameAddress scratch = 0x8013'0000u;      // a word per index
    GameAddress stacks = 0x8018'0000u;       // 0x1000 bytes per thread, the top of thread i at + 0x1000 i
    GameAddress cleared_size = 0x10'0000u;   // bytes cleared from `threads` on start
    GameAddress fake_entries = 0x8000'1000u; // keys of the host bodies, never called as code
};

class GameThreads {
public:
    explicit GameThreads(uint8_t* rdram, GameThreadLayout layout = {});
    ~GameThreads();
    GameThreads(const GameThreads&) = delete;
    GameThreads& operator=(const GameThreads&) = delete;

    // Clears the records' area, resets the scheduler and starts the clean-up thread. Entries
    // without a host body run through `fallback` (translated game code, say); with none such an
    // entry is a test's mistake and throws.
    void start(ThreadEntryRunner* fallback = nullptr);
    // Destroys every thread made or adopted and waits until they are joined (see above).
    void finish();
    bool finished() const { return finished_; }

    GameAddress thread_record(int i) const { return layout_.threads + uint32_t(i) * 0x40; }
    GameAddress queue_record(int i) const { return layout_.queues + uint32_t(i) * 0x20; }
    GameAddress queue_array(int i) const { return layout_.queue_arrays + uint32_t(i) * 0x100; }
    GameAddress scratch(int i) const { return layout_.scratch + uint32_t(i) * 4; }
    GameAddress stack_top(int i) const { return layout_.stacks + uint32_t(i + 1) * 0x1000; }

    // A fake entry address that runs `body` with the thread's argument.
    uint32_t entry(std::function<void(uint32_t argument)> body);
    // Creates a thread (id i at record i) that the harness destroys at the end.
    void create(int i, int32_t priority, std::function<void(uint32_t)> body, uint32_t argument = 0);
    // A thread the test created by other means, to be destroyed and joined at the end too.
    void adopt(GameAddress thread) { threads_.push_back(thread); }
    void make_queue(int i, int32_t capacity);

    // Appended to only by the running game thread; also checks that no two run at once.
    void log(const std::string& line);
    std::vector<std::string> log_lines;

    // Game thread -> test thread.
    void notify_test();
    void wait_for_notification();

    // The last running game thread parks here; the test thread then calls finish().
    void park();

private:
    uint8_t* rdram_;
    GameThreadLayout layout_;
    uint32_t next_entry_;
    std::vector<uint32_t> entries_;
    std::vector<GameAddress> threads_;
    std::binary_semaphore parked_{0};
    std::binary_semaphore unpark_{0};
    std::counting_semaphore<> notified_{0};
    bool started_ = false;
    bool finished_ = false;
    uint64_t cleaned_before_ = 0;
};

// The runtime's fixture: records from 0x80100000, as its tests expect them.
class GameThreadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    uint8_t* rdram = nullptr;

    static GameAddress thread_record(int i) { return 0x8010'0000u + uint32_t(i) * 0x40; }
    static GameAddress queue_record(int i) { return 0x8011'0000u + uint32_t(i) * 0x20; }
    static GameAddress queue_array(int i) { return 0x8012'0000u + uint32_t(i) * 0x100; }
    static GameAddress scratch(int i) { return 0x8013'0000u + uint32_t(i) * 4; }

    uint32_t entry(std::function<void(uint32_t argument)> body) { return threads_.entry(std::move(body)); }
    void create(int i, int32_t priority, std::function<void(uint32_t)> body, uint32_t argument = 0) {
        threads_.create(i, priority, std::move(body), argument);
    }
    void adopt(GameAddress thread) { threads_.adopt(thread); }
    void make_queue(int i, int32_t capacity) { threads_.make_queue(i, capacity); }
    void log(const std::string& line) { threads_.log(line); }
    void notify_test() { threads_.notify_test(); }
    void wait_for_notification() { threads_.wait_for_notification(); }
    void park() { threads_.park(); }
    void finish() { threads_.finish(); }

private:
    GameThreads threads_{test_rdram()};

protected:
    std::vector<std::string>& log_lines = threads_.log_lines;
};

} // namespace ozarur::testing
