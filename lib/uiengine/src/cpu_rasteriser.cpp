#include "uiengine/cpu_rasteriser.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace uiengine {

CpuRasteriser::CpuRasteriser(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0) {}

void CpuRasteriser::clear(Colourb c) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = c.red;
    pixels_[i + 1] = c.green;
    pixels_[i + 2] = c.blue;
    pixels_[i + 3] = c.alpha;
  }
}

void CpuRasteriser::resize(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(size_t(width) * height * 4, 0);
}

Colourb CpuRasteriser::pixel(int x, int y) const {
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

bool CpuRasteriser::write_png(const std::string& path) const { return write_png(path, pixels_, width_, height_); }

bool CpuRasteriser::write_png(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (rgba.size() < size_t(width) * size_t(height) * 4) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

std::string CpuRasteriser::compare_with_golden(const std::string& path, int tolerance) const {
  std::vector<uint8_t> expected;
  int w = 0, h = 0;
  if (!read_png(path, expected, w, h)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_png(path);
    return "no golden picture: wrote " + path + "; check it and run again";
  }
  if (w != width_ || h != height_)
    return "the golden is " + std::to_string(w) + "x" + std::to_string(h) + ", the frame " + std::to_string(width_) +
           "x" + std::to_string(height_);
  int differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += std::abs(int(expected[i]) - int(pixels_[i])) > tolerance;
  if (differing == 0) return {};
  std::filesystem::path actual =
      std::filesystem::temp_directory_path() / (std::filesystem::path(path).stem().string() + ".actual.png");
  write_png(actual.string());
  return std::to_string(differing) + " channel values differ from the golden; this frame is " + actual.string();
}

bool CpuRasteriser::read_png(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
  int channels;
  stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!data) return false;
  rgba.assign(data, data + size_t(width) * height * 4);
  stbi_image_free(data);
  return true;
}

bool CpuRasteriser::LoadTexture(TextureHandle& handle, Vector2i& dimensions, const std::string& source) {
  std::vector<uint8_t> rgba;
  int w, h;
  if (!read_png(source, rgba, w, h)) return false;
  dimensions = {w, h};
  return GenerateTexture(handle, rgba.data(), dimensions);
}

bool CpuRasteriser::GenerateTexture(TextureHandle& handle, const uint8_t* rgba, Vector2i d) {
  if (d.x <= 0 || d.y <= 0) return false;
  handle = next_handle_++;
  Texture& t = textures_[handle];
  t.width = d.x;
  t.height = d.y;
  t.rgba.assign(rgba, rgba + size_t(d.x) * d.y * 4);
  ++textures_generated;
  return true;
}

bool CpuRasteriser::UpdateTexture(TextureHandle handle, const uint8_t* rgba, Vector2i d) {
  auto it = textures_.find(handle);
  if (it == textures_.end() || d.x <= 0 || d.y <= 0) return false;
  it->second.width = d.x;
  it->second.height = d.y;
  it->second.rgba.assign(rgba, rgba + size_t(d.x) * d.y * 4);
  return true;
}

void CpuRasteriser::ReleaseTexture(TextureHandle handle) { textures_.erase(handle); }

void CpuRasteriser::SetTransform(const Matrix4f* transform) {
  has_transform_ = transform != nullptr;
  if (transform) transform_ = *transform;
}

void CpuRasteriser::RenderGeometry(const Vertex* v, int nv, const uint32_t* idx, int ni, TextureHandle texture,
                                   Vector2f translation) {
  ++draw_calls;
  const Texture* tex = nullptr;
  if (texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;  // an unknown texture draws nothing rather than garbage
    tex = &it->second;
  }
  for (int i = 0; i + 2 < ni; i += 3) {
    if (idx[i] >= uint32_t(nv) || idx[i + 1] >= uint32_t(nv) || idx[i + 2] >= uint32_t(nv)) continue;
    triangle(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], translation, tex);
  }
}

namespace {

// Bilinear sample with clamped edges, straight alpha.
void sample(const std::vector<uint8_t>& rgba, int w, int h, float u, float v, float out[4]) {
  float x = u * w - 0.5f, y = v * h - 0.5f;
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto texel = [&](int tx, int ty, int c) {
    tx = std::clamp(tx, 0, w - 1);
    ty = std::clamp(ty, 0, h - 1);
    return float(rgba[(size_t(ty) * w + tx) * 4 + c]);
  };
  for (int c = 0; c < 4; ++c) {
    float a = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
    float b = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
    out[c] = (a * (1 - fy) + b * fy) / 255.0f;
  }
}

}  // namespace

void CpuRasteriser::triangle(const Vertex& a, const Vertex& b, const Vertex& c, Vector2f t, const Texture* tex) {
  Vector2f p[3] = {{a.position.x + t.x, a.position.y + t.y},
                   {b.position.x + t.x, b.position.y + t.y},
                   {c.position.x + t.x, c.position.y + t.y}};
  if (has_transform_)
    for (auto& q : p) q = transform_.transform_point(q);
  const Vertex* vs[3] = {&a, &b, &c};
  double area = double(p[1].x - p[0].x) * (p[2].y - p[0].y) - double(p[1].y - p[0].y) * (p[2].x - p[0].x);
  if (area == 0) return;
  if (area < 0) {
    std::swap(p[1], p[2]);
    std::swap(vs[1], vs[2]);
    area = -area;
  }
  int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
  int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
  int x1 = std::min(width_, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
  int y1 = std::min(height_, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
  if (scissor_enabled_) {
    x0 = std::max(x0, scissor_.x);
    y0 = std::max(y0, scissor_.y);
    x1 = std::min(x1, scissor_.x + scissor_.w);
    y1 = std::min(y1, scissor_.y + scissor_.h);
  }
  // Edge i is opposite vertex i. Pixels on an edge belong to one side only, so shared edges of
  // translucent quads are not blended twice.
  struct Edge { double dx, dy, ox, oy; bool inclusive; };
  Edge edges[3];
  for (int i = 0; i < 3; ++i) {
    Vector2f s = p[(i + 1) % 3], e = p[(i + 2) % 3];
    edges[i] = {double(e.x - s.x), double(e.y - s.y), double(s.x), double(s.y), false};
    edges[i].inclusive = edges[i].dy < 0 || (edges[i].dy == 0 && edges[i].dx > 0);
  }
  for (int y = y0; y < y1; ++y) {
    double py = y + 0.5;
    for (int x = x0; x < x1; ++x) {
      double px = x + 0.5;
      double w[3];
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        const Edge& ed = edges[i];
        w[i] = ed.dx * (py - ed.oy) - ed.dy * (px - ed.ox);
        if (w[i] < 0 || (w[i] == 0 && !ed.inclusive)) { inside = false; break; }
      }
      if (!inside) continue;
      double l0 = w[0] / area, l1 = w[1] / area, l2 = w[2] / area;
      float col[4];
      const Colourb* cs[3] = {&vs[0]->colour, &vs[1]->colour, &vs[2]->colour};
      col[0] = float(l0 * cs[0]->red + l1 * cs[1]->red + l2 * cs[2]->red) / 255.0f;
      col[1] = float(l0 * cs[0]->green + l1 * cs[1]->green + l2 * cs[2]->green) / 255.0f;
      col[2] = float(l0 * cs[0]->blue + l1 * cs[1]->blue + l2 * cs[2]->blue) / 255.0f;
      col[3] = float(l0 * cs[0]->alpha + l1 * cs[1]->alpha + l2 * cs[2]->alpha) / 255.0f;
      if (tex) {
        float u = float(l0 * vs[0]->tex_coord.x + l1 * vs[1]->tex_coord.x + l2 * vs[2]->tex_coord.x);
        float v = float(l0 * vs[0]->tex_coord.y + l1 * vs[1]->tex_coord.y + l2 * vs[2]->tex_coord.y);
        float s[4];
        sample(tex->rgba, tex->width, tex->height, u, v, s);
        for (int k = 0; k < 4; ++k) col[k] *= s[k];
      }
      float alpha = col[3];
      if (alpha <= 0) continue;
      uint8_t* dst = &pixels_[(size_t(y) * width_ + x) * 4];
      for (int k = 0; k < 3; ++k)
        dst[k] = uint8_t(std::lround(std::clamp(col[k] * alpha * 255.0f + dst[k] * (1 - alpha), 0.0f, 255.0f)));
      dst[3] = uint8_t(std::lround(std::clamp(alpha * 255.0f + dst[3] * (1 - alpha), 0.0f, 255.0f)));
    }
  }
}

}  // namespace uiengine
