#include "uiengine/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace uiengine {

GeometryBatch& GeometryList::batch(TextureHandle texture) {
  if (batches.empty() || batches.back().texture != texture) {
    batches.emplace_back();
    batches.back().texture = texture;
  }
  return batches.back();
}

void GeometryList::add_quad(TextureHandle texture, Rectf r, Colourb colour, Rectf uv) {
  GeometryBatch& b = batch(texture);
  if (b.vertices.capacity() == b.vertices.size()) {
    b.vertices.reserve(b.vertices.size() * 2 + 16);
    b.indices.reserve(b.indices.size() * 2 + 24);
  }
  uint32_t base = static_cast<uint32_t>(b.vertices.size());
  b.vertices.push_back({{r.x, r.y}, colour, {uv.x, uv.y}});
  b.vertices.push_back({{r.right(), r.y}, colour, {uv.right(), uv.y}});
  b.vertices.push_back({{r.right(), r.bottom()}, colour, {uv.right(), uv.bottom()}});
  b.vertices.push_back({{r.x, r.bottom()}, colour, {uv.x, uv.bottom()}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.indices.push_back(base + i);
}

void generate_box_geometry(GeometryList& out, Rectf box, const float bw[4], const Colourb bc[4],
                           const float radius_in[4], Colourb background) {
  // Radii larger than the box are scaled down together, as browsers do.
  float r[4];
  std::copy(radius_in, radius_in + 4, r);
  float scale = 1;
  auto fit = [&](float a, float b, float len) { if (a + b > len && a + b > 0) scale = std::min(scale, len / (a + b)); };
  fit(r[0], r[1], box.width);
  fit(r[3], r[2], box.width);
  fit(r[0], r[3], box.height);
  fit(r[1], r[2], box.height);
  for (float& v : r) v = std::max(0.0f, v * scale);

  // Corner centres and inner radii. Corners: TL, TR, BR, BL; sides: top, right, bottom, left.
  const float top = bw[0], right = bw[1], bottom = bw[2], left = bw[3];
  struct Corner { float cx, cy, ro, irx, iry, a0; int side_before, side_after; };
  Corner corners[4] = {
      {box.x + r[0], box.y + r[0], r[0], std::max(0.0f, r[0] - left), std::max(0.0f, r[0] - top), 180, 3, 0},
      {box.right() - r[1], box.y + r[1], r[1], std::max(0.0f, r[1] - right), std::max(0.0f, r[1] - top), 270, 0, 1},
      {box.right() - r[2], box.bottom() - r[2], r[2], std::max(0.0f, r[2] - right), std::max(0.0f, r[2] - bottom), 0, 1, 2},
      {box.x + r[3], box.bottom() - r[3], r[3], std::max(0.0f, r[3] - left), std::max(0.0f, r[3] - bottom), 90, 2, 3},
  };
  // Where an inner radius is 0 the inner corner is the padding box corner.
  const float ix0 = box.x + left, iy0 = box.y + top, ix1 = box.right() - right, iy1 = box.bottom() - bottom;
  struct Point { Vector2f outer, inner; int side; };
  std::vector<Point> ring;
  for (int c = 0; c < 4; ++c) {
    const Corner& k = corners[c];
    int n = k.ro > 0 ? std::clamp(int(std::ceil(k.ro / 2)), 2, 16) : 1;
    for (int i = 0; i <= n; ++i) {
      float t = (k.a0 + 90.0f * i / n) * 3.14159265358979f / 180.0f;
      float cs = std::cos(t), sn = std::sin(t);
      Vector2f outer{k.cx + k.ro * cs, k.cy + k.ro * sn};
      Vector2f inner;
      if (k.irx > 0 && k.iry > 0) {
        // Inner ellipse shares the outer arc's centre when the border is thinner than the radius.
        float icx = (c == 0 || c == 3) ? ix0 + k.irx : ix1 - k.irx;
        float icy = (c == 0 || c == 1) ? iy0 + k.iry : iy1 - k.iry;
        inner = {icx + k.irx * cs, icy + k.iry * sn};
      } else {
        inner = {(c == 0 || c == 3) ? ix0 : ix1, (c == 0 || c == 1) ? iy0 : iy1};
      }
      ring.push_back({outer, inner, i * 2 < n ? k.side_before : k.side_after});
    }
  }
  // Background inside the borders: a fan around the inner contour's centre.
  if (background.alpha > 0 && ix1 > ix0 && iy1 > iy0) {
    GeometryBatch& b = out.batch(0);
    uint32_t centre = static_cast<uint32_t>(b.vertices.size());
    b.vertices.push_back({{(ix0 + ix1) / 2, (iy0 + iy1) / 2}, background, {}});
    for (const Point& p : ring) b.vertices.push_back({p.inner, background, {}});
    uint32_t n = static_cast<uint32_t>(ring.size());
    for (uint32_t i = 0; i < n; ++i) {
      b.indices.push_back(centre);
      b.indices.push_back(centre + 1 + i);
      b.indices.push_back(centre + 1 + (i + 1) % n);
    }
  }
  // Borders: quads between the outer and inner contours, each segment in its side's colour.
  size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % n];
    // A straight edge between two corners belongs to the side the second corner starts with.
    int side = a.side;
    if (bw[side] <= 0 || bc[side].alpha == 0) continue;
    if (a.outer == b.outer && a.inner == b.inner) continue;
    GeometryBatch& g = out.batch(0);
    uint32_t base = static_cast<uint32_t>(g.vertices.size());
    g.vertices.push_back({a.outer, bc[side], {}});
    g.vertices.push_back({b.outer, bc[side], {}});
    g.vertices.push_back({b.inner, bc[side], {}});
    g.vertices.push_back({a.inner, bc[side], {}});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(base + k);
  }
}

}  // namespace uiengine
