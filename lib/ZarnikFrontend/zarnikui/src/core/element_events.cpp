// Element event dispatch: engine events become element events, delivered to the mod
// callbacks' queue records and then to process_event, with the event's context open.
#include <memory>
#include <string>

#include "uiengine/document.hpp"
#include "uiengine/input.hpp"
#include "zarnikui/core/document.hpp"
#include "zarnikui/core/element.hpp"
#include "zarnikui/core/ui_context.hpp"

namespace zarnikui {

namespace {

bool has(uint32_t mask, EventType type) { return (mask & event_mask(type)) != 0; }

} // namespace

void Element::register_event_listeners(uint32_t events) {
    events_enabled_ = events;
    uiengine::Element* base = get_base();
    if (base == nullptr) {
        return;
    }
    // Target and bubble phases: an element also hears the events of its descendants.
    auto listen = [&](const char* name) { base->AddEventListener(name, this, false); };
    if (has(events, EventType::Click)) {
        listen("click");
    }
    if (has(events, EventType::MouseButton)) {
        listen("mousedown");
        listen("mouseup");
    }
    if (has(events, EventType::Focus)) {
        listen("focus");
        listen("blur");
    }
    if (has(events, EventType::Hover)) {
        listen("mouseover");
        listen("mouseout");
    }
    if (has(events, EventType::Drag)) {
        listen("drag");
        listen("dragstart");
        listen("dragend");
    }
    if (has(events, EventType::Text)) {
        listen("change");
    }
    if (has(events, EventType::Navigate) || has(events, EventType::MenuAction)) {
        listen("keydown");
    }
}

void Element::handle_event(const Event& event) {
    for (const ModCallback& callback : callbacks_) {
        queue_ui_event(resource_id_, event, callback);
    }
    process_event(event);
}

void Element::ProcessEvent(uiengine::Event& engine_event) {
    // The thread's open context steps aside for the event's own, and comes back afterwards.
    ContextId previous = try_close_current_context();
    ContextId opened = ContextId::none();
    uiengine::Element* target = engine_event.GetTargetElement();
    uiengine::ElementDocument* document = target != nullptr ? target->GetOwnerDocument() : nullptr;
    if (ContextId context = find_context_for_document(document); !context.is_none()) {
        context.open();
        opened = context;
    }

    // A handler may destroy this element: nothing touches it once its token expired.
    std::weak_ptr<const char> alive = life_;
    auto deliver = [&](Event event) {
        if (!alive.expired()) {
            handle_event(event);
        }
    };
    const std::string& type = engine_event.GetType();
    float x = engine_event.GetParameter<float>("mouse_x", 0);
    float y = engine_event.GetParameter<float>("mouse_y", 0);

    if (type == "mousedown" || type == "mouseup") {
        int button = engine_event.GetParameter<int>("button", 3);
        if (button >= 0 && button < 3) {
            deliver({EventType::MouseButton, EventMouseButton{x, y, MouseButton(button), type == "mousedown"}});
        }
    } else if (type == "click") {
        deliver({EventType::Click, EventClick{x, y}});
    } else if (type == "drag") {
        deliver({EventType::Drag, EventDrag{x, y, DragPhase::Move}});
    } else if (type == "keydown") {
        auto key = uint8_t(engine_event.GetParameter<int>("key_identifier", 0));
        bool consumed = false;
        if (has(events_enabled_, EventType::Navigate)) {
            consumed = pre_process_event(engine_event);
            if (!consumed && key >= uiengine::Input::KI_LEFT && key <= uiengine::Input::KI_DOWN) {
                static constexpr NavDirection directions[4] = {NavDirection::Left, NavDirection::Up,
                                                               NavDirection::Right, NavDirection::Down};
                deliver({EventType::Navigate, EventNavigate{directions[key - uiengine::Input::KI_LEFT]}});
            }
        }
        if (!consumed && !alive.expired() && has(events_enabled_, EventType::MenuAction)) {
            if (MenuAction action = get_menu_action_for_key(key); action != MenuAction::None) {
                deliver({EventType::MenuAction, EventMenuAction{action}});
            }
        }
    }

    // The rest only for the element itself, not for its descendants' events.
    if (engine_event.GetPhase() == uiengine::EventPhase::Target && !alive.expired()) {
        if (type == "mouseover") {
            deliver({EventType::Hover, EventHover{true}});
            if (!alive.expired()) {
                get_current_context().get_root_element()->note_hovered(this);
            }
        } else if (type == "mouseout") {
            deliver({EventType::Hover, EventHover{false}});
        } else if (type == "focus") {
            deliver({EventType::Focus, EventFocus{true}});
            if (!alive.expired()) {
                Document* root = get_current_context().get_root_element();
                if (root != this) {
                    root->request_focus_refresh();
                }
            }
        } else if (type == "blur") {
            deliver({EventType::Focus, EventFocus{false}});
        } else if (type == "dragstart") {
            deliver({EventType::Drag, EventDrag{x, y, DragPhase::Start}});
        } else if (type == "dragend") {
            deliver({EventType::Drag, EventDrag{x, y, DragPhase::End}});
        } else if (type == "change" && has(events_enabled_, EventType::Text)) {
            if (uiengine::Element* base = get_base()) {
                if (const uiengine::Variant* value = base->GetAttribute("value")) {
                    deliver({EventType::Text, EventText{value->to_string()}});
                }
            }
        }
    }

    if (!opened.is_none()) {
        opened.close();
    }
    if (!previous.is_none()) {
        previous.open();
    }
}

} // namespace zarnikui
