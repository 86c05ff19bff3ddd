#pragma once
// UI contexts: one engine document each, with every style and element that the program or a
// mod builds for it, all named by handles (handles.hpp).
//
// Contexts live in one process-wide table behind a recursive mutex, held only for short
// lookups. Each context has a plain mutex of its own, which a thread holds from open to close;
// a thread has at most one context open. Everything that creates, changes or destroys the
// objects of a context requires that context to be open on the calling thread. Lock order:
// the UI mutex (ui_state.hpp) before a context's mutex; a thread with a context open may take
// the table mutex; nobody waits for a context while holding the table.
//
// Misuse of contexts and handles is not reported to the caller: it ends the program through
// `context_error` with "Fatal error in mod - " and one of the messages below.
#include <cstdint>
#include <memory>
#include <utility>

#include "zarnikui/core/element.hpp"
#include "zarnikui/core/handles.hpp"

namespace uiengine {
class ElementDocument;
}

namespace zarnikui {

enum class ContextError : uint32_t {
    OpenWhileOpen = 0,
    OpenInvalid = 1,
    CloseNoneOpen = 2,
    CloseOther = 3,
    DestroyInvalidElement = 4,
    CurrentNoneOpen = 5,
    CreateNoneOpen = 6,
    CreateOther = 7,
    UpdateNoneOpen = 8,
    UpdateOther = 9,
    SetTextNoneOpen = 10,
    SetTextOther = 11,
    GetNoneOpen = 12,
    GetMissing = 13,
    DestroyNoneOpen = 14,
    DestroyOther = 15,
    DestroyMissing = 16,
    DocumentInvalid = 17,
    GetAutofocusInvalid = 18,
    SetAutofocusInvalid = 19,
    Internal = 20,
};

// The message of a code ("Unknown UI context error" past the table).
const char* context_error_message(uint32_t code);
// Shows "Fatal error in mod - <message>." in the error box (whoever the caller is) and ends
// the program with status 1.
[[noreturn]] void context_error(ContextError code);

// A new context with a hidden document, opened and closed inside (so none may be open on the
// calling thread); none() while the UI is not set up.
ContextId create_context();
// Closes whatever context is open on this thread and returns it (none() when none was).
ContextId try_close_current_context();
ContextId get_current_context();
// What is stored under the handle in the open context (null while reserved but not stored).
Style* get_resource_from_current_context(ResourceId resource);
Element* get_element_from_current_context(ResourceId resource);
// Ignored for a handle that does not resolve.
void set_context_captures_input(ContextId context, bool captures);
void set_context_captures_mouse(ContextId context, bool captures);
ContextId find_context_for_document(const uiengine::ElementDocument* document);
// Shut-down: hides every shown context, destroys every element and style and every context.
// No context may be open on the calling thread, nor on any other.
void destroy_all_contexts();

template <typename T, typename... Args>
T* ContextId::create_element(Args&&... args) {
    ResourceId handle = reserve_resource(true);
    auto element = std::make_unique<T>(handle, std::forward<Args>(args)...);
    return static_cast<T*>(store_resource(handle, std::move(element)));
}

} // namespace zarnikui
