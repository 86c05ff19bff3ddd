#pragma once
// A scratch data folder per test, made the program's data folder for the test's length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "testsupport/scratch_folder.hpp"
#include "zarnik/data_folder.hpp"
#include "zarnikui/config/registry.hpp"

namespace zarnik::config {

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The message of the runtime error the call throws ("(no error)" when it throws none).
template <typename F>
std::string runtime_error_of(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

class ConfigFolderTest : public ::testing::Test {
protected:
    void SetUp() override { zarnik::set_data_folder(folder); }
    void TearDown() override {
        zarnikui::config::reset_config_registry();
        zarnik::set_data_folder({});
    }
    testsupport::ScratchFolder scratch_{"zarnikui_config"};
    std::filesystem::path folder = scratch_.path();
};

} // namespace zarnik::config
