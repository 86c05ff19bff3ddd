#pragma once
// A context's record in the context table, stored in place (records never move while the table
// lives), and the table's internals shared by the context operations.
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zarnikui/core/document.hpp"
#include "zarnikui/core/handles.hpp"
#include "zarnikui/core/slot_table.hpp"
#include "zarnikui/core/style.hpp"

namespace uiengine {
class ElementDocument;
}

namespace zarnikui {

// Members are destroyed in reverse order: the queues, then the root Document (which releases
// the engine document), then the resource table with whatever it still holds.
struct ContextRecord {
    explicit ContextRecord(uiengine::ElementDocument* doc) : document(doc), root(ResourceId{0}, doc) {}

    // Held by the thread that has the context open.
    std::mutex mutex;
    SlotTable<std::unique_ptr<Style>> resources;
    uiengine::ElementDocument* document;
    Document root;
    Element* autofocus = nullptr;
    // Handles, not pointers: an element destroyed before shut-down is skipped then.
    std::vector<ResourceId> top_level_elements;
    std::unordered_set<ResourceId> pending_updates;
    std::vector<std::pair<std::string, ResourceId>> pending_texts;
    bool captures_input = true;
    bool captures_mouse = true;
};

struct OpenContext {
    ContextId id;
    ContextRecord* record = nullptr;
};

// The context open on this thread.
OpenContext& open_context();
// The context's engine document, or null for a handle that does not resolve (no error).
uiengine::ElementDocument* find_context_document(ContextId context);

} // namespace zarnikui
