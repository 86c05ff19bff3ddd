#pragma once
// Small zips and folders of files that tests of the mod system write for themselves.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::mods::test {

using Files = std::vector<std::pair<std::string, std::string>>;  // name inside, contents

// A zip holding the files in this order (the archive's directory keeps it). False when libzip
// refuses.
inline bool write_zip(const std::filesystem::path& path, const Files& files) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    for (const auto& [name, contents] : files) {
        // libzip keeps the buffer until the archive is closed: a copy that lives that long (and
        // none for an empty file, whose buffer libzip would not free).
        char* data = contents.empty() ? nullptr : static_cast<char*>(std::malloc(contents.size()));
        if (data != nullptr) std::memcpy(data, contents.data(), contents.size());
        zip_source_t* source = zip_source_buffer(archive, data, contents.size(), 1);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);  // a failed close leaves the archive open
        return false;
    }
    return true;
}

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
