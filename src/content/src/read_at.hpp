#pragma once
// Positional reads of an image kept open as a descriptor (from open_regular_file), shared by the
// CHD reader and the disc reader.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace vessik::content {

// Exactly `size` bytes at `offset`; false on an error or a short file.
inline bool read_at(int fd, uint64_t offset, uint8_t* out, std::size_t size) {
    while (size > 0) {
        ssize_t got = ::pread(fd, out, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += uint64_t(got);
        size -= std::size_t(got);
    }
    return true;
}

} // namespace vessik::content
