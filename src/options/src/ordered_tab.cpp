#include <algorithm>

#include "vessik/options/options_page.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/label.hpp"

namespace vessik::ui {

using namespace zarnikui;

namespace {

// Options no section places: the touch controls and the default steering have pages of their
// own.
bool placed_elsewhere(const std::string& id) { return id == "touch_controls" || id == "default_steering"; }

} // namespace

void create_ordered_tab(const std::string& title, const std::string& tab_id, const std::string& config_id,
                        int columns, std::vector<TabSection> sections, std::function<void(OptionsPage*)> builder,
                        SectionBuilders section_builders) {
    zarnikui::config::add_config_modal_tab(
        title, tab_id,
        [config_id, columns, sections = std::move(sections), builder = std::move(builder),
         section_builders = std::move(section_builders)](ContextId context, Element* parent) {
            zarnik::config::Config& config = zarnikui::config::get_config(config_id);
            auto* page = context.create_element<OptionsPage>(parent, std::string(), columns);
            std::vector<std::string> placed;
            for (const TabSection& section : sections) {
                if (section.new_column) page->next_column();
                if (!section.title.empty()) page->add_info_row(section.title, "", "");
                for (const std::string& key : section.keys) {
                    page->add_option(config, key);
                    placed.push_back(key);
                }
                if (auto it = section_builders.find(section.title); it != section_builders.end()) {
                    it->second(page);
                }
            }
            for (const auto& option : config.get_config_schema().options) {
                if (std::find(placed.begin(), placed.end(), option.id) == placed.end() &&
                    !placed_elsewhere(option.id)) {
                    page->add_option(config, option.id);
                }
            }
            if (builder) builder(page);
        },
        [config_id, title](TabCloseContext context) { return confirm_close(config_id, title, context); },
        [config_id](TabCloseContext) { zarnikui::config::save_config_tab(config_id); });
}

Button* make_button(ContextId context, Element* parent, const char* text, int32_t style) {
    return make_button_styled(context, parent, text, style, 72);
}

Button* make_button_styled(ContextId context, Element* parent, const char* text, int32_t style, int32_t height) {
    return context.create_element<Button>(parent, text, ButtonStyle(style), height);
}

Label* make_label(ContextId context, Element* parent, const std::string& text, int32_t style) {
    return context.create_element<Label>(parent, text, style);
}

Label* make_label_text(ContextId context, Element* parent, const char* text, int32_t style) {
    return context.create_element<Label>(parent, text, style);
}

OptionsPage* make_options_page(ContextId context, Element* parent, const char* default_description, int columns) {
    return context.create_element<OptionsPage>(parent, std::string(default_description), columns);
}

} // namespace vessik::ui
