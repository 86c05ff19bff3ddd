#include "vessik/options/options_page.hpp"

#include <algorithm>
#include <stdexcept>

#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace vessik::ui {

using namespace zarnikui;
using zarnik::config::Config;
using zarnik::config::ConfigOptionType;
using zarnik::config::ConfigValue;
using zarnik::config::OptionStateChangeKind;

std::size_t option_index_of(const Config& config, const std::string& key) {
    const auto& ids = config.get_config_schema().options_by_id;
    auto it = ids.find(key);
    if (it == ids.end()) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return it->second;
}

// ---- FocusRow ----

FocusRow::FocusRow(ResourceId id, Element* parent, std::function<void()> on_focus)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Hover), "div", false),
      on_focus(std::move(on_focus)) {
    set_width(100, Unit::Percent);
}

void FocusRow::process_event(const Event& event) {
    if (event.type == EventType::Hover && std::get<EventHover>(event.payload).active) {
        if (on_focus) on_focus();
    } else if (event.type == EventType::Focus && std::get<EventFocus>(event.payload).active) {
        scroll_into_view(false);
        if (on_focus) on_focus();
    }
}

// ---- OptionsPage ----

OptionsPage::OptionsPage(ResourceId id, Element* parent, std::string default_description, int columns)
    : ConfigPage(id, parent,
                 event_mask(EventType::Hover) | event_mask(EventType::Update) | event_mask(EventType::MenuAction)),
      default_description_(std::move(default_description)) {
    register_in_ancestor_group(NavLayout::Vertical);
    ContextId context = get_current_context();
    Element* left = body->left;
    if (columns <= 0) {
        left->set_padding(0, Unit::Dp);
        left->set_display(Display::Block);
        left->set_position(Position::Relative);
        left->set_height(100, Unit::Percent);
        current_column = context.create_element<Element>(left, 0u, "div", false);
        current_column->set_display(Display::Block);
        current_column->set_width(100, Unit::Percent);
        current_column->set_min_height(100, Unit::Percent);
        current_column->set_max_height(100, Unit::Percent);
        current_column->set_padding(16, Unit::Dp);
        current_column->set_overflow_y(Overflow::Auto);
        current_column->register_in_ancestor_group(NavLayout::Vertical);
        description_ = context.create_element<Element>(body->right, 0u, "p", true);
        description_->set_typography(7);
        description_->set_line_height(28, Unit::Dp);
        description_->set_padding(8, Unit::Dp);
    } else {
        body->right->set_display(Display::None);
        left->set_display(Display::Block);
        left->set_position(Position::Relative);
        left->set_height(100, Unit::Percent);
        auto* container = context.create_element<Element>(left, 0u, "div", false);
        container->set_position(Position::Absolute);
        container->set_top(16, Unit::Dp);
        container->set_left(16, Unit::Dp);
        container->set_right(0, Unit::Dp);
        container->set_bottom(148, Unit::Dp);
        container->register_in_ancestor_group(NavLayout::Horizontal);
        for (int i = 0; i < columns; ++i) {
            auto* column = context.create_element<Element>(container, 0u, "div", false);
            column->set_position(Position::Absolute);
            column->set_top(0, Unit::Dp);
            column->set_bottom(0, Unit::Dp);
            column->set_left(float(i) * 100.0f / float(columns), Unit::Percent);
            column->set_width(100.0f / float(columns), Unit::Percent);
            column->set_padding_right(16, Unit::Dp);
            column->set_padding_left(i == 0 ? 0 : 16, Unit::Dp);
            column->set_overflow_y(Overflow::Auto);
            column->register_in_ancestor_group(NavLayout::Vertical);
            columns_.push_back(column);
            column_row_counts_.push_back(0);
        }
        current_column = columns_.front();
        description_ = context.create_element<Element>(left, 0u, "p", true);
        description_->set_position(Position::Absolute);
        description_->set_left(16, Unit::Dp);
        description_->set_right(16, Unit::Dp);
        description_->set_bottom(16, Unit::Dp);
        description_->set_height(124, Unit::Dp);
        description_->set_typography(7);
        description_->set_line_height(28, Unit::Dp);
        description_->set_padding_top(8, Unit::Dp);
        description_->set_overflow_y(Overflow::Auto);
        description_->set_color_theme(theme::TextDim, -1);
        description_->set_border_top_width(1, Unit::Dp);
        description_->set_border_top_color_theme(theme::Border, -1);
    }
    show_description(nullptr, "");
    queue_update();
}

OptionsPage::~OptionsPage() = default;

std::function<void()> OptionsPage::text_shower(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    return [this, text] { show_text(text); };
}

FocusRow* OptionsPage::make_row(std::function<void()> on_focus) {
    auto* row = get_current_context().create_element<FocusRow>(current_column, std::move(on_focus));
    row->set_display(Display::Flex);
    row->set_flex_direction(FlexDirection::Row);
    row->set_align_items(AlignItems::Center);
    row->set_gap(16, Unit::Dp);
    row->register_in_ancestor_group(NavLayout::Horizontal);
    return row;
}

Element* OptionsPage::add_row(const std::string& help) {
    FocusRow* row = make_row(text_shower(help));
    if (columns_.empty()) {
        row->set_padding_left(12, Unit::Dp);
        row->set_padding_right(12, Unit::Dp);
    } else {
        row->set_padding_left(4, Unit::Dp);
        row->set_padding_right(4, Unit::Dp);
        row->set_flex_wrap(FlexWrap::Wrap);
        column_row_counts_[column_index_]++;
    }
    row->set_padding_top(8, Unit::Dp);
    row->set_padding_bottom(16, Unit::Dp);
    return row;
}

InfoRow OptionsPage::add_info_row(const std::string& title, const std::string& text, const std::string& help) {
    FocusRow* row = make_row(text_shower(help));
    if (columns_.empty()) {
        row->set_padding_left(12, Unit::Dp);
        row->set_padding_right(12, Unit::Dp);
        row->set_padding_top(options_.empty() && info_row_count_ == 0 ? 4 : 24, Unit::Dp);
        row->set_padding_bottom(8, Unit::Dp);
    } else {
        row->set_padding_left(4, Unit::Dp);
        row->set_padding_right(4, Unit::Dp);
        row->set_padding_top(column_row_counts_[column_index_] > 0 ? 16 : 0, Unit::Dp);
        row->set_padding_bottom(6, Unit::Dp);
        column_row_counts_[column_index_]++;
    }
    info_row_count_++;
    row->set_margin_bottom(4, Unit::Dp);
    row->set_border_bottom_width(1, Unit::Dp);
    row->set_border_bottom_color_theme(theme::Border, -1);
    ContextId context = get_current_context();
    auto* inner = context.create_element<Element>(row, 0u, "div", false);
    inner->set_display(Display::Flex);
    inner->set_flex_direction(FlexDirection::Column);
    inner->set_flex_grow(1);
    inner->set_gap(4, Unit::Dp);
    auto* title_label = context.create_element<Label>(inner, title, 3);
    auto* text_label = context.create_element<Label>(inner, text, 7);
    text_label->set_color_theme(theme::TextDim, -1);
    if (text.empty()) {
        text_label->set_display(Display::None);
    }
    return {row, text_label, title_label};
}

void OptionsPage::add_option(Config& config, const std::string& key) {
    std::size_t index = option_index_of(config, key);
    const auto& option = config.get_option(index);
    Config* bound = &config;
    auto value_function = [this, bound](const std::string& id, ConfigValue value) {
        bound->store_option_value(id, std::move(value));
        if (!bound->requires_confirmation()) {
            bound->apply_pending();
        }
        refresh_apply_button();
    };
    OptionBinding binding{bound, key, nullptr, nullptr};
    ContextId context = get_current_context();
    if (columns_.empty()) {
        auto describe = [this, bound](const std::string& id) { show_description(bound, id); };
        ConfigOptionElement* row = nullptr;
        switch (option.type) {
        case ConfigOptionType::Enum:
            row = context.create_element<ConfigOptionEnum>(current_column, key, index, config, value_function, describe);
            break;
        case ConfigOptionType::Number:
            row = context.create_element<ConfigOptionNumber>(current_column, key, index, config, value_function,
                                                             describe);
            break;
        case ConfigOptionType::String:
            row = context.create_element<ConfigOptionString>(current_column, key, index, config, value_function,
                                                             describe);
            break;
        case ConfigOptionType::Bool:
            row = context.create_element<ConfigOptionBool>(current_column, key, index, config, value_function, describe);
            break;
        }
        if (row == nullptr) {
            return;
        }
        row->refresh_disabled();
        row->update_hidden();
        binding.element = row;
    } else {
        if (int32_t(option.type) == 0) {
            return;
        }
        binding.row = context.create_element<CompactOption>(current_column, bound, key, value_function,
                                                            [this, bound, key] { show_description(bound, key); });
        column_row_counts_[column_index_]++;
    }
    options_.push_back(std::move(binding));
    if (std::find(configs_.begin(), configs_.end(), bound) == configs_.end()) {
        configs_.push_back(bound);
        // The new rows already show what the log holds.
        bound->clear_change_log();
        if (bound->requires_confirmation() && apply_button_ == nullptr) {
            make_apply_button();
        }
    }
}

void OptionsPage::make_apply_button() {
    add_footer();
    footer->register_in_ancestor_group(NavLayout::Horizontal);
    auto* button = get_current_context().create_element<Button>(footer->right, "Apply", ButtonStyle::Secondary);
    button->set_enabled(false);
    button->set_nav_preferred(true);
    button->add_pressed_callback([this, button] {
        if (configs_.empty()) {
            button->set_enabled(false);
            return;
        }
        for (Config* config : configs_) {
            if (config->requires_confirmation()) config->apply_pending();
        }
        button->set_enabled(any_pending());
    });
    apply_button_ = button;
}

bool OptionsPage::any_pending() const {
    return std::any_of(configs_.begin(), configs_.end(),
                       [](const Config* c) { return c->requires_confirmation() && c->has_pending_changes(); });
}

void OptionsPage::refresh_apply_button() {
    if (apply_button_ != nullptr && apply_button_->is_enabled() != any_pending()) {
        apply_button_->set_enabled(any_pending());
    }
}

void OptionsPage::next_column() {
    if (column_index_ + 1 < columns_.size()) {
        column_index_++;
        current_column = columns_[column_index_];
    }
}

std::shared_ptr<ExpandPanel> OptionsPage::get_expand_panel() {
    if (!expand_panel_) {
        expand_panel_ = std::make_shared<ExpandPanel>();
        expand_panel_->host = columns_.empty() ? current_column : columns_.back();
    }
    return expand_panel_;
}

Element* OptionsPage::find_option_element(const std::string& key) const {
    for (const auto& binding : options_) {
        if (binding.key == key) {
            return binding.row != nullptr ? static_cast<Element*>(binding.row) : binding.element;
        }
    }
    return nullptr;
}

Element* OptionsPage::add_option_status(const std::string& key) {
    auto it = std::find_if(options_.begin(), options_.end(), [&](const OptionBinding& b) { return b.key == key; });
    if (it == options_.end()) {
        return nullptr;
    }
    ContextId context = get_current_context();
    Element* row = it->row != nullptr ? static_cast<Element*>(it->row) : it->element;
    auto* label = context.create_element<Label>(row, "", 7);
    label->set_color_theme(theme::TextDim, -1);
    label->set_position(Position::Absolute);
    if (it->row != nullptr) {
        row->set_position(Position::Relative);
        row->set_padding_bottom(25, Unit::Dp);
        row->set_min_height(74, Unit::Dp);
        label->set_left(4, Unit::Dp);
        label->set_right(4, Unit::Dp);
        label->set_bottom(2, Unit::Dp);
        label->set_height(24, Unit::Dp);
        label->set_white_space(WhiteSpace::NoWrap);
        label->set_overflow(Overflow::Hidden);
    } else {
        label->set_top(8, Unit::Dp);
        label->set_right(12, Unit::Dp);
    }
    return label;
}

void OptionsPage::set_panel_text(const std::string& text) {
    // Help texts are markup: bold, line breaks and the UI's colour tags.
    description_->set_text_unescaped(text);
}

void OptionsPage::show_description(Config* config, const std::string& key) {
    if (config == shown_config_ && key == shown_key_ && (config != nullptr || showing_default_)) {
        return;
    }
    shown_config_ = config;
    shown_key_ = key;
    showing_default_ = config == nullptr;
    set_panel_text(config != nullptr ? config->get_option_by_id(key).description : default_description_);
}

void OptionsPage::show_text(const std::string& text) {
    if (!showing_default_ && shown_config_ == nullptr && shown_text_ == text) {
        return;
    }
    shown_config_ = nullptr;
    shown_key_.clear();
    showing_default_ = false;
    shown_text_ = text;
    set_panel_text(text);
}

void OptionsPage::process_config_changes(Config* config) {
    std::vector<zarnik::config::OptionStateChange> log = config->change_log();
    for (const auto& entry : log) {
        const auto& option = config->get_option(entry.option_index);
        for (const auto& binding : options_) {
            if (binding.config != config || binding.key != option.id) {
                continue;
            }
            auto* enum_row = dynamic_cast<ConfigOptionEnum*>(binding.element);
            for (OptionStateChangeKind kind : entry.kinds) {
                switch (kind) {
                case OptionStateChangeKind::Disabled:
                    binding.row ? binding.row->update_disabled() : binding.element->refresh_disabled();
                    break;
                case OptionStateChangeKind::Hidden:
                    binding.row ? binding.row->update_hidden() : binding.element->update_hidden();
                    break;
                case OptionStateChangeKind::Description:
                    if (binding.row) binding.row->update_note();
                    else if (enum_row) enum_row->update_description();
                    break;
                case OptionStateChangeKind::EnumValuesDisabled:
                    if (binding.row) binding.row->update_choices();
                    else if (enum_row) enum_row->update_enum_disabled();
                    break;
                case OptionStateChangeKind::Value:
                    binding.row ? binding.row->update_value() : binding.element->refresh_value();
                    break;
                case OptionStateChangeKind::SchemaDescription:
                    if (shown_config_ == config && shown_key_ == option.id) {
                        set_panel_text(option.description);
                    }
                    break;
                }
            }
        }
    }
    config->clear_change_log();
}

void OptionsPage::process_event(const Event& event) {
    switch (event.type) {
    case EventType::MenuAction:
        if (std::get<EventMenuAction>(event.payload).action == MenuAction::Apply) {
            for (Config* config : configs_) {
                if (config->requires_confirmation()) config->apply_pending();
            }
        }
        break;
    case EventType::Update:
        for (Config* config : configs_) {
            process_config_changes(config);
        }
        refresh_apply_button();
        refresh();
        for (const auto& callback : update_callbacks) {
            callback();
        }
        queue_update();
        break;
    case EventType::Hover:
        if (!std::get<EventHover>(event.payload).active) {
            show_description(nullptr, "");
        }
        break;
    default:
        break;
    }
}

bool confirm_close(const std::string& config_id, const std::string& name, TabCloseContext context) {
    return zarnikui::config::confirm_config_tab_close(config_id, name, context);
}

} // namespace vessik::ui
