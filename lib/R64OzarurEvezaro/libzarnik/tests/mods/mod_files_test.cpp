// Reading a mod's files through one handle, zip or folder, and the texts of the error codes.
#include "zarnik/mods/mod_file_handle.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zip_fixture.hpp"

namespace zarnik::mods {
namespace {

namespace fs = std::filesystem;

TEST(ModErrorTextTest, KnownAndUnknownCodes) {
    EXPECT_EQ(error_to_string(ModOpenError::no_manifest), "Mod is missing a mod.json");
    EXPECT_EQ(error_to_string(ModOpenError::duplicate_enum_strings),
              "Duplicate enum strings found in mod.json (enum strings are case insensitive)");
    EXPECT_EQ(error_to_string(ModOpenError(21)), "Unknown mod opening error: 21");
    EXPECT_EQ(load_error_to_string(ModLoadError::failed_to_load_patch), "Invalid ROM patch");
    EXPECT_EQ(load_error_to_string(ModLoadError(8)), "Unknown mod loading error 8");
    EXPECT_EQ(code_load_error_to_string(CodeModLoadError::unsupported_api_version),
              "Mod DLL has an unsupported API version");
    EXPECT_EQ(code_load_error_to_string(CodeModLoadError(24)), "Good");
    EXPECT_EQ(code_load_error_to_string(CodeModLoadError::good), "Good");
}

class ModFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::fresh_test_folder("vessik_modfiles");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The same files in a zip and a folder answer alike, except where a folder follows the file
// system's own rules.
TEST_F(ModFilesTest, ZipAndFolderAnswerAlike) {
    const test::Files files = {{"mod.json", "{}"}, {"empty.bin", ""}, {"sub/mod.json", "inner"}, {"Thumb.png", "p"}};
    ASSERT_TRUE(test::write_zip(dir / "m.nzm", files));
    test::write_folder(dir / "m", files);
    fs::create_directories(dir / "m" / "thumb.dds");  // a folder where a file is asked for

    ModOpenError zip_error = ModOpenError::good, folder_error = ModOpenError::good;
    ZipModFileHandle zip(dir / "m.nzm", zip_error);
    LooseModFileHandle folder(dir / "m", folder_error);
    ASSERT_EQ(zip_error, ModOpenError::good);
    ASSERT_EQ(folder_error, ModOpenError::good);
    for (ModFileHandle* handle : {static_cast<ModFileHandle*>(&zip), static_cast<ModFileHandle*>(&folder)}) {
        ModFileRead manifest = handle->read_file("mod.json");
        EXPECT_TRUE(manifest.found);
        EXPECT_EQ(std::string(manifest.bytes.begin(), manifest.bytes.end()), "{}");
        ModFileRead empty = handle->read_file("empty.bin");
        EXPECT_TRUE(empty.found);
        EXPECT_TRUE(empty.bytes.empty());
        EXPECT_FALSE(handle->read_file("missing").found);
        EXPECT_FALSE(handle->file_exists("thumb.dds"));
        EXPECT_FALSE(handle->read_file("thumb.dds").found);
        EXPECT_FALSE(handle->read_file_bounded("mod.json", 1).found);
        EXPECT_TRUE(handle->file_exists("sub/mod.json"));
    }
    // Inside a zip names are matched exactly.
    EXPECT_FALSE(zip.file_exists("thumb.png"));
    EXPECT_FALSE(zip.read_file("Mod.json").found);
    EXPECT_TRUE(zip.contains_ignoring_case("THUMB.PNG"));
    EXPECT_FALSE(zip.contains_ignoring_case("png"));
}

TEST_F(ModFilesTest, ConstructionErrors) {
    test::write_file(dir / "file", "x");
    test::write_file(dir / "not_a_zip.nzm", "definitely not a zip archive");
    test::write_file(dir / "empty.nzm", "");
    ASSERT_EQ(::mkfifo((dir / "fifo.nzm").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.nzm");
    struct Case {
        const char* name;
        bool zip;
        ModOpenError error;
    };
    const Case cases[] = {
        {"file", false, ModOpenError::not_file_or_folder},
        {"missing", false, ModOpenError::file_error},
        {"missing.nzm", true, ModOpenError::file_error},
        {"not_a_zip.nzm", true, ModOpenError::invalid_zip},
        {"empty.nzm", true, ModOpenError::invalid_zip},
        // Never waited on, never read as a stream.
        {"fifo.nzm", true, ModOpenError::file_error},
        {"folder.nzm", true, ModOpenError::file_error},
    };
    for (const Case& c : cases) {
        ModOpenError error = ModOpenError::good;
        if (c.zip) {
            ZipModFileHandle handle(dir / c.name, error);
            EXPECT_FALSE(handle.file_exists("mod.json")) << c.name;
        } else {
            LooseModFileHandle handle(dir / c.name, error);
        }
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST_F(ModFilesTest, EntriesStreamInArchiveOrder) {
    std::string big(300000, 'x');
    for (std::size_t i = 0; i < big.size(); i++) big[i] = char('a' + i % 23);
    ASSERT_TRUE(test::write_zip(dir / "a.zip", {{"b.nzm", big}, {"a.so", "lib"}, {"dir/", ""}}));
    ModOpenError error = ModOpenError::good;
    ZipModFileHandle zip(dir / "a.zip", error);
    ASSERT_EQ(error, ModOpenError::good);
    ASSERT_EQ(zip.entry_count(), 3u);
    EXPECT_EQ(zip.entry_name(0), "b.nzm");
    EXPECT_EQ(zip.entry_name(1), "a.so");
    EXPECT_EQ(zip.entry_name(3), std::nullopt);
    std::string out;
    int chunks = 0;
    EXPECT_TRUE(zip.extract_entry(0, [&](std::span<const uint8_t> chunk) {
        out.append(chunk.begin(), chunk.end());
        chunks++;
        return true;
    }));
    EXPECT_EQ(out, big);
    EXPECT_GT(chunks, 1);
    EXPECT_FALSE(zip.extract_entry(0, [](std::span<const uint8_t>) { return false; }));
    EXPECT_FALSE(zip.extract_entry(9, [](std::span<const uint8_t>) { return true; }));
}

} // namespace
} // namespace zarnik::mods
