#include "zarnik/mod_wrappers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "zarnik/game_registry.hpp"
#include "zarnik/mods/mod_list.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

class ModWrappersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_mods_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        set_data_folder(dir);
        init_mod_folders();
    }
    void TearDown() override {
        close_mods();
        fs::remove_all(dir);
    }
    void add_mod(const std::string& folder, const std::string& manifest) {
        fs::create_directories(dir / "mods" / folder);
        std::ofstream(dir / "mods" / folder / "mod.json") << manifest;
    }
    std::string open_and_capture() {
        testing::internal::CaptureStdout();
        open_mods();
        return testing::internal::GetCapturedStdout();
    }
    fs::path dir;
};

TEST_F(ModWrappersTest, FoldersAreCreated) {
    EXPECT_TRUE(fs::is_directory(dir / "mods"));
    EXPECT_TRUE(fs::is_directory(dir / "mod_config"));
    EXPECT_EQ(get_mods_folder(), dir / "mods");
}

TEST_F(ModWrappersTest, EmptyFolderOpensNothingQuietly) {
    EXPECT_EQ(open_and_capture(), "");
    EXPECT_EQ(mod_index_by_id("anything"), -1);
}

TEST_F(ModWrappersTest, BrokenModIsReportedAndOthersOpen) {
    add_mod("good", R"({"id": "good", "display_name": "Good Mod", "version": "1.2.3"})");
    fs::create_directories(dir / "mods" / "empty");
    std::string out = open_and_capture();
    EXPECT_NE(out.find("Error opening mod " + (dir / "mods" / "empty").string() +
                       ": Mod is missing a mod.json ()\n"),
              std::string::npos)
        << out;
    auto [found, index] = find_mod("good");
    ASSERT_TRUE(found);
    EXPECT_EQ(mod_name_by_index(index), "Good Mod");
    EXPECT_EQ(get_mod_version_by_index(index), (mods::ModVersion{1, 2, 3, ""}));
    EXPECT_EQ(mod_path_by_index(index), dir / "mods" / "good");
    EXPECT_EQ(mod_id_for_file(dir / "mods" / "good"), "good");
}

TEST_F(ModWrappersTest, ModListIsAppliedAndSaved) {
    add_mod("a", R"({"id": "a"})");
    add_mod("b", R"({"id": "b", "enabled_by_default": false})");
    add_mod("c", R"({"id": "c"})");
    ASSERT_TRUE(mods::write_mod_list_config(dir / "mods.json", "race", {"b"}, {"b", "a"}));
    open_and_capture();
    // c is new: first, enabled by default; a is listed but not enabled; b is enabled by the file.
    EXPECT_TRUE(mod_is_enabled("c"));
    EXPECT_FALSE(mod_is_enabled("a"));
    EXPECT_TRUE(mod_is_enabled("b"));
    EXPECT_EQ(get_game_mode(), "race");
    enable_mod("a", true);
    set_mod_order("a", 0);
    std::string mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    ASSERT_TRUE(mods::read_mod_list_config(dir / "mods.json", mode, enabled, order));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(enabled, (std::unordered_set<std::string>{"a", "b", "c"}));
}

TEST_F(ModWrappersTest, RescanOpensOnlyNewMods) {
    add_mod("a", R"({"id": "a"})");
    open_and_capture();
    add_mod("b", R"({"id": "a"})");  // same id: gets a suffix
    testing::internal::CaptureStdout();
    rescan_mods();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Scanned for new mods\n"), std::string::npos);
    EXPECT_EQ(mod_index_by_id("a"), 0);
    EXPECT_EQ(mod_index_by_id("a_2"), 1);
}

TEST_F(ModWrappersTest, WrappersAreSafeFromManyThreads) {
    add_mod("a", R"({"id": "a"})");
    open_and_capture();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++) {
                if (t == 0) set_mod_order("a", 0);
                EXPECT_EQ(mod_index_by_id("a"), 0);
                EXPECT_EQ(get_mod_id_by_index(0), "a");
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

TEST(ModBlockReasonTest, Texts) {
    EXPECT_STREQ(mod_block_reason_text(1), "This mod has already been integrated into the game");
    EXPECT_STREQ(mod_block_reason_text(3), "This mod is known to cause issues. Please uninstall it");
    EXPECT_STREQ(mod_block_reason_text(7), "Reason is unknown");
    mods::ModContext context;
    context.add_block_entry("x", {{1, 2, 3, ""}, 2});
    context.add_block_entry("y", {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, ""}, 3});
    EXPECT_TRUE(context.is_mod_blocked("x", {1, 2, 3, ""}));
    EXPECT_FALSE(context.is_mod_blocked("x", {1, 3, 0, ""}));
    EXPECT_TRUE(context.is_mod_blocked("y", {9, 9, 9, ""}));
    EXPECT_EQ(context.get_block_reason("z"), 0u);
}

} // namespace
} // namespace zarnik
