#pragma once
// Writes the data store's documents off the caller's thread. Only the newest text per file is
// kept; each file is written through "<name>.tmp", the previous version kept as "<name>.bak".
//
// A write that fails stays pending and is tried again on the next cycle (when another text is
// queued, or after `retry_interval`). At exit everything pending is written before the thread
// ends.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace vessik {

// The safe replace: parent folders made, text written to path + ".tmp" and flushed to disk, the
// existing file renamed to path + ".bak" when it reads as a JSON object (a damaged file never
// replaces the backup the loader fell back to), then ".tmp" renamed over the path. At every
// moment the last good values stand under the path or its ".bak". Prints
// "[Data] Couldn't write ..." or "[Data] Couldn't replace ..." on failure.
bool write_file_safely(const std::filesystem::path& path, const std::string& text);

// The steps of a safe replace, each just done, for crash tests that end the process there.
enum class DataWriteStep { temporary_written, file_moved_to_backup, file_in_place };
void set_data_write_step_hook(void (*hook)(DataWriteStep step));
// Serialises with the indent (non-ASCII kept as UTF-8) plus "\n" and writes it safely.
bool write_json_file(const std::filesystem::path& path, const nlohmann::json& value, int indent);

class DataStoreWriter {
public:
    static constexpr std::chrono::milliseconds retry_interval{2000};

    DataStoreWriter() = default;
    // Writes everything pending, then joins the thread.
    ~DataStoreWriter();
    DataStoreWriter(const DataStoreWriter&) = delete;
    DataStoreWriter& operator=(const DataStoreWriter&) = delete;

    // Replaces any text not yet written for the path and wakes the thread (starting it first).
    // Called with the data store's lock held; this lock is always taken after it.
    void queue(const std::filesystem::path& path, std::string text);
    // Blocks until nothing is pending or every pending file has just failed; true when all is
    // written.
    bool flush();
    // Writes what is pending and ends the thread; later queues start it again.
    void stop();

    // Counters, for tests and logs.
    uint64_t writes_done() const;
    uint64_t writes_failed() const;

private:
    void run();
    // With `mutex_` held: writes every pending text once, failures going back in the map.
    void write_pass(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::filesystem::path, std::string> pending_writes_;
    bool stop_ = false;
    bool busy_ = false;          // a pass is writing
    uint64_t queued_ = 0;        // texts queued so far
    uint64_t queued_at_pass_ = 0; // `queued_` when the last pass took its first text
    bool last_pass_failed_ = false;
    uint64_t writes_done_ = 0;
    uint64_t writes_failed_ = 0;
    std::thread thread_;
};

} // namespace vessik
