#include "ozarur/platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ozarur::platform {

namespace {

class FileReadCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file_read"; }
    std::string message(int) const override { return "Not a regular file"; }
};

std::error_code system_error(int code) { return {code, std::generic_category()}; }

std::error_code refuse_kind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        return system_error(EISDIR);
    }
    return S_ISREG(st.st_mode) ? std::error_code{} : make_error_code(FileReadError::not_regular_file);
}

// Reads to the end of the file. The reported size is only a hint: whatever it says, the read
// stops past the bound, which is an error unless only the start is wanted.
template <typename Buffer>
std::error_code read_bounded(int fd, std::size_t size_hint, std::size_t max_bytes, bool start_only, Buffer& out) {
    out.resize(std::min(size_hint, max_bytes) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > max_bytes) {
                if (start_only) {
                    got = max_bytes;
                    break;
                }
                return system_error(EFBIG);
            }
            out.resize(std::min(max_bytes + 1, out.size() * 2 + 4096));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    out.resize(got);
    return {};
}

// Opens a regular file for reading. The path is examined before it is opened, so a
// device or FIFO is never opened at all; the opened descriptor is examined again (the name may
// have changed meanwhile) and opened without blocking, so a FIFO swapped in is not waited on.
int open_checked(const std::filesystem::path& path, struct stat& st, std::error_code& error) {
    if (::stat(path.c_str(), &st) != 0) {
        error = system_error(errno);
        return -1;
    }
    if ((error = refuse_kind(st))) {
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = system_error(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        error = system_error(errno);
    } else {
        error = refuse_kind(st);
    }
    if (error) {
        ::close(fd);
        return -1;
    }
    return fd;
}

template <typename Buffer>
std::error_code read_into(const std::filesystem::path& path, std::size_t max_bytes, bool start_only, Buffer& out) {
    struct stat st {};
    std::error_code error;
    int fd = open_checked(path, st, error);
    if (fd < 0) {
        return error;
    }
    if (uint64_t(st.st_size) > max_bytes && !start_only) {
        error = system_error(EFBIG);
    } else {
        error = read_bounded(fd, std::size_t(st.st_size), max_bytes, start_only, out);
    }
    ::close(fd);
    if (error) {
        out.clear();
        out.shrink_to_fit();
    }
    return error;
}

} // namespace

const std::error_category& file_read_category() {
    static const FileReadCategory category;
    return category;
}

std::error_code make_error_code(FileReadError error) { return {int(error), file_read_category()}; }

FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    FileBytes result;
    result.error = read_into(path, max_bytes, false, result.bytes);
    return result;
}

FileBytes read_regular_file_start(const std::filesystem::path& path, std::size_t count) {
    FileBytes result;
    result.error = read_into(path, count, true, result.bytes);
    return result;
}

FileText read_regular_text(const std::filesystem::path& path, std::size_t max_bytes) {
    FileText result;
    result.error = read_into(path, max_bytes, false, result.text);
    return result;
}

int open_regular_file(const std::filesystem::path& path, std::error_code& error) {
    struct stat st {};
    error.clear();
    return open_checked(path, st, error);
}

std::error_code regular_file_size(const std::filesystem::path& path, std::uintmax_t& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return system_error(errno);
    }
    if (std::error_code kind = refuse_kind(st)) {
        return kind;
    }
    size = std::uintmax_t(st.st_size);
    return {};
}

} // namespace ozarur::platform
