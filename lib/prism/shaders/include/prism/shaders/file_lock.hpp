#pragma once
// An exclusive lock on a file between running processes, held while the lock is open: opening
// fails while another process (or another open lock of this one) holds it. The file is created
// when missing and never deleted. On this platform: an exclusive, non-blocking flock.
#include <filesystem>

namespace Prism {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { close(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept : descriptor(other.descriptor) { other.descriptor = -1; }
    FileLock& operator=(FileLock&& other) noexcept {
        if (this != &other) {
            close();
            descriptor = other.descriptor;
            other.descriptor = -1;
        }
        return *this;
    }

    // False when the file cannot be opened or another holder has it locked.
    bool open(const std::filesystem::path& path);
    void close();
    bool isOpen() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

} // namespace Prism
