// The UI state, its mutex and the shown-context list.
#include "zarnikui/core/ui_state.hpp"

#include <algorithm>
#include <atomic>

#include "context_record.hpp"
#include "uiengine/document.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/message_box.hpp"

namespace zarnikui {

std::recursive_mutex g_ui_mutex;

namespace {
std::atomic<UiState*> g_ui_state{nullptr};
} // namespace

UiState* get_ui_state() { return g_ui_state.load(); }

void set_up_ui_state(uiengine::RenderInterface* render, std::unique_ptr<uiengine::FontEngine> fonts,
                     uiengine::Vector2i size) {
    set_up_ui_state(render, std::move(fonts), size, std::make_unique<uiengine::SystemInterface>(), nullptr);
}

void set_up_ui_state(uiengine::RenderInterface* render, std::unique_ptr<uiengine::FontEngine> fonts,
                     uiengine::Vector2i size, std::unique_ptr<uiengine::SystemInterface> system,
                     std::unique_ptr<uiengine::EventListenerInstancer> listeners) {
    auto state = std::make_unique<UiState>();
    state->system_interface = std::move(system);
    state->listener_instancer = std::move(listeners);
    state->render_interface = render;
    state->fonts = std::move(fonts);
    state->context =
        std::make_unique<uiengine::Context>("main", render, state->fonts.get(), state->system_interface.get());
    state->context->SetDimensions(size);
    delete g_ui_state.exchange(state.release());
}

void shut_down_ui_state() {
    destroy_all_contexts();
    UiState* old;
    {
        std::lock_guard lock(g_ui_mutex);
        old = g_ui_state.exchange(nullptr);
    }
    delete old;
}

uiengine::ElementDocument* create_empty_document() {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    return state != nullptr ? state->context->CreateDocument("body") : nullptr;
}

void hide_all_contexts() {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    if (state == nullptr) {
        return;
    }
    for (ShownContext& shown : state->shown) {
        shown.document->Hide();
    }
    state->shown.clear();
}

bool is_context_shown(ContextId context) {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    return state != nullptr && std::any_of(state->shown.begin(), state->shown.end(),
                                           [&](const ShownContext& s) { return s.id == context; });
}

bool is_any_context_shown() {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    return state != nullptr && !state->shown.empty();
}

bool is_controller_navigation_active() {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    return state != nullptr && state->controller_navigation;
}

void set_controller_navigation_active(bool active) {
    std::lock_guard lock(g_ui_mutex);
    if (UiState* state = get_ui_state()) {
        state->controller_navigation = active;
    }
}

void show_context(ContextId context) {
    ContextId open = try_close_current_context();
    bool twice = false;
    {
        std::lock_guard lock(g_ui_mutex);
        UiState* state = get_ui_state();
        uiengine::ElementDocument* document = find_context_document(context);
        if (state != nullptr && document != nullptr) {
            twice = is_context_shown(context);
            state->shown.push_back({context, document});
            // The shown list's order is the stacking order: the newest lies on top.
            if (state->context != nullptr) state->context->PullDocumentToFront(document);
            document->Show();
            if (!state->mouse_active) {
                if (Element* autofocus = context.get_autofocus_element()) autofocus->focus();
            }
        }
    }
    if (!open.is_none()) {
        open.open();
    }
    // Reported once the lock is released: a box shown from the main thread waits for the user.
    if (twice) show_error_message_box("Attemped to show the same context twice");  // the text as it always read
}

ContextId topmost_mouse_capturing_context() {
    std::lock_guard lock(g_ui_mutex);
    if (UiState* state = get_ui_state()) {
        for (auto it = state->shown.rbegin(); it != state->shown.rend(); ++it) {
            if (it->id.captures_mouse()) return it->id;
        }
    }
    return ContextId::none();
}

namespace {

bool is_tab_stop(Element* element) { return element != nullptr && element->get_focus_state() == FocusState::TabStop; }

} // namespace

void hide_context(ContextId context) {
    ContextId top_before = topmost_mouse_capturing_context();
    ContextId open = try_close_current_context();
    bool not_shown = false;
    {
        std::lock_guard lock(g_ui_mutex);
        if (UiState* state = get_ui_state()) {
            not_shown = std::erase_if(state->shown, [&](const ShownContext& s) { return s.id == context; }) == 0;
            if (uiengine::ElementDocument* document = find_context_document(context)) document->Hide();
        }
    }
    if (!open.is_none()) {
        open.open();
    }
    if (not_shown) show_error_message_box("Attemped to hide a context that isn't shown");  // the text as it always read
    if (top_before == context && !context.is_none()) {
        ContextId top = topmost_mouse_capturing_context();
        if (!top.is_none()) {
            Element* last = top.get_last_focused_element();
            if (is_tab_stop(last)) {
                last->focus();
            } else if (Element* autofocus = top.get_autofocus_element()) {
                autofocus->focus();
            }
        }
    }
}

} // namespace zarnikui
