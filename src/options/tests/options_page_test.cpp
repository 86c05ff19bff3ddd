// The game's option pages: single-column and three-column layouts, compact rows and their
// controls, help text that follows the pointer, the Apply footer, the close check and the
// ordered tabs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "config/config_fixture.hpp"
#include "elements/widget_fixture.hpp"
#include "vessik/options/options_page.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/clickable.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/select.hpp"
#include "zarnikui/elements/slider.hpp"
#include "zarnikui/elements/tab_set.hpp"
#include "zarnikui/elements/text_input.hpp"
#include "zarnikui/mod_ui/prompt.hpp"

namespace vessik::ui {
namespace {

using namespace zarnikui;
using P = uiengine::PropertyId;
using zarnik::config::Config;
using zarnik::config::ConfigValue;

class OptionsPageTest : public test::WidgetTest {
protected:
    OptionsPageTest() : WidgetTest(1280, 720) {}
    void SetUp() override {
        WidgetTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("vessik_options_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        zarnik::set_data_folder(folder);
        root->set_background_color_theme(theme::Background1, -1);
    }
    void TearDown() override {
        zarnikui::config::reset_config_modal();
        WidgetTest::TearDown();
        zarnik::set_data_folder({});
        std::filesystem::remove_all(folder);
    }
    OptionsPage* page(int columns, const char* description = "Pick something.") {
        // Held in a box narrower than the screen, so the pointer can leave the page.
        auto* holder = context.create_element<Element>(root, 0u, "div", false);
        holder->set_width(1100, Unit::Px);
        holder->set_height(640, Unit::Px);
        return make_options_page(context, holder, description, columns);
    }
    static std::string text_of(const Element* e) { return e->get_base()->GetInnerText(); }
    std::filesystem::path folder;
};

// Options whose enum values are not their positions.
void add_mixed(Config& config) {
    config.add_bool_option("flag", "Flag", "Turns it <b>on</b>.", false, false);
    config.add_enum_option("mode", "Mode", "Which mode.", {{0, "A", "Ay"}, {2, "B", "Bee"}, {5, "C", "See"}}, 0,
                           false);
    config.add_number_option("scale", "Scale", "How large.", 0, 2, 0.1, 1, false, 1.0, false);
    config.add_string_option("name", "Name", "Who.", "Player", false);
}

TEST_F(OptionsPageTest, ColumnsAndRowSpacing) {
    OptionsPage* single = page(0);
    EXPECT_TRUE(single->get_columns().empty());
    Element* scroll = single->current_column;
    single->next_column();
    EXPECT_EQ(single->current_column, scroll);
    InfoRow first = single->add_info_row("First", "", "");
    InfoRow second = single->add_info_row("Second", "Note", "");
    EXPECT_EQ(prop(*first.row, P::PaddingTop), "4dp");
    EXPECT_EQ(prop(*second.row, P::PaddingTop), "24dp");
    EXPECT_EQ(prop(*first.text, P::Display), "none");
    EXPECT_NE(prop(*second.text, P::Display), "none");
    EXPECT_EQ(prop(*single->get_description(), P::LineHeight), "28dp");

    OptionsPage* three = page(3);
    ASSERT_EQ(three->get_columns().size(), 3u);
    std::vector<Element*> visited{three->current_column};
    for (int i = 0; i < 3; i++) {
        three->next_column();
        visited.push_back(three->current_column);
    }
    EXPECT_EQ(visited, (std::vector<Element*>{three->get_columns()[0], three->get_columns()[1],
                                              three->get_columns()[2], three->get_columns()[2]}));
    EXPECT_EQ(prop(*three->get_columns()[1], P::Left), "33.3333%");
    EXPECT_EQ(prop(*three->get_columns()[0], P::PaddingLeft), "0dp");
    InfoRow top = three->add_info_row("Top", "", "");
    InfoRow below = three->add_info_row("Below", "", "");
    EXPECT_EQ(prop(*top.row, P::PaddingTop), "0dp");
    EXPECT_EQ(prop(*below.row, P::PaddingTop), "16dp");
    EXPECT_FALSE(three->text_shower(""));
    EXPECT_EQ(three->get_expand_panel()->host, three->get_columns()[2]);
    EXPECT_EQ(three->get_expand_panel(), three->get_expand_panel());
    context.close();
}

TEST_F(OptionsPageTest, CompactRowsWriteTheConfigurationOnce) {
    Config& config = zarnikui::config::register_config("Game", "game", false);
    add_mixed(config);
    OptionsPage* p = page(3);
    for (const char* key : {"flag", "mode", "scale", "name"}) p->add_option(config, key);
    EXPECT_THROW(p->add_option(config, "nothing"), std::out_of_range);
    EXPECT_EQ(p->get_options().size(), 4u);
    EXPECT_EQ(p->get_apply_button(), nullptr);
    int changes = 0;
    config.add_option_change_callback("flag", [&](ConfigValue, ConfigValue, auto) { changes++; });
    auto* flag = dynamic_cast<CompactOption*>(p->find_option_element("flag"));
    auto* mode = dynamic_cast<CompactOption*>(p->find_option_element("mode"));
    auto* scale = dynamic_cast<CompactOption*>(p->find_option_element("scale"));
    ASSERT_TRUE(flag && mode && scale);
    EXPECT_EQ(flag->get_type_name(), "VessikCompactOption");
    context.close();
    frame();

    click(*flag->toggle);
    frame();
    EXPECT_EQ(config.get_option_value("flag"), ConfigValue(true));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(nlohmann::json::parse(zarnik::config::read_text(folder / "game.json"))["flag"], true)
        << "a configuration that applies at once is saved with each change";
    config.set_option_value("flag", true);  // the same value from code: nothing
    frame();
    EXPECT_EQ(changes, 1);

    auto* select = static_cast<Select*>(mode->select);
    std::vector<std::string> values;
    for (Option* o : select->get_option_elements()) values.push_back(o->get_option().value);
    EXPECT_EQ(values, (std::vector<std::string>{"0", "2", "5"}));
    context.open();
    select->process_event({EventType::Text, EventText{"5"}});
    context.close();
    EXPECT_EQ(config.get_option_value("mode"), ConfigValue(uint32_t(5)));

    // A press on the slider's track stores the value rounded to the step.
    auto* bar = static_cast<Slider*>(scale->slider);
    auto [x, y] = centre(*bar->get_track_area());
    move_to(x + 37, y);
    press();
    release();
    frame();
    double stored = std::get<double>(config.get_option_value("scale"));
    EXPECT_NE(stored, 1.0);
    EXPECT_DOUBLE_EQ(stored, bar->get_value());
    EXPECT_NEAR(stored * 10, std::round(stored * 10), 1e-9);

    // Code's changes reach the rows at the next update.
    config.set_option_disabled("mode", true);
    config.set_enum_value_disabled("mode", 1, true);
    config.set_option_description("mode", "Needs a restart");
    config.set_option_description("flag", "ignored on a switch");
    config.set_option_hidden("scale", true);
    frame();
    EXPECT_EQ(prop(*mode->name_label, P::Color), rgba(theme::TextInactive));
    EXPECT_FALSE(select->is_enabled());
    EXPECT_EQ(text_of(mode->note_label), "Needs a restart");
    EXPECT_EQ(prop(*mode->note_label, P::Display), "block");
    EXPECT_EQ(prop(*scale, P::Display), "none");
    config.set_option_description("mode", "");
    config.set_option_hidden("scale", false);
    config.set_option_disabled("mode", false);
    frame();
    EXPECT_EQ(prop(*mode->note_label, P::Display), "none");
    EXPECT_EQ(prop(*scale, P::Display), "flex");
    EXPECT_TRUE(scale->is_enabled());
    EXPECT_EQ(prop(*mode->name_label, P::Color), rgba(theme::Text));
    EXPECT_TRUE(select->is_enabled());
    EXPECT_FALSE(select->get_option_elements()[1]->is_enabled()) << "only the second entry";
    EXPECT_TRUE(select->get_option_elements()[2]->is_enabled());
}

TEST_F(OptionsPageTest, HelpTextFollowsThePointerAndComesBack) {
    Config& config = zarnikui::config::register_config("Game", "game", false);
    add_mixed(config);
    OptionsPage* p = page(3, "Default words.");
    p->add_option(config, "flag");
    p->add_option(config, "mode");
    Element* free_row = p->add_row("A free row.");
    context.close();
    frame();
    EXPECT_EQ(text_of(p->get_description()), "Default words.");
    hover(*p->find_option_element("flag"));
    frame();
    EXPECT_EQ(text_of(p->get_description()), "Turns it on.");  // markup, interpreted
    hover(*p->find_option_element("mode"));
    frame();
    EXPECT_EQ(text_of(p->get_description()), "Which mode.");
    hover(*free_row);
    frame();
    EXPECT_EQ(text_of(p->get_description()), "A free row.");
    // Controller navigation focuses a row's control: the row's help text shows.
    context.open();
    static_cast<CompactOption*>(p->find_option_element("flag"))->toggle->focus();
    context.close();
    frame();
    EXPECT_EQ(text_of(p->get_description()), "Turns it on.");
    hover(*p->find_option_element("mode"));
    config.set_option_schema_description("mode", "Which mode, again.");
    frame();
    EXPECT_EQ(text_of(p->get_description()), "Which mode, again.");
    // The framework tells the page when the pointer leaves the page element itself.
    context.open();
    p->process_event({EventType::Hover, EventHover{false}});
    context.close();
    frame();
    EXPECT_EQ(text_of(p->get_description()), "Default words.");
}

TEST_F(OptionsPageTest, ApplyFooterAndTheCloseCheck) {
    Config& config = zarnikui::config::register_config("Game", "game", true);
    add_mixed(config);
    context.close();
    init_prompt_context();
    context.open();
    OptionsPage* p = page(0);
    p->add_option(config, "flag");
    p->add_option(config, "name");
    context.close();
    frame();
    Element* apply = p->get_apply_button();
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->is_enabled());
    EXPECT_TRUE(confirm_close("game", "Game", TabCloseContext::TabSwitch));
    auto* flag = dynamic_cast<ConfigOptionBool*>(p->find_option_element("flag"));
    click(*flag->get_toggle());
    frame();
    EXPECT_TRUE(apply->is_enabled());
    EXPECT_EQ(config.get_option_value("flag"), ConfigValue(false));
    EXPECT_FALSE(confirm_close("game", "Game", TabCloseContext::TabSwitch));
    frame();
    EXPECT_EQ(text_of(get_prompt_elements().header), "Game options have unapplied changes.");
    click(*get_prompt_elements().cancel);  // Discard
    frame();
    EXPECT_FALSE(config.has_pending_changes());
    EXPECT_FALSE(flag->get_toggle()->is_checked()) << "the discard's Value entries reach the row";
    EXPECT_FALSE(apply->is_enabled());

    click(*flag->get_toggle());
    frame();
    click(*apply);
    frame();
    EXPECT_EQ(config.get_option_value("flag"), ConfigValue(true));
    EXPECT_FALSE(apply->is_enabled());
}

TEST_F(OptionsPageTest, OrderedTabPlacesSectionsThenTheRest) {
    context.close();
    Config& config = zarnikui::config::create_config_tab("Hidden", "game", false);
    for (const char* id : {"a", "b", "touch_controls", "c", "default_steering", "d"}) {
        config.add_bool_option(id, id, "", false, false);
    }
    std::vector<std::string> built;
    create_ordered_tab("General", "vessik_general", "game", 3,
                       {{"First", {"c", "a"}, false}, {"", {}, true}},
                       [&](OptionsPage* p) { built.push_back("builder"); },
                       {{"", [&](OptionsPage* p) { built.push_back("untitled section"); }}});
    zarnikui::config::set_tab_visible("game", false);
    zarnikui::config::finalize();
    zarnikui::config::init_modal();
    zarnikui::config::select_config_modal_tab("vessik_general");
    zarnikui::config::show_config_modal();
    frame();
    TabbedModal* modal = zarnikui::config::get_config_modal();
    ASSERT_EQ(modal->body->get_children().size(), 1u);
    auto* p = dynamic_cast<OptionsPage*>(modal->body->get_children()[0]);
    ASSERT_NE(p, nullptr);
    std::vector<std::string> keys;
    for (const auto& binding : p->get_options()) keys.push_back(binding.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(built, (std::vector<std::string>{"untitled section", "builder"}));
    // The heading and c, a in the first column; b and d after the second section's column break.
    EXPECT_EQ(p->get_columns()[0]->get_children().size(), 3u);
    EXPECT_EQ(p->get_columns()[1]->get_children().size(), 2u);
    std::filesystem::remove(folder / "game.json");
    zarnikui::config::close_config_modal();
    EXPECT_TRUE(std::filesystem::exists(folder / "game.json")) << "leaving the tab saves";
}

TEST_F(OptionsPageTest, GoldenThreeColumnPage) {
    Config& config = zarnikui::config::register_config("Game", "game", false);
    add_mixed(config);
    OptionsPage* p = page(3, "Everything about the game.");
    p->add_info_row("Driving", "", "");
    p->add_option(config, "flag");
    p->add_option(config, "mode");
    p->next_column();
    p->add_info_row("Display", "Shown on screen", "");
    p->add_option(config, "scale");
    p->next_column();
    p->add_option(config, "name");
    Element* row = p->add_row("Buttons.");
    make_button(context, row, "Reset", 1);
    config.set_option_description("mode", "Restart needed");
    context.close();
    frame();
    compare("options_page_three_columns");
}

} // namespace
} // namespace vessik::ui
