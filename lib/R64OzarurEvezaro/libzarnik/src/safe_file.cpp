#include "zarnik/safe_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace zarnik {

namespace fs = std::filesystem;

namespace {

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

} // namespace

fs::path temporary_twin(const fs::path& path) { return with_suffix(path, ".temp"); }
fs::path backup_twin(const fs::path& path) { return with_suffix(path, ".bak"); }

std::ifstream open_input_file_with_backup(const fs::path& path, std::ios::openmode mode,
                                          std::optional<std::uintmax_t> expected_size) {
    std::error_code ec;
    bool size_ok = true;
    if (expected_size) {
        auto size = fs::file_size(path, ec);
        size_ok = !ec && size == *expected_size;
    }
    if (size_ok) {
        std::ifstream stream(path, mode | std::ios::in);
        if (stream.is_open()) {
            return stream;
        }
    }
    return open_backup_input_file(path, mode);
}

std::ifstream open_backup_input_file(const fs::path& path, std::ios::openmode mode) {
    return std::ifstream(backup_twin(path), mode | std::ios::in);
}

std::ofstream open_output_file_with_backup(const fs::path& path, std::ios::openmode mode) {
    return std::ofstream(temporary_twin(path), mode | std::ios::out | std::ios::trunc);
}

bool finalize_output_file_with_backup(const fs::path& path) {
    std::error_code ec;
    fs::path temporary = temporary_twin(path);
    if (fs::exists(path, ec)) {
        // The backup is a copy: P itself stays in place until the rename below replaces it.
        if (!fs::copy_file(path, backup_twin(path), fs::copy_options::overwrite_existing, ec)) {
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
    return true;
}

bool write_file_replacing(const fs::path& path, std::span<const uint8_t> bytes) {
    fs::path temporary = with_suffix(path, ".tmp");
    {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fflush(file) == 0 && ok;
        ok = ::fsync(fileno(file)) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    sync_parent(path);
    return true;
}

} // namespace zarnik
