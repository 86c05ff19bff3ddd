#pragma once
// The mod list writer: a thread of its own that writes "mods.json" once requests to write it
// have stopped coming for a quiet period, so that a burst of changes is one write and a slow
// disk never holds up the user interface or the game.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <variant>
#include <vector>

#include <concurrentqueue/blockingconcurrentqueue.h>

namespace zarnik::mods {

// What the file records, copied out of the registry under its lock.
struct ModListState {
    std::filesystem::path path;  // empty: nowhere to write
    std::string game_mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
};

struct ModConfigQueueSave {};
struct ModConfigSetLatestGamemode {};
struct ModConfigQueueEnd {};
struct ModConfigQueueFlush {
    uint64_t ticket = 0;
};
using ModConfigRequest = std::variant<ModConfigQueueSave, ModConfigSetLatestGamemode, ModConfigQueueEnd, ModConfigQueueFlush>;

class ModListWriter {
public:
    // `snapshot` takes the registry's `mod_ops_mutex` itself; it is called on the writer's
    // thread only (or on the flushing thread when no thread could be started).
    ModListWriter(std::function<ModListState()> snapshot, std::chrono::microseconds quiet_period);
    // Queues the end and joins; a change still waiting for its quiet period is written first.
    ~ModListWriter();

    // Never blocks: callers hold the registry's lock.
    void queue(ModConfigRequest request);
    void flush();
    uint64_t writes() const;
    bool wait_for_writes(uint64_t count, std::chrono::milliseconds timeout) const;

private:
    void run();
    void write();

    std::function<ModListState()> snapshot_;
    std::chrono::microseconds quiet_period_;
    moodycamel::BlockingConcurrentQueue<ModConfigRequest> queue_;

    mutable std::mutex mutex_;  // guards the counters below
    mutable std::condition_variable changed_;
    uint64_t flush_tickets_ = 0;
    uint64_t flushes_done_ = 0;
    uint64_t writes_ = 0;
    // Without a thread (it could not be started) changes are written when flushed.
    bool pending_without_thread_ = false;

    std::thread thread_;  // joined by the destructor
};

} // namespace zarnik::mods
