// FreeType faces, sized instances and shared glyph atlas pages.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <unordered_map>

#include "uiengine/font_engine.hpp"
#include "uiengine/style_sheet_properties.hpp"
#include "uiengine/render_interface.hpp"

namespace uiengine {

namespace {

constexpr int kPageSize = 512;
// Larger than any font file, even one covering every script.
constexpr std::uintmax_t kMaxFontFileSize = 64u << 20;

struct FaceFile {
  std::vector<uint8_t> data;
  std::string family;  // lower case
  bool italic = false;
  int weight = 400;
  bool variable = false;
  bool fallback = false;
  int face_index = 0;
};

struct Glyph {
  bool present = false;
  FT_UInt index = 0;
  float advance = 0;
  int page = -1;
  int x = 0, y = 0, w = 0, h = 0;  // in the page
  int left = 0, top = 0;           // bearing
};

struct Instance {
  FaceFile* file = nullptr;
  FT_Face face = nullptr;
  int size = 0;
  int weight = 400;
  FontMetrics metrics;
  std::unordered_map<char32_t, Glyph> glyphs;
  Glyph* ascii[128] = {};
  bool has_kerning = false;
  std::unordered_map<uint64_t, float> kerning;  // (left index << 32 | right index) -> pixels
  // Pairs of low glyph indices (Latin text) sit in a flat table; NaN marks a pair not asked yet.
  std::vector<float> kern_table;
  float kern(FT_UInt left, FT_UInt right) {
    if (!left || !has_kerning) return 0;
    if (left < 256 && right < 256) {
      if (kern_table.empty()) kern_table.assign(256 * 256, std::numeric_limits<float>::quiet_NaN());
      float& k = kern_table[left * 256 + right];
      if (std::isnan(k)) {
        FT_Vector v;
        k = FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &v) == 0 ? std::round(float(v.x) / 64.0f) : 0.0f;
      }
      return k;
    }
    uint64_t key = (uint64_t(left) << 32) | right;
    auto [it, fresh] = kerning.try_emplace(key, 0.0f);
    if (fresh) {
      FT_Vector k;
      if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &k) == 0) it->second = std::round(float(k.x) / 64.0f);
    }
    return it->second;
  }
};

struct Page {
  std::vector<uint8_t> rgba = std::vector<uint8_t>(kPageSize * kPageSize * 4, 0);
  int cursor_x = 1, cursor_y = 1, row_height = 0;
  TextureHandle texture = 0;
  bool dirty = true;
};

// What a handle names: a primary instance and, made on demand, the fallback instances.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct HandleRecord {
  Instance* primary = nullptr;
  std::vector<Instance*> fallbacks;
  std::unordered_map<std::string, float, StringHash, std::equal_to<>> widths;
};

}  // namespace

struct FreeTypeFontEngine::Impl {
  FT_Library library = nullptr;
  std::vector<std::unique_ptr<FaceFile>> files;
  std::vector<std::unique_ptr<Instance>> instances;
  std::vector<std::unique_ptr<HandleRecord>> handles;
  std::map<std::tuple<std::string, int, int, int>, HandleRecord*> handle_cache;
  std::vector<Page> pages;
  RenderInterface* render = nullptr;

  Instance* instance(FaceFile* f, int weight, int size) {
    for (auto& i : instances)
      if (i->file == f && i->size == size && (!f->variable || i->weight == weight)) return i.get();
    FT_Face face;
    if (FT_New_Memory_Face(library, f->data.data(), FT_Long(f->data.size()), f->face_index, &face)) return nullptr;
    if (f->variable) {
      FT_MM_Var* mm = nullptr;
      if (FT_Get_MM_Var(face, &mm) == 0) {
        std::vector<FT_Fixed> coords(mm->num_axis);
        for (FT_UInt a = 0; a < mm->num_axis; ++a) {
          coords[a] = mm->axis[a].def;
          if (mm->axis[a].tag == FT_MAKE_TAG('w', 'g', 'h', 't'))
            coords[a] = std::clamp(FT_Fixed(weight) << 16, mm->axis[a].minimum, mm->axis[a].maximum);
        }
        FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
        FT_Done_MM_Var(library, mm);
      }
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    auto inst = std::make_unique<Instance>();
    inst->file = f;
    inst->face = face;
    inst->size = size;
    inst->weight = weight;
    inst->has_kerning = FT_HAS_KERNING(face);
    const FT_Size_Metrics& m = face->size->metrics;
    inst->metrics.size = float(size);
    inst->metrics.ascent = float(m.ascender) / 64.0f;
    inst->metrics.descent = -float(m.descender) / 64.0f;
    inst->metrics.line_spacing = float(m.height) / 64.0f;
    inst->metrics.x_height = 0.5f * size;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->sxHeight > 0)
      inst->metrics.x_height = float(os2->sxHeight) * float(m.y_scale) / 65536.0f / 64.0f;
    instances.push_back(std::move(inst));
    return instances.back().get();
  }

  // Places a bitmap in a page, opening a new page when the current one is full.
  bool allocate(int w, int h, int& page, int& x, int& y) {
    if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
    if (pages.empty()) pages.emplace_back();
    Page* p = &pages.back();
    if (p->cursor_x + w + 1 > kPageSize) {
      p->cursor_x = 1;
      p->cursor_y += p->row_height + 1;
      p->row_height = 0;
    }
    if (p->cursor_y + h + 1 > kPageSize) {
      pages.emplace_back();
      p = &pages.back();
    }
    page = int(pages.size()) - 1;
    x = p->cursor_x;
    y = p->cursor_y;
    p->cursor_x += w + 1;
    p->row_height = std::max(p->row_height, h);
    return true;
  }

  TextureHandle page_texture(int page) {
    Page& p = pages[page];
    if (!p.texture && render) render->GenerateTexture(p.texture, p.rgba.data(), {kPageSize, kPageSize});
    return p.texture;
  }

  const Glyph& glyph(Instance* inst, char32_t cp) {
    if (cp < 128 && inst->ascii[cp]) return *inst->ascii[cp];
    auto [it, fresh] = inst->glyphs.try_emplace(cp);
    Glyph& g = it->second;
    if (cp < 128) inst->ascii[cp] = &g;  // node addresses are stable
    if (!fresh) return g;
    FT_UInt index = FT_Get_Char_Index(inst->face, cp);
    g.index = index;
    if (index == 0) return g;
    if (FT_Load_Glyph(inst->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) ||
        FT_Render_Glyph(inst->face->glyph, FT_RENDER_MODE_NORMAL))
      return g;
    FT_GlyphSlot slot = inst->face->glyph;
    g.present = true;
    g.advance = std::round(float(slot->advance.x) / 64.0f);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = int(slot->bitmap.width);
    g.h = int(slot->bitmap.rows);
    if (g.w > 0 && g.h > 0 && allocate(g.w, g.h, g.page, g.x, g.y)) {
      Page& p = pages[g.page];
      for (int row = 0; row < g.h; ++row)
        for (int col = 0; col < g.w; ++col) {
          uint8_t a = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
          uint8_t* px = &p.rgba[((g.y + row) * kPageSize + g.x + col) * 4];
          px[0] = px[1] = px[2] = 255;
          px[3] = a;
        }
      p.dirty = true;
    } else {
      g.w = g.h = 0;
    }
    return g;
  }

  // The instance that has the codepoint: the primary, else the first fallback that has it.
  std::pair<Instance*, const Glyph*> find(HandleRecord& h, char32_t cp) {
    const Glyph& g = glyph(h.primary, cp);
    if (g.present) return {h.primary, &g};
    if (h.fallbacks.empty())
      for (auto& f : files)
        if (f->fallback)
          if (Instance* i = instance(f.get(), h.primary->weight, h.primary->size)) h.fallbacks.push_back(i);
    for (Instance* i : h.fallbacks) {
      const Glyph& fg = glyph(i, cp);
      if (fg.present) return {i, &fg};
    }
    return {h.primary, &g};
  }
};

FreeTypeFontEngine::FreeTypeFontEngine() : impl_(std::make_unique<Impl>()) { FT_Init_FreeType(&impl_->library); }

FreeTypeFontEngine::~FreeTypeFontEngine() {
  for (auto& i : impl_->instances) FT_Done_Face(i->face);
  FT_Done_FreeType(impl_->library);
}

bool FreeTypeFontEngine::LoadFontFace(const std::string& path, bool fallback_face, int weight) {
  // Only a regular file of a font's size is read: a folder, FIFO or device in its place is an
  // unreadable font, not a wait or a read without end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxFontFileSize) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data(size);
  if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size))) return false;
  return LoadFontFace(data.data(), data.size(), std::string(), fallback_face, weight);
}

bool FreeTypeFontEngine::LoadFontFace(const uint8_t* data, size_t size, const std::string& family, bool fallback_face,
                                      int weight) {
  auto file = std::make_unique<FaceFile>();
  file->data.assign(data, data + size);
  FT_Face face;
  if (FT_New_Memory_Face(impl_->library, file->data.data(), FT_Long(file->data.size()), 0, &face)) return false;
  file->family = to_lower(family.empty() && face->family_name ? face->family_name : family);
  file->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  file->variable = FT_HAS_MULTIPLE_MASTERS(face);
  int own_weight = 400;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWeightClass > 0)
    own_weight = os2->usWeightClass;
  else if (face->style_flags & FT_STYLE_FLAG_BOLD)
    own_weight = 700;
  file->weight = weight ? weight : own_weight;
  file->fallback = fallback_face;
  FT_Done_Face(face);
  impl_->files.push_back(std::move(file));
  impl_->handle_cache.clear();
  return true;
}

FontFaceHandle FreeTypeFontEngine::GetFontFaceHandle(const std::string& family_in, int style, int weight, int size) {
  // Keyed by the family as written, so the common lookup does no case folding.
  auto key = std::make_tuple(family_in, style, weight, size);
  if (auto it = impl_->handle_cache.find(key); it != impl_->handle_cache.end())
    return reinterpret_cast<FontFaceHandle>(it->second);
  std::string family = to_lower(family_in);
  // Best face: the family (or, when unknown, the first non-fallback family), then style, then
  // the nearest weight; a variable face matches every weight.
  FaceFile* best = nullptr;
  int best_score = 1 << 30;
  std::string use_family = family;
  bool known = false;
  for (auto& f : impl_->files)
    if (!f->fallback && f->family == family) known = true;
  if (!known)
    for (auto& f : impl_->files)
      if (!f->fallback) { use_family = f->family; break; }
  for (auto& f : impl_->files) {
    if (f->fallback || f->family != use_family) continue;
    int score = (f->italic != (style == 1)) * 10000 + (f->variable ? 0 : std::abs(f->weight - weight));
    if (score < best_score) { best_score = score; best = f.get(); }
  }
  if (!best)
    for (auto& f : impl_->files)
      if (f->fallback) { best = f.get(); break; }
  if (!best) return 0;
  Instance* inst = impl_->instance(best, weight, size);
  if (!inst) return 0;
  impl_->handles.push_back(std::make_unique<HandleRecord>());
  HandleRecord* h = impl_->handles.back().get();
  h->primary = inst;
  impl_->handle_cache[key] = h;
  return reinterpret_cast<FontFaceHandle>(h);
}

const FontMetrics& FreeTypeFontEngine::GetFontMetrics(FontFaceHandle face) {
  static const FontMetrics none;
  return face ? reinterpret_cast<HandleRecord*>(face)->primary->metrics : none;
}

float FreeTypeFontEngine::GetStringWidth(FontFaceHandle face, std::string_view text, float letter_spacing) {
  if (!face) return 0;
  auto& h = *reinterpret_cast<HandleRecord*>(face);
  // Layout measures the same words again on every pass: remember short ones.
  const bool cacheable = text.size() <= 48 && letter_spacing == 0;
  if (cacheable)
    if (auto it = h.widths.find(text); it != h.widths.end()) return it->second;
  float w = 0;
  FT_UInt prev = 0;
  Instance* prev_inst = nullptr;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = next_codepoint(text, pos);
    auto [inst, g] = impl_->find(h, cp);
    if (inst == prev_inst) w += inst->kern(prev, g->index);
    w += g->advance + letter_spacing;
    prev = g->index;
    prev_inst = inst;
  }
  if (cacheable) {
    if (h.widths.size() > 8192) h.widths.clear();
    h.widths.emplace(std::string(text), w);
  }
  return w;
}

void FreeTypeFontEngine::GenerateString(FontFaceHandle face, std::string_view text, Vector2f position, Colourb colour,
                                        float letter_spacing, GeometryList& out) {
  if (!face) return;
  auto& h = *reinterpret_cast<HandleRecord*>(face);
  float x = position.x;
  float baseline = std::round(position.y);
  FT_UInt prev = 0;
  Instance* prev_inst = nullptr;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = next_codepoint(text, pos);
    auto [inst, g] = impl_->find(h, cp);
    FT_UInt index = g->index;
    if (inst == prev_inst) x += inst->kern(prev, index);
    if (g->page >= 0 && g->w > 0) {
      TextureHandle tex = impl_->page_texture(g->page);
      float gx = std::round(x) + float(g->left), gy = baseline - float(g->top);
      const float s = 1.0f / kPageSize;
      out.add_quad(tex, {gx, gy, float(g->w), float(g->h)}, colour,
                   {g->x * s, g->y * s, g->w * s, g->h * s});
    }
    x += g->advance + letter_spacing;
    prev = index;
    prev_inst = inst;
  }
}

void FreeTypeFontEngine::SetRenderInterface(RenderInterface* render) { impl_->render = render; }

void FreeTypeFontEngine::UpdateTextures(RenderInterface& render) {
  impl_->render = &render;
  for (Page& p : impl_->pages) {
    if (!p.dirty) continue;
    if (!p.texture) render.GenerateTexture(p.texture, p.rgba.data(), {kPageSize, kPageSize});
    else render.UpdateTexture(p.texture, p.rgba.data(), {kPageSize, kPageSize});
    p.dirty = false;
  }
}

void FreeTypeFontEngine::ReleaseTextures(RenderInterface& render) {
  for (Page& p : impl_->pages) {
    if (p.texture) render.ReleaseTexture(p.texture);
    p.texture = 0;
    p.dirty = true;
  }
}

}  // namespace uiengine
