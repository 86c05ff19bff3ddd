// The root element of a context.
#include "zarnikui/core/document.hpp"

#include <atomic>
#include <mutex>
#include <string>

#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"

namespace zarnikui {

namespace {
std::atomic<uint32_t> document_count{0};
} // namespace

Document::Document(ResourceId resource_id, uiengine::ElementDocument* document) : Element(resource_id, document) {
    // Unlike the context's root wrapper, the Document destroys its children and releases the
    // engine document when it goes.
    shim_ = false;
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    is_nav_group_ = true;
    nav_group_layout_ = NavLayout::Vertical;
    debug_name_ = "Document #" + std::to_string(document_count.fetch_add(1));
    register_event_listeners(event_mask(EventType::Focus) | event_mask(EventType::Update) |
                             event_mask(EventType::Navigate));
}

Document::~Document() {
    clear_children();
    if (auto* document = dynamic_cast<uiengine::ElementDocument*>(get_base())) {
        std::lock_guard lock(g_ui_mutex);
        if (uiengine::Context* engine = document->GetContext()) {
            engine->UnloadDocument(document);
        }
    }
}

void Document::request_focus_refresh() {
    if (focus_refresh_pending_) {
        return;
    }
    focus_refresh_pending_ = true;
    queue_update();
}

void Document::process_event(const Event& event) {
    if (event.type != EventType::Update || !focus_refresh_pending_) {
        return;
    }
    if (Element* focused = get_current_context().get_focused_element()) {
        focused_element_ = focused;
    }
    focus_refresh_pending_ = false;
}

void Document::note_hovered(Element* element) {
    if (element->get_focus_state() == FocusState::TabStop) {
        hovered_element_ = element;
    }
}

void Document::forget_element(Element* element) {
    if (focused_element_ == element) {
        focused_element_ = nullptr;
    }
    if (hovered_element_ == element) {
        hovered_element_ = nullptr;
    }
}

} // namespace zarnikui
