#include "zarnikui/elements/select.hpp"

#include <cstdio>

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

constexpr uint32_t option_events = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                   event_mask(EventType::Hover) | event_mask(EventType::Enable);
constexpr uint32_t select_events = option_events | event_mask(EventType::Text);
constexpr float bw = theme::border_width;

} // namespace

Option::Option(ResourceId id, Element* parent, SelectOption option)
    : Element(id, parent, option_events, "option", false), option_(std::move(option)) {
    set_input_text(option_.value);
    set_position(Position::Relative);
    auto* label = get_current_context().create_element<Label>(this, option_.text, LabelStyle(6));
    label->set_padding_left(8, Unit::Dp);
    set_border_left_width(4, Unit::Dp);
    set_border_left_color_theme(theme::Transparent, -1);
    set_color_theme(theme::TextDim, -1);
    set_padding(12, Unit::Dp);
    set_height_auto();
    set_width_auto();
    set_overflow(Overflow::Hidden);
    set_min_width(128, Unit::Dp);
    set_typography(6);
    set_background_color_theme(theme::Transparent, -1);
    set_cursor(Cursor::Pointer);
    for (Style* look : {&hover_style_, &focus_style_}) {
        look->set_color_theme(theme::TextActive, -1);
        look->set_background_color_theme(theme::Elevated, -1);
        look->set_border_left_color_theme(theme::Elevated, -1);
    }
    disabled_style_.set_color_theme(theme::TextDim, 128);
    disabled_style_.set_background_color_theme(theme::Transparent, -1);
    disabled_style_.set_border_left_color_theme(theme::Transparent, -1);
    disabled_style_.set_cursor(Cursor::None);
    active_style_.set_border_left_color_theme(theme::PrimaryL, -1);
    active_style_.set_color_theme(theme::PrimaryL, -1);
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    add_style(&active_style_, "active");
}

void Option::set_active(bool active) {
    active_ = active;
    set_style_enabled("active", active);
}

void Option::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Hover: {
        std::printf("Option hovered: %s\n", option_.text.c_str());
        set_hover_look(*this, std::get<EventHover>(event.payload).active);
        break;
    }
    case EventType::Focus:
        set_style_enabled("focus", std::get<EventFocus>(event.payload).active);
        break;
    case EventType::Enable:
        apply_enabled_state(*this, std::get<EventEnable>(event.payload).active);
        break;
    default:
        break;
    }
}

Select::Select(ResourceId id, Element* parent, std::vector<SelectOption> options, std::string initial_value)
    : Element(id, parent, select_events, "select", false), initial_value_(std::move(initial_value)),
      options_(std::move(options)) {
    ContextId context = get_current_context();
    wrapper_ = context.create_element<Element>(parent, 0u, "div", false);
    set_parent(wrapper_);
    wrapper_->set_display(Display::Block);
    wrapper_->set_height(48, Unit::Dp);
    wrapper_->set_width(100, Unit::Percent);
    wrapper_->set_position(Position::Relative);

    auto* ring = context.create_element<FocusBorder>(wrapper_, true);
    ring->set_border_radius(4 * bw + theme::border_radius_md, Unit::Dp);

    set_display(Display::Block);
    set_text_align(TextAlign::Left);
    set_position(Position::Relative);
    set_padding_right(16, Unit::Dp);
    set_padding_left(16, Unit::Dp);
    set_height(48, Unit::Dp);
    set_width(100, Unit::Percent);
    set_min_width(192, Unit::Dp);
    set_border_width(bw, Unit::Dp);
    set_border_radius(12, Unit::Dp);
    set_border_color_theme(theme::ElevatedBorder, -1);
    set_typography(7);
    set_focus(Focus::Auto);
    set_color_theme(theme::Text, -1);
    set_background_color_theme(theme::Transparent, -1);
    set_cursor(Cursor::Pointer);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Right);
    set_nav_auto(NavDirection::Down);
    set_nav_auto(NavDirection::Left);

    hover_style_.set_color_theme(theme::TextActive, -1);
    hover_style_.set_background_color_theme(theme::Elevated, -1);
    hover_style_.set_border_color_theme(theme::ElevatedBorder, -1);
    focus_style_.set_color_theme(theme::TextActive, -1);
    focus_style_.set_background_color_theme(theme::Elevated, -1);
    focus_style_.set_border_color_theme(theme::ElevatedBorderHard, -1);
    int32_t border_alpha = theme::get_color(theme::ElevatedBorder)->a;
    for (Style* look : {&disabled_style_, &disabled_hover_style_}) {
        look->set_color_theme(theme::TextDim, 128);
        look->set_background_color_theme(theme::Transparent, -1);
        look->set_border_color_theme(theme::ElevatedBorder, border_alpha);
        look->set_cursor(Cursor::None);
    }
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    add_style_for_pseudo_classes(&disabled_hover_style_, {"disabled", "hover"});
    wrapper_->add_style(&wrapper_focus_style_, "focus");

    Element box = get_select_child("selectbox");
    box.set_margin_top(4, Unit::Dp);
    box.set_width_auto();
    box.set_padding_top(8, Unit::Dp);
    box.set_padding_bottom(8, Unit::Dp);
    box.set_background_color_theme(theme::Background3, -1);
    box.set_border_width(bw, Unit::Dp);
    box.set_border_radius(8, Unit::Dp);
    box.set_border_color_theme(theme::BorderSoft, -1);
    Element value = get_select_child("selectvalue");
    value.set_display(Display::Block);
    value.set_position(Position::Absolute);
    value.set_top(50, Unit::Percent);
    value.set_left(16, Unit::Dp);
    value.set_width_auto();
    value.set_height_auto();
    value.set_translate_2D(0, -50, Unit::Percent);
    get_select_child("selectarrow").set_display(Display::None);

    rebuild_options();

    caret_ = context.create_element<Svg>(wrapper_, "icons/Caret.svg");
    caret_->set_display(Display::Block);
    caret_->set_position(Position::Absolute);
    caret_->set_top(50, Unit::Percent);
    caret_->set_right(16, Unit::Dp);
    caret_->set_translate_2D(0, -50, Unit::Percent);
    caret_->set_width(24, Unit::Dp);
    caret_->set_height(24, Unit::Dp);
    caret_->set_color_theme(theme::TextDim, -1);
    caret_->set_pointer_events(PointerEvents::None);
}

Select::~Select() { change_callbacks_.clear(); }

void Select::rebuild_options() {
    clear_children();
    option_elements_.clear();
    ContextId context = get_current_context();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        auto* option = context.create_element<Option>(this, options_[i]);
        option_elements_.push_back(option);
        if (!initial_value_.empty() && initial_value_ == options_[i].value) {
            set_select_value(initial_value_);
            index_ = int32_t(i);
            option->set_active(true);
        }
    }
}

void Select::set_option_enabled(int32_t index, bool enabled) {
    if (index < 0 || std::size_t(index) >= option_elements_.size()) {
        return;
    }
    option_elements_[std::size_t(index)]->set_enabled(enabled);
}

bool Select::is_open() const { return get_select_child("selectvalue").is_rml_pseudo_class_set("checked"); }

void Select::close() {
    if (is_open()) {
        if (uiengine::Element* base = get_base()) {
            base->Click();
        }
    }
}

void Select::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        bool active = std::get<EventFocus>(event.payload).active;
        set_style_enabled("focus", active);
        wrapper_->set_style_enabled("focus", active);
        if (focus_callback_) focus_callback_(active);
        break;
    }
    case EventType::Hover:
        set_hover_look(*this, std::get<EventHover>(event.payload).active);
        break;
    case EventType::Enable:
        apply_enabled_state(*this, std::get<EventEnable>(event.payload).active);
        break;
    case EventType::Text: {
        const std::string& value = std::get<EventText>(event.payload).text;
        std::size_t n = std::min(options_.size(), option_elements_.size());
        if (n == 0) {
            return;
        }
        int32_t matched = -1;
        for (std::size_t i = 0; i < n; ++i) {
            bool match = options_[i].value == value;
            option_elements_[i]->set_active(match);
            if (match) {
                matched = int32_t(i);
            }
        }
        if (matched < 0) {
            return;
        }
        index_ = matched;
        for (auto& callback : change_callbacks_) callback(options_[std::size_t(matched)], uint32_t(matched));
        break;
    }
    case EventType::Update: {
        bool open = is_open();
        if (open != open_) {
            open_ = open;
            caret_->set_rotate_2D(open ? 180.0f : 0.0f);
        }
        queue_update();
        break;
    }
    default:
        break;
    }
}

} // namespace zarnikui
