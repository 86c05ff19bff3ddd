#include "vessik/rom_import.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace vessik {
namespace {

namespace fs = std::filesystem;

TEST(RomImportTest, CommandLineCandidates) {
    auto candidates = rom_candidates_from_arguments(
        {"--show-console", "a.z64", "--input-script", "1:A", "-x", "b.n64", "--debug-rumble", "--input-script"});
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], fs::path("a.z64"));
    EXPECT_EQ(candidates[1], fs::path("b.n64"));
}

TEST(RomImportTest, FolderCandidatesMatchTheExtensionExactly) {
    fs::path folder = fs::temp_directory_path() / ("vessik_roms_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "dir.z64");
    for (const char* name : {"a.z64", "b.n64", "c.v64", "D.Z64", "e.z64.bak", "f.z6", "g.txt"}) {
        std::ofstream(folder / name) << "x";
    }
    auto candidates = rom_candidates_in_folder(folder);
    std::vector<std::string> names;
    for (auto& c : candidates) names.push_back(c.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.z64", "b.n64", "c.v64", "dir.z64"}));
    EXPECT_TRUE(rom_candidates_in_folder(folder / "missing").empty());
    fs::remove_all(folder);
}

TEST(RomImportTest, SearchFolders) {
    EXPECT_EQ(rom_search_folders("/opt/vessik/bin", ""), (std::vector<fs::path>{"/opt/vessik/bin", "/opt/vessik"}));
    EXPECT_EQ(rom_search_folders("/opt/vessik/bin", "/home/u/Apps/Vessik.AppImage"),
              (std::vector<fs::path>{"/opt/vessik/bin", "/opt/vessik", "/home/u/Apps"}));
}

} // namespace
} // namespace vessik
