#pragma once
// The readers under fuzzing take files: each input is written to one file in a folder of this
// process, replaced on every run.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vessik::upscale {

inline const std::filesystem::path& fuzz_folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("vessik_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(fuzz_folder()); });
        return path;
    }();
    return folder;
}

inline std::filesystem::path fuzz_file(const char* name, const uint8_t* data, size_t size) {
    std::filesystem::path path = fuzz_folder() / name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    return path;
}

} // namespace vessik::upscale
