// The element base: construction and destruction, children, the enabled state, text and the
// queued update.
#include "zarnikui/core/element.hpp"

#include <algorithm>

#include "uiengine/document.hpp"
#include "zarnikui/core/ui_context.hpp"

namespace zarnikui {

Element::Element(ResourceId resource_id, Element* parent, uint32_t events, std::string_view tag, bool can_set_text)
    : Style(resource_id), can_set_text_(can_set_text) {
    ContextId context = get_current_context();
    base_owning_ = context.get_document()->CreateElement(std::string(tag));
    base_ = base_owning_.get();
    base_alive_ = base_->life_token();
    if (parent != nullptr) {
        // A parent whose engine element is gone cannot take ours: it stays owned here.
        if (uiengine::Element* parent_base = parent->get_base()) {
            base_ = parent_base->AppendChild(std::move(base_owning_));
        }
        if (!parent->can_set_text_) {
            parent->children_.push_back(this);
            if (parent->shim_) {
                context.add_top_level_element(this);
            }
        }
        parent_ = parent;
        parent_alive_ = parent->life_;
    }
    set_display(Display::Block);
    set_property(uiengine::PropertyId::BoxSizing, uiengine::Property(int(uiengine::keyword::BorderBox),
                                                                      uiengine::Unit::KEYWORD));
    register_event_listeners(events);
}

Element::Element(ResourceId resource_id, uiengine::Element* wrapped) : Style(resource_id), base_(wrapped), shim_(true) {
    if (wrapped != nullptr) {
        base_alive_ = wrapped->life_token();
    }
}

Element::~Element() {
    if (!shim_) {
        clear_children();
        uiengine::Element* base = get_base();
        if (base != nullptr && !base_owning_) {
            if (uiengine::Element* parent_node = base->GetParentNode()) {
                parent_node->RemoveChild(base);  // the returned owner destroys the subtree
            }
        }
        base_owning_.reset();
    }
    detach_from_parent_list();
}

uiengine::Element* Element::get_base() const { return base_alive_.expired() ? nullptr : base_; }

void Element::detach_from_parent_list() {
    if (parent_ == nullptr || parent_alive_.expired()) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) {
        siblings.erase(it);
    }
}

void Element::clear_children() {
    if (children_.empty()) {
        return;
    }
    ContextId context = get_current_context();
    std::vector<Element*> children = std::move(children_);
    children_.clear();
    for (Element* child : children) {
        context.destroy_element(child);
    }
}

bool Element::remove_child(ResourceId child, bool destroy) {
    ContextId context = get_current_context();
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](Element* c) { return c->get_resource_id() == child; });
    if (it == children_.end()) {
        return false;
    }
    Element* element = *it;
    children_.erase(it);
    if (destroy) {
        context.destroy_element(element);
    }
    return true;
}

void Element::set_parent(Element* new_parent) {
    if (parent_ == nullptr || new_parent == nullptr) {
        return;
    }
    detach_from_parent_list();
    if (uiengine::Element* base = get_base(); base != nullptr && !base_owning_) {
        if (uiengine::Element* parent_node = base->GetParentNode()) {
            base_owning_ = parent_node->RemoveChild(base);
        }
    }
    parent_ = new_parent;
    parent_alive_ = new_parent->life_;
    if (base_owning_) {
        if (uiengine::Element* parent_base = new_parent->get_base()) {
            base_ = parent_base->AppendChild(std::move(base_owning_));
        }
    }
    if (!new_parent->can_set_text_) {
        new_parent->children_.push_back(this);
        if (new_parent->shim_) {
            get_current_context().add_top_level_element(this);
        }
    }
}

void Element::set_enabled(bool enabled) {
    enabled_ = enabled;
    propagate_disabled(disabled_from_parent_);
}

void Element::propagate_disabled(bool parent_disabled) {
    disabled_from_parent_ = parent_disabled;
    bool disabled = parent_disabled || !enabled_;
    if (disabled == disabled_) {
        return;
    }
    disabled_ = disabled;
    if (uiengine::Element* base = get_base()) {
        if (disabled) {
            base->SetAttribute("disabled", true);
        } else {
            base->RemoveAttribute("disabled");
        }
    }
    if ((events_enabled_ & event_mask(EventType::Enable)) != 0) {
        handle_event({EventType::Enable, EventEnable{!disabled}});
    }
    // By index: a handler may destroy children, which leave the list themselves.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->propagate_disabled(disabled);
    }
}

std::string Element::escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\n': out += "<br/>"; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void Element::set_text(std::string_view text) {
    if (can_set_text_) {
        get_current_context().queue_set_text(this, escape_text(text));
    }
}

void Element::set_text_unescaped(std::string_view text) {
    if (can_set_text_) {
        get_current_context().queue_set_text(this, std::string(text));
    }
}

void Element::set_id(std::string id) {
    id_ = std::move(id);
    if (uiengine::Element* base = get_base()) {
        base->SetAttribute("id", id_);
    }
}

void Element::queue_update() { get_current_context().queue_update(resource_id_); }

void Element::add_mod_callback(ContextId context, uint32_t callback, uint32_t userdata) {
    callbacks_.push_back({context, callback, userdata});
}

FocusState Element::get_focus_state() const {
    uiengine::Element* base = get_base();
    // Only the element's own visibility and its own flag count, not its ancestors'.
    if (base == nullptr || !base->IsVisible() || !enabled_ || !base->GetComputedValues().focus) {
        return FocusState::Unfocusable;
    }
    return base->GetComputedValues().tab_index_auto ? FocusState::TabStop : FocusState::Focusable;
}

void Element::set_property(uiengine::PropertyId id, const uiengine::Property& property) {
    if (uiengine::Element* base = get_base()) {
        base->SetProperty(id, property);  // refused values are still kept below
    }
    Style::set_property(id, property);
}

void Element::clear_property(uiengine::PropertyId id) {
    if (uiengine::Element* base = get_base()) {
        base->RemoveProperty(id);
    }
    Style::clear_property(id);
}

} // namespace zarnikui
