// The arrow-key navigation of a context's root Document: the focus moves through the
// navigation groups, by position in a group's member list or, in free groups, by geometry.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "uiengine/event.hpp"
#include "uiengine/input.hpp"
#include "zarnikui/core/document.hpp"
#include "zarnikui/core/ui_context.hpp"

namespace zarnikui {

namespace {

struct Search {
    const Element* origin;
    int step;       // -1 or +1 along the key's axis
    uint32_t axis;  // 2 vertical, 3 horizontal (the list layouts' codes)
    NavDirection direction;
};

// Whether the key moves along the group's list: grids count as the list they are.
bool along(NavLayout layout, uint32_t axis) {
    switch (layout) {
    case NavLayout::Vertical:
    case NavLayout::GridRows: return axis == 2;
    case NavLayout::Horizontal:
    case NavLayout::GridColumns: return axis == 3;
    case NavLayout::Free: break;
    }
    return false;
}

bool is_grid(NavLayout layout) { return layout == NavLayout::GridRows || layout == NavLayout::GridColumns; }

struct Rect {
    float x, y, x1, y1;
};

// The content box in the context.
Rect rect_of(const Element& e) {
    uiengine::Element* base = e.get_base();
    if (base == nullptr) {
        return {};
    }
    uiengine::Vector2f p = base->GetAbsoluteOffset(uiengine::BoxArea::Content);
    uiengine::Vector2f size = base->GetBox().size(uiengine::BoxArea::Content);
    return {p.x, p.y, p.x + size.x, p.y + size.y};
}

float gap(float a0, float a1, float b0, float b1) { return std::min(std::fabs(a1 - b0), std::fabs(a0 - b1)); }

// In a free group: the member entirely beyond `cur` in the key's direction with the smallest
// gap along the key, then across it; the earlier member on full ties.
Element* nearest_in_direction(const Search& s, const Element* cur, const std::vector<Element*>& members) {
    Rect c = rect_of(*cur);
    Element* best = nullptr;
    float best_primary = FLT_MAX;
    float best_secondary = FLT_MAX;
    for (Element* m : members) {
        if (m == nullptr || m == cur) {
            continue;
        }
        Rect r = rect_of(*m);
        bool beyond = false;
        switch (s.direction) {
        case NavDirection::Up: beyond = r.y1 <= c.y; break;
        case NavDirection::Down: beyond = r.y >= c.y1; break;
        case NavDirection::Left: beyond = r.x1 <= c.x; break;
        case NavDirection::Right: beyond = r.x >= c.x1; break;
        }
        if (!beyond) {
            continue;
        }
        float horizontal = gap(c.x, c.x1, r.x, r.x1);
        float vertical = gap(c.y, c.y1, r.y, r.y1);
        bool sideways = s.direction == NavDirection::Left || s.direction == NavDirection::Right;
        float primary = sideways ? horizontal : vertical;
        float secondary = sideways ? vertical : horizontal;
        if (primary < best_primary || (primary == best_primary && secondary < best_secondary)) {
            best = m;
            best_primary = primary;
            best_secondary = secondary;
        }
    }
    return best;
}

// The member closest to the origin by its smaller gap on either axis.
Element* nearest_member(const Element* origin, const std::vector<Element*>& members) {
    Rect o = rect_of(*origin);
    Element* best = nullptr;
    float best_score = FLT_MAX;
    for (Element* m : members) {
        if (m == nullptr || m == origin) {
            continue;
        }
        Rect r = rect_of(*m);
        float score = std::min(gap(o.x, o.x1, r.x, r.x1), gap(o.y, o.y1, r.y, r.y1));
        if (score < best_score) {
            best = m;
            best_score = score;
        }
    }
    return best;
}

// The element the key moves to from `cur`, climbing the groups while a group cannot move;
// the outermost group when none can; null when `cur` is in no member list.
Element* find_target(const Search& s, Element* cur, int hint) {
    Element* group = cur->find_nav_group_ancestor();
    if (group == nullptr) {
        return cur;
    }
    for (;;) {
        const std::vector<Element*>& members = group->get_nav_members();
        auto it = std::find(members.begin(), members.end(), cur);
        if (it == members.end()) {
            return nullptr;
        }
        int idx = int(it - members.begin());
        int n = int(members.size());
        NavLayout layout = group->get_nav_layout();
        int j = idx + s.step;
        bool neighbour = j >= 0 && j < n && members[j] != nullptr;
        // In a grid, the neighbouring row (or column) at the position that was left.
        if (hint >= 0 && is_grid(layout) && is_grid(cur->get_nav_layout()) && cur->get_nav_layout() != layout &&
            neighbour) {
            const std::vector<Element*>& line = members[j]->get_nav_members();
            if (!line.empty()) {
                return line[std::min<std::size_t>(std::size_t(hint), line.size() - 1)];
            }
        }
        if (along(layout, s.axis)) {
            if (neighbour) {
                return members[j];
            }
            // A grid never wraps: only a plain list of the key's axis does.
            if (uint32_t(layout) == s.axis && group->get_nav_wrap()) {
                return s.step > 0 ? members.front() : members.back();
            }
            hint = -1;
        } else if (is_grid(layout)) {
            hint = idx;
        } else if (layout == NavLayout::Free) {
            if (Element* found = nearest_in_direction(s, cur, members)) {
                return found;
            }
            hint = -1;
        } else {
            hint = -1;
        }
        cur = group;
        group = group->find_nav_group_ancestor();
        if (group == nullptr) {
            return cur;
        }
    }
}

// Into a group down to a leaf: along the key's axis its first or last member, across it the
// preferred member or the one nearest the origin.
Element* descend(const Search& s, Element* t) {
    while (!t->get_nav_members().empty()) {
        const std::vector<Element*>& members = t->get_nav_members();
        if (along(t->get_nav_layout(), s.axis)) {
            t = s.step > 0 ? members.front() : members.back();
            continue;
        }
        auto preferred = std::find_if(members.begin(), members.end(),
                                      [](const Element* m) { return m != nullptr && m->is_nav_preferred(); });
        t = preferred != members.end() ? *preferred : nearest_member(s.origin, members);
        if (t == nullptr) {
            return nullptr;
        }
    }
    return t;
}

} // namespace

bool Document::pre_process_event(uiengine::Event& event) {
    if (event.GetType() != "keydown" || event.GetPhase() != uiengine::EventPhase::Bubble || !event.IsPropagating()) {
        return false;
    }
    int key = event.GetParameter<int>("key_identifier", 0);
    Search s{};
    switch (key) {
    case uiengine::Input::KI_LEFT: s = {nullptr, -1, 3, NavDirection::Left}; break;
    case uiengine::Input::KI_UP: s = {nullptr, -1, 2, NavDirection::Up}; break;
    case uiengine::Input::KI_RIGHT: s = {nullptr, +1, 3, NavDirection::Right}; break;
    case uiengine::Input::KI_DOWN: s = {nullptr, +1, 2, NavDirection::Down}; break;
    default: return false;
    }
    Element* origin = get_current_context().get_focused_element();
    s.origin = origin;
    // The groups around the origin are the lists the search reads: the rebuild below fills
    // those it reaches, and one it does not reach (a hidden ancestor) stays empty instead of
    // holding members, maybe destroyed ones, from an earlier step.
    for (Element* g = origin != nullptr ? origin->find_nav_group_ancestor() : nullptr; g != nullptr;
         g = g->find_nav_group_ancestor()) {
        g->clear_nav_members();
    }
    nav_members_.clear();
    collect_nav_members(*this, origin);
    if (origin == nullptr) {
        return false;
    }
    Element* target = find_target(s, origin, -1);
    if (target == nullptr) {
        return false;
    }
    if (target == this) {
        event.StopPropagation();  // no group could move: the key is used up, the focus stays
        return true;
    }
    Element* leaf = descend(s, target);
    if (leaf == nullptr) {
        return false;
    }
    event.StopPropagation();
    leaf->focus();
    request_focus_refresh();
    return true;
}

} // namespace zarnikui
