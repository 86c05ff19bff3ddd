// Configuration files: the bytes written, every stored kind read back, and the fall-backs when
// the file or its backup cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "config_fixture.hpp"
#include "ozarur/runtime_state.hpp"
#include "zarnik/safe_file.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::config {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class ConfigFilesTest : public ConfigFolderTest {};

// Every option kind, registered out of name order so the sorted members show.
Config mixed_config(const std::string& id = "mixed") {
    Config config("Mixed", id, false);
    config.add_enum_option("zeta_mode", "", "", {{0, "Original", "Original"}, {7, "Wide", "Wide"}}, 7, false);
    config.add_number_option("count", "", "", 0, 5, 1, 0, false, 2.7, false);
    config.add_number_option("scale", "", "", 0, 4, 0.25, 2, false, 1.5, false);
    config.add_string_option("name", "", "", "plain", false);
    config.add_bool_option("enabled", "", "", true, false);
    config.add_enum_option("orphan", "", "", {{1, "One", "One"}}, 9, false);  // matches no choice
    return config;
}

TEST_F(ConfigFilesTest, WritesSortedMembersWithFourSpaceIndent) {
    Config config = mixed_config();
    config.current_values()["name"] = std::string("caf\xC3\xA9 \xFF");  // the last byte is not UTF-8
    config.current_values()["count"] = -2.7;
    ASSERT_TRUE(config.apply_pending());
    EXPECT_EQ(read_text(folder / "mixed.json"),
              "{\n"
              "    \"count\": -2,\n"
              "    \"enabled\": true,\n"
              "    \"name\": \"caf\xC3\xA9 \xEF\xBF\xBD\",\n"
              "    \"scale\": 1.5,\n"
              "    \"zeta_mode\": \"Wide\"\n"
              "}");

    // Without members the document is null; a mod's file carries its header.
    Config empty("Empty", "empty", false);
    empty.add_enum_option("e", "", "", {{0, "A", "A"}}, 3, false);
    ASSERT_TRUE(empty.apply_pending());
    EXPECT_EQ(read_text(folder / "empty.json"), "null");

    fs::create_directories(folder / "mod_config");
    ozarur::set_project_version({2, 1, 0, "-dev"});
    Config mod;
    mod.set_id("my_mod");
    mod.set_mod_version("1.0.4");
    mod.add_percent_option("power", "", "", 30, false);
    ASSERT_TRUE(mod.apply_pending());
    EXPECT_EQ(read_text(folder / "mod_config" / "my_mod.json"),
              "{\n"
              "    \"mod_id\": \"my_mod\",\n"
              "    \"mod_version\": \"1.0.4\",\n"
              "    \"storage\": {\n"
              "        \"power\": 30\n"
              "    },\n"
              "    \"zarnik_version\": \"2.1.0-dev\"\n"
              "}");
    ozarur::set_project_version({});
}

TEST_F(ConfigFilesTest, PrecisionZeroNumbersAreTruncatedSaturatingAndReadBack) {
    struct Case {
        double value;
        const char* written;
        double read;
    } cases[] = {
        {2.7, "2", 2}, {-2.7, "-2", -2}, {3e9, "2147483647", 2147483647}, {-1e300, "-2147483648", -2147483648.0},
    };
    for (const auto& c : cases) {
        Config config("N", "n", false);
        config.add_number_option("v", "", "", 0, 5, 1, 0, false, 0, false);
        config.current_values()["v"] = c.value;
        ASSERT_TRUE(config.apply_pending());
        EXPECT_EQ(read_text(folder / "n.json"), std::string("{\n    \"v\": ") + c.written + "\n}");
        Config loaded("N", "n", false);
        loaded.add_number_option("v", "", "", 0, 5, 1, 0, false, 0, false);
        ASSERT_TRUE(parse_config_storage(loaded, {}));
        EXPECT_EQ(loaded.get_option_value("v"), ConfigValue(c.read)) << c.value;
    }
}

TEST_F(ConfigFilesTest, StoredKindsDecodeWithDefaultsForTheWrongOnes) {
    struct Case {
        const char* option;
        const char* stored;
        ConfigValue expected;
    } cases[] = {
        {"zeta_mode", R"("original")", uint32_t(0)},  // keys match without regard to case
        {"zeta_mode", R"("WIDE")", uint32_t(7)},
        {"zeta_mode", R"("Tall")", uint32_t(7)},      // no such key: the default
        {"zeta_mode", "0", uint32_t(7)},              // a number is not a choice value
        {"count", "7", 7.0},                          // not clamped to the maximum 5
        {"count", "-3.5", -3.5},
        {"count", "18446744073709551615", 18446744073709551615.0},
        {"count", "1e400", 2.7},                      // beyond a double: the default
        {"count", R"("3")", 2.7},
        {"scale", "null", 1.5},
        {"name", R"("x")", std::string("x")},
        {"name", "true", std::string("plain")},
        {"enabled", "false", false},
        {"enabled", "1", true},
    };
    for (const auto& c : cases) {
        write_text(folder / "mixed.json", std::string("{\"") + c.option + "\": " + c.stored + ", \"extra\": 1}");
        Config config = mixed_config();
        ASSERT_TRUE(parse_config_storage(config, {}));
        EXPECT_EQ(config.get_option_value(c.option), c.expected) << c.option << " " << c.stored;
    }
    // The member that names no option stays until the next write.
    EXPECT_NE(read_text(folder / "mixed.json").find("extra"), std::string::npos);
    Config config = mixed_config();
    ASSERT_TRUE(parse_config_storage(config, {}));
    ASSERT_TRUE(config.apply_pending());
    EXPECT_EQ(read_text(folder / "mixed.json").find("extra"), std::string::npos);
}

TEST_F(ConfigFilesTest, LoadRunsEveryCallbackOnceAndEvaluatesTheRules) {
    write_text(folder / "mixed.json", R"({"zeta_mode": "Original", "enabled": false})");
    Config config = mixed_config();
    config.add_option_disabled_dependency("name", "enabled", {false});
    std::vector<std::string> called;
    for (const auto& option : config.get_config_schema().options) {
        config.add_option_change_callback(option.id, [&called, id = option.id](ConfigValue n, ConfigValue o,
                                                                               OptionChangeContext context) {
            EXPECT_EQ(n, o);
            EXPECT_EQ(context, OptionChangeContext::Loaded);
            called.push_back(id);
        });
    }
    int loads = 0, saves = 0;
    config.set_load_callback([&] { loads++; });
    config.set_save_callback([&] { saves++; });
    config.set_option_description("count", "logged before the load");
    ASSERT_TRUE(parse_config_storage(config, {}));
    EXPECT_EQ(called, (std::vector<std::string>{"zeta_mode", "count", "scale", "name", "enabled", "orphan"}));
    EXPECT_EQ(config.get_option_value("zeta_mode"), ConfigValue(uint32_t(0)));
    EXPECT_TRUE(config.is_option_disabled(3));
    EXPECT_TRUE(config.change_log().empty());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(saves, 0);
}

TEST_F(ConfigFilesTest, MissingFilesWriteDefaultsForOrdinaryConfigurationsOnly) {
    Config config = mixed_config();
    int callbacks = 0, loads = 0, saves = 0;
    config.add_option_change_callback("count", [&](ConfigValue, ConfigValue, OptionChangeContext) { callbacks++; });
    config.set_load_callback([&] { loads++; });
    config.set_save_callback([&] { saves++; });
    ASSERT_TRUE(parse_config_storage(config, {}));
    EXPECT_EQ(json::parse(read_text(folder / "mixed.json"))["count"], 2);
    EXPECT_EQ((std::tuple{callbacks, loads, saves}), (std::tuple{0, 0, 1}));

    fs::create_directories(folder / "mod_config");
    Config mod;
    mod.set_id("quiet");
    mod.add_bool_option("b", "", "", true, false);
    ASSERT_TRUE(parse_config_storage(mod, {}));
    EXPECT_FALSE(fs::exists(folder / "mod_config" / "quiet.json"));
}

TEST_F(ConfigFilesTest, DamagedFilesFallBackToTheBackupAndKeepIt) {
    // A good file saved twice leaves the first values as the backup.
    Config writer = mixed_config();
    writer.current_values()["name"] = std::string("first");
    ASSERT_TRUE(writer.apply_pending());
    writer.current_values()["name"] = std::string("second");
    ASSERT_TRUE(writer.apply_pending());
    for (const char* damage : {"{\"name\": \"trunc", "[1, 2]", "\"text\"", ""}) {
        write_text(folder / "mixed.json", damage);
        Config config = mixed_config();
        ASSERT_TRUE(parse_config_storage(config, {}));
        EXPECT_EQ(config.get_option_value("name"), ConfigValue(std::string("first"))) << damage;
    }
    // The next write puts the new file in place without letting the damaged one push out the
    // good backup.
    Config config = mixed_config();
    ASSERT_TRUE(parse_config_storage(config, {}));
    ASSERT_TRUE(config.apply_pending());
    EXPECT_NE(read_text(fs::path(folder / "mixed.json.bak")).find("first"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "mixed.json.temp"));
}

TEST_F(ConfigFilesTest, BothUnreadableKeepsTheFileAsideAndWritesDefaults) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage", [](const fs::path& p) { write_text(p, "\x01\x02 not json"); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"too large", [](const fs::path& p) { write_text(p, "{\"name\": \"" + std::string(5u << 20, 'x') + "\"}"); }},
    };
    for (const auto& c : cases) {
        fs::path path = folder / "mixed.json";
        fs::remove_all(path);
        fs::remove_all(folder / "mixed.json.corrupt");
        c.make(path);
        write_text(folder / "mixed.json.bak", "{");
        Config config = mixed_config();
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(parse_config_storage(config, {}));
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
        EXPECT_TRUE(fs::exists(folder / "mixed.json.corrupt")) << c.what;
        EXPECT_EQ(json::parse(read_text(path))["name"], "plain") << c.what;
        EXPECT_EQ(config.get_option_value("name"), ConfigValue(std::string("plain")));
    }
}

TEST_F(ConfigFilesTest, ValidatorRefusalLeavesEverythingAlone) {
    fs::create_directories(folder / "mod_config");
    struct Case {
        const char* text;
        bool accepted;
        ConfigValue value;
    } cases[] = {
        {R"({"mod_id": "m", "storage": {"b": false}})", true, false},
        {R"({"mod_id": "other", "storage": {"b": false}})", false, true},
        {R"({"mod_id": "m", "storage": 5})", true, true},  // not readable: the defaults, accepted
    };
    for (const auto& c : cases) {
        write_text(folder / "mod_config" / "m.json", c.text);
        fs::remove(folder / "mod_config" / "m.json.corrupt");
        Config mod;
        mod.set_id("m");
        mod.add_bool_option("b", "", "", true, false);
        int callbacks = 0;
        mod.add_option_change_callback("b", [&](ConfigValue, ConfigValue, OptionChangeContext) { callbacks++; });
        bool result = parse_config_storage(mod, [](const json& saved) { return saved["mod_id"] == "m"; });
        EXPECT_EQ(result, c.accepted) << c.text;
        EXPECT_EQ(mod.get_option_value("b"), c.value) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(callbacks, 0);
            EXPECT_EQ(read_text(folder / "mod_config" / "m.json"), c.text);
        }
    }
}

TEST_F(ConfigFilesTest, AWriteThatCannotOpenItsFileFailsAndStillCallsBack) {
    zarnik::set_data_folder(folder / "missing");
    Config config = mixed_config();
    int saves = 0;
    config.set_save_callback([&] { saves++; });
    EXPECT_FALSE(config.apply_pending());
    EXPECT_EQ(saves, 1);
}

} // namespace
} // namespace zarnik::config
