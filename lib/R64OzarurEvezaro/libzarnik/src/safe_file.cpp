#include "zarnik/safe_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "ozarur/error.hpp"
#include "ozarur/platform/file_read.hpp"

namespace zarnik {

namespace fs = std::filesystem;

namespace {

std::atomic<void (*)(ReplaceStep)> g_step_hook{nullptr};

void step_done(ReplaceStep step) {
    if (auto hook = g_step_hook.load()) {
        hook(step);
    }
}

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path twin = path;
    twin += suffix;
    return twin;
}

// Flushes a file's data (or a folder's entries) to the disk.
bool sync_path(const fs::path& path, bool directory) {
    int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void sync_parent(const fs::path& path) {
    fs::path parent = path.parent_path();
    sync_path(parent.empty() ? fs::path(".") : parent, true);
}

// A copy that only ever appears whole under `to`: written beside it, flushed, then renamed.
bool copy_into_place(const fs::path& from, const fs::path& to, bool is_backup) {
    fs::path temporary = with_suffix(to, ".temp");
    std::error_code ec;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec || !sync_path(temporary, false)) {
        fs::remove(temporary, ec);
        return false;
    }
    if (is_backup) step_done(ReplaceStep::backup_copied);
    fs::rename(temporary, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    if (is_backup) step_done(ReplaceStep::backup_in_place);
    return true;
}

bool whole_file(const fs::path& path, std::size_t size, std::vector<uint8_t>& bytes) {
    ozarur::platform::FileBytes file = ozarur::platform::read_regular_file(path, size);
    if (!file || file.bytes.size() != size) {
        return false;
    }
    bytes = std::move(file.bytes);
    return true;
}

// The player hears of each damaged file once per run, however often it is opened.
void tell_damaged_once(std::string_view what, const fs::path& path, const fs::path& kept) {
    static std::mutex mutex;
    static std::set<fs::path> told;
    {
        std::lock_guard lock(mutex);
        if (!told.insert(path).second) {
            return;
        }
    }
    std::string text = "The " + std::string(what) + " " + path.string() +
                       " was damaged and had no good backup, so the game goes on with what could be read of it.";
    if (!kept.empty()) {
        text += " The damaged file was kept as " + kept.string() + ".";
    }
    ozarur::show_error_message(text);
}

} // namespace

fs::path temporary_twin(const fs::path& path) { return with_suffix(path, ".temp"); }
fs::path backup_twin(const fs::path& path) { return with_suffix(path, ".bak"); }
fs::path corrupt_twin(const fs::path& path) { return with_suffix(path, ".corrupt"); }

FixedFileRead read_fixed_size_file(const fs::path& path, std::size_t size, std::string_view what) {
    FixedFileRead result;
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    bool present = !ec && fs::exists(status);
    if (present && !fs::is_regular_file(fs::status(path, ec))) {
        // A folder, FIFO, device or dangling link holds nothing of ours and would only stop the
        // next write from putting the file in place.
        fs::rename(path, corrupt_twin(path), ec);
        std::printf("[Files] %s is not a file; moved aside as %s\n", path.c_str(), corrupt_twin(path).c_str());
        std::fflush(stdout);
        present = false;
    }
    if (present && whole_file(path, size, result.bytes)) {
        result.source = FixedFileSource::file;
        return result;
    }
    fs::path backup = backup_twin(path);
    if (whole_file(backup, size, result.bytes)) {
        // A damaged P stays until the next write replaces it; it never becomes the backup.
        result.source = FixedFileSource::backup;
        return result;
    }
    fs::path damaged = present ? path : backup;
    ozarur::platform::FileBytes salvage = ozarur::platform::read_regular_file_start(damaged, size);
    result.bytes.assign(size, 0);
    if (!salvage && salvage.error == std::errc::no_such_file_or_directory) {
        return result;
    }
    std::copy(salvage.bytes.begin(), salvage.bytes.end(), result.bytes.begin());
    result.source = FixedFileSource::damaged;
    fs::path kept = corrupt_twin(damaged);
    if (!copy_into_place(damaged, kept, false)) {
        kept.clear();
    }
    tell_damaged_once(what, damaged, kept);
    return result;
}

BackupCheck backup_of_size(std::uintmax_t size) {
    return [size](const fs::path& path) {
        std::uintmax_t actual = 0;
        return !ozarur::platform::regular_file_size(path, actual) && actual == size;
    };
}

std::ofstream open_output_file_with_backup(const fs::path& path, std::ios::openmode mode) {
    return std::ofstream(temporary_twin(path), mode | std::ios::out | std::ios::trunc);
}

bool finalize_output_file_with_backup(const fs::path& path, const BackupCheck& backup_check) {
    std::error_code ec;
    fs::path temporary = temporary_twin(path);
    if (fs::is_regular_file(path, ec) && (!backup_check || backup_check(path))) {
        // P itself stays in place until the rename below replaces it.
        if (!copy_into_place(path, backup_twin(path), true)) {
            return false;
        }
    }
    if (!fs::is_regular_file(temporary, ec) || !sync_path(temporary, false)) {
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        return false;
    }
    sync_parent(path);
    step_done(ReplaceStep::file_in_place);
    return true;
}

std::error_code write_synced_twin(const fs::path& path, std::span<const uint8_t> bytes, const char* temporary_suffix) {
    fs::path temporary = with_suffix(path, temporary_suffix);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return {errno, std::generic_category()};
    }
    int error = 0;
    auto note = [&](bool ok) {
        if (!ok && error == 0) error = errno != 0 ? errno : EIO;
    };
    errno = 0;
    note(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    note(std::fflush(file) == 0);
    note(::fsync(fileno(file)) == 0);
    note(std::fclose(file) == 0);
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {error, std::generic_category()};
    }
    return {};
}

std::error_code move_synced_twin_into_place(const fs::path& path, const char* temporary_suffix) {
    fs::path temporary = with_suffix(path, temporary_suffix);
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return ec;
    }
    sync_parent(path);
    return {};
}

void discard_synced_twin(const fs::path& path, const char* temporary_suffix) {
    std::error_code ignored;
    fs::remove(with_suffix(path, temporary_suffix), ignored);
}

std::error_code write_file_replacing(const fs::path& path, std::span<const uint8_t> bytes,
                                     const char* temporary_suffix) {
    if (std::error_code ec = write_synced_twin(path, bytes, temporary_suffix)) {
        return ec;
    }
    return move_synced_twin_into_place(path, temporary_suffix);
}

void set_replace_step_hook(void (*hook)(ReplaceStep step)) { g_step_hook.store(hook); }

} // namespace zarnik
