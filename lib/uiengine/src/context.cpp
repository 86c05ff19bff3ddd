#include "uiengine/context.hpp"

#include "uiengine/factory.hpp"

#include <algorithm>
#include <cmath>

namespace uiengine {

Context::Context(std::string name, RenderInterface* render, FontEngine* fonts, SystemInterface* system)
    : name_(std::move(name)), render_(render), fonts_(fonts), system_(system ? system : &default_system_) {
  if (fonts_) fonts_->SetRenderInterface(render_);
}

Context::~Context() {
  focus_ = hover_ = active_ = drag_ = scroll_drag_ = nullptr;
  hover_chain_.clear();
  active_chain_.clear();
  // Elements being destroyed ask the context to forget them: detach documents first.
  for (auto& d : documents_) d->context_ = nullptr;
  documents_.clear();
}

ElementDocument* Context::CreateDocument(const std::string& tag) {
  auto doc = std::make_unique<ElementDocument>(tag);
  doc->context_ = this;
  documents_.push_back(std::move(doc));
  ElementDocument* raw = documents_.back().get();
  notify_document_load(raw);
  return raw;
}

void Context::UnloadDocument(ElementDocument* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(), [&](auto& d) { return d.get() == document; });
  if (it == documents_.end()) return;
  notify_document_unload(document);
  on_element_removed(document);
  std::unique_ptr<ElementDocument> owned = std::move(*it);
  documents_.erase(it);
  owned->context_ = nullptr;
}

void Context::PullDocumentToFront(ElementDocument* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(), [&](auto& d) { return d.get() == document; });
  if (it == documents_.end()) return;
  std::rotate(it, it + 1, documents_.end());
}

ElementDocument* Context::GetDocument(int index) const {
  return index >= 0 && index < GetNumDocuments() ? documents_[index].get() : nullptr;
}

void Context::SetDimensions(Vector2i dimensions) {
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  for (auto& d : documents_) d->request_layout();
}

void Context::SetDensityIndependentPixelRatio(float ratio) {
  if (ratio == dp_ratio_) return;
  dp_ratio_ = ratio;
  for (auto& d : documents_) d->mark_style_dirty(true);
}

void Context::Update() {
  // An element's update may close a document: walk a snapshot and skip what has gone.
  std::vector<ElementDocument*> docs;
  for (auto& d : documents_) docs.push_back(d.get());
  for (ElementDocument* d : docs) {
    bool present = std::any_of(documents_.begin(), documents_.end(), [&](auto& p) { return p.get() == d; });
    if (present && d->IsShown()) d->UpdateDocument();
  }
}

float Context::scrollbar_thickness(const Element& e, bool vertical) {
  for (int i = e.GetNumChildren(); i < e.GetNumChildren(true); ++i) {
    const Element* c = e.GetChild(i);
    if (c->GetTagName() == (vertical ? "scrollbarvertical" : "scrollbarhorizontal")) {
      const LengthValue& l = vertical ? c->computed_.width : c->computed_.height;
      if (l.type == LengthValue::Length) return l.value;
    }
  }
  Context* ctx = e.GetContext();
  return 12 * (ctx ? ctx->GetDensityIndependentPixelRatio() : 1);
}

namespace {

struct Clip {
  bool enabled = false;
  Rectf rect;
  Clip intersect(Rectf r) const {
    if (!enabled) return {true, r};
    float x0 = std::max(rect.x, r.x), y0 = std::max(rect.y, r.y);
    float x1 = std::min(rect.right(), r.right()), y1 = std::min(rect.bottom(), r.bottom());
    return {true, {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
  }
  bool contains(Vector2f p) const {
    return !enabled || (p.x >= rect.x && p.y >= rect.y && p.x < rect.right() && p.y < rect.bottom());
  }
};

bool clips(const ComputedValues& cv) {
  return cv.overflow_x != keyword::OverflowVisible || cv.overflow_y != keyword::OverflowVisible;
}

Matrix4f element_transform(Element& e, const Matrix4f& parent, float dp_ratio) {
  const ComputedValues& cv = e.computed_;
  if (!cv.transform || cv.transform->primitives.empty()) return parent;
  Vector2f pos = e.GetAbsoluteOffset(BoxArea::Border);
  Vector2f size = e.box_.size(BoxArea::Border);
  Vector2f origin{pos.x + size.x / 2, pos.y + size.y / 2};
  auto translate = [](float x, float y) {
    Matrix4f m;
    m.at(0, 3) = x;
    m.at(1, 3) = y;
    return m;
  };
  Matrix4f local = translate(origin.x, origin.y);
  for (const TransformPrimitive& p : cv.transform->primitives) {
    Matrix4f m;
    switch (p.type) {
      case TransformPrimitive::Type::Translate2D: {
        // Percentages are of the element's own border box.
        auto resolve = [&](float v, Unit u, float extent) {
          return u == Unit::PERCENT ? v * extent / 100 : u == Unit::DP ? v * dp_ratio : v;
        };
        float x = resolve(p.values[0], p.units[0], size.x);
        float y = resolve(p.values[1], p.units[1], size.y);
        m = translate(x, y);
        break;
      }
      case TransformPrimitive::Type::Scale2D:
        m.at(0, 0) = p.values[0];
        m.at(1, 1) = p.values[1];
        break;
      case TransformPrimitive::Type::Rotate2D: {
        float a = p.values[0] * 3.14159265358979f / 180.0f;
        m.at(0, 0) = std::cos(a);
        m.at(0, 1) = -std::sin(a);
        m.at(1, 0) = std::sin(a);
        m.at(1, 1) = std::cos(a);
        break;
      }
    }
    local = local * m;
  }
  local = local * translate(-origin.x, -origin.y);
  return parent * local;
}

// Maps a point through the inverse of a 2D affine transform; false when it is singular.
bool inverse_2d(const Matrix4f& m, Vector2f p, Vector2f& out) {
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1), tx = m.at(0, 3), ty = m.at(1, 3);
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  float x = p.x - tx, y = p.y - ty;
  out = {(d * x - b * y) / det, (-c * x + a * y) / det};
  return true;
}

bool is_scrollbar(const Element& e) { return !e.IsDomChild() && e.GetTagName().rfind("scrollbar", 0) == 0; }

// Painting order. A layer is the document or a positioned box: first its normal flow in tree
// order (each box before its children, scroll bars after the content they scroll), then its
// positioned descendants as layers of their own, by z-index. So a drop-down list drawn by an
// absolute box covers the rows that follow its select.
struct LayerItem {
  Element* e;
  Clip clip;
  Matrix4f transform;
};

void build_layer(Element& e, const Clip& clip, const Matrix4f& parent_transform, float dp_ratio,
                 std::vector<LayerItem>& flow, std::vector<LayerItem>& layers, bool is_root) {
  const ComputedValues& cv = e.computed_;
  if (cv.display == keyword::DisplayNone || !e.laid_out_) return;
  if (!is_root && cv.position != keyword::PositionStatic) {
    layers.push_back({&e, cv.position == keyword::PositionFixed ? Clip{} : clip, parent_transform});
    return;
  }
  Matrix4f transform = element_transform(e, parent_transform, dp_ratio);
  flow.push_back({&e, clip, transform});
  Clip child_clip = clip;
  if (clips(cv) && !e.IsTextNode()) {
    Vector2f p = e.GetAbsoluteOffset(BoxArea::Padding);
    Vector2f sz = e.box_.size(BoxArea::Padding);
    child_clip = clip.intersect({p.x, p.y, sz.x, sz.y});
  }
  int n = e.GetNumChildren(true);
  for (int i = 0; i < n; ++i)
    if (!is_scrollbar(*e.GetChild(i))) build_layer(*e.GetChild(i), child_clip, transform, dp_ratio, flow, layers, false);
  for (int i = 0; i < n; ++i)
    if (is_scrollbar(*e.GetChild(i))) build_layer(*e.GetChild(i), clip, transform, dp_ratio, flow, layers, false);
}

void sort_layers(std::vector<LayerItem>& layers) {
  std::stable_sort(layers.begin(), layers.end(),
                   [](const LayerItem& a, const LayerItem& b) { return a.e->computed_.z_index < b.e->computed_.z_index; });
}

struct Painter {
  RenderInterface& ri;
  float dp_ratio;
  Clip current_clip;
  bool clip_set = false;
  bool transform_set = false;
  Matrix4f current_transform;

  void set_clip(const Clip& c) {
    if (clip_set && c.enabled == current_clip.enabled && (!c.enabled || c.rect == current_clip.rect)) return;
    ri.EnableScissorRegion(c.enabled);
    if (c.enabled)
      ri.SetScissorRegion(int(std::floor(c.rect.x)), int(std::floor(c.rect.y)), int(std::ceil(c.rect.width)),
                          int(std::ceil(c.rect.height)));
    current_clip = c;
    clip_set = true;
  }
  void set_transform(const Matrix4f& m) {
    if (transform_set && std::equal(m.m, m.m + 16, current_transform.m)) return;
    ri.SetTransform(m.is_identity() ? nullptr : &m);
    current_transform = m;
    transform_set = true;
  }

  void paint_layer(Element& root, const Clip& clip, const Matrix4f& transform) {
    std::vector<LayerItem> flow, layers;
    build_layer(root, clip, transform, dp_ratio, flow, layers, true);
    for (const LayerItem& item : flow) {
      Element& e = *item.e;
      if (e.geometry_.empty()) continue;
      set_clip(item.clip);
      set_transform(item.transform);
      Vector2f abs = e.GetAbsoluteOffset(BoxArea::Border);
      for (const GeometryBatch& b : e.geometry_.batches)
        if (!b.indices.empty())
          ri.RenderGeometry(b.vertices.data(), int(b.vertices.size()), b.indices.data(), int(b.indices.size()),
                            b.texture, abs);
    }
    sort_layers(layers);
    for (const LayerItem& l : layers) paint_layer(*l.e, l.clip, l.transform);
  }
};

struct HitTester {
  Vector2f point;
  const Element* ignore;
  float dp_ratio;

  // Reverse paint order: the topmost box under the point.
  Element* test_layer(Element& root, const Clip& clip, const Matrix4f& transform) const {
    std::vector<LayerItem> flow, layers;
    build_layer(root, clip, transform, dp_ratio, flow, layers, true);
    sort_layers(layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if (Element* hit = test_layer(*it->e, it->clip, it->transform)) return hit;
    for (auto it = flow.rbegin(); it != flow.rend(); ++it) {
      Element& e = *it->e;
      const ComputedValues& cv = e.computed_;
      if (e.IsTextNode() || &e == ignore || !cv.pointer_events || cv.visibility != keyword::Visible) continue;
      bool ignored_ancestor = false;
      for (const Element* p = e.GetParentNode(); p && ignore; p = p->GetParentNode()) ignored_ancestor |= p == ignore;
      if (ignored_ancestor) continue;
      if (!it->clip.contains(point)) continue;
      // The box is tested where it is drawn: the point is taken back through the transform.
      Vector2f local = point;
      if (!it->transform.is_identity() && !inverse_2d(it->transform, point, local)) continue;
      Vector2f p = e.GetAbsoluteOffset(BoxArea::Border);
      Vector2f sz = e.box_.size(BoxArea::Border);
      if (local.x >= p.x && local.y >= p.y && local.x < p.x + sz.x && local.y < p.y + sz.y) return &e;
    }
    return nullptr;
  }
};

}  // namespace

void Context::Render() {
  if (!render_) return;
  if (fonts_) fonts_->UpdateTextures(*render_);
  Painter painter{*render_, dp_ratio_, {}, false, false, {}};
  for (auto& d : documents_)
    if (d->IsShown()) painter.paint_layer(*d, Clip{}, Matrix4f{});
  if (painter.clip_set && painter.current_clip.enabled) render_->EnableScissorRegion(false);
  if (painter.transform_set && !painter.current_transform.is_identity()) render_->SetTransform(nullptr);
}

Element* Context::GetElementAtPoint(Vector2f point, const Element* ignore) const {
  HitTester tester{point, ignore, dp_ratio_};
  for (auto it = documents_.rbegin(); it != documents_.rend(); ++it)
    if ((*it)->IsShown())
      if (Element* hit = tester.test_layer(**it, Clip{}, Matrix4f{})) return hit;
  return nullptr;
}

}  // namespace uiengine
