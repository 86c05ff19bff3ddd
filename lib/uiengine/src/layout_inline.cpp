// Inline formatting: text runs, inline elements and inline blocks broken into line boxes.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "layout.hpp"
#include "uiengine/style_sheet_properties.hpp"

namespace uiengine {

std::string transform_text(const std::string& text, int text_transform) {
  if (text_transform == keyword::TransformNone) return text;
  std::string r = text;
  bool word_start = true;
  for (char& c : r) {
    unsigned char u = static_cast<unsigned char>(c);
    if (text_transform == keyword::TransformUppercase && u < 128) c = static_cast<char>(std::toupper(u));
    else if (text_transform == keyword::TransformLowercase && u < 128) c = static_cast<char>(std::tolower(u));
    else if (text_transform == keyword::TransformCapitalize && word_start && u < 128) c = static_cast<char>(std::toupper(u));
    word_start = std::isspace(u);
  }
  return r;
}

namespace {

struct Atom {
  enum Kind : uint8_t { Word, Space, Break, Box } kind;
  Element* owner;  // the text element, or the box element
  std::string text;
  float width = 0;
  float above = 0, below = 0;  // extent around the baseline
  bool can_break_before = true;
};

struct Collector {
  LayoutEngine& engine;
  std::vector<Atom> atoms;
  bool last_space = true;  // collapses space at the start of the run
  bool measure = false;    // widths only: lays nothing out
  bool measure_min = false;  // boxes measured at their min-content width instead of max-content

  void text(ElementText& t) {
    const ComputedValues& cv = t.computed_;
    int ws = cv.white_space;
    bool collapse = ws == keyword::WsNormal || ws == keyword::WsNowrap || ws == keyword::WsPreLine;
    bool keep_newlines = ws == keyword::WsPre || ws == keyword::WsPreWrap || ws == keyword::WsPreLine;
    bool wrap = ws == keyword::WsNormal || ws == keyword::WsPreWrap || ws == keyword::WsPreLine;
    std::string s = transform_text(t.GetText(), cv.text_transform);
    FontFaceHandle face = engine.face_of(cv);
    float above = 0, below = 0;
    if (engine.fonts && face) {
      const FontMetrics& m = engine.fonts->GetFontMetrics(face);
      float half_leading = (cv.line_height - (m.ascent + m.descent)) / 2;
      above = half_leading + m.ascent;
      below = cv.line_height - above;
    }
    auto measure = [&](const std::string& w) {
      return engine.fonts && face ? engine.fonts->GetStringWidth(face, w, cv.letter_spacing) : 0.0f;
    };
    std::string word;
    auto flush_word = [&] {
      if (word.empty()) return;
      Atom a{Atom::Word, &t, word, measure(word), above, below, last_space || atoms.empty() || atoms.back().kind == Atom::Box};
      if (!wrap) a.can_break_before = false;
      atoms.push_back(std::move(a));
      word.clear();
      last_space = false;
    };
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == '\n' && keep_newlines) {
        flush_word();
        atoms.push_back({Atom::Break, &t, {}, 0, above, below});
        last_space = true;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        flush_word();
        if (collapse) {
          if (last_space) continue;
          atoms.push_back({Atom::Space, &t, " ", measure(" "), above, below, wrap});
          last_space = true;
        } else {
          atoms.push_back({Atom::Space, &t, std::string(1, c == '\t' ? ' ' : c), measure(" "), above, below, wrap});
        }
      } else {
        word += c;
      }
    }
    flush_word();
  }

  void element(Element& e, float width) {
    const ComputedValues& cv = e.computed_;
    if (cv.display == keyword::DisplayNone) {
      if (!measure) { e.laid_out_ = true; e.box_ = {}; }
      return;
    }
    if (e.IsTextNode()) { text(static_cast<ElementText&>(e)); return; }
    if (is_out_of_flow(cv)) { atoms.push_back({Atom::Box, &e, {}, -1}); return; }
    if (e.GetTagName() == "br") {
      FontFaceHandle face = engine.face_of(cv);
      float above = 0, below = cv.line_height;
      if (engine.fonts && face) {
        const FontMetrics& m = engine.fonts->GetFontMetrics(face);
        above = (cv.line_height - (m.ascent + m.descent)) / 2 + m.ascent;
        below = cv.line_height - above;
      }
      atoms.push_back({Atom::Break, &e, {}, 0, above, below});
      last_space = true;
      e.laid_out_ = true;
      return;
    }
    Vector2f intrinsic;
    bool atomic = cv.display != keyword::DisplayInline || e.GetIntrinsicDimensions(intrinsic);
    if (!atomic) {
      for (int i = 0; i < e.GetNumChildren(true); ++i) element(*e.GetChild(i), width);
      return;
    }
    if (measure) {
      Box b = engine.edges(e, 0);
      float w = measure_min ? engine.min_content_width(e) : engine.max_content_width(e);
      atoms.push_back({Atom::Box, &e, {}, w + b.margin[1] + b.margin[3], 0, 0, true});
      last_space = false;
      return;
    }
    engine.layout_box(e, width, std::nullopt, {}, true);
    Vector2f size = e.box_.size(BoxArea::Margin);
    atoms.push_back({Atom::Box, &e, {}, size.x, size.y, 0, true});
    last_space = false;
  }
};

struct Line {
  size_t begin = 0, end = 0;  // atoms
  // Extents start below any real value: a tall font in a short line-height has negative leading.
  float width = 0, above = -1e30f, below = -1e30f;
};

}  // namespace

float LayoutEngine::layout_inline_run(Element& block, const std::vector<Element*>& items, float x0, float y,
                                      float width) {
  Collector col{*this, {}, true};
  col.atoms.reserve(32);
  for (Element* e : items) col.element(*e, width);
  std::vector<Atom>& atoms = col.atoms;

  // The block's own line height is the strut of every line.
  const ComputedValues& bcv = block.computed_;
  float strut_above = bcv.line_height, strut_below = 0;
  if (FontFaceHandle face = face_of(bcv); fonts && face) {
    const FontMetrics& m = fonts->GetFontMetrics(face);
    strut_above = (bcv.line_height - (m.ascent + m.descent)) / 2 + m.ascent;
    strut_below = bcv.line_height - strut_above;
  }

  std::vector<Line> lines;
  Line cur;
  auto finish = [&](size_t end) {
    cur.end = end;
    // Trailing spaces hang past the line and take no width.
    size_t last = cur.end;
    while (last > cur.begin && atoms[last - 1].kind == Atom::Space) cur.width -= atoms[--last].width;
    lines.push_back(cur);
    cur = Line{end, end};
  };
  for (size_t i = 0; i < atoms.size(); ++i) {
    Atom& a = atoms[i];
    if (a.kind == Atom::Box && a.width < 0) continue;  // out of flow
    if (a.kind == Atom::Break) {
      cur.above = std::max(cur.above, a.above);
      cur.below = std::max(cur.below, a.below);
      finish(i + 1);
      continue;
    }
    if (a.kind == Atom::Space && cur.begin == i && cur.width == 0) {
      cur.begin = i + 1;  // no leading space on a wrapped line
      continue;
    }
    bool has_content = cur.width > 0 || i > cur.begin;
    if (a.kind != Atom::Space && has_content && a.can_break_before && cur.width + a.width > width + 0.01f) {
      finish(i);
    }
    cur.width += a.width;
    cur.above = std::max(cur.above, a.above);
    cur.below = std::max(cur.below, a.below);
  }
  if (cur.begin < atoms.size() || lines.empty()) finish(atoms.size());
  // A run of only collapsed white space makes no line.
  if (lines.size() == 1 && lines[0].width == 0) {
    bool only_space = true;
    for (size_t i = lines[0].begin; i < lines[0].end; ++i)
      if (atoms[i].kind != Atom::Space && !(atoms[i].kind == Atom::Box && atoms[i].width < 0)) only_space = false;
    if (only_space) lines.clear();
  }

  // Place atoms, grouping consecutive words of one text element into one line fragment.
  std::unordered_map<Element*, Rectf> bounds;  // in block border coordinates
  auto grow = [&](Element* e, Rectf r) {
    auto [it, fresh] = bounds.try_emplace(e, r);
    if (fresh) return;
    Rectf& b = it->second;
    float x1 = std::max(b.right(), r.right()), y1 = std::max(b.bottom(), r.bottom());
    b.x = std::min(b.x, r.x);
    b.y = std::min(b.y, r.y);
    b.width = x1 - b.x;
    b.height = y1 - b.y;
  };
  // Old lines are kept aside so unchanged text keeps its geometry.
  std::unordered_map<ElementText*, std::vector<ElementText::Line>> old_lines;
  auto reset = [&](Element* e) {
    if (!e->IsTextNode()) return;
    auto* t = static_cast<ElementText*>(e);
    auto [it, fresh] = old_lines.try_emplace(t);
    if (fresh) it->second = std::move(t->lines);
    t->lines.clear();
  };
  for (Element* e : items) reset(e);
  for (Atom& a : atoms)
    if (a.kind != Atom::Box) reset(a.owner);

  for (Line& line : lines) {
    float above = std::max(line.above, strut_above), below = std::max(line.below, strut_below);
    float baseline = y + above;
    float x = x0;
    float free = width - line.width;
    if (bcv.text_align == keyword::AlignRight) x += free;
    else if (bcv.text_align == keyword::AlignCenter) x += free / 2;
    // Justified lines (all but a paragraph's last) spread their free space over inner spaces.
    float space_extra = 0;
    bool ends_in_break = line.end > line.begin && atoms[line.end - 1].kind == Atom::Break;
    if (bcv.text_align == keyword::AlignJustify && &line != &lines.back() && !ends_in_break && free > 0) {
      size_t last = line.end;
      while (last > line.begin && atoms[last - 1].kind == Atom::Space) --last;
      int spaces = 0;
      for (size_t i = line.begin; i < last; ++i) spaces += atoms[i].kind == Atom::Space;
      if (spaces > 0) space_extra = free / spaces;
    }
    ElementText* frag_owner = nullptr;
    for (size_t i = line.begin; i < line.end; ++i) {
      Atom& a = atoms[i];
      if (a.kind == Atom::Box) {
        if (a.width < 0) continue;
        Element* e = a.owner;
        e->relative_offset_ = {x + e->box_.margin[3], baseline - a.above + e->box_.margin[0]};
        grow(e, {x, baseline - a.above, a.width, a.above});
        x += a.width;
        frag_owner = nullptr;
        continue;
      }
      if (a.kind == Atom::Break) continue;
      bool trailing = true;
      for (size_t j = i; j < line.end; ++j)
        if (atoms[j].kind != Atom::Space) { trailing = false; break; }
      if (a.kind == Atom::Space && trailing) break;
      ElementText* t = a.owner->IsTextNode() ? static_cast<ElementText*>(a.owner) : nullptr;
      if (!t) continue;
      if (frag_owner != t) {
        t->lines.push_back({std::string(), {x, baseline}, 0});
        frag_owner = t;
      }
      ElementText::Line& fl = t->lines.back();
      fl.text += a.text;
      fl.width += a.width;
      grow(t, {x, baseline - a.above, a.width, a.above + a.below});
      x += a.width;
      if (a.kind == Atom::Space && space_extra > 0) {
        x += space_extra;
        frag_owner = nullptr;  // the next word starts a fragment of its own at its new place
      }
    }
    y = baseline + below;
  }

  // Inline (non-atomic) elements take the union of their descendants' fragments; every element
  // of the run is then placed relative to its parent.
  auto union_of = [&](auto& self, Element* e) -> std::optional<Rectf> {
    if (auto it = bounds.find(e); it != bounds.end()) return it->second;
    if (e->IsTextNode() || e->computed_.display != keyword::DisplayInline) return std::nullopt;
    std::optional<Rectf> u;
    for (int i = 0; i < e->GetNumChildren(true); ++i)
      if (auto r = self(self, e->GetChild(i))) {
        if (!u) u = *r;
        else {
          float x1 = std::max(u->right(), r->right()), y1 = std::max(u->bottom(), r->bottom());
          u->x = std::min(u->x, r->x);
          u->y = std::min(u->y, r->y);
          u->width = x1 - u->x;
          u->height = y1 - u->y;
        }
      }
    if (u) bounds[e] = *u;
    return u;
  };
  auto place = [&](auto& self, Element* e, Vector2f parent_origin) -> void {
    auto it = bounds.find(e);
    Rectf r = it != bounds.end() ? it->second : Rectf{parent_origin.x, parent_origin.y, 0, 0};
    bool atomic = !e->IsTextNode() && e->computed_.display != keyword::DisplayInline;
    Vector2f intrinsic;
    if (!e->IsTextNode() && e->GetIntrinsicDimensions(intrinsic)) atomic = true;
    if (atomic) {
      e->relative_offset_.x -= parent_origin.x;
      e->relative_offset_.y -= parent_origin.y;
      return;
    }
    e->relative_offset_ = {r.x - parent_origin.x, r.y - parent_origin.y};
    if (!e->IsTextNode()) {
      if (!e->laid_out_ || e->box_.content != Vector2f{r.width, r.height}) e->mark_geometry_dirty();
      e->laid_out_ = true;
      e->box_ = {};
      e->box_.content = {r.width, r.height};
      for (int i = 0; i < e->GetNumChildren(true); ++i) {
        Element* c = e->GetChild(i);
        if (c->computed_.display == keyword::DisplayNone || is_out_of_flow(c->computed_)) continue;
        self(self, c, {r.x, r.y});
      }
    } else {
      auto* t = static_cast<ElementText*>(e);
      t->box_ = {};
      t->box_.content = {r.width, r.height};
      for (auto& l : t->lines) { l.position.x -= r.x; l.position.y -= r.y; }
      t->laid_out_ = true;
      auto old = old_lines.find(t);
      if (old == old_lines.end() || old->second != t->lines) t->mark_geometry_dirty();
    }
  };
  for (Element* e : items) {
    if (is_out_of_flow(e->computed_) || e->computed_.display == keyword::DisplayNone) continue;
    union_of(union_of, e);
    place(place, e, {0, 0});
  }
  return y;
}

namespace {

// The widest piece of a run that no line break can split. Pieces end at a breakable space (which
// hangs), before a word or box that may start a line, and at forced breaks.
float widest_piece(LayoutEngine& engine, const std::vector<Element*>& items) {
  Collector col{engine, {}, true, true, true};
  for (Element* e : items) col.element(*e, 1e6f);
  float best = 0, piece = 0, trailing = 0;
  auto end_piece = [&] {
    best = std::max(best, piece - trailing);
    piece = trailing = 0;
  };
  for (const Atom& a : col.atoms) {
    if (a.kind == Atom::Box && a.width < 0) continue;
    if (a.kind == Atom::Break || (a.kind == Atom::Space && a.can_break_before)) {
      end_piece();
      continue;
    }
    if (a.kind == Atom::Space) {
      if (piece > 0) piece += a.width, trailing += a.width;
      continue;
    }
    if (a.can_break_before && piece > 0) end_piece();
    piece += a.width;
    trailing = 0;
  }
  end_piece();
  return best;
}

}  // namespace

float LayoutEngine::inline_run_width(const std::vector<Element*>& items, bool min) {
  if (items.size() == 1 && items[0]->IsTextNode())
    return min ? text_min_content_width(*items[0]) : text_max_content_width(*items[0]);
  if (min) return widest_piece(*this, items);
  Collector col{*this, {}, true, true};
  for (Element* e : items) col.element(*e, 1e6f);
  float best = 0, line = 0, trailing = 0;
  bool at_start = true;
  for (const Atom& a : col.atoms) {
    if (a.kind == Atom::Box && a.width < 0) continue;
    if (a.kind == Atom::Break) {
      best = std::max(best, line - trailing);
      line = trailing = 0;
      at_start = true;
      continue;
    }
    if (a.kind == Atom::Space) {
      if (at_start) continue;
      trailing += a.width;
    } else {
      trailing = 0;
      at_start = false;
    }
    line += a.width;
  }
  return std::max(best, line - trailing);
}

float LayoutEngine::text_max_content_width(Element& e) {
  auto& t = static_cast<ElementText&>(e);
  const ComputedValues& cv = t.computed_;
  FontFaceHandle face = face_of(cv);
  if (!fonts || !face) return 0;
  if (t.max_content_width >= 0 && t.max_content_face == face) return t.max_content_width;
  std::string s = transform_text(t.GetText(), cv.text_transform);
  bool collapse = cv.white_space == keyword::WsNormal || cv.white_space == keyword::WsNowrap ||
                  cv.white_space == keyword::WsPreLine;
  bool keep_newlines = cv.white_space != keyword::WsNormal && cv.white_space != keyword::WsNowrap;
  float best = 0;
  std::string line;
  auto flush = [&] {
    std::string l = collapse ? trim(line) : line;
    best = std::max(best, fonts->GetStringWidth(face, l, cv.letter_spacing));
    line.clear();
  };
  bool last_space = false;
  for (char c : s) {
    if (c == '\n' && keep_newlines) { flush(); continue; }
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (space && collapse) {
      if (!last_space) line += ' ';
      last_space = true;
      continue;
    }
    last_space = false;
    line += space ? ' ' : c;
  }
  flush();
  t.max_content_width = best;
  t.max_content_face = face;
  return best;
}

float LayoutEngine::text_min_content_width(Element& e) {
  auto& t = static_cast<ElementText&>(e);
  FontFaceHandle face = face_of(t.computed_);
  if (!fonts || !face) return 0;
  if (t.min_content_width >= 0 && t.min_content_face == face) return t.min_content_width;
  float w = widest_piece(*this, {&e});
  t.min_content_width = w;
  t.min_content_face = face;
  return w;
}

}  // namespace uiengine
