#pragma once
// A render interface that draws into memory: the same triangles, scissor, transform and straight
// alpha blending a GPU back end applies, so screens can be compared without a GPU.
#include <string>
#include <unordered_map>
#include <vector>

#include "uiengine/render_interface.hpp"

namespace uiengine {

class CpuRasteriser : public RenderInterface {
 public:
  CpuRasteriser(int width, int height);

  void clear(Colourb colour);
  // A new picture size; the pixels start cleared to transparent black, textures stay.
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA8 rows, top first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  Colourb pixel(int x, int y) const;
  bool write_png(const std::string& path) const;
  // Any RGBA8 picture, rows top first.
  static bool write_png(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
  // Reads a PNG into RGBA8; false when the file is missing or not an image.
  static bool read_png(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
  // Compares the picture with a stored one (a PNG at `path`), allowing `tolerance` per channel.
  // Empty on a match, else what is wrong. A missing picture is written there, so a new golden
  // is always made on purpose and looked at before it is committed; a differing frame is
  // written to the temporary folder as "<name>.actual.png".
  std::string compare_with_golden(const std::string& path, int tolerance = 2) const;

  int draw_calls = 0;
  int textures_generated = 0;

  void RenderGeometry(const Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                      TextureHandle texture, Vector2f translation) override;
  void EnableScissorRegion(bool enable) override { scissor_enabled_ = enable; }
  void SetScissorRegion(int x, int y, int width, int height) override { scissor_ = {x, y, width, height}; }
  bool LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) override;
  bool GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i dimensions) override;
  bool UpdateTexture(TextureHandle handle, const uint8_t* rgba, Vector2i dimensions) override;
  void ReleaseTexture(TextureHandle handle) override;
  void SetTransform(const Matrix4f* transform) override;

 private:
  struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  struct Scissor { int x = 0, y = 0, w = 0, h = 0; };
  void triangle(const Vertex& a, const Vertex& b, const Vertex& c, Vector2f t, const Texture* tex);

  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::unordered_map<TextureHandle, Texture> textures_;
  TextureHandle next_handle_ = 1;
  bool scissor_enabled_ = false;
  Scissor scissor_;
  bool has_transform_ = false;
  Matrix4f transform_;
};

}  // namespace uiengine
