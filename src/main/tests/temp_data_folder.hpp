#pragma once
// A fresh data folder per test, registered with the runtime, and a fresh data store over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// A fresh data folder, registered with the runtime, and a fresh data store over it, for as long
// as the object lives.
class ScopedDataFolder {
public:
    ScopedDataFolder() {
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("vessik_data_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root_);
        data_ = root_ / "data";
        fs::create_directories(data_);
        zarnik::set_data_folder(data_);
        data_store_reset_for_tests();
    }
    ~ScopedDataFolder() {
        data_store_reset_for_tests();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

    const fs::path& root() const { return root_; }
    const fs::path& data() const { return data_; }

private:
    fs::path root_;
    fs::path data_;
};

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace();
        root_ = folder_->root();
        data_ = folder_->data();
    }
    void TearDown() override { folder_.reset(); }
    std::optional<ScopedDataFolder> folder_;
    fs::path root_;
    fs::path data_;
};

} // namespace vessik::testing_support
