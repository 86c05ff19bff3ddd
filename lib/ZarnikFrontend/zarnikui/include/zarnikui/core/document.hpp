#pragma once
// The root element of every UI context, built on the context's engine document. It fills the
// view, is the outermost navigation group (a vertical list), moves the focus for the arrow
// keys that bubble up to the document, and remembers which element last had the focus and
// which focusable element the pointer last passed over, so that the frame can restore focus
// when input switches between mouse and navigation or between contexts.
#include <cstdint>

#include "zarnikui/core/element.hpp"

namespace uiengine {
class ElementDocument;
}

namespace zarnikui {

class Document : public Element {
public:
    // Only the context record builds one; the record then sets the root handle.
    Document(ResourceId resource_id, uiengine::ElementDocument* document);
    ~Document() override;

    // The arrow-key navigation: true when the key moved the focus or was used up.
    bool pre_process_event(uiengine::Event& event) override;
    // Update refreshes the remembered focus.
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Document"; }

    void set_resource_id(ResourceId id) { resource_id_ = id; }
    // Asked when another element of the context gets the focus: the focus is read again at
    // the next update pass.
    void request_focus_refresh();
    // Asked when the pointer enters an element; tab stops are remembered.
    void note_hovered(Element* element);
    // Asked before an element of the context is destroyed.
    void forget_element(Element* element);

    Element* get_focused_element() const { return focused_element_; }
    Element* get_hovered_element() const { return hovered_element_; }

private:
    Element* focused_element_ = nullptr;
    Element* hovered_element_ = nullptr;
    bool focus_refresh_pending_ = false;
};

} // namespace zarnikui
