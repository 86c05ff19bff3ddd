#include "uiengine/document.hpp"

#include <algorithm>

#include "cascade.hpp"
#include "layout.hpp"
#include "uiengine/context.hpp"
#include "uiengine/factory.hpp"

namespace uiengine {

namespace {

// Styles every document gets under its own sheet: the parts of the form controls and the tags
// of inline markup.
const char* kEngineSheet = R"(
b { font-weight: bold; }
input, select, button, img, svg { display: inline-block; }
select { position: relative; }
selectvalue, selectarrow { display: inline-block; }
selectbox { display: none; position: absolute; top: 100%; left: 0; width: 100%; }
scrollbarvertical, scrollbarhorizontal { display: block; position: absolute; }
slidertrack, sliderbar { display: block; position: absolute; }
sliderarrowdec, sliderarrowinc { display: none; }
)";

const std::shared_ptr<StyleSheetContainer>& engine_sheet() {
  static auto sheet = StyleSheetContainer::parse(kEngineSheet, "engine");
  return sheet;
}

void mark_all_dirty(Element& e) {
  e.dirty |= DirtyStyle | DirtyChildStyle | DirtyGeometry | DirtyChildGeometry;
  for (int i = 0; i < e.GetNumChildren(true); ++i) mark_all_dirty(*e.GetChild(i));
}

Element* child_with_tag(Element& e, const std::string& tag) {
  for (int i = e.GetNumChildren(); i < e.GetNumChildren(true); ++i)
    if (e.GetChild(i)->GetTagName() == tag) return e.GetChild(i);
  return nullptr;
}

float resolve_px(const LengthValue& l, float base, float fallback) {
  return l.type == LengthValue::Length || l.type == LengthValue::Percentage ? l.resolve(base) : fallback;
}

}  // namespace

struct DocumentInternals {
  RuleIndex index;
  std::shared_ptr<StyleSheetContainer> combined;
};

ElementDocument::ElementDocument(const std::string& tag)
    : Element(tag), internals_(std::make_unique<DocumentInternals>()) {
  set_owner_document(this);
  SetStyleSheetContainer(nullptr);
}

ElementDocument::~ElementDocument() {
  destroy_children();
  // The element part outlives this destructor and must not reach back into the document.
  set_owner_document(nullptr);
}

ElementPtr ElementDocument::CreateElement(const std::string& tag) {
  ElementPtr e = Factory::InstanceElement(nullptr, tag, {});
  return e;
}

ElementPtr ElementDocument::CreateTextNode(const std::string& text) {
  return std::make_unique<ElementText>(text);
}

void ElementDocument::SetStyleSheetContainer(std::shared_ptr<StyleSheetContainer> sheet) {
  style_sheet_ = std::move(sheet);
  DocumentInternals& in = *internals_;
  in.combined = style_sheet_ ? engine_sheet()->CombineStyleSheetContainer(*style_sheet_) : engine_sheet();
  in.index.build(*in.combined);
  mark_all_dirty(*this);
  layout_dirty_ = true;
}

void ElementDocument::Show() { shown_ = true; }

void ElementDocument::Hide() { shown_ = false; }

void ElementDocument::Close() {
  if (context_) context_->UnloadDocument(this);
}

namespace {

struct GeometryBuilder {
  FontEngine* fonts;
  ElementDocument::Stats& stats;

  void build(Element& e, float opacity) {
    const ComputedValues& cv = e.computed_;
    if (cv.display == keyword::DisplayNone) return;
    if (!(e.dirty & (DirtyGeometry | DirtyChildGeometry))) return;  // nothing inside changed
    float o = opacity * cv.opacity;
    if (e.dirty & DirtyGeometry) {
      e.geometry_.clear();
      ++stats.geometry_builds;
      if (cv.visibility == keyword::Visible && !e.IsTextNode()) {
        Vector2f size = e.box_.size(BoxArea::Border);
        float radius[4];
        for (int i = 0; i < 4; ++i) radius[i] = cv.border_radius[i].resolve(std::min(size.x, size.y));
        Colourb bg = cv.background_color;
        Colourb borders[4];
        for (int i = 0; i < 4; ++i) borders[i] = cv.border_color[i];
        auto fade = [&](Colourb& c) { c.alpha = static_cast<uint8_t>(c.alpha * o + 0.5f); };
        fade(bg);
        for (auto& c : borders) fade(c);
        bool any_border = e.box_.border[0] > 0 || e.box_.border[1] > 0 || e.box_.border[2] > 0 || e.box_.border[3] > 0;
        if (bg.alpha > 0 || any_border)
          generate_box_geometry(e.geometry_, {0, 0, size.x, size.y}, e.box_.border, borders, radius, bg);
      }
      if (cv.visibility == keyword::Visible) {
        size_t first = e.geometry_.batches.size();
        e.GenerateContentGeometry(e.geometry_);
        if (o < 1)
          for (size_t b = first; b < e.geometry_.batches.size(); ++b)
            for (Vertex& v : e.geometry_.batches[b].vertices) v.colour.alpha = static_cast<uint8_t>(v.colour.alpha * o + 0.5f);
      }
      e.dirty &= ~DirtyGeometry;
    }
    e.dirty &= ~DirtyChildGeometry;
    for (int i = 0; i < e.GetNumChildren(true); ++i) build(*e.GetChild(i), o);
  }
};

// Scroll bars are non-DOM children made on demand and styled by the sheet like any element.
void place_scrollbar(Element& e, bool vertical, bool needed, const RuleIndex& index, float dp_ratio,
                     ElementDocument::Stats& stats) {
  const char* tag = vertical ? "scrollbarvertical" : "scrollbarhorizontal";
  Element* bar = child_with_tag(e, tag);
  if (!needed) {
    if (bar && bar->computed_.display != keyword::DisplayNone) {
      bar->SetProperty(PropertyId::Display, Property(int(keyword::DisplayNone), Unit::KEYWORD));
      update_styles(*bar, &index, dp_ratio, stats);
    }
    return;
  }
  if (!bar) {
    auto b = std::make_unique<Element>(tag);
    b->AppendChild(std::make_unique<Element>("slidertrack"));
    b->AppendChild(std::make_unique<Element>("sliderbar"));
    b->AppendChild(std::make_unique<Element>("sliderarrowdec"));
    b->AppendChild(std::make_unique<Element>("sliderarrowinc"));
    bar = e.AppendChild(std::move(b), false);
    update_styles(e, &index, dp_ratio, stats);
  } else if (bar->GetLocalProperty(PropertyId::Display)) {
    bar->RemoveProperty(PropertyId::Display);
    update_styles(e, &index, dp_ratio, stats);
  }
  Box& pb = e.box_;
  Vector2f padding = pb.size(BoxArea::Padding);
  float thick = Context::scrollbar_thickness(e, vertical);
  float other = vertical ? (e.scrollbar_h_ ? Context::scrollbar_thickness(e, false) : 0)
                         : (e.scrollbar_v_ ? Context::scrollbar_thickness(e, true) : 0);
  float length = (vertical ? padding.y : padding.x) - other;
  bar->box_ = {};
  bar->box_.content = vertical ? Vector2f{thick, length} : Vector2f{length, thick};
  bar->relative_offset_ = vertical ? Vector2f{pb.border[3] + padding.x - thick, pb.border[0]}
                                   : Vector2f{pb.border[3], pb.border[0] + padding.y - thick};
  // The bar element's own scroll offset must not shift its parts: it is placed in the
  // scrolled element's border box, so undo that element's scrolling.
  bar->relative_offset_.x += e.scroll_offset_.x;
  bar->relative_offset_.y += e.scroll_offset_.y;
  bar->laid_out_ = true;
  bar->mark_geometry_dirty();
  float client = vertical ? e.GetClientHeight() : e.GetClientWidth();
  float total = vertical ? e.scrollable_size_.y : e.scrollable_size_.x;
  float offset = vertical ? e.scroll_offset_.y : e.scroll_offset_.x;
  float thumb = total > 0 ? std::max(std::min(length, 16 * dp_ratio), length * std::min(1.0f, client / total)) : length;
  float travel = length - thumb;
  float pos = total > client ? travel * offset / (total - client) : 0;
  for (int i = 0; i < bar->GetNumChildren(); ++i) {
    Element* part = bar->GetChild(i);
    part->box_ = {};
    part->laid_out_ = true;
    part->mark_geometry_dirty();
    const ComputedValues& pcv = part->computed_;
    float pthick = resolve_px(vertical ? pcv.width : pcv.height, thick, thick);
    if (part->GetTagName() == "slidertrack") {
      part->box_.content = vertical ? Vector2f{pthick, length} : Vector2f{length, pthick};
      part->relative_offset_ = {0, 0};
    } else if (part->GetTagName() == "sliderbar") {
      part->box_.content = vertical ? Vector2f{pthick, thumb} : Vector2f{thumb, pthick};
      part->relative_offset_ = vertical ? Vector2f{0, pos} : Vector2f{pos, 0};
    }
  }
}

void place_scrollbars(Element& e, const RuleIndex& index, float dp_ratio, ElementDocument::Stats& stats) {
  const ComputedValues& cv = e.computed_;
  if (cv.display == keyword::DisplayNone) return;
  bool scrolls = cv.overflow_x >= keyword::OverflowAuto || cv.overflow_y >= keyword::OverflowAuto;
  if (scrolls || child_with_tag(e, "scrollbarvertical") || child_with_tag(e, "scrollbarhorizontal")) {
    place_scrollbar(e, true, e.scrollbar_v_, index, dp_ratio, stats);
    place_scrollbar(e, false, e.scrollbar_h_, index, dp_ratio, stats);
  }
  for (int i = 0; i < e.GetNumChildren(); ++i) place_scrollbars(*e.GetChild(i), index, dp_ratio, stats);
}

}  // namespace

void ElementDocument::UpdateDocument() {
  DocumentInternals& in = *internals_;
  if (style_sheet_ && in.index.generation != in.combined->generation()) {
    // The document's sheet gained rules since it was set.
    in.combined = engine_sheet()->CombineStyleSheetContainer(*style_sheet_);
    in.index.build(*in.combined);
    mark_all_dirty(*this);
  }
  float dp = context_ ? context_->GetDensityIndependentPixelRatio() : 1;
  if (dirty & (DirtyStyle | DirtyChildStyle)) {
    if (update_styles(*this, &in.index, dp, stats_)) layout_dirty_ = true;
    geometry_dirty_ = true;  // restyling sets geometry bits directly
  }
  // Elements that asked for it do their per-frame work after their styles are known. A copy:
  // an update may add or remove such elements.
  if (!update_elements_.empty()) {
    std::vector<Element*> elements = update_elements_;
    for (Element* e : elements)
      if (std::find(update_elements_.begin(), update_elements_.end(), e) != update_elements_.end()) e->OnUpdate();
  }
  if (dirty & (DirtyStyle | DirtyChildStyle)) {
    if (update_styles(*this, &in.index, dp, stats_)) layout_dirty_ = true;
    geometry_dirty_ = true;
  }
  if (layout_dirty_) {
    LayoutEngine engine;
    engine.fonts = context_ ? context_->GetFontEngine() : nullptr;
    Vector2i dims = context_ ? context_->GetDimensions() : Vector2i{1920, 1080};
    engine.viewport = {float(dims.x), float(dims.y)};
    engine.dp_ratio = dp;
    engine.layout_document(*this);
    layout_dirty_ = false;
    ++stats_.layouts;
    scrollbars_dirty_ = true;
  }
  if (!smooth_scrolls_.empty()) {
    double now = context_ && context_->GetSystemInterface() ? context_->GetSystemInterface()->GetElapsedTime() : 0;
    // A scroll handler may end other scrolls or destroy elements: advance a snapshot.
    std::vector<Element*> scrolling = smooth_scrolls_;
    for (Element* e : scrolling)
      if (std::find(smooth_scrolls_.begin(), smooth_scrolls_.end(), e) != smooth_scrolls_.end())
        e->advance_smooth_scroll(now);
  }
  if (scrollbars_dirty_) {
    place_scrollbars(*this, in.index, dp, stats_);
    scrollbars_dirty_ = false;
  }
  // Nothing marked: no walk at all.
  if (geometry_dirty_) {
    geometry_dirty_ = false;
    GeometryBuilder builder{context_ ? context_->GetFontEngine() : nullptr, stats_};
    builder.build(*this, 1);
  }
}

void ElementDocument::register_update(Element* e) {
  if (std::find(update_elements_.begin(), update_elements_.end(), e) == update_elements_.end())
    update_elements_.push_back(e);
}

void ElementDocument::register_smooth_scroll(Element* e) {
  if (std::find(smooth_scrolls_.begin(), smooth_scrolls_.end(), e) == smooth_scrolls_.end())
    smooth_scrolls_.push_back(e);
}

void ElementDocument::unregister_smooth_scroll(Element* e) {
  smooth_scrolls_.erase(std::remove(smooth_scrolls_.begin(), smooth_scrolls_.end(), e), smooth_scrolls_.end());
}

void ElementDocument::unregister_update(Element* e) {
  update_elements_.erase(std::remove(update_elements_.begin(), update_elements_.end(), e), update_elements_.end());
}

}  // namespace uiengine
