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
    // Relative paths count from the folder the program was started in; absolute ones stand.
    candidates = rom_candidates_from_arguments({"roms/a.z64", "/abs/b.z64"}, "/home/user");
    EXPECT_EQ(candidates, (std::vector<fs::path>{"/home/user/roms/a.z64", "/abs/b.z64"}));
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

#include "zarnik/game_registry.hpp"

namespace vessik {
namespace {

std::vector<uint8_t> test_rom(uint8_t fill) {
    std::vector<uint8_t> rom(0x2000, fill);
    rom[0] = 0x80; rom[1] = 0x37; rom[2] = 0x12; rom[3] = 0x40;
    return rom;
}

void write_rom(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(RomImportTest, CommandLineFirstThenTheFoldersFirstImportWins) {
    fs::path root = fs::temp_directory_path() / ("vessik_import_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "data");
    zarnik::set_data_folder(root / "data");
    zarnik::GameEntry game;
    game.rom_digest = zarnik::rom_digest(test_rom(0x11));
    game.internal_name = "IMPORT";
    game.display_name = "Import test";
    game.game_id = "vessik.import-test";
    zarnik::register_game(game);

    write_rom(root / "bin" / "A.Z64", test_rom(0x11));     // right image, wrong case: never tried
    write_rom(root / "bin" / "wrong.z64", test_rom(0x22)); // another image: passed over
    write_rom(root / "good.n64", test_rom(0x11));          // in the working folder's parent
    fs::path saved = fs::current_path();
    fs::current_path(root / "bin");

    testing::internal::CaptureStdout();
    EXPECT_TRUE(auto_import_rom(game.game_id, {"missing.z64", "--input-script", (root / "good.n64").string()}));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Imported ROM from " + (root / "good.n64").string() + "\n");

    // A command-line candidate comes before any folder's.
    write_rom(root / "cmd.v64", test_rom(0x11));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(auto_import_rom(game.game_id, {(root / "cmd.v64").string()}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Imported ROM from " + (root / "cmd.v64").string() + "\n");

    // Nothing that imports: start-up goes on quietly.
    fs::remove(root / "good.n64");
    fs::remove(root / "cmd.v64");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(auto_import_rom(game.game_id, {"missing.z64"}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    fs::current_path(saved);
    fs::remove_all(root);
}

} // namespace
} // namespace vessik
