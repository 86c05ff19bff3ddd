#pragma once
// Element events: what an element hears of its engine element (clicks, focus, hover, drags,
// value changes, arrow keys, mouse buttons, menu keys) and of the framework (its enabled state
// changed; the context's update pass), and the UI event queue through which mod callbacks
// learn of them.
//
// Every element event is delivered in two ways, in this order: one record per mod callback
// registered on the element onto the UI event queue, then the element's own process_event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "zarnikui/core/handles.hpp"
#include "zarnikui/core/menu_keys.hpp"
#include "zarnikui/core/style.hpp"

namespace zarnikui {

// An element's event mask holds bit n for the kind of value n. Update is delivered whatever
// the mask holds.
enum class EventType : uint32_t {
    None = 0, Click = 1, Focus = 2, Hover = 3, Enable = 4, Drag = 5, Text = 6, Update = 7, Navigate = 8,
    MouseButton = 9, MenuAction = 10,
};
constexpr uint32_t event_mask(EventType type) { return 1u << uint32_t(type); }

enum class DragPhase : uint32_t { Start = 1, Move = 2, End = 3 };
enum class MouseButton : uint32_t { Left = 0, Right = 1, Middle = 2 };

struct EventClick { float x, y; };
struct EventFocus { bool active; };
struct EventHover { bool active; };
struct EventEnable { bool active; };  // true: enabled
struct EventDrag { float x, y; DragPhase phase; };
struct EventText { std::string text; };
struct EventNavigate { NavDirection direction; };
struct EventMouseButton { float x, y; MouseButton button; bool pressed; };
struct EventMenuAction { MenuAction action; };
struct EventUpdate {};

// The payload alternatives in this order; the index is part of each queue record (Update is
// kind 7 but payload 9).
using EventPayload = std::variant<EventClick, EventFocus, EventHover, EventEnable, EventDrag, EventText,
                                  EventNavigate, EventMouseButton, EventMenuAction, EventUpdate>;

struct Event {
    EventType type = EventType::None;
    EventPayload payload;
};

// A mod's callback on an element: the context open when it was registered, the callback's
// address in the mod's code and the value handed back to it.
struct ModCallback {
    ContextId context;
    uint32_t callback = 0;
    uint32_t userdata = 0;
};

// One queued element event for one mod callback; self-contained (its text is its own copy).
struct UiEventRecord {
    ResourceId element;
    Event event;
    ModCallback callback;
};

// The queue takes at most this many records: until the mod interface drains it, the oldest
// records make room, and the first record dropped says so once on standard output.
inline constexpr std::size_t ui_event_queue_limit = 16384;

// Any thread; never blocks.
void queue_ui_event(ResourceId element, const Event& event, const ModCallback& callback);
// Takes the oldest record; false when the queue is empty. For the mod interface and tests.
bool take_ui_event(UiEventRecord& out);
std::size_t ui_event_queue_size();

} // namespace zarnikui
