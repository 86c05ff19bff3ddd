#include "zarnikui/elements/config_options_page.hpp"

#include <cstdio>

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/containers.hpp"

namespace zarnikui {

using zarnik::config::ConfigOptionType;
using zarnik::config::OptionStateChangeKind;

ConfigPageOptionsMenu::ConfigPageOptionsMenu(ResourceId id, Element* parent, zarnik::config::Config* config,
                                             bool rml_descriptions)
    : ConfigPage(id, parent,
                 event_mask(EventType::Hover) | event_mask(EventType::Update) | event_mask(EventType::MenuAction)),
      config_(config),
      rml_descriptions_(rml_descriptions) {
    register_in_ancestor_group(NavLayout::Vertical);
    render_config_options();
    ContextId context = get_current_context();
    description_ = context.create_element<Element>(body->right, 0u, "p", true);
    description_->set_typography(7);
    description_->set_line_height(28, Unit::Dp);
    description_->set_padding(8, Unit::Dp);
    set_description_text("");
    if (config_->requires_confirmation()) {
        render_confirmation_footer();
    }
    // From its first update on, the page reads the change log on every update.
    queue_update();
}

ConfigPageOptionsMenu::~ConfigPageOptionsMenu() = default;

void ConfigPageOptionsMenu::set_description_text(const std::string& text) {
    if (rml_descriptions_) {
        description_->set_text_unescaped(text);
    } else {
        description_->set_text(text);
    }
}

void ConfigPageOptionsMenu::render_config_options() {
    Element* column = body->left;
    column->clear_children();
    column->set_padding(0, Unit::Dp);
    column->set_display(Display::Block);
    column->set_position(Position::Relative);
    column->set_height(100, Unit::Percent);
    ContextId context = get_current_context();
    list_ = context.create_element<Element>(column, 0u, "div", false);
    list_->set_display(Display::Block);
    list_->set_width(100, Unit::Percent);
    list_->set_min_height(100, Unit::Percent);
    list_->set_max_height(100, Unit::Percent);
    list_->set_padding(16, Unit::Dp);
    list_->set_overflow_y(Overflow::Auto);
    list_->register_in_ancestor_group(NavLayout::Vertical);

    option_rows_.clear();
    option_focus_callback_ = [this](const std::string& option_id) { show_option_description(option_id); };
    option_change_callback_ = [this](const std::string& option_id, zarnik::config::ConfigValue value) {
        on_option_value_changed(option_id, std::move(value));
    };
    const auto& options = config_->get_config_schema().options;
    for (std::size_t index = 0; index < options.size(); ++index) {
        const auto& option = options[index];
        ConfigOptionElement* row = nullptr;
        switch (option.type) {
        case ConfigOptionType::Enum:
            row = context.create_element<ConfigOptionEnum>(list_, option.id, index, *config_, option_change_callback_,
                                                           option_focus_callback_);
            break;
        case ConfigOptionType::Number:
            row = context.create_element<ConfigOptionNumber>(list_, option.id, index, *config_,
                                                             option_change_callback_, option_focus_callback_);
            break;
        case ConfigOptionType::String:
            row = context.create_element<ConfigOptionString>(list_, option.id, index, *config_,
                                                             option_change_callback_, option_focus_callback_);
            break;
        case ConfigOptionType::Bool:
            row = context.create_element<ConfigOptionBool>(list_, option.id, index, *config_, option_change_callback_,
                                                           option_focus_callback_);
            break;
        }
        if (row == nullptr) {
            continue;
        }
        row->refresh_disabled();
        row->update_hidden();
        option_rows_.push_back(row);
    }
}

void ConfigPageOptionsMenu::render_confirmation_footer() {
    add_footer();
    footer->register_in_ancestor_group(NavLayout::Horizontal);
    ContextId context = get_current_context();
    apply_button_ = context.create_element<Button>(footer->right, "Apply", ButtonStyle::Secondary);
    apply_button_->set_enabled(false);
    apply_button_->set_nav_preferred(true);
    apply_button_->add_pressed_callback([this] {
        config_->apply_pending();
        apply_button_->set_enabled(config_->has_pending_changes());
    });
}

void ConfigPageOptionsMenu::show_option_description(const std::string& option_id) {
    if (description_ == nullptr) {
        return;
    }
    described_option_id_ = option_id;
    set_description_text(config_->get_option_by_id(option_id).description);
}

void ConfigPageOptionsMenu::on_option_value_changed(const std::string& option_id, zarnik::config::ConfigValue value) {
    config_->store_option_value(option_id, std::move(value));
    if (config_->requires_confirmation() && apply_button_ != nullptr) {
        apply_button_->set_enabled(config_->has_pending_changes());
    }
}

void ConfigPageOptionsMenu::process_event(const Event& event) {
    switch (event.type) {
    case EventType::MenuAction:
        if (std::get<EventMenuAction>(event.payload).action == MenuAction::Apply && config_->requires_confirmation()) {
            config_->apply_pending();
        }
        break;
    case EventType::Update:
        if (apply_button_ != nullptr && apply_button_->is_enabled() != config_->has_pending_changes()) {
            apply_button_->set_enabled(config_->has_pending_changes());
        }
        update_changed_options();
        break;
    case EventType::Hover:
        if (!std::get<EventHover>(event.payload).active && description_ != nullptr) {
            set_description_text("");
        }
        break;
    default:
        break;
    }
}

void ConfigPageOptionsMenu::update_changed_options() {
    queue_update();
    std::vector<zarnik::config::OptionStateChange> log = config_->change_log();
    for (const auto& entry : log) {
        const auto& option = config_->get_option(entry.option_index);
        ConfigOptionElement* row = nullptr;
        for (ConfigOptionElement* candidate : option_rows_) {
            if (candidate->get_option_id() == option.id) {
                row = candidate;
                break;
            }
        }
        if (row == nullptr) {
            std::printf("Failed to update conf option: '%s'\n", option.id.c_str());
            std::fflush(stdout);
            continue;
        }
        auto* enum_row = dynamic_cast<ConfigOptionEnum*>(row);
        for (OptionStateChangeKind kind : entry.kinds) {
            switch (kind) {
            case OptionStateChangeKind::Disabled:
                row->refresh_disabled();
                break;
            case OptionStateChangeKind::Hidden:
                row->update_hidden();
                break;
            case OptionStateChangeKind::Description:
                if (enum_row != nullptr) enum_row->update_description();
                break;
            case OptionStateChangeKind::EnumValuesDisabled:
                if (enum_row != nullptr) enum_row->update_enum_disabled();
                break;
            case OptionStateChangeKind::Value:
                row->refresh_value();
                break;
            case OptionStateChangeKind::SchemaDescription:
                if (description_ != nullptr && described_option_id_ == option.id) {
                    set_description_text(option.description);
                }
                break;
            }
        }
    }
    config_->clear_change_log();
}

} // namespace zarnikui
