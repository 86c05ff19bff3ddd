// Focus, scrolling into view and the navigation groups' member lists.
#include "zarnikui/core/element.hpp"

namespace zarnikui {

bool Element::focus() {
    uiengine::Element* base = get_base();
    return base != nullptr && base->Focus();
}

void Element::blur() {
    if (uiengine::Element* base = get_base()) {
        base->Blur();
    }
}

void Element::scroll_into_view(bool smooth) {
    if (uiengine::Element* base = get_base()) {
        base->ScrollIntoView(uiengine::ScrollAlignment::Nearest, uiengine::ScrollAlignment::Nearest,
                             smooth ? uiengine::ScrollBehavior::Smooth : uiengine::ScrollBehavior::Instant);
    }
}

void Element::register_in_ancestor_group(NavLayout layout) {
    is_nav_group_ = true;
    nav_group_layout_ = layout;
    if (Element* group = find_nav_group_ancestor()) {
        group->nav_members_.push_back(this);
    }
}

Element* Element::find_nav_group_ancestor() const {
    const Element* e = this;
    // A parent that is gone (this element hung under a text parent) ends the walk.
    while (e->parent_ != nullptr && !e->parent_alive_.expired()) {
        e = e->parent_;
        if (e->is_nav_group_) {
            return const_cast<Element*>(e);
        }
    }
    return nullptr;
}

void Element::collect_tab_stops(Element& group) {
    for (Element* child : children_) {
        FocusState state = child->get_focus_state();
        if (state == FocusState::TabStop) {
            group.nav_members_.push_back(child);  // nothing inside a tab stop is looked at
        } else if (state == FocusState::Focusable) {
            child->collect_tab_stops(group);
        }
    }
}

void Element::collect_nav_members(Element& group, const Element* current) {
    uiengine::Element* base = get_base();
    if (base == nullptr || !base->IsVisible()) {
        return;
    }
    for (Element* child : children_) {
        if (child == current) {
            group.nav_members_.push_back(child);  // listed whatever it is; its subtree is not
            continue;
        }
        uiengine::Element* child_base = child->get_base();
        if (child_base == nullptr || !child_base->IsVisible() || !child->enabled_) {
            continue;
        }
        bool listed = child->get_focus_state() == FocusState::TabStop || child->is_nav_group_;
        if (listed) {
            group.nav_members_.push_back(child);
        }
        if (child->is_nav_group_) {
            child->nav_members_.clear();
            child->collect_nav_members(*child, current);
            if (child->nav_members_.empty()) {
                child->collect_tab_stops(*child);
            }
            if (child->nav_members_.empty()) {
                group.nav_members_.pop_back();  // empty groups are never members
            }
        } else {
            // What lies under a plain child (a tab stop too) belongs to this group.
            child->collect_nav_members(group, current);
        }
    }
}

} // namespace zarnikui
