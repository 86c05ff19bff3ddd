#include "cascade.hpp"

#include <algorithm>

namespace uiengine {

void RuleIndex::build(const StyleSheetContainer& sheet) {
  *this = {};
  generation = sheet.generation();
  for (const StyleRule& r : sheet.rules()) {
    const SimpleSelector& last = r.selector.parts.back();
    if (last.pseudo_element) continue;  // never matches an element
    if (!last.id.empty()) by_id[last.id].push_back(&r);
    else if (!last.classes.empty()) by_class[last.classes[0]].push_back(&r);
    else if (!last.tag.empty()) by_tag[last.tag].push_back(&r);
    else universal.push_back(&r);
  }
}

void RuleIndex::collect(const Element& e, std::vector<const StyleRule*>& out) const {
  out.clear();
  auto add = [&](const std::vector<const StyleRule*>& rules) {
    for (const StyleRule* r : rules)
      if (r->selector.matches(e)) out.push_back(r);
  };
  add(universal);
  if (auto it = by_tag.find(e.GetTagName()); it != by_tag.end()) add(it->second);
  if (!e.GetId().empty())
    if (auto it = by_id.find(e.GetId()); it != by_id.end()) add(it->second);
  for (const std::string& c : e.classes())
    if (auto it = by_class.find(c); it != by_class.end()) add(it->second);
  std::sort(out.begin(), out.end(), [](const StyleRule* a, const StyleRule* b) {
    if (a->selector.specificity != b->selector.specificity) return a->selector.specificity < b->selector.specificity;
    return a->order < b->order;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

namespace {

struct Resolver {
  float dp_ratio;
  float font_size;       // this element's, for em
  float root_font_size;  // for rem

  float length(const Property& p, float percent_base = 0) const {
    float v = 0;
    p.get_number(v);
    switch (p.unit) {
      case Unit::DP: return v * dp_ratio;
      case Unit::EM: return v * font_size;
      case Unit::REM: return v * root_font_size;
      case Unit::PERCENT: return v * percent_base / 100.0f;
      default: return v;
    }
  }
  LengthValue lpa(const Property& p) const {
    if (p.unit == Unit::KEYWORD) {
      // "auto" for sizes, margins and insets, "none" for max sizes: both index 0.
      return p.definition && !p.definition->keywords.empty() && p.definition->keywords[0].first == "none"
                 ? LengthValue::none()
                 : LengthValue::automatic();
    }
    if (p.unit == Unit::PERCENT) {
      float v = 0;
      p.get_number(v);
      return LengthValue::percent(v);
    }
    return LengthValue::length(length(p));
  }
};

Colourb colour_of(const Property& p) {
  auto c = std::get_if<Colourb>(&p.value);
  return c ? *c : Colourb{};
}

void apply(ComputedValues& cv, PropertyId id, const Property& p, const Resolver& r) {
  using P = PropertyId;
  int k = p.get_int();
  float n = 0;
  p.get_number(n);
  switch (id) {
    case P::Display: cv.display = k; break;
    case P::Position: cv.position = k; break;
    case P::Top: cv.top = r.lpa(p); break;
    case P::Right: cv.right = r.lpa(p); break;
    case P::Bottom: cv.bottom = r.lpa(p); break;
    case P::Left: cv.left = r.lpa(p); break;
    case P::Width: cv.width = r.lpa(p); break;
    case P::Height: cv.height = r.lpa(p); break;
    case P::MinWidth: cv.min_width = r.lpa(p); break;
    case P::MinHeight: cv.min_height = r.lpa(p); break;
    case P::MaxWidth: cv.max_width = r.lpa(p); break;
    case P::MaxHeight: cv.max_height = r.lpa(p); break;
    case P::BoxSizing: cv.box_sizing = k; break;
    case P::MarginTop: case P::MarginRight: case P::MarginBottom: case P::MarginLeft:
      cv.margin[int(id) - int(P::MarginTop)] = r.lpa(p); break;
    case P::PaddingTop: case P::PaddingRight: case P::PaddingBottom: case P::PaddingLeft:
      cv.padding[int(id) - int(P::PaddingTop)] = r.lpa(p); break;
    case P::BorderTopWidth: case P::BorderRightWidth: case P::BorderBottomWidth: case P::BorderLeftWidth:
      cv.border_width[int(id) - int(P::BorderTopWidth)] = std::max(0.0f, r.length(p)); break;
    case P::BorderTopColor: case P::BorderRightColor: case P::BorderBottomColor: case P::BorderLeftColor:
      cv.border_color[int(id) - int(P::BorderTopColor)] = colour_of(p); break;
    case P::BorderTopLeftRadius: case P::BorderTopRightRadius: case P::BorderBottomRightRadius:
    case P::BorderBottomLeftRadius:
      cv.border_radius[int(id) - int(P::BorderTopLeftRadius)] = r.lpa(p); break;
    case P::OverflowX: cv.overflow_x = k; break;
    case P::OverflowY: cv.overflow_y = k; break;
    case P::Visibility: cv.visibility = k; break;
    case P::Opacity: cv.opacity = std::clamp(n, 0.0f, 1.0f); break;
    case P::ZIndex: cv.z_index_auto = p.unit == Unit::KEYWORD; cv.z_index = cv.z_index_auto ? 0 : int(n); break;
    case P::BackgroundColor: cv.background_color = colour_of(p); break;
    case P::Color: cv.color = colour_of(p); break;
    case P::ImageColor: cv.image_color = colour_of(p); break;
    case P::FontFamily: if (auto s = std::get_if<std::string>(&p.value)) cv.font_family = *s; break;
    case P::FontSize: break;  // resolved before the others
    case P::FontWeight: cv.font_weight = k; break;
    case P::FontStyle: cv.font_style = k; break;
    case P::LineHeight:
      cv.line_height = p.unit == Unit::NUMBER ? n * cv.font_size : r.length(p, cv.font_size); break;
    case P::LetterSpacing: cv.letter_spacing = p.unit == Unit::KEYWORD ? 0 : r.length(p); break;
    case P::TextAlign: cv.text_align = k; break;
    case P::TextTransform: cv.text_transform = k; break;
    case P::WhiteSpace: cv.white_space = k; break;
    case P::FlexDirection: cv.flex_direction = k; break;
    case P::FlexWrap: cv.flex_wrap = k; break;
    case P::JustifyContent: cv.justify_content = k; break;
    case P::AlignItems: cv.align_items = k; break;
    case P::AlignContent: cv.align_content = k; break;
    case P::AlignSelf: cv.align_self = k; break;
    case P::FlexGrow: cv.flex_grow = std::max(0.0f, n); break;
    case P::FlexShrink: cv.flex_shrink = std::max(0.0f, n); break;
    case P::FlexBasis: cv.flex_basis = r.lpa(p); break;
    case P::RowGap: cv.row_gap = r.lpa(p); break;
    case P::ColumnGap: cv.column_gap = r.lpa(p); break;
    case P::Transform:
      if (auto t = std::get_if<TransformPtr>(&p.value)) cv.transform = *t;
      else cv.transform.reset();
      break;
    case P::Cursor: if (auto s = std::get_if<std::string>(&p.value)) cv.cursor = *s; break;
    case P::PointerEvents: cv.pointer_events = k != 0; break;
    case P::Focus: cv.focus = k != 0; break;
    case P::TabIndex: cv.tab_index_auto = k != 0; break;
    case P::NavUp: case P::NavRight: case P::NavDown: case P::NavLeft: {
      int d = int(id) - int(P::NavUp);
      if (auto s = std::get_if<std::string>(&p.value)) { cv.nav_keyword[d] = -1; cv.nav_target[d] = *s; }
      else { cv.nav_keyword[d] = k; cv.nav_target[d].clear(); }
      break;
    }
    case P::Drag: cv.drag = k; break;
    default: break;
  }
}

// Inherited values come from the parent's computed values.
void inherit(ComputedValues& cv, const ComputedValues& parent) {
  cv.visibility = parent.visibility;
  cv.color = parent.color;
  cv.font_family = parent.font_family;
  cv.font_size = parent.font_size;
  cv.font_weight = parent.font_weight;
  cv.font_style = parent.font_style;
  cv.line_height = parent.line_height;
  cv.letter_spacing = parent.letter_spacing;
  cv.text_align = parent.text_align;
  cv.text_transform = parent.text_transform;
  cv.white_space = parent.white_space;
  cv.cursor = parent.cursor;
  cv.pointer_events = parent.pointer_events;
  cv.focus = parent.focus;
}

bool same_inherited(const ComputedValues& a, const ComputedValues& b) {
  return a.visibility == b.visibility && a.color == b.color && a.font_family == b.font_family &&
         a.font_size == b.font_size && a.font_weight == b.font_weight && a.font_style == b.font_style &&
         a.line_height == b.line_height && a.letter_spacing == b.letter_spacing && a.text_align == b.text_align &&
         a.text_transform == b.text_transform && a.white_space == b.white_space && a.cursor == b.cursor &&
         a.pointer_events == b.pointer_events && a.focus == b.focus;
}

// Everything that moves or sizes boxes; colours, opacity, radii, transforms and the input
// properties only change drawing.
bool same_layout(const ComputedValues& a, const ComputedValues& b) {
  for (int i = 0; i < 4; ++i)
    if (!(a.margin[i] == b.margin[i]) || !(a.padding[i] == b.padding[i]) || a.border_width[i] != b.border_width[i])
      return false;
  return a.display == b.display && a.position == b.position && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom && a.left == b.left && a.width == b.width && a.height == b.height &&
         a.min_width == b.min_width && a.min_height == b.min_height && a.max_width == b.max_width &&
         a.max_height == b.max_height && a.box_sizing == b.box_sizing && a.overflow_x == b.overflow_x &&
         a.overflow_y == b.overflow_y && a.font_family == b.font_family && a.font_size == b.font_size &&
         a.font_weight == b.font_weight && a.font_style == b.font_style && a.line_height == b.line_height &&
         a.letter_spacing == b.letter_spacing && a.text_align == b.text_align &&
         a.text_transform == b.text_transform && a.white_space == b.white_space &&
         a.flex_direction == b.flex_direction && a.flex_wrap == b.flex_wrap &&
         a.justify_content == b.justify_content && a.align_items == b.align_items &&
         a.align_content == b.align_content && a.align_self == b.align_self && a.flex_grow == b.flex_grow &&
         a.flex_shrink == b.flex_shrink && a.flex_basis == b.flex_basis && a.row_gap == b.row_gap &&
         a.column_gap == b.column_gap;
}

bool same_paint(const ComputedValues& a, const ComputedValues& b) {
  for (int i = 0; i < 4; ++i)
    if (!(a.border_color[i] == b.border_color[i]) || !(a.border_radius[i] == b.border_radius[i])) return false;
  return a.background_color == b.background_color && a.color == b.color && a.image_color == b.image_color &&
         a.opacity == b.opacity && a.visibility == b.visibility;
}

void compute_element(Element& e, const RuleIndex* index, float dp_ratio, float root_font_size) {
  const Element* parent = e.GetParentNode();
  ComputedValues cv;
  if (parent) inherit(cv, parent->computed_);
  e.cascaded_.clear();
  if (e.IsTextNode()) {
    e.computed_ = std::move(cv);
    static_cast<ElementText&>(e).forget_widths();
    return;
  }
  std::vector<const StyleRule*>& rules = e.matched_rules_;
  if (index) index->collect(e, rules);
  else rules.clear();
  for (const StyleRule* r : rules)
    for (auto& [id, p] : r->properties) e.cascaded_[id] = p;
  for (auto& [id, p] : e.local_properties()) e.cascaded_[id] = p;
  Resolver res{dp_ratio, cv.font_size, root_font_size};
  if (auto it = e.cascaded_.find(PropertyId::FontSize); it != e.cascaded_.end()) {
    // em and percent of font-size refer to the parent's size.
    Resolver parent_res{dp_ratio, cv.font_size, root_font_size};
    cv.font_size = parent_res.length(it->second, cv.font_size);
    res.font_size = cv.font_size;
    // An inherited line-height given as a multiplier would follow the new size; one given in
    // pixels stays. The parent's multiplier is not kept, so re-derive from the default.
    if (!e.cascaded_.count(PropertyId::LineHeight) && !parent) cv.line_height = cv.font_size * 1.2f;
  }
  if (!parent && !e.cascaded_.count(PropertyId::LineHeight)) cv.line_height = cv.font_size * 1.2f;
  // Non-inherited defaults that differ from ComputedValues' zero state come from definitions.
  for (auto& [id, p] : e.cascaded_) apply(cv, id, p, res);
  e.computed_ = std::move(cv);
}

void mark_geometry_subtree(Element& e) {
  e.mark_geometry_dirty();
  for (int i = 0; i < e.GetNumChildren(true); ++i) mark_geometry_subtree(*e.GetChild(i));
}

}  // namespace

bool update_styles(Element& root, const RuleIndex* index, float dp_ratio, ElementDocument::Stats& stats) {
  bool layout = false;
  float root_font_size = root.computed_.font_size;
  auto visit = [&](auto& self, Element& e, bool force) -> void {
    if (force || (e.dirty & DirtyStyle)) {
      ComputedValues old = e.computed_;
      compute_element(e, index, dp_ratio, root_font_size);
      ++stats.styled_elements;
      bool layout_same = same_layout(old, e.computed_);
      e.dirty &= ~DirtyStyle;
      // Geometry is rebuilt when drawing changes; a layout change rebuilds it if boxes move.
      if (!layout_same || !same_paint(old, e.computed_)) e.mark_geometry_dirty();
      if (!layout_same || !e.laid_out_) layout = true;
      if (!same_inherited(old, e.computed_)) force = true;
      // Descendants draw with the product of their ancestors' opacities.
      if (old.opacity != e.computed_.opacity) mark_geometry_subtree(e);
      if (e.IsTextNode() && !(old.color == e.computed_.color)) e.mark_geometry_dirty();
    }
    if (force || (e.dirty & DirtyChildStyle)) {
      for (int i = 0; i < e.GetNumChildren(true); ++i) self(self, *e.GetChild(i), force);
    }
    e.dirty &= ~DirtyChildStyle;
  };
  visit(visit, root, false);
  if (layout) ++stats.style_passes;
  return layout;
}

}  // namespace uiengine
