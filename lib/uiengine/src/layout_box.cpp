// Boxes: edges, sizes with min/max and box-sizing, block flow, positioned boxes and scroll bars.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "layout.hpp"
#include "uiengine/document.hpp"
#include "uiengine/factory.hpp"

namespace uiengine {

bool is_out_of_flow(const ComputedValues& cv) {
  return cv.position == keyword::PositionAbsolute || cv.position == keyword::PositionFixed;
}

bool is_block_level(const ComputedValues& cv) {
  switch (cv.display) {
    case keyword::DisplayBlock: case keyword::DisplayFlowRoot: case keyword::DisplayFlex: case keyword::DisplayTable:
    case keyword::DisplayTableRow: case keyword::DisplayTableRowGroup: case keyword::DisplayTableColumn:
    case keyword::DisplayTableColumnGroup: case keyword::DisplayTableCell:
      return true;
    default: return false;
  }
}

namespace {

bool is_scrollbar(const Element& e) {
  return !e.IsDomChild() && e.GetTagName().rfind("scrollbar", 0) == 0;
}

bool same_box(const Box& a, const Box& b) {
  return a.content == b.content && std::equal(a.padding, a.padding + 4, b.padding) &&
         std::equal(a.border, a.border + 4, b.border);
}

float horizontal_extra(const Box& b) { return b.padding[1] + b.padding[3] + b.border[1] + b.border[3]; }
float vertical_extra(const Box& b) { return b.padding[0] + b.padding[2] + b.border[0] + b.border[2]; }

}  // namespace

FontFaceHandle LayoutEngine::face_of(const ComputedValues& cv) const {
  if (!fonts) return 0;
  return fonts->GetFontFaceHandle(cv.font_family, cv.font_style, cv.font_weight,
                                  std::max(1, static_cast<int>(std::lround(cv.font_size))));
}

Box LayoutEngine::edges(const Element& e, float cb_width) const {
  const ComputedValues& cv = e.computed_;
  Box b;
  b.content = e.box_.content;
  for (int i = 0; i < 4; ++i) {
    b.padding[i] = std::max(0.0f, cv.padding[i].resolve(cb_width));
    b.border[i] = cv.border_width[i];
    b.margin[i] = cv.margin[i].resolve(cb_width, 0);
  }
  return b;
}

void LayoutEngine::resolve_edges(Element& e, float cb_width) { e.box_ = edges(e, cb_width); }

std::optional<float> LayoutEngine::specified_width(const Element& e, float cb_width) const {
  const ComputedValues& cv = e.computed_;
  if (cv.width.is_auto()) return std::nullopt;
  float w = cv.width.resolve(cb_width);
  if (cv.box_sizing == keyword::ContentBox) w += horizontal_extra(e.box_);
  return std::max(w, horizontal_extra(e.box_));
}

std::optional<float> LayoutEngine::specified_height(const Element& e, std::optional<float> cb_height) const {
  const ComputedValues& cv = e.computed_;
  if (cv.height.is_auto() || (cv.height.type == LengthValue::Percentage && !cb_height)) return std::nullopt;
  float h = cv.height.resolve(cb_height.value_or(0));
  if (cv.box_sizing == keyword::ContentBox) h += vertical_extra(e.box_);
  return std::max(h, vertical_extra(e.box_));
}

float LayoutEngine::clamp_width(const Element& e, float w, float cb_width) const {
  return clamp_width(e, e.box_, w, cb_width);
}

float LayoutEngine::clamp_width(const Element& e, const Box& b, float w, float cb_width) const {
  const ComputedValues& cv = e.computed_;
  float extra = cv.box_sizing == keyword::ContentBox ? horizontal_extra(b) : 0;
  if (cv.max_width.type == LengthValue::Length || cv.max_width.type == LengthValue::Percentage)
    w = std::min(w, cv.max_width.resolve(cb_width) + extra);
  w = std::max(w, cv.min_width.resolve(cb_width) + extra);
  return std::max(w, horizontal_extra(b));
}

float LayoutEngine::clamp_height(const Element& e, float h, std::optional<float> cb_height) const {
  const ComputedValues& cv = e.computed_;
  float extra = cv.box_sizing == keyword::ContentBox ? vertical_extra(e.box_) : 0;
  bool max_ok = cv.max_height.type == LengthValue::Length || (cv.max_height.type == LengthValue::Percentage && cb_height);
  if (max_ok) h = std::min(h, cv.max_height.resolve(cb_height.value_or(0)) + extra);
  if (cv.min_height.type == LengthValue::Length || (cv.min_height.type == LengthValue::Percentage && cb_height))
    h = std::max(h, cv.min_height.resolve(cb_height.value_or(0)) + extra);
  return std::max(h, vertical_extra(e.box_));
}

float LayoutEngine::scrollbar_size(Element& e, bool vertical) {
  for (int i = e.GetNumChildren(); i < e.GetNumChildren(true); ++i) {
    Element* c = e.GetChild(i);
    if (c->GetTagName() == (vertical ? "scrollbarvertical" : "scrollbarhorizontal")) {
      const LengthValue& l = vertical ? c->computed_.width : c->computed_.height;
      return l.type == LengthValue::Length ? l.value : 12 * dp_ratio;
    }
  }
  return 12 * dp_ratio;
}

bool children_use_percent_height(const Element& e) {
  bool column = (e.computed_.display == keyword::DisplayFlex || e.computed_.display == keyword::DisplayInlineFlex) &&
                (e.computed_.flex_direction == keyword::Column || e.computed_.flex_direction == keyword::ColumnReverse);
  for (int i = 0; i < e.GetNumChildren(true); ++i) {
    const ComputedValues& c = e.GetChild(i)->computed_;
    if (c.height.type == LengthValue::Percentage || c.min_height.type == LengthValue::Percentage ||
        c.max_height.type == LengthValue::Percentage || (column && c.flex_basis.type == LengthValue::Percentage))
      return true;
  }
  return false;
}

namespace {

std::atomic<uint64_t> g_layout_pass{1};

// The inputs that decide a box's layout. The containing block's height reaches a box only
// through its own percentage heights (children size by the box's own content height), so it is
// left out for the others: a container laid out at another height then finds its children done.
Element::LayoutKey layout_key(const Element& e, float cb_width, std::optional<float> cb_height,
                              const LayoutEngine::Forced& forced, bool shrink_to_fit) {
  const ComputedValues& cv = e.computed_;
  if (cv.height.type != LengthValue::Percentage && cv.min_height.type != LengthValue::Percentage &&
      cv.max_height.type != LengthValue::Percentage)
    cb_height.reset();
  return {cb_width, cb_height, forced.width, forced.height, shrink_to_fit, forced.content_height};
}

}  // namespace

void LayoutEngine::layout_box(Element& e, float cb_width, std::optional<float> cb_height, Forced forced,
                              bool shrink_to_fit) {
  // Within one pass a box asked again with the same inputs is already laid out: flex and
  // shrink-to-fit ask repeatedly, and without this nested boxes would cost exponentially.
  Element::LayoutKey key = layout_key(e, cb_width, cb_height, forced, shrink_to_fit);
  if (e.layout_pass_ == pass) {
    if (key == e.layout_key_) return;
    Element::LayoutKey unforced = key, last = e.layout_key_;
    unforced.forced_height.reset();
    last.content_height = false;
    // Forcing the height the box took by itself (or measured its content at) changes nothing
    // unless a child sizes by it.
    if (forced.height && !e.layout_key_.forced_height && unforced == last && e.layout_auto_height_ &&
        std::fabs(e.box_.size(BoxArea::Border).y - *forced.height) < 0.001f && !children_use_percent_height(e)) {
      e.layout_key_ = key;
      return;
    }
  }
  const Box old_box = e.box_;
  const bool was_laid_out = e.laid_out_;
  e.laid_out_ = true;
  e.scrollbar_v_ = e.scrollbar_h_ = false;
  resolve_edges(e, cb_width);
  Box& b = e.box_;
  const ComputedValues& cv = e.computed_;
  float width = forced.width ? *forced.width : used_width(e, cb_width, shrink_to_fit);
  resolve_edges(e, cb_width);  // measuring content may have resolved them against another base
  std::optional<float> height = forced.height;
  e.layout_pass_ = pass;
  e.layout_key_ = key;
  e.layout_auto_height_ = false;
  if (!height) {
    if (!forced.content_height) height = specified_height(e, cb_height);
    Vector2f intrinsic;
    if (!height && e.GetIntrinsicDimensions(intrinsic)) height = intrinsic.y + vertical_extra(b);
    if (height && !forced.content_height) height = clamp_height(e, *height, cb_height);
    e.layout_auto_height_ = !height;
  }

  bool scroll_y = cv.overflow_y == keyword::OverflowAuto || cv.overflow_y == keyword::OverflowScroll;
  bool scroll_x = cv.overflow_x == keyword::OverflowAuto || cv.overflow_x == keyword::OverflowScroll;
  bool flex = cv.display == keyword::DisplayFlex || cv.display == keyword::DisplayInlineFlex;
  for (int pass = 0; pass < 3; ++pass) {
    float sb_v = e.scrollbar_v_ ? scrollbar_size(e, true) : 0;
    float sb_h = e.scrollbar_h_ ? scrollbar_size(e, false) : 0;
    float content_w = std::max(0.0f, width - horizontal_extra(b) - sb_v);
    std::optional<float> content_h;
    if (height) content_h = std::max(0.0f, *height - vertical_extra(b) - sb_h);
    e.collapse_top_ = e.collapse_bottom_ = {};
    e.collapse_top_.add(b.margin[0]);
    e.collapse_bottom_.add(b.margin[2]);
    e.collapse_through_ = false;
    float used = flex ? layout_flex_content(e, content_w, content_h) : layout_block_content(e, content_w, content_h);
    // The content box keeps the scroll bars' room; children were laid out without it.
    float final_h = height                 ? *height
                    : forced.content_height ? used + vertical_extra(b) + sb_h
                                            : clamp_height(e, used + vertical_extra(b) + sb_h, cb_height);
    b.content = {content_w + sb_v, std::max(0.0f, final_h - vertical_extra(b))};
    float inner_h = b.content.y - sb_h;
    // Extent of the in-flow children, for scrolling.
    float extent_x = 0, extent_y = used;
    for (int i = 0; i < e.GetNumChildren(); ++i) {
      Element* c = e.GetChild(i);
      if (!c->IsVisible() && c->computed_.display == keyword::DisplayNone) continue;
      Vector2f cs = c->box_.size(BoxArea::Border);
      Vector2f cp = b.position(BoxArea::Content);
      extent_x = std::max(extent_x, c->relative_offset_.x - cp.x + cs.x + c->box_.margin[1]);
      extent_y = std::max(extent_y, c->relative_offset_.y - cp.y + cs.y + c->box_.margin[2]);
    }
    e.scrollable_size_ = {std::max(content_w, extent_x) + b.padding[1] + b.padding[3],
                          std::max(inner_h, extent_y) + b.padding[0] + b.padding[2]};
    bool need_v = scroll_y && (cv.overflow_y == keyword::OverflowScroll || extent_y > inner_h + 0.5f);
    bool need_h = scroll_x && (cv.overflow_x == keyword::OverflowScroll || extent_x > content_w + 0.5f);
    if (need_v == e.scrollbar_v_ && need_h == e.scrollbar_h_) break;
    e.scrollbar_v_ = need_v || e.scrollbar_v_;
    e.scrollbar_h_ = need_h || e.scrollbar_h_;
  }
  e.scroll_offset_.x = std::clamp(e.scroll_offset_.x, 0.0f, std::max(0.0f, e.scrollable_size_.x - e.GetClientWidth()));
  e.scroll_offset_.y = std::clamp(e.scroll_offset_.y, 0.0f, std::max(0.0f, e.scrollable_size_.y - e.GetClientHeight()));
  // Geometry is in the element's own coordinates: only a new size or new edges redraw it.
  if (!was_laid_out || !same_box(old_box, e.box_)) e.mark_geometry_dirty();
}

float LayoutEngine::used_width(Element& e, float cb_width, bool shrink_to_fit) {
  const Box& b = e.box_;
  float margins_h = b.margin[1] + b.margin[3];
  std::optional<float> w = specified_width(e, cb_width);
  Vector2f intrinsic;
  float width;
  if (w) width = *w;
  else if (e.GetIntrinsicDimensions(intrinsic)) width = intrinsic.x + horizontal_extra(b);
  else if (shrink_to_fit) width = std::min(max_content_width(e), std::max(0.0f, cb_width - margins_h));
  else width = std::max(0.0f, cb_width - margins_h);
  return clamp_width(e, width, cb_width);
}

float LayoutEngine::measure_content_height(Element& e, float cb_width, std::optional<float> cb_height, Forced forced,
                                            bool shrink_to_fit) {
  forced.content_height = true;
  Element::LayoutKey key = layout_key(e, cb_width, cb_height, forced, shrink_to_fit);
  if (e.measure_pass_ == pass && e.measure_key_ == key) return e.measured_height_;
  layout_box(e, cb_width, cb_height, forced, shrink_to_fit);
  e.measure_pass_ = pass;
  e.measure_key_ = key;
  e.measured_height_ = e.box_.size(BoxArea::Border).y;
  return e.measured_height_;
}

namespace {

// Whether e's children lay out in the same block formatting context as e, so that their margins
// may collapse with e's own. The root, flex items, out-of-flow and scrolling boxes, and anything
// not a plain block start a context of their own.
bool shares_formatting_context(const Element& e) {
  const ComputedValues& cv = e.computed_;
  const Element* parent = e.GetParentNode();
  if (!parent || cv.display != keyword::DisplayBlock || is_out_of_flow(cv)) return false;
  if (cv.overflow_x != keyword::OverflowVisible || cv.overflow_y != keyword::OverflowVisible) return false;
  int pd = parent->computed_.display;
  return pd != keyword::DisplayFlex && pd != keyword::DisplayInlineFlex;
}

}  // namespace

// Block flow with margin collapsing: margins that adjoin, with no content, border or padding
// between them, make one margin (the largest positive plus the most negative). A child's top and
// bottom margins may join e's own, which then moves with e (e.collapse_top_/bottom_), and an
// empty box lets the margins before and after it join through it.
float LayoutEngine::layout_block_content(Element& e, float content_width, std::optional<float> content_height) {
  Vector2f origin = e.box_.position(BoxArea::Content);
  const Box& eb = e.box_;
  const ComputedValues& ecv = e.computed_;
  bool shares = shares_formatting_context(e);
  bool join_top = shares && eb.padding[0] == 0 && eb.border[0] == 0;
  bool join_bottom = shares && eb.padding[2] == 0 && eb.border[2] == 0 && e.layout_auto_height_;
  float y = 0;
  Element::MarginStrut pending;  // margins adjoining since the last content
  bool at_top = true;            // no content yet between e's top and the pending margins
  bool any_child = false;
  // Where content that follows would start: below the pending margins, or at the top when they
  // join e's top margin.
  auto settled_y = [&] { return at_top && join_top ? y : y + pending.value(); };
  auto settle = [&] {
    if (at_top && join_top) e.collapse_top_.merge(pending);
    y = settled_y();
    pending = {};
    at_top = false;
  };
  std::vector<Element*> run;
  auto flush_run = [&] {
    if (run.empty()) return;
    float start = settled_y();
    float end = layout_inline_run(e, run, origin.x, origin.y + start, content_width) - origin.y;
    // A run of collapsed white space makes no line and does not separate margins.
    if (end > start) {
      settle();
      y = end;
    }
    run.clear();
  };
  int n = e.GetNumChildren(true);
  for (int i = 0; i < n; ++i) {
    Element* c = e.GetChild(i);
    if (is_scrollbar(*c)) continue;
    const ComputedValues& cv = c->computed_;
    if (cv.display == keyword::DisplayNone) {
      c->laid_out_ = true;
      c->box_ = {};
      continue;
    }
    if (is_out_of_flow(cv)) {
      // Static position: where the box would have started in flow.
      c->relative_offset_ = {origin.x, origin.y + settled_y()};
      continue;
    }
    if (c->IsTextNode() || !is_block_level(cv)) {
      run.push_back(c);
      continue;
    }
    flush_run();
    layout_box(*c, content_width, content_height, {}, false);
    const Box& cb = c->box_;
    float x = cb.margin[3];
    // Auto side margins centre or push a block of known width.
    bool ml = cv.margin[3].is_auto(), mr = cv.margin[1].is_auto();
    float free = content_width - cb.size(BoxArea::Border).x - (ml ? 0 : cb.margin[3]) - (mr ? 0 : cb.margin[1]);
    if (ml && mr) x = std::max(0.0f, free / 2);
    else if (ml) x = std::max(0.0f, free);
    c->box_.margin[3] = ml ? x : cb.margin[3];
    any_child = true;
    if (c->collapse_through_) {
      // Its top border edge is where it would be with a bottom border: after the pending margins
      // joined with its own top margin, or at e's top when they join e's.
      Element::MarginStrut before = pending;
      before.add(cb.margin[0]);
      float cy = at_top && join_top ? y : y + before.value();
      c->relative_offset_ = {origin.x + x, origin.y + cy};
      pending.merge(c->collapse_bottom_);
      continue;
    }
    pending.merge(c->collapse_top_);
    settle();
    c->relative_offset_ = {origin.x + x, origin.y + y};
    y += cb.size(BoxArea::Border).y;
    pending = c->collapse_bottom_;
  }
  flush_run();
  if (at_top && join_top) {
    // No content: the children's margins all join e's top; e collapses through when nothing
    // holds its top and bottom apart (no height, min-height, bottom border or padding).
    e.collapse_top_.merge(pending);
    bool min_zero = ecv.min_height.is_auto() || ecv.min_height.value == 0;
    bool no_height = e.layout_auto_height_ || (!any_child && ecv.height.value == 0 && !ecv.height.is_auto());
    if (shares && eb.padding[2] == 0 && eb.border[2] == 0 && min_zero && no_height) {
      e.collapse_through_ = true;
      e.collapse_top_.merge(e.collapse_bottom_);
      e.collapse_bottom_ = e.collapse_top_;
    }
  } else if (join_bottom) {
    e.collapse_bottom_.merge(pending);
  } else {
    y += pending.value();
  }
  return y;
}

void LayoutEngine::layout_document(Element& root) {
  pass = g_layout_pass++;
  layout_box(root, viewport.x, viewport.y, {}, false);
  root.relative_offset_ = {root.box_.margin[3], root.box_.margin[0]};
  place_positioned(root);
}

namespace {

Element* containing_block(Element& e) {
  for (Element* p = e.GetParentNode(); p; p = p->GetParentNode())
    if (p->computed_.position != keyword::PositionStatic || !p->GetParentNode()) return p;
  return nullptr;
}

// One axis of an absolutely positioned box whose size is known: left + margins + width + right
// fills the containing block. Returns where the border box starts within it and sets the used
// margins. With neither inset set the caller uses the static position.
struct AxisInsets {
  std::optional<float> start, end;
  bool auto_start = false, auto_end = false;  // margins
};

float solve_axis(const AxisInsets& in, float cb, float size, float& margin_start, float& margin_end, bool inline_axis) {
  if (in.auto_start) margin_start = 0;
  if (in.auto_end) margin_end = 0;
  if (in.start && in.end) {
    float free = cb - *in.start - *in.end - size - margin_start - margin_end;
    if (in.auto_start && in.auto_end) {
      // Across, auto margins may not go negative: the end one takes the overflow.
      if (inline_axis && free < 0) margin_end = free;
      else margin_start = margin_end = free / 2;
    } else if (in.auto_start) {
      margin_start = free;
    } else if (in.auto_end) {
      margin_end = free;
    }
    // Over-constrained without auto margins: the end inset is ignored.
    return *in.start + margin_start;
  }
  if (in.start) return *in.start + margin_start;
  return cb - *in.end - margin_end - size;
}

}  // namespace

// Relative shifts, then absolutely positioned boxes, top-down so that containing blocks are
// already placed when their positioned descendants are.
void LayoutEngine::place_positioned(Element& e) {
  int n = e.GetNumChildren(true);
  for (int i = 0; i < n; ++i) {
    Element* c = e.GetChild(i);
    const ComputedValues& cv = c->computed_;
    if (cv.display == keyword::DisplayNone || is_scrollbar(*c)) continue;
    if (cv.position == keyword::PositionRelative) {
      Vector2f size = e.box_.size(BoxArea::Content);
      float dx = !cv.left.is_auto() ? cv.left.resolve(size.x) : !cv.right.is_auto() ? -cv.right.resolve(size.x) : 0;
      float dy = !cv.top.is_auto() ? cv.top.resolve(size.y) : !cv.bottom.is_auto() ? -cv.bottom.resolve(size.y) : 0;
      c->relative_offset_.x += dx;
      c->relative_offset_.y += dy;
    } else if (is_out_of_flow(cv)) {
      Element* cb = cv.position == keyword::PositionFixed ? nullptr : containing_block(*c);
      Vector2f cb_pos = cb ? cb->GetAbsoluteOffset(BoxArea::Padding) : Vector2f{};
      Vector2f cb_size = cb ? cb->box_.size(BoxArea::Padding) : viewport;
      Vector2f static_pos = c->relative_offset_;
      resolve_edges(*c, cb_size.x);
      auto inset = [](const LengthValue& v, float base) {
        return v.is_auto() ? std::nullopt : std::optional<float>(v.resolve(base));
      };
      AxisInsets across{inset(cv.left, cb_size.x), inset(cv.right, cb_size.x), cv.margin[3].is_auto(), cv.margin[1].is_auto()};
      AxisInsets down{inset(cv.top, cb_size.y), inset(cv.bottom, cb_size.y), cv.margin[0].is_auto(), cv.margin[2].is_auto()};
      // An auto size between two insets stretches (auto margins counting 0), and min/max still
      // apply; a box clamped narrower than the room is then placed by its margins.
      Forced forced;
      if (across.start && across.end && cv.width.is_auto())
        forced.width = clamp_width(*c, std::max(0.0f, cb_size.x - *across.start - *across.end - c->box_.margin[1] -
                                                          c->box_.margin[3]), cb_size.x);
      if (down.start && down.end && cv.height.is_auto())
        forced.height = clamp_height(*c, std::max(0.0f, cb_size.y - *down.start - *down.end - c->box_.margin[0] -
                                                            c->box_.margin[2]), cb_size.y);
      layout_box(*c, cb_size.x, cb_size.y, forced, true);
      Vector2f size = c->box_.size(BoxArea::Border);
      Vector2f parent_abs = e.GetAbsoluteOffset(BoxArea::Border);
      float* m = c->box_.margin;
      bool static_x = !across.start && !across.end, static_y = !down.start && !down.end;
      if ((static_x || static_y) && (e.computed_.display == keyword::DisplayFlex ||
                                     e.computed_.display == keyword::DisplayInlineFlex))
      {
        Vector2f offset = flex_static_offset(e, *c);
        static_pos = {static_pos.x + offset.x, static_pos.y + offset.y};
      }
      Vector2f pos;
      if (!static_x) pos.x = cb_pos.x + solve_axis(across, cb_size.x, size.x, m[3], m[1], true);
      else pos.x = parent_abs.x + static_pos.x + m[3];
      if (!static_y) pos.y = cb_pos.y + solve_axis(down, cb_size.y, size.y, m[0], m[2], false);
      else pos.y = parent_abs.y + static_pos.y + m[0];
      // Stored relative to the parent's border box, with the parent's scrolling undone.
      c->relative_offset_ = {pos.x - parent_abs.x + e.scroll_offset_.x, pos.y - parent_abs.y + e.scroll_offset_.y};
    }
    place_positioned(*c);
  }
}

float LayoutEngine::intrinsic_width(Element& e, bool min, bool content_only) {
  // Measuring never changes an element: layout may reuse what it laid out before.
  const ComputedValues& cv = e.computed_;
  if (e.IsTextNode()) return min ? text_min_content_width(e) : text_max_content_width(e);
  Box b = edges(e, 0);
  float extra = horizontal_extra(b);
  if (!content_only && cv.width.type == LengthValue::Length) {
    float w = cv.width.value + (cv.box_sizing == keyword::ContentBox ? extra : 0);
    return clamp_width(e, b, w, 0);
  }
  Vector2f intrinsic;
  if (e.GetIntrinsicDimensions(intrinsic))
    return content_only ? intrinsic.x + extra : clamp_width(e, b, intrinsic.x + extra, 0);
  bool flex = cv.display == keyword::DisplayFlex || cv.display == keyword::DisplayInlineFlex;
  bool row = flex && (cv.flex_direction == keyword::Row || cv.flex_direction == keyword::RowReverse);
  // Items of a row add up, except at min-content in a wrapping row, where each may take a line.
  bool sum = row && !(min && cv.flex_wrap != keyword::NoWrap);
  float gap = cv.column_gap.resolve(0);
  float best = 0, line = 0;
  int count = 0;
  // Inline content is measured as a whole run, so spaces between elements count once.
  std::vector<Element*> run;
  auto flush_run = [&] {
    if (!run.empty()) best = std::max(best, inline_run_width(run, min));
    run.clear();
  };
  int n = e.GetNumChildren(true);
  for (int i = 0; i < n; ++i) {
    Element* c = e.GetChild(i);
    if (is_scrollbar(*c) || c->computed_.display == keyword::DisplayNone || is_out_of_flow(c->computed_)) continue;
    if (!flex && (c->IsTextNode() || !is_block_level(c->computed_))) {
      run.push_back(c);
      continue;
    }
    float w = intrinsic_width(*c, min, false);
    if (!c->IsTextNode()) {
      const ComputedValues& ccv = c->computed_;
      w += ccv.margin[1].resolve(0) + ccv.margin[3].resolve(0);
    }
    if (flex) {
      if (sum) { line += w + (count ? gap : 0); best = line; }
      else best = std::max(best, w);
      ++count;
    } else {
      flush_run();
      best = std::max(best, w);
    }
  }
  flush_run();
  if (cv.overflow_y == keyword::OverflowScroll) best += scrollbar_size(e, true);
  return content_only ? best + extra : clamp_width(e, b, best + extra, 0);
}

}  // namespace uiengine
