// Input: hover, active and focus states, mouse and key events, drag, scrolling by wheel and
// scroll bar, tab order and directional navigation.
#include <algorithm>
#include <cmath>

#include "uiengine/context.hpp"

namespace uiengine {

namespace {

constexpr int kDragThreshold = 3;

std::vector<Element*> chain_of(Element* e) {
  std::vector<Element*> chain;
  for (; e; e = e->GetParentNode()) chain.push_back(e);
  return chain;
}

bool contains(const std::vector<Element*>& v, Element* e) { return std::find(v.begin(), v.end(), e) != v.end(); }

bool displayed(const Element* e) {
  for (; e; e = e->GetParentNode())
    if (e->computed_.display == keyword::DisplayNone || !e->laid_out_) return false;
  return true;
}

Element* scrollable_ancestor(Element* e, bool vertical) {
  for (; e; e = e->GetParentNode()) {
    const ComputedValues& cv = e->computed_;
    int ov = vertical ? cv.overflow_y : cv.overflow_x;
    if (ov >= keyword::OverflowAuto &&
        (vertical ? e->GetScrollHeight() > e->GetClientHeight() : e->GetScrollWidth() > e->GetClientWidth()))
      return e;
  }
  return nullptr;
}

}  // namespace

Dictionary Context::mouse_parameters(int button, int modifiers) const {
  Dictionary d{{"mouse_x", float(mouse_.x)}, {"mouse_y", float(mouse_.y)}};
  if (button >= 0) d["button"] = button;
  d["ctrl_key"] = (modifiers & Input::KM_CTRL) != 0;
  d["shift_key"] = (modifiers & Input::KM_SHIFT) != 0;
  d["alt_key"] = (modifiers & Input::KM_ALT) != 0;
  d["meta_key"] = (modifiers & Input::KM_META) != 0;
  return d;
}

bool Context::set_focus(Element* element) {
  if (element == focus_) return true;
  Element* old = focus_;
  focus_ = element;
  if (old) {
    old->SetPseudoClass("focus", false);
    old->DispatchEvent("blur", {}, false, false);
  }
  if (focus_ == element && element) {
    element->SetPseudoClass("focus", true);
    element->DispatchEvent("focus", {}, false, false);
  }
  return true;
}

void Context::on_element_removed(Element* element) {
  auto inside = [&](Element* e) { return e && (e == element || element->IsAncestorOf(e)); };
  if (inside(focus_)) focus_ = nullptr;
  if (inside(hover_)) hover_ = nullptr;
  if (inside(active_)) active_ = nullptr;
  if (inside(drag_)) { drag_ = nullptr; dragging_ = false; }
  if (inside(scroll_drag_)) scroll_drag_ = nullptr;
  auto prune = [&](std::vector<Element*>& chain) {
    chain.erase(std::remove_if(chain.begin(), chain.end(), inside), chain.end());
  };
  prune(hover_chain_);
  prune(active_chain_);
}

void Context::update_hover(Element* new_hover, int modifiers) {
  std::vector<Element*> new_chain = chain_of(new_hover);
  Element* old = hover_;
  for (Element* e : hover_chain_)
    if (!contains(new_chain, e)) e->SetPseudoClass("hover", false);
  for (Element* e : new_chain)
    if (!contains(hover_chain_, e)) e->SetPseudoClass("hover", true);
  hover_chain_ = std::move(new_chain);
  hover_ = new_hover;
  if (old != new_hover) {
    // hover_ is cleared if a handler destroys the element, so re-read it after each event.
    if (old) old->DispatchEvent("mouseout", mouse_parameters(-1, modifiers));
    new_hover = hover_;
    if (new_hover) new_hover->DispatchEvent("mouseover", mouse_parameters(-1, modifiers));
    new_hover = hover_;
    std::string cursor = new_hover ? new_hover->computed_.cursor : std::string();
    if (cursor != cursor_) {
      cursor_ = cursor;
      system_->SetMouseCursor(cursor);
    }
  }
}

bool Context::ProcessMouseMove(int x, int y, int modifiers) {
  mouse_ = {x, y};
  if (scroll_drag_) {
    // Dragging a scroll bar thumb: map the pointer back to a scroll offset.
    Element* bar = scroll_drag_->GetParentNode();
    Element* target = bar ? bar->GetParentNode() : nullptr;
    if (target) {
      bool v = scroll_drag_vertical_;
      Vector2f bar_pos = bar->GetAbsoluteOffset(BoxArea::Border);
      float length = v ? bar->box_.content.y : bar->box_.content.x;
      float thumb = v ? scroll_drag_->box_.content.y : scroll_drag_->box_.content.x;
      float travel = std::max(1.0f, length - thumb);
      float p = (v ? y - bar_pos.y : x - bar_pos.x) - scroll_drag_grab_;
      float total = v ? target->GetScrollHeight() - target->GetClientHeight() : target->GetScrollWidth() - target->GetClientWidth();
      float offset = std::clamp(p / travel, 0.0f, 1.0f) * total;
      if (v) target->SetScrollTop(offset);
      else target->SetScrollLeft(offset);
    }
    return false;
  }
  Element* hit = GetElementAtPoint({float(x), float(y)});
  update_hover(hit, modifiers);
  if (drag_) {
    if (!dragging_ && (std::abs(x - drag_start_.x) > kDragThreshold || std::abs(y - drag_start_.y) > kDragThreshold)) {
      dragging_ = true;
      drag_->DispatchEvent("dragstart", mouse_parameters(0, modifiers));
    }
    if (dragging_ && drag_) drag_->DispatchEvent("drag", mouse_parameters(0, modifiers));
  }
  if (hover_) {
    hover_->DispatchEvent("mousemove", mouse_parameters(-1, modifiers));
    return false;
  }
  return true;
}

bool Context::ProcessMouseLeave() {
  update_hover(nullptr, 0);
  return true;
}

bool Context::ProcessMouseButtonDown(int button, int modifiers) {
  Element* target = hover_;
  if (!target) {
    if (button == 0) set_focus(nullptr);
    return true;
  }
  if (button == 0) {
    // Scroll bar parts: the thumb starts a drag, the track pages towards the pointer.
    if (!target->IsDomChild() || (target->GetParentNode() && !target->GetParentNode()->IsDomChild())) {
      const std::string& tag = target->GetTagName();
      Element* bar = target->GetParentNode();
      Element* scrolled = bar ? bar->GetParentNode() : nullptr;
      if (scrolled && (tag == "sliderbar" || tag == "slidertrack")) {
        bool v = bar->GetTagName() == "scrollbarvertical";
        if (tag == "sliderbar") {
          Vector2f tp = target->GetAbsoluteOffset(BoxArea::Border);
          scroll_drag_ = target;
          scroll_drag_vertical_ = v;
          scroll_drag_grab_ = v ? mouse_.y - tp.y : mouse_.x - tp.x;
          target->SetPseudoClass("active", true);
        } else {
          Element* thumb = nullptr;
          for (int i = 0; i < bar->GetNumChildren(); ++i)
            if (bar->GetChild(i)->GetTagName() == "sliderbar") thumb = bar->GetChild(i);
          float page = v ? scrolled->GetClientHeight() : scrolled->GetClientWidth();
          Vector2f tp = thumb ? thumb->GetAbsoluteOffset(BoxArea::Border) : Vector2f{};
          bool before = v ? mouse_.y < tp.y : mouse_.x < tp.x;
          if (v) scrolled->SetScrollTop(scrolled->GetScrollTop() + (before ? -page : page));
          else scrolled->SetScrollLeft(scrolled->GetScrollLeft() + (before ? -page : page));
        }
        return false;
      }
    }
    Element* f = target;
    while (f && !f->CanFocus()) f = f->GetParentNode();
    std::weak_ptr<const char> alive = target->life_token();
    if (f && f != focus_) f->Focus();
    if (alive.expired()) return false;  // a focus handler removed it
    active_ = target;
    active_chain_ = chain_of(target);
    for (Element* e : active_chain_) e->SetPseudoClass("active", true);
    for (Element* e = target; e; e = e->GetParentNode())
      if (e->computed_.drag != keyword::DragNone) {
        if (e->computed_.drag != keyword::DragBlock) {
          drag_ = e;
          dragging_ = false;
          drag_start_ = mouse_;
        }
        break;
      }
  }
  target->DispatchEvent("mousedown", mouse_parameters(button, modifiers));
  return false;
}

bool Context::ProcessMouseButtonUp(int button, int modifiers) {
  if (button == 0 && scroll_drag_) {
    scroll_drag_->SetPseudoClass("active", false);
    scroll_drag_ = nullptr;
    return false;
  }
  Element* target = hover_;
  bool had_target = target != nullptr;
  if (target) target->DispatchEvent("mouseup", mouse_parameters(button, modifiers));
  target = hover_;  // cleared if the mouseup handler removed it
  if (button == 0) {
    Element* pressed = active_;
    for (Element* e : active_chain_) e->SetPseudoClass("active", false);
    active_chain_.clear();
    active_ = nullptr;
    if (drag_) {
      Element* d = drag_;
      bool was_dragging = dragging_;
      drag_ = nullptr;
      dragging_ = false;
      if (was_dragging) {
        d->DispatchEvent("dragend", mouse_parameters(0, modifiers));
        return false;
      }
    }
    // A click needs the press and the release on one element.
    if (target && pressed && (pressed == target)) target->DispatchEvent("click", mouse_parameters(button, modifiers));
  }
  return !had_target;
}

bool Context::ProcessMouseWheel(float delta, int modifiers) {
  Element* target = hover_;
  if (!target) return true;
  if (!target->DispatchEvent("mousescroll", {{"wheel_delta_x", 0.0f}, {"wheel_delta_y", delta}})) return false;
  if (Element* s = scrollable_ancestor(target, true)) {
    s->SetScrollTop(s->GetScrollTop() + delta * 40 * dp_ratio_);
    return false;
  }
  return true;
}

Element* Context::find_next_tab_element(Element* current, bool forward) const {
  std::vector<Element*> order;
  auto collect = [&](auto& self, Element* e) -> void {
    if (e->computed_.display == keyword::DisplayNone) return;
    if (e->computed_.tab_index_auto && e->CanFocus() && displayed(e)) order.push_back(e);
    for (int i = 0; i < e->GetNumChildren(); ++i) self(self, e->GetChild(i));
  };
  ElementDocument* doc = current ? current->GetOwnerDocument() : nullptr;
  if (doc) collect(collect, doc);
  else
    for (auto& d : documents_)
      if (d->IsShown()) collect(collect, d.get());
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), current);
  if (it == order.end()) return forward ? order.front() : order.back();
  size_t i = size_t(it - order.begin());
  i = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
  return order[i];
}

// Moves focus by a nav property: "#id" names the element, auto searches by geometry.
bool Context::navigate(Element* from, int direction) {
  const ComputedValues& cv = from->computed_;
  int k = cv.nav_keyword[direction];
  ElementDocument* doc = from->GetOwnerDocument();
  if (!doc) return false;
  if (k == -1) {
    const std::string& target = cv.nav_target[direction];
    Element* e = !target.empty() && target[0] == '#' ? doc->GetElementById(target.substr(1)) : nullptr;
    if (e && e->Focus()) return true;
    return false;
  }
  if (k != keyword::Auto) return false;
  Vector2f fp = from->GetAbsoluteOffset(BoxArea::Border);
  Vector2f fs = from->box_.size(BoxArea::Border);
  Vector2f fc{fp.x + fs.x / 2, fp.y + fs.y / 2};
  Element* best = nullptr;
  float best_score = 1e30f;
  auto visit = [&](auto& self, Element* e) -> void {
    if (e->computed_.display == keyword::DisplayNone) return;
    if (e != from && e->computed_.tab_index_auto && e->CanFocus()) {
      Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
      Vector2f s = e->box_.size(BoxArea::Border);
      Vector2f c{p.x + s.x / 2, p.y + s.y / 2};
      float dx = c.x - fc.x, dy = c.y - fc.y;
      float primary = direction == 0 ? -dy : direction == 1 ? dx : direction == 2 ? dy : -dx;
      float secondary = (direction == 0 || direction == 2) ? std::fabs(dx) : std::fabs(dy);
      if (primary > 0.5f) {
        float score = primary + 2 * secondary;
        if (score < best_score) { best_score = score; best = e; }
      }
    }
    for (int i = 0; i < e->GetNumChildren(); ++i) self(self, e->GetChild(i));
  };
  visit(visit, doc);
  if (best && best->Focus()) {
    best->ScrollIntoView(false);
    return true;
  }
  return false;
}

bool Context::ProcessKeyDown(Input::KeyIdentifier key, int modifiers) {
  Element* target = focus_;
  if (!target)
    for (auto it = documents_.rbegin(); it != documents_.rend() && !target; ++it)
      if ((*it)->IsShown()) target = it->get();
  if (!target) return true;
  Dictionary params{{"key_identifier", int(key)},
                    {"ctrl_key", (modifiers & Input::KM_CTRL) != 0},
                    {"shift_key", (modifiers & Input::KM_SHIFT) != 0},
                    {"alt_key", (modifiers & Input::KM_ALT) != 0},
                    {"meta_key", (modifiers & Input::KM_META) != 0}};
  if (!target->DispatchEvent("keydown", params)) return false;
  // Enter presses the focused element, as a click would, unless a handler took the key (text
  // fields and drop-downs use it themselves).
  if ((key == Input::KI_RETURN || key == Input::KI_NUMPADENTER) && focus_ != nullptr && focus_ == target) {
    const std::string& tag = focus_->GetTagName();
    if (tag != "input" && tag != "textarea" && tag != "select") {
      focus_->Click();
      return false;
    }
  }
  if (key == Input::KI_TAB) {
    if (Element* next = find_next_tab_element(focus_, !(modifiers & Input::KM_SHIFT))) {
      next->Focus();
      next->ScrollIntoView(false);
    }
    return false;
  }
  if (focus_ && key >= Input::KI_LEFT && key <= Input::KI_DOWN) {
    static const int dir[4] = {3, 0, 1, 2};  // left, up, right, down -> nav index
    if (navigate(focus_, dir[key - Input::KI_LEFT])) return false;
  }
  return true;
}

bool Context::ProcessKeyUp(Input::KeyIdentifier key, int modifiers) {
  Element* target = focus_;
  if (!target)
    for (auto it = documents_.rbegin(); it != documents_.rend() && !target; ++it)
      if ((*it)->IsShown()) target = it->get();
  if (!target) return true;
  return target->DispatchEvent("keyup", {{"key_identifier", int(key)}});
}

bool Context::ProcessTextInput(const std::string& text) {
  if (!focus_) return true;
  return focus_->DispatchEvent("textinput", {{"text", text}});
}

}  // namespace uiengine
