#include "zarnikui/elements/text_input.hpp"

#include <cmath>

#include "ozarur/clock.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {
constexpr float bw = theme::border_width;
}

TextInput::TextInput(ResourceId id, Element* parent, bool text)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Text), "input", false) {
    if (!text) {
        set_attribute("type", "password");
    }
    set_min_width(60, Unit::Dp);
    set_border_color_theme(theme::TextA50, -1);
    set_border_width(bw, Unit::Dp);
    set_padding(8 - bw, Unit::Dp);
    set_border_radius(theme::border_radius_sm, Unit::Dp);
    set_focus(Focus::Auto);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_tab_index_auto();
    focus_style_.set_border_color_theme(theme::Primary, -1);
    add_style(&focus_style_, "focus");
}

TextInput::~TextInput() {
    focus_callback_ = nullptr;
    text_changed_callbacks_.clear();
}

void TextInput::set_text(std::string_view text) {
    text_ = text;
    set_attribute("value", text_);
}

void TextInput::process_event(const Event& event) {
    if (event.type == EventType::Focus) {
        bool active = std::get<EventFocus>(event.payload).active;
        if (focus_callback_) {
            focus_callback_(active);
        }
        set_style_enabled("focus", active);
    } else if (event.type == EventType::Text) {
        text_ = std::get<EventText>(event.payload).text;
        for (auto& callback : text_changed_callbacks_) callback(text_);
    }
}

namespace {

struct ToggleSize {
    float width, height, knob, unchecked_left, checked_left;
};
constexpr ToggleSize large_size{144, 72, 56, 8, 80};
constexpr ToggleSize small_size{64, 36, 24, 6, 34};

enum Look { Hover, FocusLook, Disabled, Checked, HoverChecked, FocusChecked, DisabledChecked };
enum Part { ToggleBody, Border, Knob };

} // namespace

Toggle::Toggle(ResourceId id, Element* parent, bool large)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "button", false),
      large_(large) {
    const ToggleSize& size = large ? large_size : small_size;
    for (auto& part : looks_) {
        for (auto& look : part) look = std::make_unique<Style>(ResourceId{});
    }
    auto register_looks = [this](Element& element, Part part) {
        auto& l = looks_[part];
        element.add_style(l[Hover].get(), "hover");
        element.add_style(l[FocusLook].get(), "focus");
        element.add_style(l[Disabled].get(), "disabled");
        element.add_style(l[Checked].get(), "checked");
        element.add_style_for_pseudo_classes(l[HoverChecked].get(), {"hover", "checked"});
        element.add_style_for_pseudo_classes(l[FocusChecked].get(), {"focus", "checked"});
        element.add_style_for_pseudo_classes(l[DisabledChecked].get(), {"disabled", "checked"});
    };

    set_nav_auto_all();
    set_position(Position::Relative);
    set_width(size.width, Unit::Dp);
    set_height(size.height, Unit::Dp);
    set_border_radius(size.height / 2, Unit::Dp);
    set_opacity(0.9f);
    set_cursor(Cursor::Pointer);
    set_background_color_theme(theme::Transparent, -1);
    register_looks(*this, ToggleBody);

    ContextId context = get_current_context();
    focus_border_ = context.create_element<FocusBorder>(this, false);
    focus_border_->set_border_radius((size.height + 8 * bw) / 2, Unit::Dp);
    pseudo_border_ = context.create_element<PseudoBorder>(this, true, bw, 0.0f);
    pseudo_border_->set_border_radius((size.height - 2 * bw) / 2, Unit::Dp);
    register_looks(*pseudo_border_, Border);

    knob_ = context.create_element<Element>(this, 0u, "div", false);
    knob_->set_position(Position::Absolute);
    knob_->set_top(50, Unit::Percent);
    knob_->set_translate_2D(0, -50, Unit::Percent);
    knob_->set_width(size.knob, Unit::Dp);
    knob_->set_height(size.knob, Unit::Dp);
    knob_->set_border_radius(size.knob / 2, Unit::Dp);
    register_looks(*knob_, Knob);

    apply_colors();
    set_checked_internal(false, false, true, false);
}

Toggle::~Toggle() { checked_callbacks_.clear(); }

ToggleColors Toggle::get_unchecked_colors() const {
    return {theme::BW50, theme::WhiteA5, theme::TextDim, theme::TextDim};
}

ToggleColors Toggle::get_checked_colors() const {
    return {theme::Primary, theme::PrimaryA30, theme::Primary, theme::PrimaryD};
}

void Toggle::apply_colors() {
    ToggleColors u = get_unchecked_colors();
    ToggleColors c = get_checked_colors();
    auto& t = looks_[ToggleBody];
    auto& b = looks_[Border];
    auto& k = looks_[Knob];
    set_border_color_theme(u.border, -1);
    pseudo_border_->set_border_color_theme(u.border, -1);
    knob_->set_background_color_theme(u.knob, -1);
    for (Look look : {Hover, FocusLook}) {
        t[look]->set_border_color_theme(u.border, -1);
        t[look]->set_background_color_theme(u.background, -1);
        b[look]->set_border_color_theme(u.border, -1);
    }
    for (Look look : {HoverChecked, FocusChecked}) {
        t[look]->set_border_color_theme(c.border, -1);
        t[look]->set_background_color_theme(c.background, -1);
        b[look]->set_border_color_theme(c.border, -1);
    }
    t[Disabled]->set_border_color_theme(u.border, 128);
    b[Disabled]->set_border_color_theme(u.border, 128);
    k[Disabled]->set_background_color_theme(u.knob_disabled, 128);
    t[Checked]->set_border_color_theme(c.border, -1);
    b[Checked]->set_border_color_theme(c.border, -1);
    k[Checked]->set_background_color_theme(c.knob, -1);
    t[DisabledChecked]->set_border_color_theme(c.border, 128);
    b[DisabledChecked]->set_border_color_theme(c.border, 128);
    k[DisabledChecked]->set_background_color_theme(c.knob_disabled, 128);
}

float Toggle::target_position() const {
    const ToggleSize& size = large_ ? large_size : small_size;
    return checked_ ? size.checked_left : size.unchecked_left;
}

void Toggle::set_part_looks(std::string_view name, bool enabled) {
    set_style_enabled(name, enabled);
    pseudo_border_->set_style_enabled(name, enabled);
    knob_->set_style_enabled(name, enabled);
}

void Toggle::set_checked_internal(bool checked, bool animate, bool force, bool notify) {
    if (!force && checked_ == checked) {
        return;
    }
    checked_ = checked;
    if (animate) {
        last_update_time_ = ozarur::current_time_ns();
        queue_update();
    } else {
        knob_position_ = target_position();
    }
    knob_->set_left(knob_position_, Unit::Dp);
    if (notify) {
        for (auto& callback : checked_callbacks_) callback(checked);
    }
    set_part_looks("checked", checked);
}

void Toggle::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            set_checked_internal(!checked_, true, false, true);
        }
        break;
    case EventType::Hover:
        set_part_looks("hover", std::get<EventHover>(event.payload).active && is_enabled());
        break;
    case EventType::Focus:
        set_part_looks("focus", std::get<EventFocus>(event.payload).active);
        if (focus_callback_) focus_callback_(std::get<EventFocus>(event.payload).active);
        break;
    case EventType::Enable: {
        bool enabled = std::get<EventEnable>(event.payload).active;
        set_part_looks("disabled", !enabled);
        set_cursor(enabled ? Cursor::Pointer : Cursor::None);
        set_focus(enabled ? Focus::Auto : Focus::None);
        break;
    }
    case EventType::Update: {
        uint64_t now = ozarur::current_time_ns();
        double dt = now > last_update_time_ ? double(now - last_update_time_) / 1e9 : 0.0;
        last_update_time_ = now;
        float target = target_position();
        float limit = float(knob_speed * dt);
        knob_position_ += std::clamp(target - knob_position_, -limit, limit);
        if (std::fabs(target - knob_position_) < 0.0001f) {
            knob_position_ = target;
            knob_->set_left(knob_position_, Unit::Dp);
        } else {
            knob_->set_left(knob_position_, Unit::Dp);
            queue_update();
        }
        break;
    }
    default:
        break;
    }
}

} // namespace zarnikui
