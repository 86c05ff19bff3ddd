#include "zarnikui/elements/config_option.hpp"

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/radio.hpp"
#include "zarnikui/elements/slider.hpp"
#include "zarnikui/elements/text_input.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

using zarnik::config::ConfigValue;

ConfigOptionElement::ConfigOptionElement(ResourceId id, Element* parent, std::string option_id,
                                         std::size_t option_index, zarnik::config::Config& config,
                                         OptionChangeCallback on_change, OptionHoverCallback on_hover)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Hover), "div", false),
      option_id_(std::move(option_id)), option_index_(option_index), config_(config), on_change_(std::move(on_change)),
      on_hover_(std::move(on_hover)) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::FlexStart);
    set_justify_content(JustifyContent::FlexStart);
    set_padding(12, Unit::Dp);
    set_height_auto();
    set_width(100, Unit::Percent);
    register_in_ancestor_group(NavLayout::Free);
    const std::string& name = option().name;
    name_label_ = get_current_context().create_element<Label>(this, name, 4);
    if (!name.empty()) {
        name_label_->set_margin_bottom(8, Unit::Dp);
    } else {
        set_padding_top(0, Unit::Dp);
    }
    update_hidden();
}

ConfigOptionElement::~ConfigOptionElement() {
    on_hover_ = nullptr;
    on_change_ = nullptr;
}

ConfigValue ConfigOptionElement::shown_value() const {
    return config_.requires_confirmation() ? config_.get_pending_option_value(option_id_)
                                           : config_.get_option_value(option_id_);
}

std::function<void(bool)> ConfigOptionElement::hover_on_focus() {
    return [this](bool active) {
        if (active) {
            on_hover_(option_id_);
        }
    };
}

void ConfigOptionElement::update_hidden() {
    bool hidden = config_.is_option_hidden(option_index_);
    set_display(hidden ? Display::None : Display::Flex);
    set_enabled(!hidden);
}

void ConfigOptionElement::process_event(const Event& event) {
    if (event.type == EventType::Focus && std::get<EventFocus>(event.payload).active) {
        on_hover_(option_id_);
        scroll_into_view(false);
    } else if (event.type == EventType::Hover && std::get<EventHover>(event.payload).active) {
        on_hover_(option_id_);
    }
}

ConfigOptionEnum::ConfigOptionEnum(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                                   zarnik::config::Config& config, OptionChangeCallback on_change,
                                   OptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    ContextId context = get_current_context();
    auto* line = context.create_element<Element>(this, 0u, "div", false);
    line->set_display(Display::Flex);
    line->set_flex_direction(FlexDirection::Row);
    line->set_align_items(AlignItems::Center);
    line->set_justify_content(JustifyContent::FlexStart);
    line->set_width(100, Unit::Percent);
    line->set_gap(12, Unit::Dp);
    name_label_->set_margin_bottom(4, Unit::Dp);
    radio_ = context.create_element<Radio>(line);
    radio_->set_focus_callback(hover_on_focus());
    radio_->add_index_changed_callback([this](uint32_t position) {
        const auto& choices = data().choices;
        if (position < choices.size()) {
            report(choices[position].value);
        }
    });
    description_label_ = context.create_element<Label>(line, "", 6);
    description_label_->set_color_theme(theme::Primary, -1);
    for (const auto& choice : data().choices) radio_->add_option(choice.name);
    refresh_value();
    update_description();
    update_enum_disabled();
}

const zarnik::config::ConfigOptionEnum& ConfigOptionEnum::data() const {
    return std::get<zarnik::config::ConfigOptionEnum>(option().data);
}

void ConfigOptionEnum::refresh_value() {
    auto value = std::get<uint32_t>(shown_value());
    const auto& choices = data().choices;
    uint32_t position = 0;
    while (position < choices.size() && choices[position].value != value) ++position;
    radio_->set_index(position);
}

void ConfigOptionEnum::update_description() { description_label_->set_text(config_.get_option_description(option_index_)); }

void ConfigOptionEnum::update_enum_disabled() {
    const auto& options = radio_->get_options();
    if (options.empty()) {
        return;
    }
    bool disabled = config_.is_option_disabled(option_index_);
    for (uint32_t position = 0; position < options.size(); ++position) {
        options[position]->set_enabled(!disabled && !config_.is_enum_value_disabled(option_index_, position));
    }
}

ConfigOptionNumber::ConfigOptionNumber(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                                       zarnik::config::Config& config, OptionChangeCallback on_change,
                                       OptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    const auto& number = std::get<zarnik::config::ConfigOptionNumber>(option().data);
    slider_ = get_current_context().create_element<Slider>(this, number.percent ? SliderType::Percent
                                                                                  : SliderType::Double);
    slider_->set_width(100, Unit::Percent);
    slider_->set_max_width(512, Unit::Dp);
    slider_->set_min_value(number.min);
    slider_->set_max_value(number.max);
    slider_->set_step_value(number.step);
    slider_->set_precision(number.precision);
    slider_->add_value_changed_callback([this](double value) { report(value); });
    slider_->set_focus_callback(hover_on_focus());
    refresh_value();
    refresh_disabled();
}

void ConfigOptionNumber::refresh_value() { slider_->set_value(std::get<double>(shown_value())); }

void ConfigOptionNumber::refresh_disabled() { set_enabled(!config_.is_option_disabled(option_index_)); }

ConfigOptionString::ConfigOptionString(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                                       zarnik::config::Config& config, OptionChangeCallback on_change,
                                       OptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    name_label_->set_margin_bottom(4, Unit::Dp);
    text_input_ = get_current_context().create_element<TextInput>(this, true);
    text_input_->set_width(100, Unit::Percent);
    text_input_->set_max_width(100, Unit::Percent);
    refresh_value();
    text_input_->add_text_changed_callback([this](const std::string& text) { report(text); });
    text_input_->set_focus_callback(hover_on_focus());
}

void ConfigOptionString::refresh_value() { text_input_->set_text(std::get<std::string>(shown_value())); }

void ConfigOptionString::refresh_disabled() { text_input_->set_enabled(!config_.is_option_disabled(option_index_)); }

ConfigOptionBool::ConfigOptionBool(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                                   zarnik::config::Config& config, OptionChangeCallback on_change,
                                   OptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    name_label_->set_margin_bottom(4, Unit::Dp);
    toggle_ = get_current_context().create_element<Toggle>(this, false);
    refresh_value();
    toggle_->add_checked_callback([this](bool checked) { report(checked); });
}

void ConfigOptionBool::refresh_value() { toggle_->set_checked(std::get<bool>(shown_value())); }

void ConfigOptionBool::refresh_disabled() { toggle_->set_enabled(!config_.is_option_disabled(option_index_)); }

} // namespace zarnikui
