#include "zarnikui/elements/clickable.hpp"

#include "zarnikui/elements/containers.hpp"

namespace zarnikui {

namespace {
constexpr uint32_t clickable_events = event_mask(EventType::Click) | event_mask(EventType::Hover) |
                                      event_mask(EventType::Enable) | event_mask(EventType::MouseButton);
}

Clickable::Clickable(ResourceId id, Element* parent, bool draggable)
    : Element(id, parent, clickable_events | (draggable ? event_mask(EventType::Drag) : 0), "div", false) {
    set_cursor(Cursor::Pointer);
    if (draggable) {
        set_drag(Drag::Drag);
    }
}

Clickable::~Clickable() {
    dragged_callbacks_.clear();
    pressed_callbacks_.clear();
    clicked_callbacks_.clear();
}

void Clickable::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            const auto& click = std::get<EventClick>(event.payload);
            for (auto& callback : clicked_callbacks_) callback(click.x, click.y);
        }
        break;
    case EventType::Hover:
        set_hover_look(*this, std::get<EventHover>(event.payload).active);
        break;
    case EventType::Enable:
        apply_enabled_state(*this, std::get<EventEnable>(event.payload).active);
        break;
    case EventType::Drag:
        if (is_enabled()) {
            const auto& drag = std::get<EventDrag>(event.payload);
            for (auto& callback : dragged_callbacks_) callback(drag.x, drag.y, drag.phase);
        }
        break;
    case EventType::MouseButton:
        if (is_enabled()) {
            const auto& press = std::get<EventMouseButton>(event.payload);
            if (press.button == MouseButton::Left && press.pressed) {
                for (auto& callback : pressed_callbacks_) callback(press.x, press.y);
            }
        }
        break;
    default:
        break;
    }
}

} // namespace zarnikui
