// The context table, opening and closing, the per-context resource tables and their queues,
// and the fatal context errors.
#include "zarnikui/core/ui_context.hpp"

#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "context_record.hpp"
#include "ozarur/error.hpp"
#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "zarnikui/app_folder.hpp"
#include "zarnikui/core/document.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/message_box.hpp"

namespace zarnikui {

namespace {

struct ContextTable {
    std::recursive_mutex mutex;
    SlotTable<ContextRecord> contexts;
    std::unordered_map<const uiengine::ElementDocument*, ContextId> documents;
};

// Never destroyed: contexts live until destroy_all_contexts, and elements that outlive the
// program's end must not reach a table that static destruction already took apart.
ContextTable& table() {
    static ContextTable& instance = *new ContextTable;
    return instance;
}

thread_local OpenContext t_open_context;

constexpr const char* error_messages[] = {
    "Attempted to open a UI context without closing another UI context",
    "Attempted to open an invalid UI context",
    "Attempted to close a UI context without one being open",
    "Attempted to close a different UI context than the one that's open",
    "Attempted to destroy an invalid UI element",
    "Attempted to get the current UI context with no UI context open",
    "Attempted to create a UI resource with no open UI context",
    "Attempted to create a UI resource in a different UI context than the one that's open",
    "Attempted to update a UI element with no open UI context",
    "Attempted to update a UI element in a different UI context than the one that's open",
    "Attempted to set the text of a UI element with no open UI context",
    "Attempted to set the text of a UI element in a different UI context than the one that's open",
    "Attempted to get a UI resource with no open UI context",
    "Failed to get a UI resource from the current open UI context",
    "Attempted to destroy a UI resource with no open UI context",
    "Attempted to destroy a UI resource in a different UI context than the one that's open",
    "Attempted to destroy a UI resource that doesn't exist in the current context",
    "Attempted to get the document of an invalid UI context",
    "Attempted to get the autofocus element of an invalid UI context",
    "Attempted to set the autofocus element of an invalid UI context",
    "Internal error in UI context",
};

// The record of `self`, which must be the context open on this thread.
ContextRecord& require_open(ContextId self, ContextError none_open, ContextError other) {
    OpenContext& open = t_open_context;
    if (open.id.is_none()) {
        context_error(none_open);
    }
    if (open.id != self) {
        context_error(other);
    }
    return *open.record;
}

ContextRecord* find_record(ContextId id) {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.contexts.lookup(id.id);
}

} // namespace

OpenContext& open_context() { return t_open_context; }

const char* context_error_message(uint32_t code) {
    return code < std::size(error_messages) ? error_messages[code] : "Unknown UI context error";
}

void context_error(ContextError code) {
    std::string text = std::string("Fatal error in mod - ") + context_error_message(uint32_t(code)) + ".";
    try {
        show_error_message_box(text);
    } catch (const std::exception&) {
        // No program name to title the box: the "[ERROR]" line is out, and the end must come.
    }
    ozarur::fatal_exit("lib/ZarnikFrontend/zarnikui/src/core/ui_context", __LINE__, "context_error", 1);
}

ContextId create_context() {
    uiengine::ElementDocument* document = create_empty_document();
    if (document == nullptr) {
        return ContextId::none();
    }
    ContextId id;
    {
        ContextTable& t = table();
        std::lock_guard lock(t.mutex);
        id.id = t.contexts.insert(document);
        ContextRecord& record = *t.contexts.lookup(id.id);
        // The first resource slot is the root: the embedded Document answers to its handle, and
        // the slot itself holds a plain wrapper of the same engine document.
        ResourceId root{record.resources.insert(nullptr)};
        record.root.set_resource_id(root);
        *record.resources.lookup(root.id) = std::make_unique<Element>(root, document);
        t.documents[document] = id;
    }
    id.open();
    // Relative paths in the document resolve against the asset folder.
    uiengine::DocumentHeader header;
    header.source = get_asset_path("").string();
    document->ProcessHeader(header);
    id.close();
    {
        std::lock_guard lock(g_ui_mutex);
        document->Hide();
    }
    return id;
}

void ContextId::open() {
    OpenContext& open = t_open_context;
    if (!open.id.is_none()) {
        context_error(ContextError::OpenWhileOpen);
    }
    ContextRecord* record = find_record(*this);
    if (record == nullptr) {
        context_error(ContextError::OpenInvalid);
    }
    // The table mutex is released: nobody waits for a context while holding it.
    record->mutex.lock();
    open = {*this, record};
}

void ContextId::close() {
    OpenContext& open = t_open_context;
    if (open.id.is_none()) {
        context_error(ContextError::CloseNoneOpen);
    }
    if (open.id != *this) {
        context_error(ContextError::CloseOther);
    }
    ContextRecord* record = open.record;
    open = {};
    record->mutex.unlock();
}

bool ContextId::open_if_not_open() {
    if (t_open_context.id == *this) {
        return false;
    }
    open();
    return true;
}

ContextId try_close_current_context() {
    OpenContext& open = t_open_context;
    if (open.id.is_none()) {
        return ContextId::none();
    }
    ContextId id = open.id;
    ContextRecord* record = open.record;
    open = {};
    record->mutex.unlock();
    return id;
}

ContextId get_current_context() {
    if (t_open_context.id.is_none()) {
        context_error(ContextError::CurrentNoneOpen);
    }
    return t_open_context.id;
}

ResourceId ContextId::reserve_resource(bool is_element) {
    ContextRecord& record = require_open(*this, ContextError::CreateNoneOpen, ContextError::CreateOther);
    uint32_t key = record.resources.insert(nullptr);
    return ResourceId{is_element ? ((key & 0x7FFFFFFFu) | ResourceId::element_bit) : key};
}

Style* ContextId::store_resource(ResourceId resource, std::unique_ptr<Style> object) {
    ContextRecord& record = require_open(*this, ContextError::CreateNoneOpen, ContextError::CreateOther);
    std::unique_ptr<Style>* slot = record.resources.lookup(resource.id);
    if (slot == nullptr) {
        // Not a handle reserved in this context: nothing to store it in.
        context_error(ContextError::GetMissing);
    }
    Style* stored = object.get();
    bool element = stored->is_element();
    *slot = std::move(object);
    if (element) {
        auto* e = static_cast<Element*>(stored);
        e->set_id(std::string(e->get_type_name()) + "-" + std::to_string(resource.id));
        record.pending_updates.insert(resource);
    }
    return stored;
}

Style* ContextId::create_style() {
    require_open(*this, ContextError::CreateNoneOpen, ContextError::CreateOther);
    ResourceId handle = reserve_resource(false);
    return store_resource(handle, std::make_unique<Style>(handle));
}

Style* get_resource_from_current_context(ResourceId resource) {
    OpenContext& open = t_open_context;
    if (open.id.is_none()) {
        context_error(ContextError::GetNoneOpen);
    }
    std::unique_ptr<Style>* slot = open.record->resources.lookup(resource.id);
    if (slot == nullptr) {
        context_error(ContextError::GetMissing);
    }
    return slot->get();
}

Element* get_element_from_current_context(ResourceId resource) {
    Style* style = get_resource_from_current_context(resource);
    if (style != nullptr && !style->is_element()) {
        // A style's handle where an element's is needed: no element to give.
        context_error(ContextError::GetMissing);
    }
    return static_cast<Element*>(style);
}

void ContextId::add_top_level_element(Element* element) {
    ContextRecord& record = require_open(*this, ContextError::CreateNoneOpen, ContextError::CreateOther);
    record.top_level_elements.push_back(element->get_resource_id());
}

void ContextId::queue_update(ResourceId resource) {
    ContextRecord& record = require_open(*this, ContextError::UpdateNoneOpen, ContextError::UpdateOther);
    if (record.resources.lookup(resource.id) == nullptr && resource != record.root.get_resource_id()) {
        context_error(ContextError::UpdateOther);
    }
    record.pending_updates.insert(resource);
}

void ContextId::queue_set_text(Element* element, std::string text) {
    ContextRecord& record = require_open(*this, ContextError::SetTextNoneOpen, ContextError::SetTextOther);
    record.pending_texts.emplace_back(std::move(text), element->get_resource_id());
}

void ContextId::destroy_resource(ResourceId resource) {
    ContextRecord& record = require_open(*this, ContextError::DestroyNoneOpen, ContextError::DestroyOther);
    std::optional<std::unique_ptr<Style>> taken = record.resources.take_and_erase(resource.id);
    if (!taken) {
        context_error(ContextError::DestroyMissing);
    }
    if (*taken && (*taken)->is_element()) {
        // Whatever way an element goes, nothing keeps pointing at it.
        auto* element = static_cast<Element*>(taken->get());
        record.root.forget_element(element);
        if (record.autofocus == element) {
            record.autofocus = nullptr;
        }
    }
    taken->reset();
}

void ContextId::destroy_element(Element* element) {
    get_root_element()->forget_element(element);
    destroy_resource(element->get_resource_id());
}

Document* ContextId::get_root_element() const {
    ContextRecord* record = find_record(*this);
    if (record == nullptr) {
        context_error(ContextError::DocumentInvalid);
    }
    return &record->root;
}

uiengine::ElementDocument* ContextId::get_document() const {
    ContextRecord* record = find_record(*this);
    if (record == nullptr) {
        context_error(ContextError::DocumentInvalid);
    }
    return record->document;
}

Element* ContextId::get_autofocus_element() const {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    ContextRecord* record = t.contexts.lookup(id);
    if (record == nullptr) {
        context_error(ContextError::GetAutofocusInvalid);
    }
    return record->autofocus;
}

void ContextId::set_autofocus_element(Element* element) const {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    ContextRecord* record = t.contexts.lookup(id);
    if (record == nullptr) {
        context_error(ContextError::SetAutofocusInvalid);
    }
    record->autofocus = element;
}

Element* ContextId::get_last_focused_element() const {
    Document* root = get_root_element();
    std::lock_guard lock(table().mutex);
    return root->get_focused_element();
}

Element* ContextId::get_focused_element() const {
    ContextRecord& record = require_open(*this, ContextError::CreateNoneOpen, ContextError::CreateOther);
    uiengine::ElementDocument* document = get_document();
    uiengine::Context* engine = document != nullptr ? document->GetContext() : nullptr;
    uiengine::Element* focus = engine != nullptr ? engine->GetFocusElement() : nullptr;
    // All documents share one engine context, and element ids repeat from context to context:
    // the focus of another document is no element of this one.
    if (focus == nullptr || focus->GetOwnerDocument() != document) {
        return nullptr;
    }
    Element* found = nullptr;
    record.resources.for_each([&](std::unique_ptr<Style>& resource, uint32_t) {
        if (found == nullptr && resource && resource->is_element()) {
            auto* element = static_cast<Element*>(resource.get());
            if (element->get_id() == focus->GetId()) {
                found = element;
            }
        }
    });
    return found;
}

bool ContextId::captures_input() const {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    ContextRecord* record = t.contexts.lookup(id);
    return record != nullptr && record->captures_input;
}

bool ContextId::captures_mouse() const {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    ContextRecord* record = t.contexts.lookup(id);
    return record != nullptr && record->captures_mouse;
}

void set_context_captures_input(ContextId context, bool captures) {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    if (ContextRecord* record = t.contexts.lookup(context.id)) {
        record->captures_input = captures;
    }
}

void set_context_captures_mouse(ContextId context, bool captures) {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    if (ContextRecord* record = t.contexts.lookup(context.id)) {
        record->captures_mouse = captures;
    }
}

ContextId find_context_for_document(const uiengine::ElementDocument* document) {
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.documents.find(document);
    return it == t.documents.end() ? ContextId::none() : it->second;
}

uiengine::ElementDocument* find_context_document(ContextId context) {
    ContextRecord* record = find_record(context);
    return record != nullptr ? record->document : nullptr;
}

void destroy_all_contexts() {
    // The UI mutex first, as the frame takes it: element destruction reaches the engine.
    std::lock_guard ui_lock(g_ui_mutex);
    hide_all_contexts();
    if (!t_open_context.id.is_none()) {
        context_error(ContextError::OpenWhileOpen);
    }
    ContextTable& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<ContextId> ids;
    t.contexts.for_each([&](ContextRecord&, uint32_t key) { ids.push_back(ContextId{key}); });
    for (ContextId id : ids) {
        ContextRecord& record = *t.contexts.lookup(id.id);
        record.mutex.lock();
        t_open_context = {id, &record};
        record.root.clear_children();
        for (ResourceId element : record.top_level_elements) {
            // One destroyed before shut-down no longer resolves and is skipped.
            if (auto taken = record.resources.take_and_erase(element.id)) {
                taken->reset();
            }
        }
        record.top_level_elements.clear();
        // The rest goes while the context is open and its document whole: an element's
        // destructor destroys its children through the open context and removes its engine
        // element from the document. Children destroyed by their parents are skipped.
        std::vector<uint32_t> keys;
        record.resources.for_each([&](std::unique_ptr<Style>&, uint32_t key) {
            if (key != root_resource_id.id) {
                keys.push_back(key);
            }
        });
        for (uint32_t key : keys) {
            if (auto taken = record.resources.take_and_erase(key)) {
                taken->reset();
            }
        }
        record.autofocus = nullptr;
        t_open_context = {};
        record.mutex.unlock();
    }
    // Each record releases its queues, its root Document (and with it the engine document),
    // then the root wrapper.
    t.contexts.clear();
    t.documents.clear();
}

} // namespace zarnikui
