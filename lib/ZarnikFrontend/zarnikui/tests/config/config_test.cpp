#include "zarnikui/config/config.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "config_fixture.hpp"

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

// The log as (option index, kinds) pairs, for comparing whole logs in one expectation.
using LogView = std::vector<std::pair<uint64_t, std::vector<OptionStateChangeKind>>>;
LogView log_of(const Config& config) {
    LogView view;
    for (const auto& entry : config.change_log()) view.emplace_back(entry.option_index, entry.kinds);
    return view;
}

struct CallbackCall {
    ConfigValue new_value, old_value;
    OptionChangeContext context;
    bool operator==(const CallbackCall&) const = default;
};

// The graphics page's framerate pair: "rr_manual_value" is shown only for "Manual" (2).
Config framerate_config(bool requires_confirmation) {
    Config config("Graphics", "graphics", requires_confirmation);
    config.add_enum_option("rr_option", "Framerate", "",
                           {{0, "Original", "Original"}, {1, "Display", "Display"}, {2, "Manual", "Manual"},
                            {3, "Variable", "Variable"}},
                           0, false);
    config.add_number_option("rr_manual_value", "", "", 20, 240, 1, 0, false, 60, false);
    config.add_option_hidden_dependency("rr_manual_value", "rr_option", {uint32_t(0), uint32_t(1), uint32_t(3)});
    config.add_option_disabled_dependency("rr_manual_value", "rr_option", {uint32_t(1)});
    return config;
}

TEST(ConfigTest, PendingValuesAndDefaultsReadBackPerConfirmationMode) {
    struct Case {
        bool confirm;
        ConfigValue current_after, pending_after;
    } cases[] = {
        // Without confirmation the pending table stays empty: the default reads back.
        {false, uint32_t(2), uint32_t(0)},
        {true, uint32_t(0), uint32_t(2)},
    };
    for (const auto& c : cases) {
        Config config = framerate_config(c.confirm);
        config.store_option_value("rr_option", uint32_t(2));
        EXPECT_EQ(config.get_option_value("rr_option"), c.current_after) << c.confirm;
        EXPECT_EQ(config.get_pending_option_value("rr_option"), c.pending_after) << c.confirm;
        EXPECT_EQ(config.has_pending_changes(), c.confirm);
        EXPECT_EQ(config.get_pending_option_value("missing").index(), 0u);
        config.store_option_value("missing", true);  // nothing stored, nothing thrown
        EXPECT_FALSE(config.has_option("missing"));
    }
}

TEST(ConfigTest, StoresNotifyOnlyRealChangesButAlwaysReevaluateDependents) {
    Config config = framerate_config(false);
    std::vector<CallbackCall> first, calls;
    config.add_option_change_callback("rr_option", [&](ConfigValue n, ConfigValue o, OptionChangeContext x) {
        first.push_back({n, o, x});
    });
    // A second callback replaces the first.
    config.add_option_change_callback("rr_option", [&](ConfigValue n, ConfigValue o, OptionChangeContext x) {
        calls.push_back({n, o, x});
    });
    std::size_t manual = 1;
    // Dependents follow the stored value even when it equals the old one: the rule was added
    // after the option got its value, so nothing evaluated it yet.
    config.store_option_value("rr_option", uint32_t(0));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(config.is_option_hidden(manual));
    EXPECT_EQ(log_of(config), (LogView{{manual, {OptionStateChangeKind::Hidden}}}));
    config.clear_change_log();

    struct Step {
        uint32_t stored;
        bool hidden, disabled;
        LogView log;
    } steps[] = {
        {2, false, false, {{manual, {OptionStateChangeKind::Hidden}}}},
        {2, false, false, {}},
        {3, true, false, {{manual, {OptionStateChangeKind::Hidden}}}},
        {1, true, true, {{manual, {OptionStateChangeKind::Disabled}}}},
        {0, true, false, {{manual, {OptionStateChangeKind::Disabled}}}},
    };
    uint32_t previous = 0;
    for (const auto& step : steps) {
        calls.clear();
        config.store_option_value("rr_option", step.stored);
        EXPECT_EQ(config.is_option_hidden(manual), step.hidden) << step.stored;
        EXPECT_EQ(config.is_option_disabled(manual), step.disabled) << step.stored;
        EXPECT_EQ(log_of(config), step.log) << step.stored;
        std::vector<CallbackCall> expected;
        if (step.stored != previous) expected.push_back({step.stored, previous, OptionChangeContext::Applied});
        EXPECT_EQ(calls, expected) << step.stored;
        previous = step.stored;
        config.clear_change_log();
    }
    EXPECT_TRUE(first.empty());
}

TEST(ConfigTest, PresentationSettersLogAsTheRowsNeed) {
    Config config;
    config.add_bool_option("a", "A", "", false, false);
    config.add_bool_option("locked", "Locked", "", false, true);
    config.add_enum_option("e", "E", "old", {{0, "x", "X"}, {1, "y", "Y"}}, 0, false);
    std::size_t a = 0, locked = 1, e = 2;
    config.set_option_disabled("a", false);        // already enabled: nothing
    config.set_option_hidden("locked", false);     // hidden by its schema: nothing
    config.set_option_description("e", "note");
    config.set_option_disabled("a", true);
    config.set_option_description("e", "note");    // the same text logs again
    config.set_enum_value_disabled("e", 1, true);
    config.set_enum_value_disabled("e", 1, true);  // no change, logged all the same
    config.set_option_schema_description("e", "new");
    config.record_option_change(a, OptionStateChangeKind::Value);
    EXPECT_EQ(log_of(config), (LogView{{e,
                                        {OptionStateChangeKind::Description, OptionStateChangeKind::Description,
                                         OptionStateChangeKind::EnumValuesDisabled,
                                         OptionStateChangeKind::EnumValuesDisabled,
                                         OptionStateChangeKind::SchemaDescription}},
                                       {a, {OptionStateChangeKind::Disabled, OptionStateChangeKind::Value}}}));
    EXPECT_TRUE(config.is_option_hidden(locked));
    EXPECT_TRUE(config.is_enum_value_disabled(e, 1));
    EXPECT_FALSE(config.is_enum_value_disabled(e, 0));
    EXPECT_EQ(config.get_option_description(e), "note");
    EXPECT_EQ(config.get_option(e).description, "new");
    EXPECT_THROW(config.set_option_hidden("nothing", true), std::out_of_range);
    EXPECT_EQ(config.get_config_schema().options_by_id.size(), 3u);  // the lookup added nothing
}

class ConfigApplyTest : public ConfigFolderTest {};

TEST_F(ConfigApplyTest, ApplyAndDiscardMovePendingValuesWithTheirCallbacks) {
    Config config = framerate_config(true);
    std::vector<CallbackCall> calls;
    config.add_option_change_callback("rr_option", [&](ConfigValue n, ConfigValue o, OptionChangeContext x) {
        calls.push_back({n, o, x});
    });
    std::vector<ConfigValue> watched;
    config.add_option_value_watcher("rr_option", [&](const ConfigValue& v) { watched.push_back(v); });

    // Equal pending values: no callback, but the file is written.
    calls.clear();
    EXPECT_TRUE(config.apply_pending());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "graphics.json"));

    config.store_option_value("rr_option", uint32_t(2));
    EXPECT_FALSE(config.is_option_hidden(1));  // rules follow pending values
    EXPECT_TRUE(config.apply_pending());
    EXPECT_FALSE(config.has_pending_changes());
    EXPECT_EQ(config.get_option_value("rr_option"), ConfigValue(uint32_t(2)));

    config.clear_change_log();
    config.store_option_value("rr_option", uint32_t(3));
    config.discard_pending();
    EXPECT_FALSE(config.has_pending_changes());
    EXPECT_EQ(config.get_pending_option_value("rr_option"), ConfigValue(uint32_t(2)));
    EXPECT_FALSE(config.is_option_hidden(1));
    EXPECT_EQ(calls, (std::vector<CallbackCall>{{uint32_t(2), uint32_t(0), OptionChangeContext::Pending},
                                                {uint32_t(2), uint32_t(0), OptionChangeContext::Applied},
                                                {uint32_t(3), uint32_t(2), OptionChangeContext::Pending},
                                                {uint32_t(2), uint32_t(3), OptionChangeContext::Pending}}));
    // Discard logs Value for every option even when nothing else changed.
    LogView log = log_of(config);
    // (rr_manual_value was hidden by the store of 3 and shown again by the discard.)
    EXPECT_EQ(log, (LogView{{1, {OptionStateChangeKind::Hidden, OptionStateChangeKind::Value,
                                 OptionStateChangeKind::Hidden}},
                            {0, {OptionStateChangeKind::Value}}}));
    // Only current values reach the watchers: the default, then the applied 2.
    EXPECT_EQ(watched, (std::vector<ConfigValue>{uint32_t(0), uint32_t(0), uint32_t(2)}));
}

TEST(ConfigTest, SetOptionValueLogsValueForTheRow) {
    Config config = framerate_config(false);
    config.set_option_value("rr_manual_value", 144.0);
    EXPECT_EQ(log_of(config), (LogView{{1, {OptionStateChangeKind::Value}}}));
    EXPECT_EQ(config.get_option_value("rr_manual_value"), ConfigValue(144.0));
}

} // namespace
} // namespace zarnik::config
