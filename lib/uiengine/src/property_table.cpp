// The table of properties, their defaults, and the shorthands that expand into them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "uiengine/style_sheet_properties.hpp"

namespace uiengine {

namespace {

using KW = std::vector<std::pair<std::string, int>>;

KW list(std::initializer_list<const char*> names) {
  KW k;
  int i = 0;
  for (const char* n : names) k.emplace_back(n, i++);
  return k;
}

Property kw(int i) { return Property(i, Unit::KEYWORD); }
Property px(float v) { return Property(v, Unit::PX); }
Property num(float v) { return Property(v, Unit::NUMBER); }

}  // namespace

StyleSheetSpecification::StyleSheetSpecification() {
  parsers_["color"] = std::make_unique<ColourParser>();
  definitions_.resize(kPropertyCount);
  auto def = [&](PropertyId id, const char* name, bool inherited, uint32_t parsers, KW keywords, Property dflt) {
    PropertyDefinition& d = definitions_[static_cast<size_t>(id)];
    d.id = id;
    d.name = name;
    d.inherited = inherited;
    d.parsers = parsers;
    d.keywords = std::move(keywords);
    d.default_value = std::move(dflt);
    d.default_value.definition = &d;
    by_name_[name] = id;
  };
  const uint32_t LP = ParseLength | ParsePercent;
  const uint32_t KLP = ParseKeyword | LP;
  using P = PropertyId;
  def(P::Display, "display", false, ParseKeyword,
      list({"none", "block", "inline", "inline-block", "flow-root", "flex", "inline-flex", "table", "inline-table",
            "table-row", "table-row-group", "table-column", "table-column-group", "table-cell"}),
      kw(keyword::DisplayInline));
  def(P::Position, "position", false, ParseKeyword, list({"static", "relative", "absolute", "fixed"}), kw(0));
  for (auto [id, n] : {std::pair{P::Top, "top"}, {P::Right, "right"}, {P::Bottom, "bottom"}, {P::Left, "left"},
                       {P::Width, "width"}, {P::Height, "height"}})
    def(id, n, false, KLP, list({"auto"}), kw(0));
  // auto: 0, except for flex items, whose minimum then comes from their content.
  def(P::MinWidth, "min-width", false, KLP, list({"auto"}), kw(0));
  def(P::MinHeight, "min-height", false, KLP, list({"auto"}), kw(0));
  def(P::MaxWidth, "max-width", false, KLP, list({"none"}), kw(0));
  def(P::MaxHeight, "max-height", false, KLP, list({"none"}), kw(0));
  def(P::BoxSizing, "box-sizing", false, ParseKeyword, list({"content-box", "border-box"}), kw(0));
  for (auto [id, n] : {std::pair{P::MarginTop, "margin-top"}, {P::MarginRight, "margin-right"},
                       {P::MarginBottom, "margin-bottom"}, {P::MarginLeft, "margin-left"}})
    def(id, n, false, KLP, list({"auto"}), px(0));
  for (auto [id, n] : {std::pair{P::PaddingTop, "padding-top"}, {P::PaddingRight, "padding-right"},
                       {P::PaddingBottom, "padding-bottom"}, {P::PaddingLeft, "padding-left"}})
    def(id, n, false, LP, {}, px(0));
  for (auto [id, n] : {std::pair{P::BorderTopWidth, "border-top-width"}, {P::BorderRightWidth, "border-right-width"},
                       {P::BorderBottomWidth, "border-bottom-width"}, {P::BorderLeftWidth, "border-left-width"}})
    def(id, n, false, ParseLength, {}, px(0));
  for (auto [id, n] : {std::pair{P::BorderTopColor, "border-top-color"}, {P::BorderRightColor, "border-right-color"},
                       {P::BorderBottomColor, "border-bottom-color"}, {P::BorderLeftColor, "border-left-color"}})
    def(id, n, false, ParseColour, {}, Property(Colourb{255, 255, 255, 255}, Unit::COLOUR));
  for (auto [id, n] : {std::pair{P::BorderTopLeftRadius, "border-top-left-radius"},
                       {P::BorderTopRightRadius, "border-top-right-radius"},
                       {P::BorderBottomRightRadius, "border-bottom-right-radius"},
                       {P::BorderBottomLeftRadius, "border-bottom-left-radius"}})
    def(id, n, false, LP, {}, px(0));
  def(P::OverflowX, "overflow-x", false, ParseKeyword, list({"visible", "hidden", "auto", "scroll"}), kw(0));
  def(P::OverflowY, "overflow-y", false, ParseKeyword, list({"visible", "hidden", "auto", "scroll"}), kw(0));
  def(P::Visibility, "visibility", true, ParseKeyword, list({"visible", "hidden"}), kw(0));
  def(P::Opacity, "opacity", false, ParseNumber, {}, num(1));
  def(P::ZIndex, "z-index", false, ParseKeyword | ParseNumber, list({"auto"}), kw(0));
  def(P::BackgroundColor, "background-color", false, ParseColour, {}, Property(Colourb{0, 0, 0, 0}, Unit::COLOUR));
  def(P::Color, "color", true, ParseColour, {}, Property(Colourb{255, 255, 255, 255}, Unit::COLOUR));
  def(P::ImageColor, "image-color", false, ParseColour, {}, Property(Colourb{255, 255, 255, 255}, Unit::COLOUR));
  def(P::FontFamily, "font-family", true, ParseString, {}, Property(std::string(), Unit::STRING));
  def(P::FontSize, "font-size", true, LP, {}, px(12));
  def(P::FontWeight, "font-weight", true, ParseNumericKeyword, KW{{"normal", 400}, {"bold", 700}}, kw(400));
  def(P::FontStyle, "font-style", true, ParseKeyword, list({"normal", "italic"}), kw(0));
  def(P::LineHeight, "line-height", true, ParseNumber | LP, {}, num(1.2f));
  def(P::LetterSpacing, "letter-spacing", true, ParseKeyword | ParseLength, list({"normal"}), kw(0));
  def(P::TextAlign, "text-align", true, ParseKeyword, list({"left", "right", "center", "justify"}), kw(0));
  def(P::TextTransform, "text-transform", true, ParseKeyword,
      list({"none", "capitalize", "uppercase", "lowercase"}), kw(0));
  def(P::WhiteSpace, "white-space", true, ParseKeyword, list({"normal", "pre", "nowrap", "pre-wrap", "pre-line"}), kw(0));
  def(P::FlexDirection, "flex-direction", false, ParseKeyword,
      list({"row", "row-reverse", "column", "column-reverse"}), kw(0));
  def(P::FlexWrap, "flex-wrap", false, ParseKeyword, list({"nowrap", "wrap", "wrap-reverse"}), kw(0));
  def(P::JustifyContent, "justify-content", false, ParseKeyword,
      list({"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"}), kw(0));
  def(P::AlignItems, "align-items", false, ParseKeyword,
      list({"flex-start", "flex-end", "center", "baseline", "stretch"}), kw(keyword::ItemsStretch));
  def(P::AlignContent, "align-content", false, ParseKeyword,
      list({"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly", "stretch"}),
      kw(keyword::ContentStretch));
  def(P::AlignSelf, "align-self", false, ParseKeyword,
      list({"auto", "flex-start", "flex-end", "center", "baseline", "stretch"}), kw(0));
  def(P::FlexGrow, "flex-grow", false, ParseNumber, {}, num(0));
  def(P::FlexShrink, "flex-shrink", false, ParseNumber, {}, num(1));
  def(P::FlexBasis, "flex-basis", false, KLP, list({"auto"}), kw(0));
  def(P::RowGap, "row-gap", false, LP, {}, px(0));
  def(P::ColumnGap, "column-gap", false, LP, {}, px(0));
  def(P::Transform, "transform", false, ParseKeyword | ParseTransform, list({"none"}), kw(0));
  def(P::Cursor, "cursor", true, ParseString, {}, Property(std::string(), Unit::STRING));
  def(P::PointerEvents, "pointer-events", true, ParseKeyword, list({"none", "auto"}), kw(1));
  def(P::Focus, "focus", true, ParseKeyword, list({"none", "auto"}), kw(1));
  def(P::TabIndex, "tab-index", false, ParseKeyword, list({"none", "auto"}), kw(0));
  for (auto [id, n] : {std::pair{P::NavUp, "nav-up"}, {P::NavRight, "nav-right"}, {P::NavDown, "nav-down"},
                       {P::NavLeft, "nav-left"}})
    def(id, n, false, ParseKeyword | ParseString, list({"none", "auto"}), kw(0));
  def(P::Drag, "drag", false, ParseKeyword, list({"none", "drag", "drag-drop", "block", "clone"}), kw(0));
}

namespace {

// Expands the 1-4 value box form (top right bottom left).
bool box_shorthand(const StyleSheetSpecification& s, const std::vector<std::string>& w, const PropertyId ids[4],
                   PropertyList& out) {
  if (w.empty() || w.size() > 4) return false;
  static const int map[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  PropertyList tmp;
  for (int i = 0; i < 4; ++i) {
    Property p;
    if (!s.parse_value(ids[i], w[map[w.size() - 1][i]], p)) return false;
    tmp.emplace_back(ids[i], std::move(p));
  }
  out.insert(out.end(), tmp.begin(), tmp.end());
  return true;
}

// "border" and "border-<side>": a width and/or a colour in any order.
bool border_side(const StyleSheetSpecification& s, const std::vector<std::string>& w,
                 const std::vector<PropertyId>& widths, const std::vector<PropertyId>& colours, PropertyList& out) {
  if (w.empty() || w.size() > 2) return false;
  PropertyList tmp;
  bool have_width = false, have_colour = false;
  for (const std::string& word : w) {
    Property p;
    if (!have_width && s.parse_value(widths[0], word, p)) {
      for (PropertyId id : widths) tmp.emplace_back(id, p);
      have_width = true;
    } else if (!have_colour && s.parse_value(colours[0], word, p)) {
      for (PropertyId id : colours) tmp.emplace_back(id, p);
      have_colour = true;
    } else {
      return false;
    }
  }
  out.insert(out.end(), tmp.begin(), tmp.end());
  return true;
}

}  // namespace

bool StyleSheetSpecification::parse_declaration(std::string_view name_in, std::string_view value, PropertyList& out) const {
  using P = PropertyId;
  std::string name = to_lower(trim(name_in));
  std::string v = trim(value);
  if (auto it = by_name_.find(name); it != by_name_.end()) {
    Property p;
    if (!parse_value(it->second, v, p)) return false;
    out.emplace_back(it->second, std::move(p));
    return true;
  }
  auto w = split_value_words(v);
  static const P margin[4] = {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft};
  static const P padding[4] = {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft};
  static const P bw[4] = {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth};
  static const P bc[4] = {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor};
  static const P br[4] = {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
                          P::BorderBottomLeftRadius};
  static const P inset[4] = {P::Top, P::Right, P::Bottom, P::Left};
  if (name == "margin") return box_shorthand(*this, w, margin, out);
  if (name == "padding") return box_shorthand(*this, w, padding, out);
  if (name == "border-width") return box_shorthand(*this, w, bw, out);
  if (name == "border-color") return box_shorthand(*this, w, bc, out);
  if (name == "border-radius") return box_shorthand(*this, w, br, out);
  if (name == "inset") return box_shorthand(*this, w, inset, out);
  if (name == "border") return border_side(*this, w, {bw, bw + 4}, {bc, bc + 4}, out);
  for (int i = 0; i < 4; ++i) {
    static const char* sides[4] = {"border-top", "border-right", "border-bottom", "border-left"};
    if (name == sides[i]) return border_side(*this, w, {bw[i]}, {bc[i]}, out);
  }
  if (name == "background") {
    Property p;
    if (!parse_value(P::BackgroundColor, v, p)) return false;
    out.emplace_back(P::BackgroundColor, std::move(p));
    return true;
  }
  if (name == "overflow") {
    if (w.empty() || w.size() > 2) return false;
    Property x, y;
    if (!parse_value(P::OverflowX, w[0], x) || !parse_value(P::OverflowY, w.back(), y)) return false;
    out.emplace_back(P::OverflowX, std::move(x));
    out.emplace_back(P::OverflowY, std::move(y));
    return true;
  }
  if (name == "gap") {
    if (w.empty() || w.size() > 2) return false;
    Property r, c;
    if (!parse_value(P::RowGap, w[0], r) || !parse_value(P::ColumnGap, w.back(), c)) return false;
    out.emplace_back(P::RowGap, std::move(r));
    out.emplace_back(P::ColumnGap, std::move(c));
    return true;
  }
  if (name == "flex-flow") {
    PropertyList tmp;
    for (const std::string& word : w) {
      Property p;
      if (parse_value(P::FlexDirection, word, p)) tmp.emplace_back(P::FlexDirection, std::move(p));
      else if (parse_value(P::FlexWrap, word, p)) tmp.emplace_back(P::FlexWrap, std::move(p));
      else return false;
    }
    if (tmp.empty()) return false;
    out.insert(out.end(), tmp.begin(), tmp.end());
    return true;
  }
  if (name == "flex") {
    // none = 0 0 auto; auto = 1 1 auto; a lone number n = n 1 0.
    Property grow = num(0), shrink = num(1), basis = px(0);
    std::string lw = w.size() == 1 ? to_lower(w[0]) : "";
    if (lw == "none") { shrink = num(0); basis = kw(0); }
    else if (lw == "auto") { grow = num(1); basis = kw(0); }
    else {
      if (w.empty() || w.size() > 3) return false;
      size_t i = 0;
      std::vector<float> numbers;
      bool have_basis = false;
      for (; i < w.size(); ++i) {
        Property p;
        if (numbers.size() < 2 && parse_value(P::FlexGrow, w[i], p)) {
          float f = 0;
          p.get_number(f);
          numbers.push_back(f);
        } else if (!have_basis && parse_value(P::FlexBasis, w[i], p)) {
          basis = p;
          have_basis = true;
        } else {
          return false;
        }
      }
      if (numbers.empty()) { grow = num(1); }
      if (numbers.size() >= 1) grow = num(numbers[0]);
      if (numbers.size() >= 2) shrink = num(numbers[1]);
    }
    grow.definition = definition(P::FlexGrow);
    shrink.definition = definition(P::FlexShrink);
    basis.definition = definition(P::FlexBasis);
    out.emplace_back(P::FlexGrow, grow);
    out.emplace_back(P::FlexShrink, shrink);
    out.emplace_back(P::FlexBasis, basis);
    return true;
  }
  return false;
}

PropertyId property_id_from_name(std::string_view name) {
  const PropertyDefinition* d = StyleSheetSpecification::instance().definition(name);
  return d ? d->id : PropertyId::Invalid;
}

std::string_view property_name(PropertyId id) {
  const PropertyDefinition* d = StyleSheetSpecification::instance().definition(id);
  return d ? std::string_view(d->name) : std::string_view();
}

bool property_inherited(PropertyId id) {
  const PropertyDefinition* d = StyleSheetSpecification::instance().definition(id);
  return d && d->inherited;
}

bool Property::get_number(float& out) const {
  if (auto f = std::get_if<float>(&value)) { out = *f; return true; }
  if (auto i = std::get_if<int>(&value)) { out = static_cast<float>(*i); return true; }
  if (auto l = std::get_if<int64_t>(&value)) { out = static_cast<float>(*l); return true; }
  return false;
}

int Property::get_int(int fallback) const {
  if (auto i = std::get_if<int>(&value)) return *i;
  if (auto l = std::get_if<int64_t>(&value))
    return static_cast<int>(std::clamp<int64_t>(*l, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // Out of range the conversion would be undefined: it saturates, and NaN is no number.
  if (auto f = std::get_if<float>(&value)) {
    if (std::isnan(*f)) return fallback;
    if (*f >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (*f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(*f);
  }
  return fallback;
}

bool Property::operator==(const Property& o) const {
  if (unit != o.unit) return false;
  // Keyword indices compare by number whichever integer width holds them.
  float a, b;
  if (get_number(a) && o.get_number(b)) return a == b;
  auto ta = std::get_if<TransformPtr>(&value);
  auto tb = std::get_if<TransformPtr>(&o.value);
  if (ta && tb) return *ta == *tb || (*ta && *tb && **ta == **tb);
  return value == o.value;
}

std::string Property::to_string() const {
  char buf[64];
  auto number = [&](const char* suffix) {
    float f = 0;
    get_number(f);
    std::snprintf(buf, sizeof buf, "%g%s", f, suffix);
    return std::string(buf);
  };
  switch (unit) {
    case Unit::KEYWORD: {
      int k = get_int();
      if (definition)
        for (auto& [n, i] : definition->keywords)
          if (i == k) return n;
      return std::to_string(k);
    }
    case Unit::STRING: {
      auto s = std::get_if<std::string>(&value);
      return s ? *s : std::string();
    }
    case Unit::NUMBER: return number("");
    case Unit::PX: return number("px");
    case Unit::DP: return number("dp");
    case Unit::PERCENT: return number("%");
    case Unit::EM: return number("em");
    case Unit::REM: return number("rem");
    case Unit::DEG: return number("deg");
    case Unit::RAD: return number("rad");
    case Unit::COLOUR: {
      auto c = std::get_if<Colourb>(&value);
      if (!c) return "";
      std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%d)", c->red, c->green, c->blue, c->alpha);
      return buf;
    }
    case Unit::TRANSFORM: {
      auto t = std::get_if<TransformPtr>(&value);
      std::string r;
      if (!t || !*t) return r;
      for (auto& p : (*t)->primitives) {
        if (!r.empty()) r += ' ';
        auto u = [](Unit unit) { return unit == Unit::DP ? "dp" : unit == Unit::PERCENT ? "%" : "px"; };
        if (p.type == TransformPrimitive::Type::Translate2D)
          std::snprintf(buf, sizeof buf, "translate(%g%s, %g%s)", p.values[0], u(p.units[0]), p.values[1], u(p.units[1]));
        else if (p.type == TransformPrimitive::Type::Scale2D)
          std::snprintf(buf, sizeof buf, "scale(%g, %g)", p.values[0], p.values[1]);
        else
          std::snprintf(buf, sizeof buf, "rotate(%gdeg)", p.values[0]);
        r += buf;
      }
      return r;
    }
    default: return number("");
  }
}

}  // namespace uiengine
