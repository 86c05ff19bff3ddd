#include "zarnikui/app_folder.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "testsupport/unprivileged.hpp"
#include "zarnikui/program_config.hpp"

namespace zarnikui {
namespace {

namespace fs = std::filesystem;

class AppFolderTest : public testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("zarnikui_app_folder_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "exe");
        fs::current_path(root_ / "exe");
        if (const char* home = std::getenv("HOME")) old_home_ = home;
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) old_xdg_ = xdg;
        programconfig::set_program_id("VessikZarniked");
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        fs::remove_all(root_);
        restore("HOME", old_home_);
        restore("XDG_DATA_HOME", old_xdg_);
    }
    static void restore(const char* name, const std::string& value) {
        if (value.empty()) ::unsetenv(name); else ::setenv(name, value.c_str(), 1);
    }
    fs::path root_, old_cwd_;
    std::string old_home_, old_xdg_;
};

TEST_F(AppFolderTest, ChoosesXdgThenHomeThenPortable) {
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    EXPECT_EQ(get_app_folder_path(), root_ / "xdg" / "VessikZarniked");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(get_app_folder_path(), root_ / "home" / ".local" / "share" / "VessikZarniked");
    // Without HOME the user database still knows the home folder.
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(get_app_folder_path(), fs::path(::getpwuid(::getuid())->pw_dir) / ".local" / "share" / "VessikZarniked");
    // Any kind of object named "portable.txt" selects the working folder, even a link to nowhere.
    fs::create_directory("portable.txt");
    EXPECT_EQ(get_app_folder_path(), fs::current_path());
    fs::remove("portable.txt");
    fs::create_symlink("nowhere", "portable.txt");
    EXPECT_EQ(get_app_folder_path(), fs::current_path());
}

// A marker that cannot be tested (the folder may not be searched) is reported, not thrown by
// the start-up form, which then takes the user's data folder.
TEST_F(AppFolderTest, AMarkerThatCannotBeTestedIsReported) {
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    fs::permissions(root_ / "exe", fs::perms::none);
    int status = testsupport::run_unprivileged([&] {
        std::error_code error;
        CHILD_CHECK(get_app_folder_path(error) == root_ / "xdg" / "VessikZarniked");
        CHILD_CHECK(error == std::errc::permission_denied);
        bool thrown = false;
        try {
            get_app_folder_path();
        } catch (const fs::filesystem_error&) {
            thrown = true;
        }
        CHILD_CHECK(thrown);
    });
    fs::permissions(root_ / "exe", fs::perms::owner_all);
    EXPECT_EQ(status, 0);
}

TEST(ProgramConfigTest, IdIsRequired) {
    programconfig::set_program_id("");
    EXPECT_THROW(get_app_folder_path(), std::runtime_error);
    programconfig::set_program_id("VessikZarniked");
}

} // namespace
} // namespace zarnikui
