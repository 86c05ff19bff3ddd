// The settings modal and the configuration options page, driven as a user drives them: hover,
// focus, edits, tab switches, the apply-or-discard prompt and the icons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "../elements/widget_fixture.hpp"
#include "config_fixture.hpp"
#include "ozarur/runtime_state.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/config_options_page.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/radio.hpp"
#include "zarnikui/elements/slider.hpp"
#include "zarnikui/elements/tab_set.hpp"
#include "zarnikui/elements/text_input.hpp"
#include "zarnikui/mod_ui/mod_menu.hpp"
#include "zarnikui/mod_ui/prompt.hpp"

namespace zarnikui {
namespace {

using P = uiengine::PropertyId;
using zarnik::config::Config;
using zarnik::config::ConfigValue;

class ConfigModalTest : public test::WidgetTest {
protected:
    ConfigModalTest() : WidgetTest(1280, 720) {}
    void SetUp() override {
        WidgetTest::SetUp();
        context.close();
        zarnik::set_data_folder(folder);
        init_prompt_context();
    }
    void TearDown() override {
        config::reset_config_modal();
        set_mod_menu_source({});
        WidgetTest::TearDown();
        ozarur::reset_runtime_state_for_tests();
        zarnik::set_data_folder({});
    }
    // A configuration of every row kind.
    static void add_rows(Config& config) {
        config.add_enum_option("quality", "Quality", "Picks the <b>quality</b>.",
                               {{0, "Low", "Low"}, {1, "High", "High"}}, 1, false);
        config.add_percent_option("volume", "Volume", "Loudness & \"more\"\nsecond line", 80, false);
        config.add_string_option("name", "Name", "Your name.", "Player", false);
        config.add_bool_option("vsync", "VSync", "Waits for the display.", true, false);
    }
    static std::string text_of(const Element* e) { return e->get_base()->GetInnerText(); }
    testsupport::ScratchFolder scratch_{"zarnikui_modal"};
    std::filesystem::path folder = scratch_.path();
};

const auto error_of = [](auto&& f) { return zarnik::config::runtime_error_of(f); };

TEST_F(ConfigModalTest, StartUpOrderAndItsErrors) {
    const std::string not_loaded = "Configurations have not been loaded. Call zarnikui::config::finalize() first.";
    const std::string no_modal = "Config modal has not been initialized.";
    config::create_config_tab("Alpha", "alpha", false);
    config::create_config_tab("Alpha again", "alpha", false);
    config::add_config_modal_tab("Extra", "extra", [](ContextId, Element*) {}, nullptr, nullptr);
    EXPECT_EQ(&config::get_config("alpha"), &config::get_config("alpha"));
    EXPECT_EQ(config::get_config("alpha").name(), "Alpha");
    EXPECT_EQ(error_of([] { config::set_tab_visible("nobody", false); }),
              "No tab with ID 'nobody' has been added to the config modal.");
    EXPECT_EQ(error_of([] { config::select_config_modal_tab("alpha"); }),
              "No tab with ID 'alpha' has been added to the config modal.");
    EXPECT_EQ(error_of([] { config::get_config_modal_context(); }), no_modal);
    EXPECT_EQ(error_of([] { config::show_config_modal(); }), no_modal);
    EXPECT_EQ(error_of([] { config::close_config_modal(); }), no_modal);
    EXPECT_EQ(error_of([] { config::init_modal(); }), not_loaded);
    EXPECT_EQ(config::get_config_modal(), nullptr);
    config::set_tab_visible("alpha", false);  // the first of the two
    config::finalize();
    EXPECT_TRUE(std::filesystem::exists(folder / "alpha.json"));
    EXPECT_EQ(error_of([] { config::finalize(); }), "Configurations have already been loaded.");
    config::init_modal();
    EXPECT_EQ(error_of([] { config::init_modal(); }), "Config modal has already been initialized.");
    TabbedModal* modal = config::get_config_modal();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(config::get_config_modal_context(), modal->context);
    const auto& tabs = modal->get_tab_set()->get_tabs();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(prop(*tabs[0], P::Display), "none");
    EXPECT_NE(prop(*tabs[1], P::Display), "none");
    config::set_tab_visible("nobody", true);  // the modal ignores ids it does not know
    config::select_config_modal_tab("extra");
    EXPECT_EQ(modal->get_tab_set()->get_active_index(), 2);
}

TEST_F(ConfigModalTest, LeavingATabSavesItsConfiguration) {
    Config& config = config::create_config_tab("Video", "video", false);
    add_rows(config);
    config::create_config_tab("Audio", "audio", false);
    config::finalize();
    config::init_modal();
    std::filesystem::remove(folder / "video.json");
    config::show_config_modal();
    frame();
    // Nothing changed, and the file is written all the same when the tab is left.
    click(*config::get_config_modal()->get_tab_set()->get_tabs()[1]);
    frame();
    EXPECT_TRUE(std::filesystem::exists(folder / "video.json"));
    config.store_option_value("name", std::string("Ada"));
    config::close_config_modal();  // the audio tab is current: video keeps its old file
    EXPECT_EQ(nlohmann::json::parse(zarnik::config::read_text(folder / "video.json"))["name"], "Player");
}

class PendingChangesTest : public ConfigModalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PendingChangesTest, AskBeforeTheTabIsLeft) {
    struct Case {
        bool apply;
        ConfigValue after;
    } c{GetParam(), GetParam() ? std::string("Ada") : std::string("Player")};
    {
        Config& config = config::create_config_tab("Video", "video", true);
        add_rows(config);
        config::create_config_tab("Audio", "audio", false);
        config::finalize();
        config::init_modal();
        TabbedModal* modal = config::get_config_modal();
        config::show_config_modal();
        frame();
        config.store_option_value("name", std::string("Ada"));
        EXPECT_FALSE(modal->close());
        ASSERT_TRUE(is_context_shown(get_prompt_context()));
        PromptElements prompt = get_prompt_elements();
        frame();
        EXPECT_EQ(text_of(prompt.header), "Video options have unapplied changes.");
        EXPECT_EQ(text_of(prompt.text), "Would you like to apply or discard the changes?");
        EXPECT_EQ(prompt.confirm->get_label()->get_base()->GetInnerText(), "Apply");
        EXPECT_EQ(prompt.cancel->get_label()->get_base()->GetInnerText(), "Discard");
        EXPECT_EQ(prompt.confirm->get_style(), ButtonStyle::Success);
        EXPECT_EQ(prompt.cancel->get_style(), ButtonStyle::Danger);
        EXPECT_EQ(get_prompt_context().get_autofocus_element(), prompt.cancel);
        click(c.apply ? *prompt.confirm : *prompt.cancel);
        EXPECT_FALSE(modal->is_open()) << "the modal was closing";
        EXPECT_EQ(config.get_option_value("name"), c.after);
        EXPECT_FALSE(config.has_pending_changes());

        // A tab switch keeps the tab after either answer.
        config::show_config_modal();
        frame();
        config.store_option_value("name", std::string("Bea"));
        click(*modal->get_tab_set()->get_tabs()[1]);
        frame();
        click(*get_prompt_elements().cancel);
        frame();
        EXPECT_TRUE(modal->is_open());
        EXPECT_EQ(modal->get_current_tab(), 0);
        EXPECT_EQ(config.get_pending_option_value("name"), c.after);
        config::close_config_modal();
    }
}
INSTANTIATE_TEST_SUITE_P(ApplyOrDiscard, PendingChangesTest, ::testing::Bool());

TEST_F(ConfigModalTest, QuitIconEndsTheProgramBeforeAGameStarted) {
    config::finalize();
    config::init_modal();
    ContextId c = config::get_config_modal_context();
    auto* icons = config::get_config_modal()->header->right;
    ASSERT_EQ(icons->get_children().size(), 2u);
    auto* quit = dynamic_cast<IconButton*>(icons->get_children()[0]);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->get_style(), ButtonStyle::Basic);
    EXPECT_EQ(quit->get_size(), 56);
    config::show_config_modal();
    frame();
    click(*quit);
    EXPECT_TRUE(ozarur::exit_requested());
    EXPECT_FALSE(is_context_shown(get_prompt_context())) << "no prompt before a game started";
    click(*icons->get_children()[1]);
    EXPECT_FALSE(is_context_shown(c));
}

TEST_F(ConfigModalTest, ModsTabListsTheGamesMods) {
    set_mod_menu_source([] {
        return std::vector<ModMenuEntry>{{"a", "Alpha Pack", true}, {"b", "Beta Cars", false}};
    });
    config::create_mods_tab("Mods");
    config::finalize();
    config::init_modal();
    config::show_config_modal();
    frame();
    Element* body = config::get_config_modal()->body;
    ASSERT_EQ(body->get_children().size(), 1u);
    auto* menu = dynamic_cast<ModMenu*>(body->get_children()[0]);
    ASSERT_NE(menu, nullptr);
    auto rows = menu->get_list()->get_children();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text_of(rows[0]->get_children()[0]), "Alpha Pack");
    EXPECT_EQ(text_of(rows[0]->get_children()[1]), "Enabled");
    EXPECT_EQ(text_of(rows[1]->get_children()[1]), "Disabled");
    set_mod_menu_source([] { return std::vector<ModMenuEntry>{}; });
    ModMenu::set_refresh_pending(false);
    frame();
    ASSERT_EQ(menu->get_list()->get_children().size(), 1u);
    EXPECT_EQ(text_of(menu->get_list()->get_children()[0]), "No mods are installed.");
}

// ---- The configuration options page ----

class OptionsMenuTest : public ConfigModalTest {
protected:
    ConfigPageOptionsMenu* build(Config& config, bool rml) {
        context.open();
        root->set_background_color_theme(theme::Background1, -1);
        // Held in a box narrower than the screen, so the pointer can leave the page.
        auto* holder = context.create_element<Element>(root, 0u, "div", false);
        holder->set_width(1000, Unit::Px);
        holder->set_height(640, Unit::Px);
        auto* page = context.create_element<ConfigPageOptionsMenu>(holder, &config, rml);
        context.close();
        frame();
        return page;
    }
    void with_context(const std::function<void()>& f) {
        context.open();
        f();
        context.close();
    }
};

TEST_F(OptionsMenuTest, DescriptionsFollowThePointerAsMarkupOrText) {
    for (bool rml : {true, false}) {
        Config config("Video", "video", false);
        add_rows(config);
        ConfigPageOptionsMenu* page = build(config, rml);
        EXPECT_EQ(page->get_apply_button(), nullptr);
        EXPECT_EQ(prop(*page->footer, P::Display), "none");
        ASSERT_EQ(page->get_option_rows().size(), 4u);
        hover(*page->get_option_rows()[0]);
        frame();
        // Markup is interpreted (a bold element) or shown as it stands.
        EXPECT_EQ(text_of(page->get_description()), rml ? "Picks the quality." : "Picks the <b>quality</b>.");
        EXPECT_EQ(page->get_description()->get_base()->GetNumChildren(), rml ? 3 : 1);
        hover(*page->get_option_rows()[1]);
        frame();
        EXPECT_NE(text_of(page->get_description()).find(rml ? "Loudness & \"more\"" : "Loudness & \"more\""),
                  std::string::npos);
        // The framework tells the page when the pointer leaves the page element itself.
        with_context([&] { page->process_event({EventType::Hover, EventHover{false}}); });
        frame();
        EXPECT_EQ(text_of(page->get_description()), "");
        with_context([&] { context.destroy_element(page->get_parent()); });
    }
}

TEST_F(OptionsMenuTest, ApplyFooterFollowsPendingChanges) {
    Config config("Video", "video", true);
    add_rows(config);
    ConfigPageOptionsMenu* page = build(config, true);
    Button* apply = page->get_apply_button();
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->is_enabled());
    auto* vsync = dynamic_cast<ConfigOptionBool*>(page->get_option_rows()[3]);
    click(*vsync->get_toggle());
    frame();
    EXPECT_TRUE(apply->is_enabled());
    EXPECT_EQ(config.get_option_value("vsync"), ConfigValue(true)) << "pending until applied";
    click(*apply);
    frame();
    EXPECT_FALSE(apply->is_enabled());
    EXPECT_EQ(config.get_option_value("vsync"), ConfigValue(false));
    EXPECT_TRUE(std::filesystem::exists(folder / "video.json"));

    // The apply action: the button follows at the next update.
    config.store_option_value("name", std::string("Ada"));
    frame();
    EXPECT_TRUE(apply->is_enabled());
    with_context([&] { page->process_event({EventType::MenuAction, EventMenuAction{MenuAction::Apply}}); });
    frame();
    EXPECT_FALSE(apply->is_enabled());
    EXPECT_EQ(config.get_option_value("name"), ConfigValue(std::string("Ada")));
}

TEST_F(OptionsMenuTest, LoggedChangesReachTheRowsAtTheNextUpdate) {
    Config config("Video", "video", false);
    add_rows(config);
    ConfigPageOptionsMenu* page = build(config, true);
    const auto& rows = page->get_option_rows();
    hover(*rows[0]);
    frame();
    config.set_option_hidden("name", true);
    config.set_option_value("volume", 30.0);
    config.set_option_description("quality", "Restart needed");
    config.set_enum_value_disabled("quality", 0, true);
    config.set_option_schema_description("volume", "New volume text");  // not the shown option
    config.set_option_schema_description("quality", "New quality text");
    EXPECT_EQ(prop(*rows[2], P::Display), "flex") << "nothing before the update";
    frame();
    EXPECT_EQ(prop(*rows[2], P::Display), "none");
    EXPECT_EQ(dynamic_cast<ConfigOptionNumber*>(rows[1])->get_slider()->get_value(), 30);
    auto* quality = dynamic_cast<ConfigOptionEnum*>(rows[0]);
    EXPECT_EQ(text_of(quality->get_description_label()), "Restart needed");
    EXPECT_FALSE(quality->get_radio()->get_options()[0]->is_enabled());
    EXPECT_EQ(text_of(page->get_description()), "New quality text");
    EXPECT_TRUE(config.change_log().empty());

    // An option added after the page was built has no row: one line, and the log is emptied.
    config.add_bool_option("late", "Late", "", false, false);
    config.set_option_disabled("late", true);
    ::testing::internal::CaptureStdout();
    frame();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failed to update conf option: 'late'\n");
    EXPECT_TRUE(config.change_log().empty());
}

TEST_F(OptionsMenuTest, GoldenPageWithDescriptionAndApplyFooter) {
    Config config("Video", "video", true);
    add_rows(config);
    config.add_bool_option("hidden", "Hidden", "", false, true);
    ConfigPageOptionsMenu* page = build(config, true);
    hover(*page->get_option_rows()[0]);
    config.set_option_value("quality", uint32_t(0));  // pending: the row shows it, Apply lights up
    frame();
    compare("config_options_page");
}

} // namespace
} // namespace zarnikui
