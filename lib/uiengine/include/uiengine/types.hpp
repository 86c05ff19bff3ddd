#pragma once
// Small value types shared by every part of the engine.
#include <cstdint>

namespace uiengine {

struct Vector2f {
  float x = 0, y = 0;
  friend bool operator==(const Vector2f&, const Vector2f&) = default;
};

struct Vector2i {
  int x = 0, y = 0;
  friend bool operator==(const Vector2i&, const Vector2i&) = default;
};

// r, g, b, a bytes, straight (not premultiplied) alpha.
struct Colourb {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  friend bool operator==(const Colourb&, const Colourb&) = default;
};

struct Rectf {
  float x = 0, y = 0, width = 0, height = 0;
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  friend bool operator==(const Rectf&, const Rectf&) = default;
};

// 4x4 matrix stored as four columns, each of four floats.
struct Matrix4f {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix4f identity() { return {}; }
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Matrix4f operator*(const Matrix4f& o) const {
    Matrix4f r;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
        r.at(row, col) = s;
      }
    return r;
  }
  Vector2f transform_point(Vector2f p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 3);
    if (w != 0 && w != 1) { x /= w; y /= w; }
    return {x, y};
  }
  bool is_identity() const {
    Matrix4f id;
    for (int i = 0; i < 16; ++i)
      if (m[i] != id.m[i]) return false;
    return true;
  }
};

}  // namespace uiengine
