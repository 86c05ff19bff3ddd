#include "zarnik/mods/mod_manifest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "zarnik/data_folder.hpp"
#include "zarnik/mods/mod_context.hpp"

namespace zarnik::mods {
namespace {

namespace fs = std::filesystem;

TEST(ModDependencyTest, Strings) {
    struct Case {
        const char* text;
        std::optional<Dependency> expected;
    };
    const Case cases[] = {
        {"other_mod:1.0.0", Dependency{"other_mod", {1, 0, 0, ""}, false}},
        {"a:1.2.3beta", std::nullopt},
        {"a:1.2.-3", std::nullopt},
        {"lib", Dependency{"lib", {}, false}},
        {"_x9:2.3.4-beta", Dependency{"_x9", {2, 3, 4, "-beta"}, false}},
        {"*", Dependency{"*", {}, false}},
        {".", Dependency{".", {}, false}},
        {"2fast", std::nullopt},
        {"", std::nullopt},
        {"lib:", std::nullopt},
        {"lib:1.0", std::nullopt},
        {"lib:1.0.65536", std::nullopt},
        {"li-b", std::nullopt},
        {":1.0.0", std::nullopt},
        {"lib:1.0.0:2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_dependency(c.text), c.expected) << c.text;
    }
}

// What reading a manifest gives without a configuration (as the installer reads it).
struct Read {
    ModOpenError error;
    std::string param;
    ModManifest manifest;
};
Read read(const std::string& text, config::Config* config = nullptr) {
    Read result{};
    std::vector<uint8_t> bytes(text.begin(), text.end());
    result.error = parse_manifest(result.manifest, bytes, result.param, config);
    return result;
}

TEST(ManifestNotesTest, EveryFallbackHasItsNote) {
    struct Case {
        std::string text;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"{}",
         {R"(mod.json is missing "game_id", using this game)", R"(mod.json is missing "id", using the file name)",
          R"(mod.json is missing "display_name", using the mod id)", R"(mod.json is missing "version", using 0.0.0)",
          R"(mod.json is missing "authors", using "Unknown")",
          R"(mod.json is missing "minimum_zarnik_version", using 0.0.0)"}},
        {R"({"game_id": 5, "id": "m", "display_name": null, "version": "1.2", "authors": "Alice",
             "minimum_zarnik_version": 3})",
         {R"("game_id" in mod.json should be a string, not number, using this game)",
          R"("display_name" in mod.json should be a string, not null, using "m")",
          R"("version" in mod.json is "1.2", not a version like "1.0.0", using 0.0.0)",
          R"("authors" in mod.json should be a list like ["Name"])",
          R"("minimum_zarnik_version" in mod.json should be a version string like "1.0.0", using 0.0.0)"}},
        {R"({"game_id": "g", "id": [], "version": "1.65536.0", "authors": [], "minimum_zarnik_version": "1.2.3beta"})",
         {R"("id" in mod.json should be a string, not array, using the file name)",
          R"(mod.json is missing "display_name", using the mod id)",
          R"("version" in mod.json is "1.65536.0", not a version like "1.0.0", using 0.0.0)",
          R"("authors" in mod.json should be a list of names like ["Name"], using "Unknown")",
          R"("minimum_zarnik_version" in mod.json is "1.2.3beta", not a version like "1.0.0", using 0.0.0)"}},
        {R"({"game_id": "g", "id": "m", "display_name": "M", "version": "1.0.0", "authors": ["A", 2],
             "minimum_zarnik_version": "0.1.0"})",
         {R"("authors" in mod.json should be a list of names like ["Name"], using "Unknown")"}},
        // A file that is not an object gives exactly one note, whatever the fallbacks.
        {"[1, 2]", {"mod.json should hold an object ({ ... }), not array, so none of it was read"}},
        {"\"text\"", {"mod.json should hold an object ({ ... }), not string, so none of it was read"}},
        {"{ \"id\": ", {"mod.json isn't valid JSON, so none of it was read"}},
        {"{} // comment", {"mod.json isn't valid JSON, so none of it was read"}},
        {R"({"game_id": "g", "id": "m", "display_name": "M", "version": "1.2.3-beta", "authors": ["A"],
             "minimum_zarnik_version": "0.1.0+build"})",
         {}},
    };
    for (const Case& c : cases) {
        Read r = read(c.text);
        EXPECT_EQ(r.error, ModOpenError::good) << c.text;
        EXPECT_EQ(r.manifest.notes, c.notes) << c.text;
    }
}

TEST(ManifestNotesTest, FallbackValues) {
    Read empty = read("[]");
    EXPECT_EQ(empty.manifest.game_ids, std::vector<std::string>{""});
    EXPECT_EQ(empty.manifest.mod_id, "");
    EXPECT_EQ(empty.manifest.authors, std::vector<std::string>{"Unknown"});
    EXPECT_EQ(empty.manifest.version, Version{});
    EXPECT_TRUE(empty.manifest.enabled_by_default);
    EXPECT_FALSE(empty.manifest.custom_gamemode);

    Read sloppy = read(R"({"id": "m", "display_name": 7, "authors": "Alice", "version": "1.2.3-beta"})");
    EXPECT_EQ(sloppy.manifest.display_name, "m");
    EXPECT_EQ(sloppy.manifest.authors, std::vector<std::string>{"Alice"});
    EXPECT_EQ(sloppy.manifest.version, (Version{1, 2, 3, "-beta"}));

    // Library entries come sorted by name, whatever the file's order.
    Read libraries = read(R"({"native_libraries": {"zeta": ["f"], "alpha": ["g", "h"]}})");
    EXPECT_EQ(libraries.manifest.native_libraries,
              (std::vector<NativeLibraryManifest>{{"alpha", {"g", "h"}}, {"zeta", {"f"}}}));
}

TEST(ManifestNotesTest, WrongTypesOfOptionalFieldsRefuseTheMod) {
    using enum ModOpenError;
    struct Case {
        std::string text;
        ModOpenError error;
        std::string param;
    };
    const Case cases[] = {
        {R"({"description": 5})", incorrect_manifest_field_type, "description"},
        {R"({"short_description": ["x"]})", incorrect_manifest_field_type, "short_description"},
        {R"({"enabled_by_default": "yes"})", incorrect_manifest_field_type, "enabled_by_default"},
        {R"({"custom_gamemode": 1})", incorrect_manifest_field_type, "custom_gamemode"},
        {R"({"native_libraries": ["a"]})", incorrect_manifest_field_type, "native_libraries"},
        {R"({"native_libraries": {"a": "f"}})", incorrect_manifest_field_type, "native_libraries"},
        {R"({"native_libraries": {"a": [1]}})", incorrect_manifest_field_type, "native_libraries"},
        // Checked even without a configuration to store the options in.
        {R"({"config_schema": {"options": [{"id": "a", "name": "A", "type": "Number", "percent": 1}]}})",
         incorrect_config_schema_type, "percent"},
    };
    for (const Case& c : cases) {
        Read r = read(c.text);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.param, c.param) << c.text;
    }
}

TEST(ManifestNotesTest, OptionRulesAreReadOnlyIntoAConfiguration) {
    const std::string text = R"({"config_schema": {"options": [
        {"id": "a", "name": "A", "type": "Bool", "hidden_from": {"id": "missing", "matches": true}}]}})";
    EXPECT_EQ(read(text).error, ModOpenError::good);
    config::Config config;
    Read with_config = read(text, &config);
    EXPECT_EQ(with_config.error, ModOpenError::invalid_hidden_option_dependency);
    EXPECT_EQ(with_config.param, "hidden_from");
}

TEST(ManifestNotesTest, SavedValuesBelongToTheirMod) {
    using nlohmann::json;
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"mod_id": "m", "storage": {"a": 1}})", true},
        {R"({"mod_id": "other", "storage": {}})", false},
        {R"({"mod_id": "m", "storage": []})", false},
        {R"({"mod_id": 3, "storage": {}})", false},
        {R"({"storage": {}})", false},
        {R"([{"mod_id": "m", "storage": {}}])", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mod_config_storage_accepted(json::parse(c.text), "m"), c.accepted) << c.text;
    }
}

class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_manifest_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Opens a folder mod with this manifest; the error and its parameter.
    std::pair<ModOpenError, std::string> open(const std::string& manifest) {
        fs::path folder = dir / ("m" + std::to_string(count++));
        fs::create_directories(folder);
        std::ofstream(folder / "mod.json") << manifest;
        std::string param;
        ModOpenError error = context.open_mod_from_path(folder, param, {}, true);
        return {error, param};
    }
    fs::path dir;
    ModContext context;
    int count = 0;
};

TEST_F(ManifestTest, BadFieldsRefuseTheModNamingTheField) {
    using enum ModOpenError;
    auto with_options = [](const std::string& options) {
        return R"({"id": "x", "config_schema": {"options": [)" + options + "]}}";
    };
    struct Case {
        std::string manifest;
        ModOpenError error;
        std::string param;
    };
    const Case cases[] = {
        // The id names the mod's configuration file: path separators, "..", and anything
        // outside letters, digits and "_" are refused.
        {R"({"id": "../../outside"})", invalid_manifest_schema, "id"},
        {R"({"id": "sub/dir"})", invalid_manifest_schema, "id"},
        {R"({"id": "back\\slash"})", invalid_manifest_schema, "id"},
        {R"({"id": ".."})", invalid_manifest_schema, "id"},
        {R"({"id": "*"})", invalid_manifest_schema, "id"},
        {R"({"id": "with space"})", invalid_manifest_schema, "id"},
        {R"({"id": "dash-ed"})", invalid_manifest_schema, "id"},
        {R"({"id": "9lives"})", invalid_manifest_schema, "id"},
        {R"({"dependencies": "a"})", incorrect_manifest_field_type, "dependencies"},
        {R"({"optional_dependencies": ["a", 3]})", incorrect_manifest_field_type, "optional_dependencies"},
        {R"({"dependencies": ["ok", "2fast"]})", invalid_dependency_string, "2fast"},
        {R"({"config_schema": []})", incorrect_manifest_field_type, "config_schema"},
        {R"({"config_schema": {}})", missing_config_schema_field, "options"},
        {R"({"config_schema": {"options": {}}})", incorrect_manifest_field_type, "options"},
        {with_options("3"), missing_config_schema_field, "id"},
        {with_options(R"({"id": 1})"), incorrect_config_schema_type, "id"},
        {with_options(R"({"id": "a"})"), missing_config_schema_field, "name"},
        {with_options(R"({"id": "a", "name": "A", "description": 2, "type": "Bool"})"), incorrect_config_schema_type,
         "description"},
        {with_options(R"({"id": "a", "name": "A"})"), missing_config_schema_field, "type"},
        {with_options(R"({"id": "a", "name": "A", "type": "bool"})"), incorrect_config_schema_type, "type"},
        {with_options(R"({"id": "a", "name": "A", "type": "Enum", "options": ["x", "X"]})"), duplicate_enum_strings,
         "options"},
        {with_options(R"({"id": "a", "name": "A", "type": "Enum", "options": ["x"], "default": "y"})"),
         invalid_config_schema_default, "default"},
        {with_options(R"({"id": "a", "name": "A", "type": "Number", "step": "1"})"), incorrect_config_schema_type,
         "step"},
        {with_options(R"({"id": "a", "name": "A", "type": "Number", "precision": 1.5})"), incorrect_config_schema_type,
         "precision"},
        {with_options(R"({"id": "a", "name": "A", "type": "String", "default": false})"),
         incorrect_config_schema_type, "default"},
        {with_options(R"({"id": "a", "name": "A", "type": "Bool", "disabled_from": {"id": "a", "matches": []}})"),
         invalid_disable_option_dependency, "disabled_from"},
        {with_options(R"({"id": "a", "name": "A", "type": "Bool", "hidden_from": {"id": "n", "matches": true}})"),
         invalid_hidden_option_dependency, "hidden_from"},
        {with_options(R"({"id": "a", "name": "A", "type": "Bool", "hidden_from": {"id": "e", "matches": ["zz"]}},
                         {"id": "e", "name": "E", "type": "Enum", "options": ["p"]})"),
         invalid_hidden_option_dependency, "hidden_from"},
    };
    for (const Case& c : cases) {
        auto [error, param] = open(c.manifest);
        EXPECT_EQ(error, c.error) << c.manifest;
        EXPECT_EQ(param, c.param) << c.manifest;
    }
    EXPECT_EQ(context.mod_count(), 0u);
}

TEST_F(ManifestTest, SchemaOptionsAndRulesAreRead) {
    auto [error, param] = open(R"({"id": "m", "version": "1.2.3-rc", "config_schema": {"options": [
        {"id": "speed", "name": "Speed", "type": "Enum", "options": ["Slow", "Fast", "Wild"], "default": "fast",
         "hidden_from": {"id": "on", "matches": false}},
        {"id": "scale", "name": "Scale", "type": "Number", "min": 1, "max": 9.5, "step": 0.5, "precision": 1,
         "percent": true, "default": 2, "disabled_from": {"id": "speed", "matches": ["wild", "nope", "Slow"]}},
        {"id": "label", "name": "Label", "description": "Shown", "type": "String"},
        {"id": "on", "name": "On", "type": "Bool", "default": true}]}})");
    ASSERT_EQ(error, ModOpenError::good) << param;
    auto config = context.get_mod_config("m");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->file_name(), "m.json");
    EXPECT_EQ(config->mod_version(), "1.2.3-rc");
    const config::ConfigSchema& schema = context.get_mod_config_schema("m");
    ASSERT_EQ(schema.options.size(), 4u);
    const auto& speed = std::get<config::ConfigOptionEnum>(schema.options[0].data);
    EXPECT_EQ(speed.choices[2], (config::EnumChoice{2, "Wild", "Wild"}));
    EXPECT_EQ(speed.default_value, 1u);
    const auto& scale = std::get<config::ConfigOptionNumber>(schema.options[1].data);
    EXPECT_EQ(scale.max, 9.5);
    EXPECT_EQ(scale.precision, 1);
    EXPECT_TRUE(scale.percent);
    EXPECT_EQ(schema.options[2].description, "Shown");
    EXPECT_EQ(context.get_mod_config_value(0, "speed"), config::ConfigValue(uint32_t(1)));
    EXPECT_EQ(context.get_mod_config_value(0, "scale"), config::ConfigValue(2.0));
    EXPECT_EQ(context.get_mod_config_value(0, "label"), config::ConfigValue(std::string()));
    EXPECT_EQ(context.get_mod_config_value(0, "on"), config::ConfigValue(true));
    // The enum rule stops at the first text that names no choice; a rule may name a later option.
    EXPECT_EQ(schema.disabled_dependencies.values_by_dependent.at(1), std::vector<config::ConfigValue>{uint32_t(2)});
    EXPECT_TRUE(schema.disabled_dependencies.dependents_by_source.at(0).contains(1));
    EXPECT_EQ(schema.hidden_dependencies.values_by_dependent.at(0), std::vector<config::ConfigValue>{false});
}

TEST_F(ManifestTest, SavedOptionsLoadOnlyFromThisModsFile) {
    zarnik::set_data_folder(dir);
    fs::create_directories(dir / "mod_config");
    const std::string manifest = R"({"id": "m", "version": "1.0.0", "config_schema": {"options": [
        {"id": "on", "name": "On", "type": "Bool", "default": true}]}})";
    struct Case {
        const char* saved;
        bool on;
    } cases[] = {
        {R"({"mod_id": "m", "storage": {"on": false}})", false},
        {R"({"mod_id": "other", "storage": {"on": false}})", true},  // another mod's file
        {R"({"mod_id": "m", "storage": "x"})", true},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "mod_config" / "m.json", std::ios::trunc) << c.saved;
        ModContext fresh;
        fs::path folder = dir / ("saved" + std::to_string(count++));
        fs::create_directories(folder);
        std::ofstream(folder / "mod.json") << manifest;
        std::string param;
        ASSERT_EQ(fresh.open_mod_from_path(folder, param, {}, true), ModOpenError::good) << param;
        EXPECT_EQ(fresh.get_mod_config("m")->get_option_value("on"), config::ConfigValue(c.on)) << c.saved;
    }
    zarnik::set_data_folder({});
}

TEST_F(ManifestTest, DependenciesKeepFirstPositionOfARepeatedId) {
    auto [error, param] = open(R"({"id": "m", "dependencies": ["a:1.0.0", "b"], "optional_dependencies": ["a:2.0.0"]})");
    ASSERT_EQ(error, ModOpenError::good) << param;
    std::size_t index = 0;
    ASSERT_TRUE(context.find_mod_index("m", index));
    // Only "a" at 1.0.0 (the first entry) counts: 1.5.0 meets it.
    context.record_loaded_mod(index);  // stands in for a loaded "m"; "a" is not loaded
    EXPECT_EQ(context.is_dependency_met(index, "a"), DependencyStatus::not_loaded);
    auto [a_error, a_param] = open(R"({"id": "a", "version": "1.5.0"})");
    ASSERT_EQ(a_error, ModOpenError::good);
    context.record_loaded_mod(1);
    EXPECT_EQ(context.is_dependency_met(index, "a"), DependencyStatus::met);
}

} // namespace
} // namespace zarnik::mods
