#include "zarnikui/elements/containers.hpp"

#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

Container::Container(ResourceId id, Element* parent, FlexDirection direction, JustifyContent justify,
                     uint32_t events)
    : Element(id, parent, events, "div", false) {
    set_display(Display::Flex);
    set_flex_direction(direction);
    set_justify_content(justify);
}

ScrollContainer::ScrollContainer(ResourceId id, Element* parent, ScrollDirection direction)
    : Element(id, parent, 0, "div", false) {
    set_flex_with_basis(1, 1, 100, Unit::Percent);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    if (direction == ScrollDirection::Vertical) {
        set_max_height(100, Unit::Percent);
        set_overflow_y(Overflow::Auto);
    } else if (direction == ScrollDirection::Horizontal) {
        set_max_width(100, Unit::Percent);
        set_overflow_x(Overflow::Auto);
    }
}

PseudoBorder::PseudoBorder(ResourceId id, Element* parent, bool inside, float width, float gap)
    : Element(id, parent, 0, "div", false) {
    if (width > 0) {
        set_border_width(width, Unit::Dp);
    } else {
        width = theme::border_width;
        set_border_width(width, Unit::Dp);
    }
    set_position(Position::Absolute);
    set_pointer_events(PointerEvents::None);
    set_inset(inside ? width : -(width + gap), Unit::Dp);
}

namespace {
constexpr float focus_ring_width = 2 * theme::border_width;
}

FocusBorder::FocusBorder(ResourceId id, Element* parent, bool wide)
    : PseudoBorder(id, parent, false, focus_ring_width, wide ? 2 * focus_ring_width : focus_ring_width) {
    set_border_color_theme(theme::PrimaryL, 0);
}

void FocusBorder::process_event(const Event& event) {
    if (event.type != EventType::Update) {
        return;
    }
    if (parent_ != nullptr && parent_->is_style_enabled("focus")) {
        set_border_color(pulse_theme_color(750));
    } else {
        set_border_color_theme(theme::PrimaryL, 0);
    }
    queue_update();
}

void apply_enabled_state(Element& element, bool enabled) {
    element.set_style_enabled("disabled", !enabled);
    element.set_cursor(enabled ? Cursor::Pointer : Cursor::None);
    element.set_focus(enabled ? Focus::Auto : Focus::None);
}

void set_hover_look(Element& element, bool hovered) {
    element.set_style_enabled("hover", hovered && element.is_enabled());
}

void set_focus_look(Element& element, bool focused) {
    element.set_style_enabled("focus", focused);
    if (focused) {
        element.queue_update();
    }
}

bool pulse_focus_text(Element& element, Style& focus_look, Color* pulse) {
    if (!element.is_style_enabled("focus")) {
        return false;
    }
    Color colour = pulse_theme_color(750);
    focus_look.set_color(colour);
    if (pulse != nullptr) {
        *pulse = colour;
    }
    element.apply_styles();
    element.queue_update();
    return true;
}

} // namespace zarnikui
