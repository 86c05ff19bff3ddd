#pragma once
// The page that shows one configuration: a row per option in a scrolling list on the left, the
// hovered or focused option's help text on the right, and for a configuration that waits for
// confirmation an "Apply" footer. Edits go into the configuration; what code changes later
// (hidden, disabled, descriptions, choices, values) reaches the rows from the configuration's
// change log at each update. The configuration must outlive the page.
#include <functional>
#include <string>
#include <vector>

#include "zarnikui/config/config.hpp"
#include "zarnikui/elements/config_option.hpp"
#include "zarnikui/elements/config_page.hpp"

namespace zarnikui {

class Button;

class ConfigPageOptionsMenu : public ConfigPage {
public:
    // `rml_descriptions`: help texts are markup (the settings modal) or shown literally (a
    // mod's configuration).
    ConfigPageOptionsMenu(ResourceId id, Element* parent, zarnik::config::Config* config, bool rml_descriptions);
    ~ConfigPageOptionsMenu() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ConfigPageOptionsMenu"; }

    void show_option_description(const std::string& option_id);
    void on_option_value_changed(const std::string& option_id, zarnik::config::ConfigValue value);
    // Applies and empties the configuration's change log.
    void update_changed_options();

    const std::vector<ConfigOptionElement*>& get_option_rows() const { return option_rows_; }
    Element* get_description() const { return description_; }
    Button* get_apply_button() const { return apply_button_; }
    Element* get_list() const { return list_; }

private:
    void render_config_options();
    void render_confirmation_footer();
    void set_description_text(const std::string& text);

    zarnik::config::Config* config_;
    bool rml_descriptions_;
    std::vector<ConfigOptionElement*> option_rows_;
    Element* list_ = nullptr;
    Element* description_ = nullptr;
    std::string described_option_id_;
    Button* apply_button_ = nullptr;
    OptionHoverCallback option_focus_callback_;
    OptionChangeCallback option_change_callback_;
};

} // namespace zarnikui
