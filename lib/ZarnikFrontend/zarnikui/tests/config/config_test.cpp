#include "zarnikui/config/config.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarnik::config {
namespace {

TEST(ConfigTest, OptionsReadBackTheirDefaultsAndUnknownIdsReadAsNone) {
    Config config("Test", "test", false);
    EXPECT_EQ(config.file_name(), "test.json");
    config.add_enum_option("mode", "Mode", "", {{0, "Off", "Off"}, {5, "On", "On"}}, 5, false);
    config.add_number_option("scale", "Scale", "", 0, 4, 0.5, 1, false, 1.5, false);
    config.add_string_option("name", "Name", "", "abc", false);
    config.add_bool_option("flag", "Flag", "", false, true);
    EXPECT_EQ(config.get_option_value("mode"), ConfigValue(uint32_t(5)));
    EXPECT_EQ(config.get_option_value("scale"), ConfigValue(1.5));
    EXPECT_EQ(config.get_option_value("name"), ConfigValue(std::string("abc")));
    EXPECT_EQ(config.get_option_value("flag"), ConfigValue(false));
    EXPECT_EQ(config.get_option_value("nothing").index(), 0u);
    EXPECT_EQ(config.get_config_schema().options_by_id.at("name"), 2u);

    config.current_values()["flag"] = true;
    EXPECT_EQ(config.get_option_value("flag"), ConfigValue(true));
    config.current_values().erase("scale");  // falls back to the default
    EXPECT_EQ(config.get_option_value("scale"), ConfigValue(1.5));
}

TEST(ConfigTest, LookupsOutOfRangeThrowWithTheirMessages) {
    Config config;
    EXPECT_TRUE(config.is_mod_config());
    EXPECT_EQ(config.name(), "Mod Config");
    config.set_id("my_mod");
    EXPECT_EQ(config.file_name(), "my_mod.json");
    config.add_bool_option("a", "A", "", true, false);
    try {
        config.get_option(1);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Option index out of range: 1");
    }
    try {
        config.get_option_by_id("b");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Option ID not found: b");
    }
    EXPECT_FALSE(config.has_option("b"));
    EXPECT_TRUE(config.get_config_schema().options_by_id.size() == 1);
}

TEST(ConfigTest, SecondRuleForADependentReplacesItsValuesAndKeepsBothSources) {
    Config config;
    config.add_bool_option("a", "A", "", false, false);
    config.add_bool_option("b", "B", "", false, false);
    config.add_bool_option("c", "C", "", false, false);
    config.add_option_hidden_dependency("c", "a", {true});
    config.add_option_hidden_dependency("c", "b", {false});
    const auto& rules = config.get_config_schema().hidden_dependencies;
    EXPECT_TRUE(rules.dependents_by_source.at(0).contains(2));
    EXPECT_TRUE(rules.dependents_by_source.at(1).contains(2));
    EXPECT_EQ(rules.values_by_dependent.at(2), std::vector<ConfigValue>{false});
    EXPECT_TRUE(config.get_config_schema().disabled_dependencies.values_by_dependent.empty());
}

} // namespace
} // namespace zarnik::config
