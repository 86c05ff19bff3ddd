// A context's update pass: the queued Update events, then the queued texts.
#include <unordered_set>
#include <utility>
#include <vector>

#include "context_record.hpp"
#include "uiengine/element.hpp"
#include "zarnikui/core/ui_context.hpp"

namespace zarnikui {

namespace {

Element* live_element(ContextRecord& record, ResourceId handle) {
    std::unique_ptr<Style>* slot = record.resources.lookup(handle.id);
    if (slot == nullptr || !*slot || !(*slot)->is_element()) {
        return nullptr;
    }
    return static_cast<Element*>(slot->get());
}

} // namespace

void ContextId::process_updates() {
    OpenContext& open = open_context();
    if (open.id != *this) {
        context_error(ContextError::Internal);
    }
    ContextRecord& record = *open.record;
    // Updates queued by the handlers below wait for the next pass.
    std::unordered_set<ResourceId> updates = std::move(record.pending_updates);
    record.pending_updates.clear();
    const Event update{EventType::Update, EventUpdate{}};
    for (ResourceId handle : updates) {
        if (handle == record.root.get_resource_id()) {
            record.root.handle_event(update);
        } else if (handle.is_element_handle()) {
            // An element destroyed after it was queued no longer resolves.
            if (Element* element = live_element(record, handle)) {
                element->handle_event(update);
            }
        }
    }
    // Texts are taken after the updates, so those the handlers set apply in this pass.
    std::vector<std::pair<std::string, ResourceId>> texts = std::move(record.pending_texts);
    record.pending_texts.clear();
    for (auto& [text, handle] : texts) {
        if (Element* element = live_element(record, handle)) {
            if (uiengine::Element* base = element->get_base()) {
                base->SetInnerRML(text);
            }
        }
    }
}

} // namespace zarnikui
