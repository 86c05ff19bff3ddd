#include "uiengine/element.hpp"

#include <algorithm>

#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/factory.hpp"
#include "uiengine/style_sheet_properties.hpp"

namespace uiengine {

Vector2f Box::position(BoxArea area) const {
  switch (area) {
    case BoxArea::Margin: return {-margin[3], -margin[0]};
    case BoxArea::Border: return {0, 0};
    case BoxArea::Padding: return {border[3], border[0]};
    case BoxArea::Content: return {border[3] + padding[3], border[0] + padding[0]};
  }
  return {};
}

Vector2f Box::size(BoxArea area) const {
  Vector2f s = content;
  if (area == BoxArea::Content) return s;
  s.x += padding[1] + padding[3];
  s.y += padding[0] + padding[2];
  if (area == BoxArea::Padding) return s;
  s.x += border[1] + border[3];
  s.y += border[0] + border[2];
  if (area == BoxArea::Border) return s;
  s.x += margin[1] + margin[3];
  s.y += margin[0] + margin[2];
  return s;
}

Element::Element(const std::string& tag) : tag_(to_lower(tag)) {}

Element::~Element() {
  for (auto& l : listeners_) l.listener->OnDetach(this);
  // The virtual WantsUpdate is gone by now: unregistering is a harmless no-op for others.
  if (owner_document_ && owner_document_ != this) owner_document_->unregister_update(this);
  end_smooth_scroll();
  if (Context* ctx = GetContext()) ctx->on_element_removed(this);
  // Children go while this element is still whole: their clean-up may look up the tree.
  destroy_children();
}

void Element::destroy_children() {
  while (!children_.empty()) {
    ElementPtr last = std::move(children_.back());
    children_.pop_back();
    if (num_dom_children_ > static_cast<int>(children_.size())) num_dom_children_ = static_cast<int>(children_.size());
    last.reset();
  }
}

Context* Element::GetContext() const {
  return owner_document_ ? owner_document_->GetContext() : nullptr;
}

void Element::set_owner_document(ElementDocument* doc) {
  // A smooth scroll belongs to the document it started in.
  if (doc != owner_document_) end_smooth_scroll();
  if (doc != owner_document_ && WantsUpdate()) {
    if (owner_document_ && owner_document_ != this) owner_document_->unregister_update(this);
    if (doc && doc != this) doc->register_update(this);
  }
  owner_document_ = doc;
  if (doc) doc->request_geometry_update();
  for (auto& c : children_) c->set_owner_document(doc);
}

void Element::mark_geometry_dirty() {
  dirty |= DirtyGeometry;
  for (Element* p = parent_; p && !(p->dirty & DirtyChildGeometry); p = p->parent_) p->dirty |= DirtyChildGeometry;
  if (owner_document_) owner_document_->request_geometry_update();
}

void Element::attach(Element* child, bool dom) {
  child->parent_ = this;
  child->dom_child_ = dom;
  child->set_owner_document(owner_document_ ? owner_document_ : dynamic_cast<ElementDocument*>(this));
  child->mark_style_dirty(true);
  // Non-DOM parts (scroll bars) are placed by their owner, not by the flow.
  if (dom) request_layout();
}

Element* Element::AppendChild(ElementPtr child, bool dom_element) {
  if (!child) return nullptr;
  Element* raw = child.get();
  if (dom_element) {
    children_.insert(children_.begin() + num_dom_children_, std::move(child));
    ++num_dom_children_;
  } else {
    children_.push_back(std::move(child));
  }
  attach(raw, dom_element);
  return raw;
}

Element* Element::InsertBefore(ElementPtr child, Element* adjacent) {
  if (!child) return nullptr;
  auto it = std::find_if(children_.begin(), children_.begin() + num_dom_children_,
                         [&](const ElementPtr& c) { return c.get() == adjacent; });
  if (it == children_.begin() + num_dom_children_) return AppendChild(std::move(child));
  Element* raw = child.get();
  children_.insert(it, std::move(child));
  ++num_dom_children_;
  attach(raw, true);
  return raw;
}

void Element::detach_focus_and_hover(Element* child) {
  if (Context* ctx = GetContext()) ctx->on_element_removed(child);
}

ElementPtr Element::RemoveChild(Element* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const ElementPtr& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  detach_focus_and_hover(child);
  ElementPtr owned = std::move(*it);
  bool dom = (it - children_.begin()) < num_dom_children_;
  children_.erase(it);
  if (dom) --num_dom_children_;
  owned->parent_ = nullptr;
  owned->set_owner_document(nullptr);
  request_layout();
  mark_geometry_dirty();
  return owned;
}

int Element::GetNumChildren(bool include_non_dom) const {
  return include_non_dom ? static_cast<int>(children_.size()) : num_dom_children_;
}

Element* Element::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[index].get();
}

Element* Element::GetElementById(const std::string& id) {
  if (id_ == id) return this;
  for (auto& c : children_)
    if (Element* e = c->GetElementById(id)) return e;
  return nullptr;
}

void Element::GetElementsByTagName(std::vector<Element*>& out, const std::string& tag) {
  for (auto& c : children_) {
    if (c->tag_ == tag) out.push_back(c.get());
    c->GetElementsByTagName(out, tag);
  }
}

bool Element::IsAncestorOf(const Element* other) const {
  for (const Element* p = other ? other->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Element::SetAttribute(const std::string& name, const Variant& value) {
  attributes_[name] = value;
  OnAttributeChange({{name, value}});
}

void Element::SetAttributes(const ElementAttributes& attributes) {
  for (auto& [k, v] : attributes) attributes_[k] = v;
  if (!attributes.empty()) OnAttributeChange(attributes);
}

const Variant* Element::GetAttribute(const std::string& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? nullptr : &it->second;
}

void Element::RemoveAttribute(const std::string& name) {
  if (attributes_.erase(name)) OnAttributeChange({{name, Variant()}});
}

void Element::OnAttributeChange(const ElementAttributes& changed) {
  for (auto& [name, value] : changed) {
    if (name == "id") {
      id_ = value.to_string();
      mark_style_dirty(true);
    } else if (name == "class") {
      SetClassNames(value.to_string());
    } else if (name == "style") {
      apply_style_attribute(value.to_string());
    } else if (name == "disabled") {
      SetPseudoClass("disabled", HasAttribute("disabled"));
    } else if (name.size() > 2 && name[0] == 'o' && name[1] == 'n' && !value.empty()) {
      if (EventListener* l = Factory::InstanceEventListener(value.to_string(), this)) AddEventListener(name.substr(2), l);
    }
  }
}

void Element::apply_style_attribute(const std::string& text) {
  for (auto& [id, p] : style_attribute_properties_) local_properties_.erase(id);
  style_attribute_properties_.clear();
  PropertyList list;
  for (const std::string& decl : split_outside_parens(text, ';')) {
    size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    StyleSheetSpecification::instance().parse_declaration(decl.substr(0, colon), decl.substr(colon + 1), list);
  }
  for (auto& [id, p] : list) {
    local_properties_[id] = p;
    style_attribute_properties_[id] = p;
  }
  mark_style_dirty(true);
}

void Element::SetClass(const std::string& name, bool set) {
  auto it = std::find(classes_.begin(), classes_.end(), name);
  if (set == (it != classes_.end())) return;
  if (set) classes_.push_back(name);
  else classes_.erase(it);
  mark_style_dirty(true);
}

bool Element::IsClassSet(const std::string& name) const {
  return std::find(classes_.begin(), classes_.end(), name) != classes_.end();
}

void Element::SetClassNames(const std::string& names) {
  classes_ = split_value_words(names);
  for (auto& c : classes_) c = to_lower(c);
  mark_style_dirty(true);
}

std::string Element::GetClassNames() const {
  std::string r;
  for (auto& c : classes_) r += (r.empty() ? "" : " ") + c;
  return r;
}

void Element::SetPseudoClass(const std::string& name, bool set) {
  bool had = pseudo_classes_.count(name) != 0;
  if (had == set) return;
  if (set) pseudo_classes_.insert(name);
  else pseudo_classes_.erase(name);
  mark_style_dirty(true);
}

bool Element::SetProperty(PropertyId id, const Property& property) {
  const PropertyDefinition* def = StyleSheetSpecification::instance().definition(id);
  if (!def) return false;
  Property p = property;
  p.definition = def;
  local_properties_[id] = std::move(p);
  mark_style_dirty(property_inherited(id));
  return true;
}

bool Element::SetProperty(const std::string& name, const std::string& value) {
  PropertyList list;
  if (!StyleSheetSpecification::instance().parse_declaration(name, value, list)) return false;
  for (auto& [id, p] : list) SetProperty(id, p);
  return true;
}

void Element::RemoveProperty(PropertyId id) {
  if (local_properties_.erase(id)) mark_style_dirty(property_inherited(id));
}

const Property* Element::GetLocalProperty(PropertyId id) const {
  auto it = local_properties_.find(id);
  return it == local_properties_.end() ? nullptr : &it->second;
}

const Property* Element::GetProperty(PropertyId id) {
  auto it = cascaded_.find(id);
  if (it != cascaded_.end()) return &it->second;
  // An inherited property nobody set here comes from the nearest ancestor that has it.
  if (parent_ && property_inherited(id)) return parent_->GetProperty(id);
  const PropertyDefinition* def = StyleSheetSpecification::instance().definition(id);
  return def ? &def->default_value : nullptr;
}

void Element::mark_style_dirty(bool subtree) {
  // Geometry is marked by the cascade, and only where drawing really changes.
  dirty |= DirtyStyle;
  if (subtree)
    for (auto& c : children_) c->mark_style_dirty(true);
  for (Element* p = parent_; p && !(p->dirty & DirtyChildStyle); p = p->parent_) p->dirty |= DirtyChildStyle;
}

void Element::request_layout() {
  if (owner_document_) owner_document_->request_layout();
  else if (auto* doc = dynamic_cast<ElementDocument*>(this)) doc->request_layout();
}

std::string Element::GetInnerText() const {
  std::string r;
  if (auto* t = dynamic_cast<const ElementText*>(this)) r += t->GetText();
  for (auto& c : children_)
    if (c->dom_child_) r += c->GetInnerText();
  return r;
}

void Element::AddEventListener(const std::string& event, EventListener* listener, bool in_capture) {
  for (auto& l : listeners_)
    if (l.event == event && l.listener == listener && l.in_capture == in_capture) return;
  listeners_.push_back({event, listener, in_capture});
  listener->OnAttach(this);
}

void Element::RemoveEventListener(const std::string& event, EventListener* listener, bool in_capture) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const ListenerEntry& l) {
    return l.event == event && l.listener == listener && l.in_capture == in_capture;
  });
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  listener->OnDetach(this);
}

void deliver_to_listeners(Element* e, Event& event) {
  event.set_current(e);
  // Copy: a listener may add or remove listeners, or destroy this element, while it runs.
  auto listeners = e->listeners_;
  std::weak_ptr<const char> alive = e->life_;
  for (auto& l : listeners) {
    if (l.event != event.GetType()) continue;
    bool capture_phase = event.GetPhase() == EventPhase::Capture;
    bool target_phase = event.GetPhase() == EventPhase::Target;
    if (!target_phase && l.in_capture != capture_phase) continue;
    if (alive.expired()) return;
    // A listener removed by an earlier one is not called: it may already be gone.
    bool still_registered = false;
    for (auto& cur : e->listeners_)
      if (cur.listener == l.listener && cur.event == l.event && cur.in_capture == l.in_capture) still_registered = true;
    if (!still_registered) continue;
    l.listener->ProcessEvent(event);
    if (!event.IsImmediatePropagating()) break;
  }
}

void dispatch_event_internal(Element* target, Event& event, bool bubbles) {
  struct Step {
    Element* element;
    std::weak_ptr<const char> alive;
  };
  std::vector<Step> chain;
  for (Element* p = target->GetParentNode(); p; p = p->GetParentNode()) chain.push_back({p, p->life_token()});
  std::weak_ptr<const char> target_alive = target->life_token();
  // Once the target is destroyed by a handler the event ends: its ancestors would see a
  // dangling target.
  auto live = [&](const Step& s) { return !target_alive.expired() && !s.alive.expired(); };
  event.set_phase(EventPhase::Capture);
  for (auto it = chain.rbegin(); it != chain.rend() && event.IsPropagating(); ++it)
    if (live(*it)) deliver_to_listeners(it->element, event);
  if (event.IsPropagating() && !target_alive.expired()) {
    event.set_phase(EventPhase::Target);
    deliver_to_listeners(target, event);
    if (!target_alive.expired()) target->ProcessDefaultAction(event);
  }
  if (bubbles) {
    event.set_phase(EventPhase::Bubble);
    for (const Step& s : chain) {
      if (!event.IsPropagating() || !live(s)) break;
      deliver_to_listeners(s.element, event);
      if (live(s)) s.element->ProcessDefaultAction(event);
    }
  }
}

bool Element::DispatchEvent(const std::string& type, const Dictionary& parameters, bool interruptible, bool bubbles) {
  Event event(this, type, parameters, interruptible);
  dispatch_event_internal(this, event, bubbles);
  return event.IsPropagating();
}

void Element::ProcessDefaultAction(Event&) {}

bool Element::CanFocus() const {
  return computed_.focus && IsVisible();
}

bool Element::Focus() {
  Context* ctx = GetContext();
  if (!ctx || !CanFocus()) return false;
  return ctx->set_focus(this);
}

void Element::Blur() {
  if (Context* ctx = GetContext(); ctx && ctx->GetFocusElement() == this) ctx->set_focus(nullptr);
}

void Element::Click() {
  DispatchEvent("click", {{"mouse_x", 0.0f}, {"mouse_y", 0.0f}, {"button", 0}});
}

bool Element::IsVisible() const {
  return computed_.display != keyword::DisplayNone && computed_.visibility == keyword::Visible;
}

Vector2f Element::GetAbsoluteOffset(BoxArea area) {
  Vector2f pos = relative_offset_;
  for (Element* p = parent_; p; p = p->parent_) {
    pos.x += p->relative_offset_.x - p->scroll_offset_.x;
    pos.y += p->relative_offset_.y - p->scroll_offset_.y;
  }
  Vector2f a = box_.position(area);
  return {pos.x + a.x, pos.y + a.y};
}

Element* Element::GetOffsetParent() const {
  for (Element* p = parent_; p; p = p->parent_)
    if (p->computed_.position != keyword::PositionStatic || !p->parent_) return p;
  return nullptr;
}

float Element::GetOffsetLeft() {
  Element* op = GetOffsetParent();
  return GetAbsoluteOffset(BoxArea::Border).x - (op ? op->GetAbsoluteOffset(BoxArea::Padding).x : 0);
}

float Element::GetOffsetTop() {
  Element* op = GetOffsetParent();
  return GetAbsoluteOffset(BoxArea::Border).y - (op ? op->GetAbsoluteOffset(BoxArea::Padding).y : 0);
}

float Element::GetClientWidth() const {
  return box_.size(BoxArea::Padding).x - (scrollbar_v_ ? Context::scrollbar_thickness(*this, true) : 0);
}

float Element::GetClientHeight() const {
  return box_.size(BoxArea::Padding).y - (scrollbar_h_ ? Context::scrollbar_thickness(*this, false) : 0);
}

void Element::SetScrollLeft(float x) { ScrollTo({x, scroll_offset_.y}); }
void Element::SetScrollTop(float y) { ScrollTo({scroll_offset_.x, y}); }

void Element::set_scroll_offset(Vector2f offset) {
  float max_x = std::max(0.0f, scrollable_size_.x - GetClientWidth());
  float max_y = std::max(0.0f, scrollable_size_.y - GetClientHeight());
  Vector2f clamped{std::clamp(offset.x, 0.0f, max_x), std::clamp(offset.y, 0.0f, max_y)};
  if (clamped == scroll_offset_) return;
  scroll_offset_ = clamped;
  if (owner_document_) owner_document_->request_scrollbar_update();
  DispatchEvent("scroll", {}, true, false);
}

void Element::end_smooth_scroll() {
  if (!smooth_scroll_) return;
  smooth_scroll_.reset();
  if (owner_document_) owner_document_->unregister_smooth_scroll(this);
}

void Element::ScrollTo(Vector2f offset, bool smooth) {
  Context* ctx = GetContext();
  if (!smooth || !ctx || !ctx->GetSystemInterface()) {
    end_smooth_scroll();
    set_scroll_offset(offset);
    return;
  }
  float max_x = std::max(0.0f, scrollable_size_.x - GetClientWidth());
  float max_y = std::max(0.0f, scrollable_size_.y - GetClientHeight());
  Vector2f target{std::clamp(offset.x, 0.0f, max_x), std::clamp(offset.y, 0.0f, max_y)};
  if (target == GetScrollTarget()) return;
  smooth_scroll_ = SmoothScroll{scroll_offset_, target, ctx->GetSystemInterface()->GetElapsedTime()};
  owner_document_->register_smooth_scroll(this);
}

bool Element::advance_smooth_scroll(double now) {
  if (!smooth_scroll_) return false;
  SmoothScroll s = *smooth_scroll_;
  double t = (now - s.start) / kSmoothScrollSeconds;
  if (t >= 1 || t < 0) {
    end_smooth_scroll();
    set_scroll_offset(s.to);
    return false;
  }
  // Ease out: fast at first, settling on the target.
  float k = static_cast<float>(1 - (1 - t) * (1 - t) * (1 - t));
  set_scroll_offset({s.from.x + (s.to.x - s.from.x) * k, s.from.y + (s.to.y - s.from.y) * k});
  return true;
}

void Element::ScrollIntoView(bool align_with_top) {
  ScrollIntoView(align_with_top ? ScrollAlignment::Start : ScrollAlignment::Nearest, ScrollAlignment::Nearest,
                 ScrollBehavior::Instant);
}

void Element::ScrollIntoView(ScrollAlignment vertical, ScrollAlignment horizontal, ScrollBehavior behavior) {
  // Where the element will be once the inner boxes have scrolled: a smooth scroll has not
  // moved yet when the next box out is asked to move.
  Vector2f my = GetAbsoluteOffset(BoxArea::Border);
  Vector2f size = box_.size(BoxArea::Border);
  for (Element* p = parent_; p; p = p->parent_) {
    const ComputedValues& cv = p->computed_;
    bool scrolls = cv.overflow_x != keyword::OverflowVisible || cv.overflow_y != keyword::OverflowVisible;
    if (!scrolls) continue;
    Vector2f pp = p->GetAbsoluteOffset(BoxArea::Padding);
    Vector2f current = p->scroll_offset_;
    float top = my.y - pp.y + current.y;
    float left = my.x - pp.x + current.x;
    Vector2f target = p->GetScrollTarget();
    if (vertical == ScrollAlignment::Start || top < target.y) target.y = top;
    else if (top + size.y > target.y + p->GetClientHeight()) target.y = top + size.y - p->GetClientHeight();
    if (horizontal == ScrollAlignment::Start || left < target.x) target.x = left;
    else if (left + size.x > target.x + p->GetClientWidth()) target.x = left + size.x - p->GetClientWidth();
    p->ScrollTo(target, behavior == ScrollBehavior::Smooth);
    Vector2f landed = p->GetScrollTarget();
    my.x -= landed.x - current.x;
    my.y -= landed.y - current.y;
  }
}

void ElementText::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  forget_widths();
  mark_geometry_dirty();
  request_layout();
}

}  // namespace uiengine
