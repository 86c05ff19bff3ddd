#pragma once
// Small zips and folders of files that tests of the mod system write for themselves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "zip_writer.hpp"

namespace zarnik::mods::test {

inline void write_file(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder holding the files.
inline void write_folder(const std::filesystem::path& path, const Files& files) {
    std::filesystem::create_directories(path);
    for (const auto& [name, contents] : files) write_file(path / name, contents);
}

// An empty folder of the running test's own under the temporary folder (named after the process
// and the test, so tests that run side by side never share one). The test removes it.
inline std::filesystem::path fresh_test_folder(const std::string& prefix) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                (prefix + "_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace zarnik::mods::test
