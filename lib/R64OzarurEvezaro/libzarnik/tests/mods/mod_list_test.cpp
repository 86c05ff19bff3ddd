#include "zarnik/mods/mod_list.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "zarnik/mods/mod_context.hpp"
#include "zip_fixture.hpp"

namespace zarnik::mods {
namespace {

namespace fs = std::filesystem;

class ModListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_modlist_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "mods.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir, path;
};

TEST_F(ModListTest, RoundTripKeepsPreviousAsBackup) {
    ASSERT_TRUE(write_mod_list_config(path, "", {}, {}));
    ASSERT_TRUE(write_mod_list_config(path, "race", {"a"}, {"b", "a"}));
    std::string mode = "old";
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    ASSERT_TRUE(read_mod_list_config(path, mode, enabled, order));
    EXPECT_EQ(mode, "race");
    EXPECT_EQ(enabled, (std::unordered_set<std::string>{"a"}));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    std::ifstream backup(dir / "mods.json.bak");
    EXPECT_EQ(nlohmann::json::parse(backup),
              nlohmann::json::parse(R"({"enabled_mods": [], "latest_game_mode": "", "mod_order": []})"));
    EXPECT_FALSE(fs::exists(dir / "mods.json.temp"));
}

TEST_F(ModListTest, MembersOfTheWrongTypeAreIgnored) {
    struct Case {
        const char* text;
        const char* mode;
        std::size_t enabled;
        std::size_t order;
    } cases[] = {
        {R"({"enabled_mods": ["a", 1], "mod_order": ["a"], "latest_game_mode": 3})", "", 0, 1},
        {R"({"enabled_mods": ["a", "b"]})", "keep", 2, 0},
        {R"([1, 2])", "keep", 0, 0},
    };
    for (const Case& c : cases) {
        write(path, c.text);
        std::string mode = "keep";
        std::unordered_set<std::string> enabled;
        std::vector<std::string> order;
        EXPECT_TRUE(read_mod_list_config(path, mode, enabled, order)) << c.text;
        EXPECT_EQ(mode, c.mode) << c.text;
        EXPECT_EQ(enabled.size(), c.enabled) << c.text;
        EXPECT_EQ(order.size(), c.order) << c.text;
    }
}

TEST_F(ModListTest, CorruptFileFallsBackToBackup) {
    write(path, "{ torn");
    std::string mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    EXPECT_FALSE(read_mod_list_config(path, mode, enabled, order));
    write(dir / "mods.json.bak", R"({"latest_game_mode": "saved"})");
    EXPECT_TRUE(read_mod_list_config(path, mode, enabled, order));
    EXPECT_EQ(mode, "saved");
}

TEST_F(ModListTest, AnEmptyRegistryWritesEmptyArrays) {
    ModContext context;
    context.set_mods_config_path(path);
    context.set_game_mode("");
    context.flush_mod_list();
    EXPECT_EQ(test::read_file(path), "{\n    \"enabled_mods\": [],\n    \"latest_game_mode\": \"\",\n    \"mod_order\": []\n}");
}

// The registry's end writes a change still waiting for its quiet second: a change just before
// exit is not lost.
TEST_F(ModListTest, TheEndWritesAWaitingChange) {
    {
        ModContext context;
        context.set_mods_config_path(path);
        test::write_folder(dir / "mods" / "a", {{"mod.json", R"({"id": "a", "enabled_by_default": false})"}});
        std::string param;
        ASSERT_EQ(context.open_mod_from_path(dir / "mods" / "a", param, {}, true), ModOpenError::good);
        context.enable_mod("a", true, true);
        context.set_game_mode("race");
    }
    std::string mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    ASSERT_TRUE(read_mod_list_config(path, mode, enabled, order));
    EXPECT_EQ(mode, "race");
    EXPECT_EQ(enabled, (std::unordered_set<std::string>{"a"}));
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
}

} // namespace
} // namespace zarnik::mods
