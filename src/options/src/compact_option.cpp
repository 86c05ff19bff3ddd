#include <string>

#include "vessik/options/options_page.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/select.hpp"
#include "zarnikui/elements/slider.hpp"
#include "zarnikui/elements/text_input.hpp"
#include "zarnikui/theme/theme.hpp"

namespace vessik::ui {

using namespace zarnikui;
using zarnik::config::Config;
using zarnik::config::ConfigOptionType;
using zarnik::config::ConfigValue;

std::size_t option_index_of(const Config& config, const std::string& key);

namespace {

Element* control_box(ContextId context, Element* parent, float width, Unit unit) {
    auto* box = context.create_element<Element>(parent, 0u, "div", false);
    box->set_width(width, unit);
    box->set_flex_shrink(0);
    return box;
}

} // namespace

CompactOption::CompactOption(ResourceId id, Element* parent, Config* config, std::string key,
                             std::function<void(const std::string&, ConfigValue)> on_change,
                             std::function<void()> on_focus)
    : FocusRow(id, parent, std::move(on_focus)),
      config(config),
      key(std::move(key)),
      index(option_index_of(*config, this->key)),
      on_change(std::move(on_change)) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_gap(12, Unit::Dp);
    set_min_height(50, Unit::Dp);
    set_padding_top(1, Unit::Dp);
    set_padding_bottom(1, Unit::Dp);
    set_padding_left(4, Unit::Dp);
    set_padding_right(4, Unit::Dp);
    register_in_ancestor_group(NavLayout::Horizontal);

    ContextId context = get_current_context();
    const auto& option = config->get_option(index);
    name_block = context.create_element<Element>(this, 0u, "div", false);
    name_block->set_flex_grow(1);
    name_block->set_flex_shrink(1);
    name_label = context.create_element<Label>(name_block, option.name, 4);
    name_label->set_display(Display::Block);

    switch (option.type) {
    case ConfigOptionType::Enum: {
        note_label = context.create_element<Label>(name_block, "", 6);
        note_label->set_color_theme(theme::Primary, -1);
        note_label->set_display(Display::None);
        std::vector<SelectOption> choices;
        for (const auto& choice : std::get<zarnik::config::ConfigOptionEnum>(option.data).choices) {
            choices.push_back({choice.name, std::to_string(choice.value)});
        }
        Element* box = control_box(context, this, 216, Unit::Dp);
        auto* chosen = context.create_element<Select>(box, std::move(choices),
                                                      std::to_string(std::get<uint32_t>(shown_value())));
        chosen->set_tab_index_auto();
        chosen->add_change_callback([this](const SelectOption& picked, uint32_t) {
            uint32_t value = uint32_t(std::stoul(picked.value));
            if (value != std::get<uint32_t>(shown_value())) report(value);
        });
        select = chosen;
        break;
    }
    case ConfigOptionType::Number: {
        const auto& data = std::get<zarnik::config::ConfigOptionNumber>(option.data);
        Element* box = control_box(context, this, 216, Unit::Dp);
        auto* bar = context.create_element<Slider>(box, data.percent ? SliderType::Percent : SliderType::Double);
        bar->set_width(100, Unit::Percent);
        bar->set_min_value(data.min);
        bar->set_max_value(data.max);
        bar->set_step_value(data.step);
        bar->set_precision(data.precision);
        bar->add_value_changed_callback([this](double value) {
            // Any inequality counts, NaN included.
            if (!(value == std::get<double>(shown_value()))) report(value);
        });
        slider = bar;
        break;
    }
    case ConfigOptionType::String: {
        Element* box = control_box(context, this, 55, Unit::Percent);
        auto* input = context.create_element<TextInput>(box, true);
        input->set_width(100, Unit::Percent);
        input->add_text_changed_callback([this](const std::string& text) {
            if (text != std::get<std::string>(shown_value())) report(text);
        });
        text_input = input;
        break;
    }
    case ConfigOptionType::Bool: {
        auto* knob = context.create_element<Toggle>(this, false);
        knob->set_flex_shrink(0);
        knob->add_checked_callback([this](bool checked) {
            if (checked != std::get<bool>(shown_value())) report(checked);
        });
        toggle = knob;
        break;
    }
    }
    // The row's controls take the focus, not the row: each one tells the row.
    auto focused = [this](bool active) {
        if (!active) return;
        scroll_into_view(false);
        if (this->on_focus) this->on_focus();
    };
    if (toggle != nullptr) static_cast<Toggle*>(toggle)->set_focus_callback(focused);
    if (select != nullptr) static_cast<Select*>(select)->set_focus_callback(focused);
    if (slider != nullptr) static_cast<Slider*>(slider)->set_focus_callback(focused);
    if (text_input != nullptr) static_cast<TextInput*>(text_input)->set_focus_callback(focused);
    update_value();
    update_note();
    update_disabled();
    update_hidden();
}

ConfigValue CompactOption::shown_value() const {
    const std::string& id = key;
    return config->requires_confirmation() ? config->get_pending_option_value(id) : config->get_option_value(id);
}

void CompactOption::report(ConfigValue value) {
    if (on_change) on_change(key, std::move(value));
}

void CompactOption::update_value() {
    ConfigValue value = shown_value();
    if (toggle != nullptr) static_cast<Toggle*>(toggle)->set_checked(std::get<bool>(value));
    if (select != nullptr) select->set_select_value(std::to_string(std::get<uint32_t>(value)));
    if (slider != nullptr) static_cast<Slider*>(slider)->set_value(std::get<double>(value));
    if (text_input != nullptr) text_input->set_text(std::get<std::string>(value));
}

void CompactOption::update_note() {
    if (note_label == nullptr) {
        return;
    }
    std::string note = config->get_option_description(index);
    note_label->set_text(note);
    note_label->set_display(note.empty() ? Display::None : Display::Block);
}

void CompactOption::update_disabled() {
    bool disabled = config->is_option_disabled(index);
    name_label->set_color_theme(disabled ? theme::TextInactive : theme::Text, -1);
    for (Element* control : {toggle, slider, text_input, select}) {
        if (control != nullptr) control->set_enabled(!disabled);
    }
    update_choices();
}

void CompactOption::update_choices() {
    if (select == nullptr) {
        return;
    }
    auto* chosen = static_cast<Select*>(select);
    for (std::size_t i = 0; i < chosen->get_option_elements().size(); ++i) {
        chosen->set_option_enabled(int32_t(i), !config->is_enum_value_disabled(index, uint32_t(i)));
    }
}

void CompactOption::update_hidden() {
    bool hidden = config->is_option_hidden(index);
    set_display(hidden ? Display::None : Display::Flex);
    set_enabled(!hidden);
}

} // namespace vessik::ui
