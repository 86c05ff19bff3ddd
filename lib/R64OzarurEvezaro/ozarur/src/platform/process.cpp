#include "ozarur/platform/process.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace ozarur::platform {

std::filesystem::path executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : path;
}

void quick_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace ozarur::platform
