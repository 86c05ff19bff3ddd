#pragma once
// The element tree. An element has a tag, attributes, classes, pseudo-classes, local properties
// (set from code), a computed style from the cascade, a layout box, cached geometry and event
// listeners. Elements are owned by their parent (children are DOM children; a few, such as
// scroll bars and the parts of a select, are non-DOM children that are styled and drawn but
// invisible to the document tree).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "uiengine/computed_values.hpp"
#include "uiengine/event.hpp"
#include "uiengine/geometry.hpp"
#include "uiengine/property.hpp"
#include "uiengine/variant.hpp"

namespace uiengine {

class Context;
class ElementDocument;
class Element;
using ElementPtr = std::unique_ptr<Element>;

enum class BoxArea : uint8_t { Margin, Border, Padding, Content };
enum class BoxEdge : uint8_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };
// Where ScrollIntoView puts an element in a scrolling box along one axis: at the box's start
// edge, or moved only as far as needed to be whole in view (not at all when it already is).
enum class ScrollAlignment : uint8_t { Start, Nearest };
// Instant scrolls land at once; smooth ones ease out over `kSmoothScrollSeconds` of the system
// interface's clock, advanced by each document update.
enum class ScrollBehavior : uint8_t { Instant, Smooth };
inline constexpr double kSmoothScrollSeconds = 0.2;

struct Box {
  Vector2f content;
  float padding[4] = {0, 0, 0, 0};
  float border[4] = {0, 0, 0, 0};
  float margin[4] = {0, 0, 0, 0};
  // Offset of an area's top-left corner from the border box's top-left corner.
  Vector2f position(BoxArea area) const;
  Vector2f size(BoxArea area) const;
};

// Dirty bits, kept per element and summarised upward so clean subtrees are skipped.
enum DirtyFlags : uint8_t {
  DirtyStyle = 1,      // computed values must be recomputed for this element
  DirtyChildStyle = 2, // some descendant has DirtyStyle
  DirtyGeometry = 4,   // cached geometry must be rebuilt
  DirtyChildGeometry = 8,  // some descendant has DirtyGeometry
};

class Element {
 public:
  explicit Element(const std::string& tag);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // Identity and tree.
  const std::string& GetTagName() const { return tag_; }
  const std::string& GetId() const { return id_; }
  void SetId(const std::string& id) { SetAttribute("id", id); }
  Element* GetParentNode() const { return parent_; }
  ElementDocument* GetOwnerDocument() const { return owner_document_; }
  Context* GetContext() const;
  // Appends (dom) or attaches as a non-DOM child. Returns the attached element.
  Element* AppendChild(ElementPtr child, bool dom_element = true);
  Element* InsertBefore(ElementPtr child, Element* adjacent);
  ElementPtr RemoveChild(Element* child);
  // With include_non_dom, non-DOM children follow the DOM children.
  int GetNumChildren(bool include_non_dom = false) const;
  Element* GetChild(int index) const;
  Element* GetFirstChild() const { return GetChild(0); }
  const std::vector<ElementPtr>& children() const { return children_; }
  bool IsDomChild() const { return dom_child_; }
  Element* GetElementById(const std::string& id);
  void GetElementsByTagName(std::vector<Element*>& out, const std::string& tag);
  bool IsAncestorOf(const Element* other) const;

  // Attributes; "id", "class" and "style" are mirrored to the element's id, classes and local
  // properties. Every change calls OnAttributeChange with the changed set.
  void SetAttribute(const std::string& name, const Variant& value);
  void SetAttributes(const ElementAttributes& attributes);
  const Variant* GetAttribute(const std::string& name) const;
  bool HasAttribute(const std::string& name) const { return attributes_.count(name) != 0; }
  void RemoveAttribute(const std::string& name);
  const ElementAttributes& GetAttributes() const { return attributes_; }

  void SetClass(const std::string& name, bool set);
  bool IsClassSet(const std::string& name) const;
  void SetClassNames(const std::string& names);
  std::string GetClassNames() const;
  const std::vector<std::string>& classes() const { return classes_; }

  // Pseudo-classes ("hover", "active", "focus", "disabled", "checked", ...).
  void SetPseudoClass(const std::string& name, bool set);
  bool IsPseudoClassSet(const std::string& name) const { return pseudo_classes_.count(name) != 0; }

  // Local properties override every style-sheet rule.
  bool SetProperty(PropertyId id, const Property& property);
  bool SetProperty(const std::string& name, const std::string& value);
  void RemoveProperty(PropertyId id);
  const Property* GetLocalProperty(PropertyId id) const;
  const std::map<PropertyId, Property>& local_properties() const { return local_properties_; }
  // The value that the cascade chose (local, rule, inherited or default). Valid after an update.
  const Property* GetProperty(PropertyId id);
  const ComputedValues& GetComputedValues() const { return computed_; }

  // Inline markup: replaces the children with the parsed text (tags, <br/>, entities).
  void SetInnerRML(const std::string& rml);
  std::string GetInnerText() const;

  // Events.
  void AddEventListener(const std::string& event, EventListener* listener, bool in_capture = false);
  void RemoveEventListener(const std::string& event, EventListener* listener, bool in_capture = false);
  // Builds and dispatches an event with this element as target; returns whether it was not stopped.
  bool DispatchEvent(const std::string& type, const Dictionary& parameters, bool interruptible = true,
                     bool bubbles = true);
  // Called for every event that reaches this element as target or in bubble phase, after listeners.
  virtual void ProcessDefaultAction(Event& event);
  // Expires when the element is destroyed: code that runs handlers (which may destroy elements)
  // checks it before touching the element again.
  std::weak_ptr<const char> life_token() const { return life_; }

  // Focus and clicks.
  bool Focus();
  void Blur();
  void Click();
  bool CanFocus() const;  // focus: auto and visible

  // Geometry, valid after layout.
  const Box& GetBox() const { return box_; }
  Vector2f GetAbsoluteOffset(BoxArea area = BoxArea::Content);
  Vector2f GetRelativeOffset() const { return relative_offset_; }
  // The nearest positioned ancestor (or the document); offsets are from its padding edge.
  Element* GetOffsetParent() const;
  float GetOffsetLeft();
  float GetOffsetTop();
  float GetOffsetWidth() const { return box_.size(BoxArea::Border).x; }
  float GetOffsetHeight() const { return box_.size(BoxArea::Border).y; }
  float GetClientWidth() const;
  float GetClientHeight() const;
  float GetScrollLeft() const { return scroll_offset_.x; }
  float GetScrollTop() const { return scroll_offset_.y; }
  float GetScrollWidth() const { return scrollable_size_.x; }
  float GetScrollHeight() const { return scrollable_size_.y; }
  void SetScrollLeft(float x);
  void SetScrollTop(float y);
  // An instant scroll also ends a smooth one that is under way.
  void ScrollTo(Vector2f offset, bool smooth = false);
  // align_with_top: start vertically, else nearest; nearest horizontally; instant.
  void ScrollIntoView(bool align_with_top = true);
  void ScrollIntoView(ScrollAlignment vertical, ScrollAlignment horizontal, ScrollBehavior behavior);
  // Where the scroll offset is heading: the end of a smooth scroll under way, else the offset.
  Vector2f GetScrollTarget() const { return smooth_scroll_ ? smooth_scroll_->to : scroll_offset_; }
  bool IsVisible() const;  // display not none and visibility visible

  // Hooks for element kinds.
  virtual void OnAttributeChange(const ElementAttributes& changed);
  // Called once per update for elements whose WantsUpdate is true while they are in a document.
  virtual void OnUpdate() {}
  virtual bool WantsUpdate() const { return false; }
  // Replaced content (images): intrinsic size in pixels; false when the element has none.
  virtual bool GetIntrinsicDimensions(Vector2f& dimensions) { return false; }
  // Adds content geometry (text, image, caret) in border-box coordinates.
  virtual void GenerateContentGeometry(GeometryList& out) {}
  virtual bool IsTextNode() const { return false; }

  // Engine internals shared by cascade, layout, drawing and input; not for programs.
  uint8_t dirty = DirtyStyle | DirtyGeometry;
  ComputedValues computed_;
  Box box_;
  Vector2f relative_offset_;
  Vector2f scroll_offset_;
  Vector2f scrollable_size_;
  bool scrollbar_v_ = false, scrollbar_h_ = false;
  bool laid_out_ = false;
  // Inputs of the last layout of this box, so a repeated request in the same pass is free.
  struct LayoutKey {
    float cb_width = -1;
    std::optional<float> cb_height, forced_width, forced_height;
    bool shrink_to_fit = false;
    bool content_height = false;
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
  };
  uint64_t layout_pass_ = 0;
  LayoutKey layout_key_;
  bool layout_auto_height_ = false;
  // The last content-height measure of this pass (a column flex item's base size or minimum),
  // so that a container laid out again does not lay this box out again to learn the same height.
  uint64_t measure_pass_ = 0;
  LayoutKey measure_key_;
  float measured_height_ = 0;
  // Vertical margins as block flow collapses them: the largest positive and the most negative
  // of a set of adjoining margins; the set's margin is their sum.
  struct MarginStrut {
    float positive = 0, negative = 0;
    void add(float m) {
      if (m > 0) positive = m > positive ? m : positive;
      else negative = m < negative ? m : negative;
    }
    void merge(const MarginStrut& o) { add(o.positive), add(o.negative); }
    float value() const { return positive + negative; }
  };
  // The margins joined at this box's top and bottom edges (its own and its children's that
  // collapse through them); a box that collapses through has one set in both.
  MarginStrut collapse_top_, collapse_bottom_;
  bool collapse_through_ = false;
  GeometryList geometry_;
  // Rules applied in the last cascade, so property queries need not match again.
  std::vector<const struct StyleRule*> matched_rules_;
  std::map<PropertyId, Property> cascaded_;  // the winning rule or local value per property set here

  void mark_style_dirty(bool subtree = false);
  void mark_geometry_dirty();
  void request_layout();
  // Moves a smooth scroll on to the time `now` (system interface seconds); false once it landed.
  bool advance_smooth_scroll(double now);

 protected:
  friend class ElementDocument;
  friend class Context;
  void set_owner_document(ElementDocument* doc);
  // Destroys the children while this element is still whole (documents call it first).
  void destroy_children();

 private:
  struct ListenerEntry {
    std::string event;
    EventListener* listener;
    bool in_capture;
  };
  std::string tag_;
  std::string id_;
  Element* parent_ = nullptr;
  ElementDocument* owner_document_ = nullptr;
  bool dom_child_ = true;
  std::vector<ElementPtr> children_;  // DOM children first, then non-DOM children
  int num_dom_children_ = 0;
  ElementAttributes attributes_;
  std::vector<std::string> classes_;
  std::unordered_set<std::string> pseudo_classes_;
  std::map<PropertyId, Property> local_properties_;
  std::map<PropertyId, Property> style_attribute_properties_;
  std::vector<ListenerEntry> listeners_;
  std::shared_ptr<const char> life_ = std::make_shared<const char>(0);

  struct SmoothScroll {
    Vector2f from, to;
    double start = 0;
  };
  std::optional<SmoothScroll> smooth_scroll_;
  // Sets the offset (clamped) and tells the document; leaves a smooth scroll under way alone.
  void set_scroll_offset(Vector2f offset);
  void end_smooth_scroll();

  void attach(Element* child, bool dom);
  void detach_focus_and_hover(Element* child);
  void apply_style_attribute(const std::string& text);
  friend void dispatch_event_internal(Element* target, Event& event, bool bubbles);
  friend void deliver_to_listeners(Element* e, Event& event);
};

// A run of text: the text as given and, after layout, its lines.
class ElementText : public Element {
 public:
  explicit ElementText(std::string text = {}) : Element("#text"), text_(std::move(text)) {}
  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  bool IsTextNode() const override { return true; }
  void GenerateContentGeometry(GeometryList& out) override;

  struct Line {
    std::string text;  // after white-space and text-transform processing
    Vector2f position; // baseline-left of the line's first glyph, relative to this element
    float width = 0;
    friend bool operator==(const Line&, const Line&) = default;
  };
  std::vector<Line> lines;
  // Max- and min-content widths for the face each was measured with; pure functions of text and
  // style, forgotten when either changes.
  float max_content_width = -1, min_content_width = -1;
  uintptr_t max_content_face = 0, min_content_face = 0;
  void forget_widths() { max_content_width = min_content_width = -1; }

 private:
  std::string text_;
};

}  // namespace uiengine
