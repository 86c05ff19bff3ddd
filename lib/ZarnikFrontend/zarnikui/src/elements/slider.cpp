#include "zarnikui/elements/slider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "uiengine/event.hpp"
#include "uiengine/input.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/clickable.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

constexpr uint32_t slider_events = event_mask(EventType::Focus) | event_mask(EventType::Enable) |
                                   event_mask(EventType::Update) | event_mask(EventType::Navigate);

// Toward zero, saturated at the ends of int32 (NaN gives 0).
int32_t truncate_to_int(double v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(v);
}

double clamp_between(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

} // namespace

Slider::Slider(ResourceId id, Element* parent, SliderType type)
    : Element(id, parent, slider_events, "div", false), type_(type) {
    set_cursor(Cursor::Pointer);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_text_align(TextAlign::Left);
    set_min_width(120, Unit::Dp);
    set_nav_auto_all();
    set_nav_none(NavDirection::Left);
    set_nav_none(NavDirection::Right);

    ContextId context = get_current_context();
    value_label_ = context.create_element<Label>(this, "0", LabelStyle::Normal);
    value_label_->set_margin_right(20, Unit::Dp);
    value_label_->set_min_width(60, Unit::Dp);
    value_label_->set_max_width(60, Unit::Dp);

    auto pointer = [this](float x, float) { pointer_at(x); };
    auto drag = [this](float x, float, DragPhase) { pointer_at(x); };
    track_area_ = context.create_element<Clickable>(this, true);
    track_area_->set_flex_grow(1);
    track_area_->set_flex_shrink(0);
    track_area_->add_pressed_callback(pointer);
    track_area_->add_dragged_callback(drag);

    track_bar_ = context.create_element<Clickable>(track_area_, true);
    track_bar_->set_width(100, Unit::Percent);
    track_bar_->set_height(2, Unit::Dp);
    track_bar_->set_margin_top(8, Unit::Dp);
    track_bar_->set_background_color_theme(theme::WhiteA30, -1);
    track_bar_->add_pressed_callback(pointer);
    track_bar_->add_dragged_callback(drag);

    handle_ = context.create_element<Clickable>(track_bar_, true);
    handle_->set_position(Position::Relative);
    handle_->set_width(16, Unit::Dp);
    handle_->set_height(16, Unit::Dp);
    handle_->set_margin_top(-7, Unit::Dp);
    handle_->set_margin_right(-8, Unit::Dp);
    handle_->set_margin_left(-8, Unit::Dp);
    handle_->set_background_color_theme(theme::TextDim, -1);
    handle_->set_border_radius(theme::border_radius_sm, Unit::Dp);
    handle_->add_pressed_callback([this](float, float) { focus(); });
    handle_->add_dragged_callback(drag);
    handle_->set_cursor(Cursor::Pointer);

    set_value_internal(value_, true, false);
}

Slider::~Slider() {
    focus_callback_ = nullptr;
    value_changed_callbacks_.clear();
}

void Slider::set_value(double value) { set_value_internal(value, false, false); }

void Slider::set_input_value(const InputValue& value) {
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        set_value(double(*u));
    } else if (const auto* f = std::get_if<float>(&value)) {
        set_value(double(*f));
    } else if (const auto* d = std::get_if<double>(&value)) {
        set_value(*d);
    }
}

void Slider::set_value_internal(double x, bool force, bool notify) {
    if (step_value_ != 0) {
        // Rounded in floating point, half away from zero: a quotient that no integer type
        // holds stays as it is instead of overflowing.
        x = std::round(x / step_value_) * step_value_;
    }
    if (!force && x == value_) {
        return;
    }
    value_ = x;
    // A slider without a range (minimum equal to maximum) keeps its handle at the start.
    double span = max_value_ - min_value_;
    double r = span != 0 ? (x - min_value_) / span : 0;
    r = r == r ? clamp_between(r, 0, 1) : 0;
    handle_->set_left(float(r * 100), Unit::Percent);

    char text[32];
    switch (type_) {
    case SliderType::Double: std::snprintf(text, sizeof text, "%.*f", precision_, x); break;
    case SliderType::Percent: std::snprintf(text, sizeof text, "%d%%", truncate_to_int(x)); break;
    default: std::snprintf(text, sizeof text, "%d", truncate_to_int(x)); break;
    }
    value_label_->set_text(text);
    if (notify) {
        for (auto& callback : value_changed_callbacks_) callback(x);
    }
}

void Slider::step_by(double delta) {
    double next = clamp_between(value_ + delta, min_value_, max_value_);
    if (next != value_) {
        set_value_internal(next, false, true);
    }
}

void Slider::pointer_at(float x) {
    float width = track_area_->get_client_width();
    double r = width > 0 ? double(x - track_area_->get_absolute_left()) / width : 0;
    r = clamp_between(r, 0, 1);
    set_value_internal(min_value_ + (max_value_ - min_value_) * r, false, true);
    focus();
}

bool Slider::pre_process_event(uiengine::Event& event) {
    if (event.GetTargetElement() != get_base()) {
        return false;
    }
    int key = event.GetParameter<int>("key_identifier", 0);
    if (key != uiengine::Input::KI_LEFT && key != uiengine::Input::KI_RIGHT) {
        return false;
    }
    if (is_enabled()) {
        step_by(key == uiengine::Input::KI_LEFT ? -step_value_ : step_value_);
    }
    event.StopPropagation();
    return true;
}

void Slider::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Navigate: {
        NavDirection direction = std::get<EventNavigate>(event.payload).direction;
        if (direction == NavDirection::Right) {
            step_by(step_value_);
        } else if (direction == NavDirection::Left) {
            step_by(-step_value_);
        }
        break;
    }
    case EventType::Focus: {
        bool active = std::get<EventFocus>(event.payload).active;
        handle_->set_style_enabled("focus", active);
        if (active) {
            queue_update();
        }
        if (focus_callback_) {
            focus_callback_(active);
        }
        break;
    }
    case EventType::Enable: {
        bool enabled = std::get<EventEnable>(event.payload).active;
        set_cursor(enabled ? Cursor::Pointer : Cursor::None);
        set_focus(enabled ? Focus::Auto : Focus::None);
        handle_->set_background_color_theme(enabled ? theme::TextDim : theme::BW25, -1);
        break;
    }
    case EventType::Update:
        if (!is_enabled()) {
            handle_->set_background_color_theme(theme::BW25, -1);
        } else if (handle_->is_style_enabled("focus")) {
            handle_->set_background_color(pulse_theme_color(750));
            queue_update();
        } else {
            handle_->set_background_color_theme(theme::TextDim, -1);
        }
        break;
    default:
        break;
    }
}

} // namespace zarnikui
