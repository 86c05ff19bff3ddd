#pragma once
// Fonts: faces are chosen by family, style, weight and pixel size; text is measured and turned
// into glyph quads. Two engines: FreeType (real faces, glyph atlases) and fixed metrics (every
// glyph a box of known size, so layout tests are exact).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/geometry.hpp"

namespace uiengine {

class RenderInterface;
using FontFaceHandle = uintptr_t;  // 0: no face

struct FontMetrics {
  float size = 0;
  float ascent = 0;       // above the baseline, positive
  float descent = 0;      // below the baseline, positive
  float line_spacing = 0; // the face's own ascent + descent + gap
  float x_height = 0;
};

class FontEngine {
 public:
  virtual ~FontEngine() = default;
  // weight: 100-900; style: 0 normal, 1 italic. Size in whole pixels.
  virtual FontFaceHandle GetFontFaceHandle(const std::string& family, int style, int weight, int size) = 0;
  virtual const FontMetrics& GetFontMetrics(FontFaceHandle face) = 0;
  // Advance of a UTF-8 text, with letter spacing after each glyph.
  virtual float GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing) = 0;
  // Quads of a text whose baseline starts at position.
  virtual void GenerateString(FontFaceHandle face, std::string_view text, Vector2f position, Colourb colour,
                              float letter_spacing, GeometryList& out) = 0;
  // Uploads glyph pages that changed; called before drawing.
  virtual void UpdateTextures(RenderInterface& render) {}
  virtual void ReleaseTextures(RenderInterface& render) {}
  // Where glyph pages get their textures; the context sets it.
  virtual void SetRenderInterface(RenderInterface* render) {}
};

// Every glyph advances advance_factor * size (space: space_factor * size); ascent 0.8 * size,
// descent 0.2 * size. Glyphs draw as solid boxes from x-height to the baseline.
class FixedFontEngine : public FontEngine {
 public:
  float advance_factor = 0.5f;
  float space_factor = 0.25f;
  FontFaceHandle GetFontFaceHandle(const std::string& family, int style, int weight, int size) override;
  const FontMetrics& GetFontMetrics(FontFaceHandle face) override;
  float GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing) override;
  void GenerateString(FontFaceHandle face, std::string_view text, Vector2f position, Colourb colour,
                      float letter_spacing, GeometryList& out) override;

 private:
  std::vector<std::unique_ptr<FontMetrics>> faces_;
};

// FreeType faces. Variable faces with a weight axis serve every weight of their family; static
// faces serve their own weight and the nearest is chosen. Fallback faces supply codepoints that a
// family lacks (emoji, symbols above U+FFFF).
class FreeTypeFontEngine : public FontEngine {
 public:
  FreeTypeFontEngine();
  ~FreeTypeFontEngine() override;
  // weight 0: read the face's own (or, for a variable face, serve all weights). false when
  // the file cannot be read as a font.
  bool LoadFontFace(const std::string& path, bool fallback_face, int weight = 0);
  bool LoadFontFace(const uint8_t* data, size_t size, const std::string& family, bool fallback_face, int weight = 0);

  FontFaceHandle GetFontFaceHandle(const std::string& family, int style, int weight, int size) override;
  const FontMetrics& GetFontMetrics(FontFaceHandle face) override;
  float GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing) override;
  void GenerateString(FontFaceHandle face, std::string_view text, Vector2f position, Colourb colour,
                      float letter_spacing, GeometryList& out) override;
  void UpdateTextures(RenderInterface& render) override;
  void ReleaseTextures(RenderInterface& render) override;
  void SetRenderInterface(RenderInterface* render) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Decodes one UTF-8 codepoint at pos, advancing pos; malformed bytes give U+FFFD.
char32_t next_codepoint(std::string_view text, size_t& pos);

}  // namespace uiengine
