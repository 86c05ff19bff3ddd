// Flex layout: lines, flexible lengths with min/max freezing, gaps, auto margins, justify and
// align, in all four directions and with wrapping.
#include <algorithm>
#include <cmath>

#include "layout.hpp"

namespace uiengine {

namespace {

struct Item {
  Element* e;
  float base = 0;        // flex base size (border box, main axis)
  float extra_main = 0;  // padding and border in the main axis: base - extra_main is the inner base
  float hypo = 0;        // clamped
  float target = 0;      // after flexing
  float min_main = 0, max_main = 1e30f;
  float margin_main[2] = {0, 0};  // start, end
  float margin_cross[2] = {0, 0};
  bool auto_main[2] = {false, false};
  bool auto_cross[2] = {false, false};
  float cross = 0;  // border box, cross axis
  float grow = 0, shrink = 1;
  bool frozen = false;
  bool stretched = false;
  bool pending = false;  // not yet laid out at its main size: stretching lays it out
  bool text = false;  // a run of loose text: an anonymous item
  float outer_main() const { return target + margin_main[0] + margin_main[1]; }
  // Shrinking is weighted by the inner (content-box) base size, so padding never shrinks.
  float scaled_shrink() const { return shrink * std::max(0.0f, base - extra_main); }
};

struct FlexLine {
  size_t begin, end;
  float cross = 0;
  float cross_pos = 0;
};

// Where free space goes when boxes are spread along an axis: before the first and added between
// neighbours. Values are justify-content's, which align-content shares; a spread that cannot
// apply (one box, or no room) falls back to the start or the centre as CSS says.
struct Spread {
  float start = 0, between = 0;
};
static_assert(int(keyword::ContentFlexStart) == int(keyword::JustifyFlexStart) &&
              int(keyword::ContentSpaceEvenly) == int(keyword::JustifySpaceEvenly));

// An item's align-self, with auto resolved from the container's align-items.
int align_of(const ComputedValues& container, const Element& item) {
  int self = item.computed_.align_self;
  return self == keyword::SelfAuto ? container.align_items + 1 : self;
}

Spread spread(int mode, float free, size_t n) {
  switch (mode) {
    case keyword::JustifyFlexEnd: return {free, 0};
    case keyword::JustifyCenter: return {free / 2, 0};
    case keyword::JustifySpaceBetween:
      if (n > 1 && free > 0) return {0, free / (n - 1)};
      return {};
    case keyword::JustifySpaceAround:
      if (free > 0) return {free / n / 2, free / n};
      return {free / 2, 0};
    case keyword::JustifySpaceEvenly:
      if (free > 0) return {free / (n + 1), free / (n + 1)};
      return {free / 2, 0};
    default: return {};
  }
}

}  // namespace

std::optional<float> first_baseline(const Element& e) {
  for (int i = 0; i < e.GetNumChildren(true); ++i) {
    const Element* c = e.GetChild(i);
    if (c->computed_.display == keyword::DisplayNone || is_out_of_flow(c->computed_)) continue;
    if (c->IsTextNode()) {
      const auto* t = static_cast<const ElementText*>(c);
      if (!t->lines.empty()) return c->relative_offset_.y + t->lines[0].position.y;
      continue;
    }
    if (auto b = first_baseline(*c)) return c->relative_offset_.y + *b;
  }
  return std::nullopt;
}

Vector2f LayoutEngine::flex_static_offset(Element& e, const Element& child) {
  const ComputedValues& cv = e.computed_;
  bool row = cv.flex_direction == keyword::Row || cv.flex_direction == keyword::RowReverse;
  bool reverse = cv.flex_direction == keyword::RowReverse || cv.flex_direction == keyword::ColumnReverse;
  Vector2f room = e.box_.content;
  if (e.scrollbar_v_) room.x -= scrollbar_size(e, true);
  if (e.scrollbar_h_) room.y -= scrollbar_size(e, false);
  Vector2f size = child.box_.size(BoxArea::Margin);
  Vector2f free = {room.x - size.x, room.y - size.y};
  float main_free = row ? free.x : free.y, cross_free = row ? free.y : free.x;
  float main = spread(cv.justify_content, main_free, 1).start;
  if (reverse) main = main_free - main;
  int align = align_of(cv, child);
  float cross = align == keyword::SelfFlexEnd ? cross_free : align == keyword::SelfCenter ? cross_free / 2 : 0;
  if (cv.flex_wrap == keyword::WrapReverse) cross = cross_free - cross;
  return row ? Vector2f{main, cross} : Vector2f{cross, main};
}

float LayoutEngine::text_height(Element& text, float width) {
  return layout_inline_run(*text.GetParentNode(), {&text}, 0, 0, width);
}

float LayoutEngine::layout_flex_content(Element& e, float content_width, std::optional<float> content_height) {
  const ComputedValues& cv = e.computed_;
  bool row = cv.flex_direction == keyword::Row || cv.flex_direction == keyword::RowReverse;
  bool reverse = cv.flex_direction == keyword::RowReverse || cv.flex_direction == keyword::ColumnReverse;
  bool wrap = cv.flex_wrap != keyword::NoWrap;
  std::optional<float> avail_main = row ? std::optional<float>(content_width) : content_height;
  std::optional<float> avail_cross = row ? content_height : std::optional<float>(content_width);
  float main_gap = (row ? cv.column_gap : cv.row_gap).resolve(avail_main.value_or(0));
  float cross_gap = (row ? cv.row_gap : cv.column_gap).resolve(avail_cross.value_or(0));
  Vector2f origin = e.box_.position(BoxArea::Content);
  float cb_w = content_width;
  std::optional<float> cb_h = content_height;

  std::vector<Item> items;
  for (int i = 0; i < e.GetNumChildren(true); ++i) {
    Element* c = e.GetChild(i);
    const ComputedValues& ccv = c->computed_;
    if (!c->IsDomChild() && c->GetTagName().rfind("scrollbar", 0) == 0) continue;
    if (ccv.display == keyword::DisplayNone) { c->laid_out_ = true; c->box_ = {}; continue; }
    if (is_out_of_flow(ccv)) { c->relative_offset_ = origin; continue; }
    if (c->IsTextNode()) {
      // Loose text is an anonymous item: as wide as its text, as tall as its lines, and never
      // narrower than its longest word.
      Item it{c};
      it.text = true;
      it.max_main = 1e30f;
      it.base = row ? inline_run_max_width({c}) : text_height(*c, content_width);
      it.min_main = row ? inline_run_width({c}, true) : it.base;
      it.hypo = std::max(it.base, it.min_main);
      items.push_back(it);
      continue;
    }
    Item it{c};
    resolve_edges(*c, cb_w);
    const Box& b = c->box_;
    // Main-start is the right or bottom side when reversed; the cross sides stay physical (top or
    // left first), wrap-reverse being handled where lines and items are aligned.
    int ms = row ? 3 : 0, me = row ? 1 : 2, cs = row ? 0 : 3, ce = row ? 2 : 1;
    if (reverse) std::swap(ms, me);
    it.margin_main[0] = b.margin[ms];
    it.margin_main[1] = b.margin[me];
    it.margin_cross[0] = b.margin[cs];
    it.margin_cross[1] = b.margin[ce];
    it.auto_main[0] = ccv.margin[ms].is_auto();
    it.auto_main[1] = ccv.margin[me].is_auto();
    it.auto_cross[0] = ccv.margin[cs].is_auto();
    it.auto_cross[1] = ccv.margin[ce].is_auto();
    it.grow = ccv.flex_grow;
    it.shrink = ccv.flex_shrink;
    float extra_main = row ? b.padding[1] + b.padding[3] + b.border[1] + b.border[3]
                           : b.padding[0] + b.padding[2] + b.border[0] + b.border[2];
    it.extra_main = extra_main;
    // Flex base size.
    std::optional<float> basis;
    if (!ccv.flex_basis.is_auto() && (ccv.flex_basis.type == LengthValue::Length || avail_main)) {
      float v = ccv.flex_basis.resolve(avail_main.value_or(0));
      basis = v + (ccv.box_sizing == keyword::ContentBox ? extra_main : 0);
    } else {
      basis = row ? specified_width(*c, cb_w) : specified_height(*c, cb_h);
    }
    // A column item's content height is measured at the width it will get: a single-line
    // container's stretched items fill its width; in a multi-line one an auto width is
    // fit-content until the lines are known.
    Forced measure;
    bool measure_fit = false;
    if (!row) {
      bool stretch = !wrap && align_of(cv, *c) == keyword::SelfStretch && ccv.width.is_auto() &&
                     !it.auto_cross[0] && !it.auto_cross[1];
      if (stretch) measure.width = std::max(0.0f, content_width - it.margin_cross[0] - it.margin_cross[1]);
      measure_fit = !stretch;
    }
    if (!basis) basis = row ? max_content_width(*c) : measure_content_height(*c, cb_w, cb_h, measure, measure_fit);
    it.base = std::max(*basis, extra_main);
    // min/max in the main axis (border box).
    if (row) {
      it.min_main = clamp_width(*c, 0, cb_w);
      it.max_main = clamp_width(*c, 1e30f, cb_w);
    } else {
      it.min_main = clamp_height(*c, 0, cb_h);
      it.max_main = clamp_height(*c, 1e30f, cb_h);
    }
    // An auto minimum of an item that does not scroll is what its content needs (its min-content
    // width, or its content height at its width), or its given size when that is smaller, and
    // never more than its maximum.
    const LengthValue& min_size = row ? ccv.min_width : ccv.min_height;
    bool scrolls = ccv.overflow_x != keyword::OverflowVisible || ccv.overflow_y != keyword::OverflowVisible;
    if (min_size.is_auto() && !scrolls) {
      // A column item whose base came from its content finds the measure remembered.
      float content = row ? intrinsic_width(*c, true, true) : measure_content_height(*c, cb_w, cb_h, measure, measure_fit);
      if (std::optional<float> given = row ? specified_width(*c, cb_w) : specified_height(*c, cb_h))
        content = std::min(content, *given);
      it.min_main = std::max(it.min_main, std::min(content, it.max_main));
    }
    it.hypo = std::clamp(it.base, it.min_main, std::max(it.min_main, it.max_main));
    items.push_back(it);
  }

  // Lines.
  std::vector<FlexLine> lines;
  {
    size_t begin = 0;
    float used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      float outer = items[i].hypo + items[i].margin_main[0] + items[i].margin_main[1];
      float add = outer + (i > begin ? main_gap : 0);
      if (wrap && avail_main && i > begin && used + add > *avail_main + 0.01f) {
        lines.push_back({begin, i});
        begin = i;
        used = outer;
      } else {
        used += add;
      }
    }
    if (begin < items.size() || lines.empty()) lines.push_back({begin, items.size()});
  }

  float used_main_max = 0;
  for (FlexLine& line : lines) {
    size_t n = line.end - line.begin;
    float gaps = n > 1 ? main_gap * (n - 1) : 0;
    for (size_t i = line.begin; i < line.end; ++i) items[i].target = items[i].hypo, items[i].frozen = false;
    if (avail_main) {
      float sum_hypo = gaps;
      for (size_t i = line.begin; i < line.end; ++i) sum_hypo += items[i].hypo + items[i].margin_main[0] + items[i].margin_main[1];
      bool growing = sum_hypo < *avail_main;
      for (size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        if ((growing ? it.grow : it.shrink) == 0 || (growing && it.base > it.hypo) || (!growing && it.base < it.hypo)) {
          it.frozen = true;
          it.target = it.hypo;
        }
      }
      for (int iter = 0; iter < 16; ++iter) {
        float free = *avail_main - gaps;
        float factor_sum = 0;
        bool any = false;
        for (size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          free -= it.margin_main[0] + it.margin_main[1];
          if (it.frozen) free -= it.target;
          else { free -= it.base; factor_sum += growing ? it.grow : it.scaled_shrink(); any = true; }
        }
        if (!any) break;
        // Growth factors below 1 in total take only that share of the free space.
        if (growing && factor_sum < 1) free *= factor_sum;
        float violation = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          if (it.frozen) continue;
          float share = factor_sum > 0 ? (growing ? it.grow : it.scaled_shrink()) / factor_sum : 0;
          float t = it.base + free * share;
          float c = std::clamp(t, it.min_main, std::max(it.min_main, it.max_main));
          violation += c - t;
          it.target = c;
        }
        // Freeze: all when no violation, else the ones clamped in the direction of the total.
        for (size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          if (it.frozen) continue;
          float t = it.base + free * (factor_sum > 0 ? (growing ? it.grow : it.scaled_shrink()) / factor_sum : 0);
          if (violation == 0 || (violation > 0 && it.target > t) || (violation < 0 && it.target < t)) it.frozen = true;
        }
        if (violation == 0) break;
      }
    }
    // Cross sizes: lay out at the final main size to learn each item's cross size.
    for (size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      const ComputedValues& ccv = it.e->computed_;
      Forced f;
      if (row) f.width = it.target;
      else f.height = it.target;
      int align = align_of(cv, *it.e);
      bool cross_auto = row ? ccv.height.is_auto() : ccv.width.is_auto();
      it.stretched = align == keyword::SelfStretch && cross_auto && !it.auto_cross[0] && !it.auto_cross[1];
      // A column item's width: the container's for a stretched item of a single line, else
      // fit-content (a multi-line container's lines are sized from these widths).
      bool fill = !row && it.stretched && !wrap;
      if (fill) f.width = std::max(0.0f, content_width - it.margin_cross[0] - it.margin_cross[1]);
      if (it.text) {
        it.stretched = false;
        float w = row ? it.target : std::min(inline_run_max_width({it.e}), content_width);
        it.e->box_ = {};
        it.e->box_.content = {w, row ? text_height(*it.e, w) : it.target};
      } else if (!row && it.stretched && wrap) {
        // Only the fit-content width counts until the lines are known, and it needs no layout:
        // the item is laid out once, stretched.
        it.cross = used_width(*it.e, cb_w, true);
        it.pending = true;
        line.cross = std::max(line.cross, it.cross + it.margin_cross[0] + it.margin_cross[1]);
        continue;
      } else {
        layout_box(*it.e, cb_w, cb_h, f, !row && !fill);
      }
      Vector2f size = it.e->box_.size(BoxArea::Border);
      it.cross = row ? size.y : size.x;
      line.cross = std::max(line.cross, it.cross + it.margin_cross[0] + it.margin_cross[1]);
    }
    float used = gaps;
    for (size_t i = line.begin; i < line.end; ++i) used += items[i].outer_main();
    used_main_max = std::max(used_main_max, used);
  }

  // Line cross sizes and their placement.
  float total_cross = 0;
  for (size_t l = 0; l < lines.size(); ++l) total_cross += lines[l].cross + (l ? cross_gap : 0);
  // A single-line container's line is as tall as the container; the lines of a multi-line one
  // (even when there is only one) are spread by align-content.
  float cross_pos = 0, between = cross_gap;
  if (!wrap && avail_cross) {
    lines[0].cross = *avail_cross;
  } else if (wrap && avail_cross) {
    float free = *avail_cross - total_cross;
    size_t n = lines.size();
    if (cv.align_content == keyword::ContentStretch) {
      if (free > 0)
        for (auto& line : lines) line.cross += free / n;
    } else {
      Spread sp = spread(cv.align_content, free, n);
      cross_pos = sp.start;
      between += sp.between;
    }
  }
  for (FlexLine& line : lines) {
    line.cross_pos = cross_pos;
    cross_pos += line.cross + between;
  }
  float used_cross = lines.empty() ? 0 : lines.back().cross_pos + lines.back().cross;
  if (cv.flex_wrap == keyword::WrapReverse) {
    float extent = avail_cross.value_or(used_cross);
    for (FlexLine& line : lines) line.cross_pos = extent - line.cross_pos - line.cross;
  }

  float main_extent = avail_main.value_or(used_main_max);
  for (FlexLine& line : lines) {
    size_t n = line.end - line.begin;
    // Main axis: auto margins take free space first, then justify-content.
    float used = n > 1 ? main_gap * (n - 1) : 0;
    int auto_count = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      used += items[i].outer_main();
      auto_count += items[i].auto_main[0] + items[i].auto_main[1];
    }
    float free = main_extent - used;
    float pos = 0, between = main_gap;
    if (auto_count > 0 && free > 0) {
      for (size_t i = line.begin; i < line.end; ++i)
        for (int s = 0; s < 2; ++s)
          if (items[i].auto_main[s]) items[i].margin_main[s] += free / auto_count;
    } else if (n > 0) {
      Spread sp = spread(cv.justify_content, free, n);
      pos = sp.start;
      between += sp.between;
    }
    // Baseline-aligned items of a row line share the lowest first baseline among them.
    auto baseline_of = [&](const Item& it) {
      std::optional<float> b = first_baseline(*it.e);
      return it.margin_cross[0] + (b ? *b : it.cross);
    };
    float max_baseline = 0;
    if (row)
      for (size_t k = 0; k < n; ++k)
        if (align_of(cv, *items[line.begin + k].e) == keyword::SelfBaseline)
          max_baseline = std::max(max_baseline, baseline_of(items[line.begin + k]));
    for (size_t k = 0; k < n; ++k) {
      Item& it = items[line.begin + k];
      // Stretch now that the line's cross size is known.
      if (it.stretched) {
        float cross = std::max(0.0f, line.cross - it.margin_cross[0] - it.margin_cross[1]);
        cross = row ? clamp_height(*it.e, cross, cb_h) : clamp_width(*it.e, cross, cb_w);
        // A stretched size is definite: children sized by percent of it need it.
        if (it.pending || std::fabs(cross - it.cross) > 0.001f || children_use_percent_height(*it.e)) {
          Forced f;
          if (row) { f.width = it.target; f.height = cross; }
          else { f.height = it.target; f.width = cross; }
          layout_box(*it.e, cb_w, cb_h, f, false);
          it.cross = cross;
        }
      }
      float cfree = line.cross - it.cross - it.margin_cross[0] - it.margin_cross[1];
      float coff = it.margin_cross[0];
      // Auto margins share only positive free space; an overflowing item keeps to the top or left.
      if (it.auto_cross[0] && it.auto_cross[1]) coff += std::max(0.0f, cfree) / 2;
      else if (it.auto_cross[0]) coff += std::max(0.0f, cfree);
      else if (!it.auto_cross[1]) {
        int align = align_of(cv, *it.e);
        // Stretch that cannot apply (a definite cross size) is flex-start, which is the line's
        // bottom or right under wrap-reverse.
        if (align == keyword::SelfStretch && !it.stretched) align = keyword::SelfFlexStart;
        if (cv.flex_wrap == keyword::WrapReverse) {
          if (align == keyword::SelfFlexStart) align = keyword::SelfFlexEnd;
          else if (align == keyword::SelfFlexEnd) align = keyword::SelfFlexStart;
        }
        if (align == keyword::SelfFlexEnd) coff += cfree;
        else if (align == keyword::SelfCenter) coff += cfree / 2;
        else if (align == keyword::SelfBaseline && row) coff += max_baseline - baseline_of(it);
      }
      float main_start = pos + it.margin_main[0];
      float main_coord = reverse ? main_extent - main_start - it.target : main_start;
      float cross_coord = line.cross_pos + coff;
      it.e->relative_offset_ = row ? Vector2f{origin.x + main_coord, origin.y + cross_coord}
                                   : Vector2f{origin.x + cross_coord, origin.y + main_coord};
      if (it.text) {
        // Lines placed where the item landed; the run sets the text's own offset and box.
        layout_inline_run(e, {it.e}, it.e->relative_offset_.x, it.e->relative_offset_.y, it.e->box_.content.x);
        pos += it.outer_main() + between;
        continue;
      }
      // Margins as used, so hit tests and scroll extents see them.
      Box& b = it.e->box_;
      int ms = row ? 3 : 0, me = row ? 1 : 2;
      if (reverse) std::swap(ms, me);  // as the margins were read
      b.margin[ms] = it.margin_main[0];
      b.margin[me] = it.margin_main[1];
      pos += it.outer_main() + between;
    }
  }
  return row ? used_cross : std::max(used_main_max, 0.0f);
}

}  // namespace uiengine
