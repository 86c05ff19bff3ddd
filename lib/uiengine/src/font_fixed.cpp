#include "uiengine/font_engine.hpp"

namespace uiengine {

char32_t next_codepoint(std::string_view s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || c > 0xF4) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
  }
  return cp;
}

FontFaceHandle FixedFontEngine::GetFontFaceHandle(const std::string&, int, int, int size) {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i]->size == float(size)) return i + 1;
  auto m = std::make_unique<FontMetrics>();
  m->size = float(size);
  m->ascent = 0.8f * size;
  m->descent = 0.2f * size;
  m->line_spacing = float(size);
  m->x_height = 0.5f * size;
  faces_.push_back(std::move(m));
  return faces_.size();
}

const FontMetrics& FixedFontEngine::GetFontMetrics(FontFaceHandle face) {
  static const FontMetrics none;
  return face >= 1 && face <= faces_.size() ? *faces_[face - 1] : none;
}

float FixedFontEngine::GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing) {
  float size = GetFontMetrics(face).size;
  float w = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = next_codepoint(text, pos);
    w += (cp == ' ' ? space_factor : advance_factor) * size + letter_spacing;
  }
  return w;
}

void FixedFontEngine::GenerateString(FontFaceHandle face, std::string_view text, Vector2f position, Colourb colour,
                                     float letter_spacing, GeometryList& out) {
  const FontMetrics& m = GetFontMetrics(face);
  float x = position.x;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = next_codepoint(text, pos);
    float adv = (cp == ' ' ? space_factor : advance_factor) * m.size;
    if (cp != ' ') out.add_quad(0, {x + adv * 0.1f, position.y - m.x_height, adv * 0.8f, m.x_height}, colour);
    x += adv + letter_spacing;
  }
}

}  // namespace uiengine
