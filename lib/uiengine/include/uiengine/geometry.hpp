#pragma once
// Geometry: textured, coloured triangles. Vertex layout is fixed (20 bytes) because render
// back ends copy it straight into vertex buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "uiengine/types.hpp"

namespace uiengine {

using TextureHandle = uint64_t;  // 0: no texture (solid colour)

struct Vertex {
  Vector2f position;
  Colourb colour;
  Vector2f tex_coord;
};
static_assert(sizeof(Vertex) == 20);
static_assert(offsetof(Vertex, colour) == 8 && offsetof(Vertex, tex_coord) == 12);

struct GeometryBatch {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  TextureHandle texture = 0;
};

struct GeometryList {
  std::vector<GeometryBatch> batches;
  void clear() { batches.clear(); }
  bool empty() const { return batches.empty(); }
  // The batch for a texture, appended if the last batch uses another one.
  GeometryBatch& batch(TextureHandle texture);
  void add_quad(TextureHandle texture, Rectf rect, Colourb colour, Rectf uv = {0, 0, 0, 0});
};

// Filled rounded box with per-side borders: background and border geometry of one element.
// Radii: top-left, top-right, bottom-right, bottom-left; widths and colours: top, right, bottom, left.
void generate_box_geometry(GeometryList& out, Rectf border_box, const float border_width[4],
                           const Colourb border_colour[4], const float radius[4], Colourb background);

}  // namespace uiengine
