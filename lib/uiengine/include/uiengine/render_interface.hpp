#pragma once
// What the engine needs of a renderer: immediate triangle lists with one texture per draw, a
// scissor rectangle in target pixels, an optional transform, and textures made from RGBA8 pixels
// with straight alpha. Called from the thread that renders the context.
#include <string>

#include "uiengine/geometry.hpp"

namespace uiengine {

class RenderInterface {
 public:
  virtual ~RenderInterface() = default;
  virtual void RenderGeometry(const Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                              TextureHandle texture, Vector2f translation) = 0;
  virtual void EnableScissorRegion(bool enable) = 0;
  virtual void SetScissorRegion(int x, int y, int width, int height) = 0;
  // Loads an image file (or a name the renderer knows); false when it cannot.
  virtual bool LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) { return false; }
  // An SVG file rasterised at `size` pixels (svg_loader.hpp); false when it cannot be read. The
  // default makes the texture with GenerateTexture, so every back end draws SVGs the same way.
  virtual bool LoadSvgTexture(TextureHandle& handle, const std::string& source, Vector2i size);
  virtual bool GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i dimensions) = 0;
  // Replaces the pixels of a texture made by GenerateTexture, keeping its handle (glyph pages
  // grow while geometry that uses them is cached).
  virtual bool UpdateTexture(TextureHandle handle, const uint8_t* rgba, Vector2i dimensions) = 0;
  virtual void ReleaseTexture(TextureHandle handle) = 0;
  // Null: identity.
  virtual void SetTransform(const Matrix4f* transform) = 0;
};

}  // namespace uiengine
