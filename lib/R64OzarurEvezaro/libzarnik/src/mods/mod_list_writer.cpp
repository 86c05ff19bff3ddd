#include "mod_list_writer.hpp"

#include <cstdio>

#include "zarnik/mods/mod_list.hpp"

namespace zarnik::mods {

ModListWriter::ModListWriter(std::function<ModListState()> snapshot, std::chrono::microseconds quiet_period)
    : snapshot_(std::move(snapshot)), quiet_period_(quiet_period) {
    try {
        thread_ = std::thread(&ModListWriter::run, this);
    } catch (const std::system_error& error) {
        std::printf("Couldn't start the mod list writer: %s\n", error.what());
        std::fflush(stdout);
    }
}

ModListWriter::~ModListWriter() {
    if (thread_.joinable()) {
        queue_.enqueue(ModConfigQueueEnd{});
        thread_.join();
    } else {
        flush();
    }
}

void ModListWriter::queue(ModConfigRequest request) {
    if (!thread_.joinable()) {
        std::lock_guard lock(mutex_);
        pending_without_thread_ = true;
        return;
    }
    queue_.enqueue(std::move(request));
}

void ModListWriter::flush() {
    if (!thread_.joinable()) {
        bool pending = false;
        {
            std::lock_guard lock(mutex_);
            std::swap(pending, pending_without_thread_);
        }
        if (pending) {
            write();
        }
        return;
    }
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = ++flush_tickets_;
    }
    queue_.enqueue(ModConfigQueueFlush{ticket});
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return flushes_done_ >= ticket; });
}

uint64_t ModListWriter::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

bool ModListWriter::wait_for_writes(uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return writes_ >= count; });
}

void ModListWriter::write() {
    ModListState state = snapshot_();
    if (!state.path.empty()) {
        // A failed write is silent: the previous file stays, and the next change tries again.
        write_mod_list_config(state.path, state.game_mode, state.enabled, state.order);
    }
    std::lock_guard lock(mutex_);
    writes_++;
    changed_.notify_all();
}

void ModListWriter::run() {
    bool pending = false;
    ModConfigRequest request;
    for (;;) {
        queue_.wait_dequeue(request);
        // Each request restarts the quiet period, so a burst is written once, a quiet period
        // after its last request. A flush writes at once; the end writes what is pending, so
        // a change in the last second before exit is not lost.
        do {
            if (std::holds_alternative<ModConfigQueueEnd>(request)) {
                if (pending) {
                    write();
                }
                return;
            }
            if (const auto* flush = std::get_if<ModConfigQueueFlush>(&request)) {
                if (pending) {
                    write();
                    pending = false;
                }
                std::lock_guard lock(mutex_);
                flushes_done_ = std::max(flushes_done_, flush->ticket);
                changed_.notify_all();
            } else {
                pending = true;
            }
        } while (queue_.wait_dequeue_timed(request, quiet_period_));
        if (pending) {
            write();
            pending = false;
        }
    }
}

} // namespace zarnik::mods
