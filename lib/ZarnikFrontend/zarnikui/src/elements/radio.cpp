#include "zarnikui/elements/radio.hpp"

#include <cmath>

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

constexpr uint32_t option_events = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                   event_mask(EventType::Hover) | event_mask(EventType::Enable) |
                                   event_mask(EventType::Update) | event_mask(EventType::MouseButton);
constexpr uint32_t radio_events =
    event_mask(EventType::Focus) | event_mask(EventType::Enable) | event_mask(EventType::Update);

void mark_checked(RadioOption& option, bool checked) {
    option.set_style_enabled("checked", checked);
    option.set_nav_preferred(checked);
}

} // namespace

RadioOption::RadioOption(ResourceId id, Element* parent, std::string_view text, uint32_t index)
    : Element(id, parent, option_events, "label", true), index_(index) {
    set_nav_auto_all();
    set_text(text);
    set_cursor(Cursor::Pointer);
    set_typography(5);
    set_border_color_theme(theme::Text, 0);
    set_border_bottom_width(theme::border_width, Unit::Dp);
    set_color_theme(theme::TextInactive, -1);
    set_padding_top(8, Unit::Dp);
    set_padding_bottom(8 - theme::border_width, Unit::Dp);
    set_text_transform(TextTransform::Uppercase);
    set_height_auto();
    set_opacity(1);
    hover_style_.set_color_theme(theme::WhiteA80, -1);
    checked_style_.set_color_theme(theme::White, -1);
    checked_style_.set_border_color_theme(theme::Text, -1);
    focus_style_.set_border_color_theme(theme::SecondaryA80, -1);
    disabled_style_.set_color_theme(theme::TextInactive, -1);
    disabled_style_.set_opacity(0.5f);
    disabled_style_.set_cursor(Cursor::None);
    add_style(&hover_style_, "hover");
    add_style(&checked_style_, "checked");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
}

void RadioOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        pressed_callback_(index_);
        break;
    case EventType::Hover:
        set_style_enabled("hover", std::get<EventHover>(event.payload).active);
        break;
    case EventType::Focus: {
        bool active = std::get<EventFocus>(event.payload).active;
        set_focus_look(*this, active);
        focus_callback_(active);
        break;
    }
    case EventType::Enable:
        apply_enabled_state(*this, std::get<EventEnable>(event.payload).active);
        break;
    case EventType::Update:
        pulse_focus_text(*this, focus_style_);
        break;
    default:
        break;
    }
}

Radio::Radio(ResourceId id, Element* parent)
    : Container(id, parent, FlexDirection::Row, JustifyContent::FlexStart, radio_events) {
    set_gap(24, Unit::Dp);
    set_align_items(AlignItems::FlexStart);
    register_in_ancestor_group(NavLayout::Horizontal);
}

Radio::~Radio() {
    focus_callback_ = nullptr;
    index_changed_callbacks_.clear();
}

void Radio::add_option(std::string_view text) {
    auto index = uint32_t(options_.size());
    auto* option = get_current_context().create_element<RadioOption>(this, text, index);
    option->pressed_callback_ = [this](uint32_t i) {
        options_[i]->focus();
        set_index_internal(i, false, true);
    };
    option->focus_callback_ = [this](bool active) {
        if (focus_callback_) {
            focus_callback_(active);
        }
    };
    options_.push_back(option);
    if (index == 0) {
        mark_checked(*option, true);
        index_ = 0;
    } else {
        RadioOption* previous = options_[index - 1];
        previous->Style::set_nav(NavDirection::Right, *option);
        option->Style::set_nav(NavDirection::Left, *previous);
    }
}

void Radio::set_index(uint32_t index) { set_index_internal(index, false, false); }

void Radio::add_index_changed_callback(std::function<void(uint32_t)> callback) {
    index_changed_callbacks_.push_back(std::move(callback));
}

void Radio::set_index_internal(uint32_t index, bool force, bool notify) {
    if (index == index_ && !force) {
        return;
    }
    if (index_ < options_.size()) {
        mark_checked(*options_[index_], false);
    }
    if (index < options_.size()) {
        mark_checked(*options_[index], true);
    }
    index_ = index;
    if (notify) {
        for (auto& callback : index_changed_callbacks_) callback(index);
    }
}

void Radio::set_input_value(const InputValue& value) {
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        set_index(*u);
    } else if (const auto* f = std::get_if<float>(&value)) {
        set_index(uint32_t(int64_t(std::trunc(*f))));
    } else if (const auto* d = std::get_if<double>(&value)) {
        set_index(uint32_t(int64_t(std::trunc(*d))));
    }
}

template <typename Fn>
void Radio::forward_nav(NavDirection direction, Fn&& apply) {
    apply(static_cast<Style&>(*this));
    if (options_.empty()) {
        return;
    }
    switch (direction) {
    case NavDirection::Up:
    case NavDirection::Down:
        for (RadioOption* option : options_) apply(static_cast<Style&>(*option));
        break;
    case NavDirection::Right: apply(static_cast<Style&>(*options_.back())); break;
    case NavDirection::Left: apply(static_cast<Style&>(*options_.front())); break;
    }
}

void Radio::set_nav_auto(NavDirection direction) {
    forward_nav(direction, [&](Style& s) { s.Style::set_nav_auto(direction); });
}
void Radio::set_nav_none(NavDirection direction) {
    forward_nav(direction, [&](Style& s) { s.Style::set_nav_none(direction); });
}
void Radio::set_nav(NavDirection direction, const Element& target) {
    forward_nav(direction, [&](Style& s) { s.Style::set_nav(direction, target); });
}
void Radio::set_nav_manual(NavDirection direction, std::string_view selector) {
    forward_nav(direction, [&](Style& s) { s.Style::set_nav_manual(direction, selector); });
}

void Radio::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus:
        if (!options_.empty() && focus_callback_) {
            focus_callback_(std::get<EventFocus>(event.payload).active);
        }
        break;
    case EventType::Enable: {
        bool enabled = std::get<EventEnable>(event.payload).active;
        for (RadioOption* option : options_) option->set_enabled(enabled);
        break;
    }
    default:
        break;
    }
}

} // namespace zarnikui
