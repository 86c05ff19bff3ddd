// hidraw nodes through sysfs: the report descriptor's output length and the node's device.
#include "vessik/input/hid_device.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

namespace vessik::input {

namespace {

constexpr size_t descriptor_limit = 4096;  // the largest descriptor the kernel hands out

// Reads a regular file of at most `limit` bytes; false and an errno value otherwise.
bool read_small_file(const std::filesystem::path& path, size_t limit, std::vector<uint8_t>& out, int& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return false;
    }
    out.assign(limit + 1, 0);
    size_t got = 0;
    for (;;) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0 || (got += size_t(n)) == out.size()) break;
    }
    ::close(fd);
    if (got > limit) {
        error = EFBIG;
        return false;
    }
    out.resize(got);
    return true;
}

} // namespace

size_t hid_output_report_length(const uint8_t* d, size_t size) {
    struct Globals {
        uint32_t report_size = 0, report_count = 0, report_id = 0;
    };
    Globals globals;
    std::vector<Globals> stack;
    std::map<uint32_t, uint64_t> bits;  // by report id
    size_t i = 0;
    while (i < size) {
        const uint8_t prefix = d[i++];
        if (prefix == 0xFE) {  // long item: data size, tag, data
            if (i + 2 > size) break;
            i += 2 + d[i];
            continue;
        }
        const size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + length > size) break;
        uint32_t value = 0;
        for (size_t b = 0; b < length; b++) value |= uint32_t(d[i + b]) << (8 * b);
        i += length;
        switch (prefix & 0xFC) {
            case 0x74: globals.report_size = value; break;
            case 0x94: globals.report_count = value; break;
            case 0x84: globals.report_id = value; break;
            case 0xA4: stack.push_back(globals); break;
            case 0xB4:
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            case 0x90: bits[globals.report_id] += uint64_t(globals.report_size) * globals.report_count; break;
            default: break;
        }
    }
    uint64_t longest = 0;
    for (const auto& [id, count] : bits) longest = std::max(longest, (count + 7) / 8);
    return longest == 0 ? 0 : size_t(longest + 1);
}

std::filesystem::path hidraw_device_folder(const std::string& sysfs_root, const std::string& hidraw_path) {
    return std::filesystem::path(sysfs_root) / "class" / "hidraw" / std::filesystem::path(hidraw_path).filename() /
           "device";
}

bool open_hid_output(const std::string& sysfs_root, const std::string& hidraw_path, HidOutput& out, int& error) {
    close_hid_output(out);
    std::vector<uint8_t> descriptor;
    if (!read_small_file(hidraw_device_folder(sysfs_root, hidraw_path) / "report_descriptor", descriptor_limit,
                         descriptor, error)) {
        return false;
    }
    int fd = ::open(hidraw_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    out.fd = fd;
    out.report_length = hid_output_report_length(descriptor.data(), descriptor.size());
    return true;
}

void close_hid_output(HidOutput& out) {
    if (out.fd >= 0) ::close(out.fd);
    out = {};
}

} // namespace vessik::input
