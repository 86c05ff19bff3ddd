#pragma once
// Reading a file the user can touch: only a regular file is read, and never more than a bound.
// A folder, FIFO, device or link loop in its place is refused without being waited on, and a
// file larger than the bound is refused without being read whole, so the caller treats either
// as unreadable with its usual message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ozarur::platform {

// Why a file was refused, beside the system's own error codes (no such file, access denied,
// "Is a directory" for a folder, "File too large" past the bound).
enum class FileReadError { not_regular_file = 1 };
const std::error_category& file_read_category();
std::error_code make_error_code(FileReadError error);

// The whole file, or an empty result with the reason in `error`.
struct FileBytes {
    std::vector<uint8_t> bytes;
    std::error_code error;
    explicit operator bool() const { return !error; }
};
struct FileText {
    std::string text;
    std::error_code error;
    explicit operator bool() const { return !error; }
};

FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);
FileText read_regular_text(const std::filesystem::path& path, std::size_t max_bytes);
// At most the first `count` bytes of a regular file (what can be saved of a damaged one).
FileBytes read_regular_file_start(const std::filesystem::path& path, std::size_t count);

// A descriptor of a regular file opened for reading (never a FIFO or device, which are not
// waited on), for readers that keep a file open (a zip archive); -1 with the reason in `error`.
// The caller closes it.
int open_regular_file(const std::filesystem::path& path, std::error_code& error);

// The size of a regular file; an error for anything else (a missing file, a folder, a FIFO).
std::error_code regular_file_size(const std::filesystem::path& path, std::uintmax_t& size);

} // namespace ozarur::platform

template <>
struct std::is_error_code_enum<ozarur::platform::FileReadError> : std::true_type {};
