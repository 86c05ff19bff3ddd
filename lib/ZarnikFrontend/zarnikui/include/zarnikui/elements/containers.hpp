#pragma once
// Building blocks of layout: a flex box, a box that fills its parent and scrolls along one
// axis, a border drawn around (or inside) its parent without taking part in layout or mouse
// input, and the pulsing focus ring that shows while its parent has the "focus" look.
#include <cstdint>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Container : public Element {
public:
    Container(ResourceId id, Element* parent, FlexDirection direction, JustifyContent justify, uint32_t events);
    std::string_view get_type_name() const override { return "Container"; }
};

enum class ScrollDirection : uint32_t { Horizontal = 0, Vertical = 1 };

class ScrollContainer : public Element {
public:
    // Any other direction fills the parent and scrolls neither way.
    ScrollContainer(ResourceId id, Element* parent, ScrollDirection direction);
    std::string_view get_type_name() const override { return "ScrollContainer"; }
};

class PseudoBorder : public Element {
public:
    // A width of 0 or less takes the theme's border width. Outside (`inside` false) the border
    // stands `gap` dp off the parent's edges. Colour and radius are the owner's.
    PseudoBorder(ResourceId id, Element* parent, bool inside, float width, float gap);
    std::string_view get_type_name() const override { return "PseudoBorder"; }
};

class FocusBorder : public PseudoBorder {
public:
    // A 2.2 dp ring 4.4 dp outside the parent (6.6 dp when wide), invisible until the parent's
    // "focus" look is on. It checks at every update pass for as long as it exists.
    FocusBorder(ResourceId id, Element* parent, bool wide);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "FocusBorder"; }
};

// The reactions of most controls to their events.
// Enable: the "disabled" look, and the pointer cursor and focusability only while enabled.
void apply_enabled_state(Element& element, bool enabled);
// Hover: the "hover" look only while enabled (a disabled control turns it off, never on).
void set_hover_look(Element& element, bool hovered);
// Focus: the "focus" look; gaining focus queues an update, which starts the focus pulse.
void set_focus_look(Element& element, bool focused);
// Update: while the "focus" look is on, its text colour takes the pulse colour (returned through
// `pulse`), the element's looks are applied again and the next update is queued; false without
// focus, which ends the pulse.
bool pulse_focus_text(Element& element, Style& focus_look, Color* pulse = nullptr);

} // namespace zarnikui
