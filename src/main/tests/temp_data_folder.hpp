#pragma once
// A fresh data folder per test, registered with the runtime, and a fresh data store over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "vessik/data_store.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik::testing_support {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline nlohmann::json read_json(const fs::path& path) { return nlohmann::json::parse(read_text(path)); }

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("vessik_data_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root_);
        data_ = root_ / "data";
        fs::create_directories(data_);
        zarnik::set_data_folder(data_);
        data_store_reset_for_tests();
    }
    void TearDown() override {
        data_store_reset_for_tests();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
    fs::path data_;
};

} // namespace vessik::testing_support
