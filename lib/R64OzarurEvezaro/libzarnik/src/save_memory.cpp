#include "zarnik/save_memory.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/error.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/threads.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/safe_file.hpp"

namespace zarnik {

namespace fs = std::filesystem;

namespace {

constexpr int64_t notification_wait_us = 10'000;
constexpr int max_notifications_per_cycle = 128;

struct SaveState {
    std::mutex lock;  // the save buffer mutex: buffer and path
    std::vector<uint8_t> buffer;
    fs::path path;

    moodycamel::LightweightSemaphore write_notification{0, 10000};
    moodycamel::LightweightSemaphore swap_request{0, 10000};
    moodycamel::LightweightSemaphore swap_ack{0, 10000};

    bool disabled = false;  // the saves folder could not be made: nothing is read or written

    std::thread thread;
    std::atomic<bool> thread_running{false};
    std::atomic<uint64_t> writes{0};
};
SaveState g_save;

void drain(moodycamel::LightweightSemaphore& semaphore) {
    while (semaphore.tryWait()) {
    }
}

// Takes every pending change notification; true when there was one.
bool take_pending_changes() {
    bool any = false;
    while (g_save.write_notification.tryWait()) {
        any = true;
    }
    return any;
}

void saving_thread_func() {
    ozarur::set_host_thread_name("Save Thread");
    while (!ozarur::exit_requested()) {
        // A run of changes less than 10 ms apart ends in one write; at most 129 per cycle.
        int taken = 0;
        while (g_save.write_notification.wait(notification_wait_us)) {
            if (++taken > max_notifications_per_cycle) {
                break;
            }
        }
        if (taken > 0) {
            save_write_file();
        }
        if (g_save.swap_request.tryWait()) {
            g_save.swap_ack.signal();
        }
    }
    // Changes made after the last cycle would otherwise be lost at exit.
    if (take_pending_changes()) {
        save_write_file();
    }
    g_save.thread_running = false;
    if (g_save.swap_request.tryWait()) {
        g_save.swap_ack.signal();
    }
}

} // namespace

void set_save_file_path(const std::string& subfolder, const std::string& name) {
    fs::path path = get_data_folder() / "saves";
    if (!subfolder.empty()) {
        path /= subfolder;
    }
    path /= name + ".bin";
    std::lock_guard lock(g_save.lock);
    g_save.path = std::move(path);
}

fs::path get_save_file_path() {
    std::lock_guard lock(g_save.lock);
    return g_save.disabled ? fs::path() : g_save.path;
}

void init_saving(uint8_t*, const std::string& game_id) {
    set_save_file_path("", game_id);
    {
        std::lock_guard lock(g_save.lock);
        g_save.buffer.assign(save_memory_size(get_save_type()), 0);
    }
    drain(g_save.write_notification);
    drain(g_save.swap_request);
    drain(g_save.swap_ack);
    save_read_file();
    if (g_save.thread.joinable()) {
        return;  // one saving thread per run
    }
    g_save.thread_running = true;
    g_save.thread = std::thread(saving_thread_func);
}

void save_write(uint8_t* rdram, int32_t address, uint32_t offset, uint32_t length) {
    {
        std::lock_guard lock(g_save.lock);
        uint64_t size = g_save.buffer.size();
        for (uint32_t i = 0; i < length && uint64_t(offset) + i < size; i++) {
            g_save.buffer[offset + i] = ozarur::game_byte(rdram, uint32_t(address) + i);
        }
    }
    g_save.write_notification.signal();
}

void save_read(uint8_t* rdram, int32_t address, uint32_t offset, uint32_t length) {
    std::lock_guard lock(g_save.lock);
    uint64_t size = g_save.buffer.size();
    for (uint32_t i = 0; i < length; i++) {
        uint64_t at = uint64_t(offset) + i;
        ozarur::game_byte(rdram, uint32_t(address) + i) = at < size ? g_save.buffer[at] : 0;
    }
}

namespace {
// Fills the buffer from `path` (or its backup twin); caller holds the save buffer mutex. A saves
// folder that cannot be made leaves the game without saves: told once, never thrown.
void read_file_locked(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        if (!g_save.disabled) {
            g_save.disabled = true;
            ozarur::show_error_message("The saves folder " + path.parent_path().string() + " couldn't be created (" +
                                       ec.message() + "), so the game runs without saves.");
        }
        std::fill(g_save.buffer.begin(), g_save.buffer.end(), 0);
        return;
    }
    g_save.disabled = false;
    if (g_save.buffer.empty()) {
        return;  // no save memory: nothing to read, and no stray file to judge
    }
    g_save.buffer = read_fixed_size_file(path, g_save.buffer.size(), "save file").bytes;
}
} // namespace

void save_read_file() {
    std::lock_guard lock(g_save.lock);
    read_file_locked(g_save.path);
}

bool save_write_file() {
    fs::path path;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(g_save.lock);
        if (g_save.disabled) {
            return false;  // the player was told when the folder failed
        }
        path = g_save.path;
        bytes = g_save.buffer;
    }
    bool written = false;
    {
        std::ofstream out = open_output_file_with_backup(path);
        if (out.is_open()) {
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            out.close();
            written = !out.fail() && finalize_output_file_with_backup(path, backup_of_size(bytes.size()));
        }
    }
    if (!written) {
        ozarur::show_error_message(
            "Failed to write to the save file. Check your file permissions and whether the save folder has been moved "
            "to Dropbox or similar, as this can cause issues.");
        return false;
    }
    g_save.writes.fetch_add(1);
    return true;
}

void change_save_file(const std::string& subfolder, const std::string& name) {
    g_save.swap_request.signal();
    // The saving thread acknowledges at the end of a cycle, after writing what it collected.
    while (!g_save.swap_ack.wait(notification_wait_us)) {
        if (!g_save.thread_running.load()) {
            if (!g_save.swap_ack.tryWait()) {
                // Nobody will answer: write what is pending to the old file here.
                drain(g_save.swap_request);
                if (take_pending_changes()) {
                    save_write_file();
                }
            }
            break;
        }
    }
    // Switching and reading under the buffer mutex: a write the saving thread starts meanwhile
    // takes either the old path with the old bytes or the new path with the new bytes.
    fs::path path = get_data_folder() / "saves";
    if (!subfolder.empty()) {
        path /= subfolder;
    }
    std::lock_guard lock(g_save.lock);
    g_save.path = path / (name + ".bin");
    read_file_locked(g_save.path);
}

void join_saving_thread() {
    if (g_save.thread.joinable()) {
        g_save.thread.join();
    }
    g_save.thread = std::thread();
}

std::vector<uint8_t> save_buffer_copy() {
    std::lock_guard lock(g_save.lock);
    return g_save.buffer;
}

uint64_t save_file_writes() { return g_save.writes.load(); }

} // namespace zarnik
