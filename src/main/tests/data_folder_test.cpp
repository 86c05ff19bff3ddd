#include "vessik/data_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "temp_data_folder.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnikui/message_box.hpp"
#include "zarnikui/program_config.hpp"

namespace vessik {
namespace {

using testing_support::read_text;
using testing_support::write_text;
namespace fs = std::filesystem;

std::vector<std::string> boxes;
void capture_box(const std::string& title, const std::string& text) { boxes.push_back(title + "|" + text); }

// The executable's folder is the working folder; App Data is $XDG_DATA_HOME/VessikZarniked.
class DataFolderTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        old_cwd_ = fs::current_path();
        exe_ = root_ / "exe";
        fs::create_directories(exe_);
        fs::current_path(exe_);
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) old_xdg_ = xdg;
        ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
        zarnikui::programconfig::set_program_id(program_id);
        app_data_ = root_ / "xdg" / "VessikZarniked";
        boxes.clear();
        zarnikui::set_message_box_handler(capture_box);
    }
    void TearDown() override {
        zarnikui::set_message_box_handler(nullptr);
        fs::current_path(old_cwd_);
        if (old_xdg_.empty()) ::unsetenv("XDG_DATA_HOME"); else ::setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
        TempDataFolder::TearDown();
    }
    fs::path old_cwd_, exe_, app_data_;
    std::string old_xdg_;
};

TEST_F(DataFolderTest, TogglingToPortableAndBackCancelsTheMove) {
    zarnik::set_data_folder(app_data_);
    EXPECT_FALSE(portable_mode_enabled());
    ASSERT_TRUE(set_portable_mode(true));
    EXPECT_TRUE(portable_mode_enabled());
    EXPECT_EQ(read_text(exe_ / "portable.txt"), portable_marker_text);
    EXPECT_EQ(read_text(exe_ / "data_move.txt"), app_data_.string());
    ASSERT_TRUE(set_portable_mode(false));
    EXPECT_FALSE(fs::exists(exe_ / "portable.txt"));
    EXPECT_FALSE(fs::exists(exe_ / "data_move.txt"));
}

TEST_F(DataFolderTest, SameFolderByIdentityOrPath) {
    fs::create_directories(root_ / "a");
    fs::create_symlink(root_ / "a", root_ / "link");
    EXPECT_TRUE(same_folder(root_ / "a", root_ / "link"));
    EXPECT_TRUE(same_folder(root_ / "missing" / ".." / "x/", root_ / "x"));
    EXPECT_FALSE(same_folder(root_ / "a", root_ / "x"));
}

TEST_F(DataFolderTest, PendingMoveCopiesOnlyTheListedDataAndKeepsTheOld) {
    fs::path old_folder = root_ / "old";
    for (const char* name : {"general.json", "sound.json.bak", "vessik.n64.us.z64", "notes.txt", "general.json.old",
                             "mods/a/mod.json", "saves/x.bin", "cache/c.bin"}) {
        write_text(old_folder / name, name);
    }
    write_text(exe_ / "data_move.txt", old_folder.string());
    apply_pending_data_move();
    EXPECT_FALSE(fs::exists(exe_ / "data_move.txt"));
    for (const char* name : {"general.json", "sound.json.bak", "vessik.n64.us.z64", "mods/a/mod.json", "saves/x.bin"}) {
        EXPECT_EQ(read_text(app_data_ / name), name);
        EXPECT_TRUE(fs::exists(old_folder / name));
    }
    for (const char* name : {"notes.txt", "general.json.old", "cache"}) {
        EXPECT_FALSE(fs::exists(app_data_ / name)) << name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DataFolderTest, MoveIsSkippedSilentlyForLinksMissingFoldersAndLineEnds) {
    write_text(app_data_ / "keep.json", "1");
    fs::create_directories(root_ / "real");
    write_text(root_ / "real" / "general.json", "x");
    fs::create_symlink(root_ / "real", root_ / "link");
    for (std::string marker : {(root_ / "link").string(), (root_ / "real").string() + "\n",
                               (root_ / "gone").string(), std::string()}) {
        write_text(exe_ / "data_move.txt", marker);
        apply_pending_data_move();
        EXPECT_FALSE(fs::exists(exe_ / "data_move.txt"));
    }
    EXPECT_FALSE(fs::exists(app_data_ / "general.json"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DataFolderTest, CopyFailureIsReportedOnce) {
    fs::path old_folder = root_ / "old";
    write_text(old_folder / "general.json", "1");
    write_text(old_folder / "sound.json", "2");
    fs::create_directories(app_data_ / "general.json" / "blocker");  // cannot be replaced by a file
    write_text(exe_ / "data_move.txt", old_folder.string());
    apply_pending_data_move();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Data Location|Some settings or saves could not be copied to the new data folder:\n" +
                            app_data_.string() + "\n\nThe originals are still in:\n" + old_folder.string());
    EXPECT_EQ(read_text(app_data_ / "sound.json"), "2");
}

TEST_F(DataFolderTest, SavesFolderFollowsTheDataFolder) {
    EXPECT_EQ(saves_folder(), data_ / "saves");
}

} // namespace
} // namespace vessik
