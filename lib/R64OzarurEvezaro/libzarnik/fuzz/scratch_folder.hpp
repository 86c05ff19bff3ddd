#pragma once
// A folder of one fuzzer run's own under the temporary folder, gone when the fuzzer exits.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

struct FuzzScratchFolder {
    std::filesystem::path path;
    explicit FuzzScratchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~FuzzScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
