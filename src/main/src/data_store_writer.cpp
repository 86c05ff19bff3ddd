#include "vessik/data_store_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include "ozarur/platform/file_read.hpp"
#include "vessik/data_store.hpp"

namespace vessik {

namespace fs = std::filesystem;

namespace {

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path twin = path;
    twin += suffix;
    return twin;
}

// The whole text reaches the disk before the rename, so a crash or power cut after it never
// leaves an empty or partial file under the real name.
bool write_whole_file(const fs::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data += n;
        left -= std::size_t(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

std::atomic<void (*)(DataWriteStep)> g_write_step_hook{nullptr};

void write_step_done(DataWriteStep step) {
    if (auto hook = g_write_step_hook.load()) {
        hook(step);
    }
}

// Files this process has written: they hold what it wrote, so they need not be read again to
// know they are good.
struct WrittenFiles {
    std::mutex mutex;
    std::set<fs::path> paths;
};
WrittenFiles& written_files() {
    static WrittenFiles* files = new WrittenFiles();  // writes may come during static teardown
    return *files;
}

void note_written(const fs::path& path) {
    WrittenFiles& files = written_files();
    std::lock_guard lock(files.mutex);
    files.paths.insert(path);
}

// Every file this writer writes is one JSON object; one that does not read as such (damaged,
// or not a file at all) is not the last good values.
bool holds_last_good_values(const fs::path& path) {
    {
        WrittenFiles& files = written_files();
        std::lock_guard lock(files.mutex);
        if (files.paths.contains(path)) {
            return true;
        }
    }
    ozarur::platform::FileText file = ozarur::platform::read_regular_text(path, max_json_file_size);
    nlohmann::json ignored;
    return file && parse_json_object(file.text, ignored);
}

} // namespace

bool write_file_safely(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
    }
    fs::path tmp = with_suffix(path, ".tmp");
    if (!write_whole_file(tmp, text)) {
        std::printf("[Data] Couldn't write %s\n", tmp.c_str());
        std::fflush(stdout);
        return false;
    }
    write_step_done(DataWriteStep::temporary_written);
    // Only a readable file becomes the backup. An unreadable one stays where it is until the
    // rename below replaces it, so that the backup (which the loader fell back to) keeps the last
    // good values meanwhile.
    if (fs::exists(path, ec) && holds_last_good_values(path)) {
        fs::rename(path, with_suffix(path, ".bak"), ec);
        write_step_done(DataWriteStep::file_moved_to_backup);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int error = errno;
        std::printf("[Data] Couldn't replace %s: %s\n", path.c_str(), std::strerror(error));
        std::fflush(stdout);
        return false;
    }
    note_written(path);
    write_step_done(DataWriteStep::file_in_place);
    return true;
}

void set_data_write_step_hook(void (*hook)(DataWriteStep step)) { g_write_step_hook.store(hook); }

bool write_json_file(const fs::path& path, const nlohmann::json& value, int indent) {
    std::string text = value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    return write_file_safely(path, text);
}

DataStoreWriter::~DataStoreWriter() { stop(); }

void DataStoreWriter::queue(const fs::path& path, std::string text) {
    std::unique_lock lock(mutex_);
    pending_writes_[path] = std::move(text);
    queued_++;
    if (!thread_.joinable()) {
        stop_ = false;
        try {
            thread_ = std::thread(&DataStoreWriter::run, this);
        } catch (const std::system_error& error) {
            // Without a thread the text is written here rather than lost.
            std::printf("[Data] Couldn't start the writer thread: %s\n", error.what());
            std::fflush(stdout);
            write_pass(lock);
            return;
        }
    }
    wake_.notify_one();
}

bool DataStoreWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] {
        return !busy_ && (pending_writes_.empty() || (last_pass_failed_ && queued_ == queued_at_pass_));
    });
    return pending_writes_.empty();
}

void DataStoreWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

uint64_t DataStoreWriter::writes_done() const {
    std::lock_guard lock(mutex_);
    return writes_done_;
}

uint64_t DataStoreWriter::writes_failed() const {
    std::lock_guard lock(mutex_);
    return writes_failed_;
}

void DataStoreWriter::write_pass(std::unique_lock<std::mutex>& lock) {
    busy_ = true;
    queued_at_pass_ = queued_;
    std::map<fs::path, std::string> failed;
    // One file at a time, smallest path first, never under the lock; a text queued meanwhile
    // for a file already written this pass is written again with its newest content.
    while (!pending_writes_.empty()) {
        auto entry = pending_writes_.extract(pending_writes_.begin());
        failed.erase(entry.key());
        lock.unlock();
        bool ok = write_file_safely(entry.key(), entry.mapped());
        lock.lock();
        if (ok) {
            writes_done_++;
        } else {
            writes_failed_++;
            failed.insert(std::move(entry));
        }
    }
    last_pass_failed_ = !failed.empty();
    pending_writes_ = std::move(failed);
    busy_ = false;
    idle_.notify_all();
}

void DataStoreWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_writes_.empty()) {
            if (stop_) {
                break;
            }
            wake_.wait(lock, [&] { return stop_ || !pending_writes_.empty(); });
            continue;
        }
        if (last_pass_failed_ && queued_ == queued_at_pass_) {
            // Only texts that just failed are left.
            if (stop_) {
                for (const auto& [path, text] : pending_writes_) {
                    std::printf("[Data] Couldn't save %s before exit\n", path.c_str());
                }
                std::fflush(stdout);
                pending_writes_.clear();
                last_pass_failed_ = false;
                idle_.notify_all();
                break;
            }
            wake_.wait_for(lock, retry_interval, [&] { return stop_ || queued_ != queued_at_pass_; });
            last_pass_failed_ = false;
            continue;
        }
        write_pass(lock);
    }
}

} // namespace vessik
