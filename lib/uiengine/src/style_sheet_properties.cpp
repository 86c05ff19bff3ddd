#include "uiengine/style_sheet_properties.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace uiengine {

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string to_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::vector<std::string> split_value_words(std::string_view value) {
  std::vector<std::string> words;
  std::string cur;
  int depth = 0;
  char quote = 0;
  for (char c : value) {
    if (quote) {
      cur += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
      if (!cur.empty()) words.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

std::vector<std::string> split_outside_parens(std::string_view value, char separator) {
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  for (char c : value) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == separator && depth == 0) {
      parts.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(trim(cur));
  return parts;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number with an optional unit suffix. Returns false when the text is not one.
bool parse_number_unit(std::string_view text, float& number, std::string& unit) {
  std::string s(text);
  if (s.empty()) return false;
  const char* begin = s.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  if (end == begin) return false;
  // strtod accepts "inf", "nan" and hex: a length is only decimal digits.
  for (const char* p = begin; p < end; ++p)
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == '+' ||
          *p == 'e' || *p == 'E'))
      return false;
  if (!std::isfinite(v)) return false;
  number = static_cast<float>(v);
  unit = to_lower(end);
  return true;
}

bool parse_transform(std::string_view text, Transform& out) {
  std::string s = trim(text);
  size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos >= s.size()) break;
    size_t open = s.find('(', pos);
    size_t close = s.find(')', pos);
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string fn = to_lower(trim(std::string_view(s).substr(pos, open - pos)));
    auto args = split_outside_parens(std::string_view(s).substr(open + 1, close - open - 1), ',');
    std::vector<std::pair<float, std::string>> vals;
    for (auto& a : args) {
      float n;
      std::string u;
      if (!parse_number_unit(a, n, u)) return false;
      vals.emplace_back(n, u);
    }
    auto unit_of = [](const std::string& u) {
      if (u == "dp") return Unit::DP;
      if (u == "%") return Unit::PERCENT;
      return Unit::PX;
    };
    TransformPrimitive p;
    if (fn == "translate" && !vals.empty() && vals.size() <= 2) {
      p.type = TransformPrimitive::Type::Translate2D;
      p.values[0] = vals[0].first;
      p.values[1] = vals.size() > 1 ? vals[1].first : 0;
      p.units[0] = unit_of(vals[0].second);
      p.units[1] = vals.size() > 1 ? unit_of(vals[1].second) : Unit::PX;
    } else if (fn == "translatex" && vals.size() == 1) {
      p.type = TransformPrimitive::Type::Translate2D;
      p.values[0] = vals[0].first;
      p.units[0] = unit_of(vals[0].second);
    } else if (fn == "translatey" && vals.size() == 1) {
      p.type = TransformPrimitive::Type::Translate2D;
      p.values[1] = vals[0].first;
      p.units[1] = unit_of(vals[0].second);
    } else if (fn == "scale" && !vals.empty() && vals.size() <= 2) {
      p.type = TransformPrimitive::Type::Scale2D;
      p.values[0] = vals[0].first;
      p.values[1] = vals.size() > 1 ? vals[1].first : vals[0].first;
      p.units[0] = p.units[1] = Unit::NUMBER;
    } else if (fn == "rotate" && vals.size() == 1) {
      p.type = TransformPrimitive::Type::Rotate2D;
      float a = vals[0].first;
      if (vals[0].second == "rad") a = a * 180.0f / 3.14159265f;
      p.values[0] = a;
      p.units[0] = p.units[1] = Unit::DEG;
    } else {
      return false;
    }
    out.primitives.push_back(p);
    pos = close + 1;
  }
  return !out.primitives.empty();
}

}  // namespace

std::span<const std::pair<const char*, Colourb>> html_colour_names() {
  static const std::pair<const char*, Colourb> html[] = {
      {"black", {0, 0, 0, 255}},       {"silver", {192, 192, 192, 255}}, {"gray", {128, 128, 128, 255}},
      {"grey", {128, 128, 128, 255}},  {"white", {255, 255, 255, 255}},  {"maroon", {128, 0, 0, 255}},
      {"red", {255, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},
      {"fuchsia", {255, 0, 255, 255}}, {"green", {0, 128, 0, 255}},      {"lime", {0, 255, 0, 255}},
      {"olive", {128, 128, 0, 255}},   {"yellow", {255, 255, 0, 255}},   {"navy", {0, 0, 128, 255}},
      {"blue", {0, 0, 255, 255}},      {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
      {"transparent", {0, 0, 0, 0}},   {"whitesmoke", {245, 245, 245, 255}},
  };
  return html;
}

bool parse_hex_colour(std::string_view v, Colourb& c) {
  if (v.empty() || v[0] != '#') return false;
  size_t n = v.size() - 1;
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int d[8];
  for (size_t i = 0; i < n; ++i)
    if ((d[i] = hex_digit(v[i + 1])) < 0) return false;
  uint8_t ch[4] = {0, 0, 0, 255};
  if (n <= 4)
    for (size_t i = 0; i < n; ++i) ch[i] = static_cast<uint8_t>(d[i] * 17);
  else
    for (size_t i = 0; i < n / 2; ++i) ch[i] = static_cast<uint8_t>(d[2 * i] * 16 + d[2 * i + 1]);
  c = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

ColourParser::ColourParser() {
  for (auto& [n, c] : html_colour_names()) names_[n] = c;
}

bool ColourParser::ParseValue(Property& property, const std::string& value,
                              const std::map<std::string, int>&) const {
  std::string v = trim(value);
  if (v.empty()) return false;
  Colourb c;
  if (v[0] == '#') {
    if (!parse_hex_colour(v, c)) return false;
  } else if (v.rfind("rgb", 0) == 0) {
    size_t open = v.find('(');
    if (open == std::string::npos) return false;
    size_t close = v.rfind(')');
    std::string inner = v.substr(open + 1, (close == std::string::npos || close < open ? v.size() : close) - open - 1);
    auto parts = split_outside_parens(inner, ',');
    bool has_alpha = v.size() > 3 && v[3] == 'a';
    if (parts.size() != (has_alpha ? 4u : 3u)) return false;
    if (!has_alpha) parts.push_back("255");
    int ch[4];
    for (int i = 0; i < 4; ++i) {
      const std::string& p = parts[i];
      long x = (!p.empty() && p.back() == '%') ? static_cast<long>(std::strtof(p.c_str(), nullptr) * 2.55f)
                                                : std::strtol(p.c_str(), nullptr, 10);
      ch[i] = static_cast<int>(std::clamp(x, 0L, 255L));
    }
    c = {uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]), uint8_t(ch[3])};
  } else {
    auto it = names_.find(to_lower(v));
    if (it == names_.end()) return false;
    c = it->second;
  }
  property.value = c;
  property.unit = Unit::COLOUR;
  return true;
}

StyleSheetSpecification& StyleSheetSpecification::instance() {
  static StyleSheetSpecification spec;
  return spec;
}

PropertyParser* StyleSheetSpecification::GetParser(const std::string& name) const {
  auto it = parsers_.find(name);
  return it == parsers_.end() ? nullptr : it->second.get();
}

void StyleSheetSpecification::set_parser(const std::string& name, std::unique_ptr<PropertyParser> parser) {
  parsers_[name] = std::move(parser);
}

const PropertyDefinition* StyleSheetSpecification::definition(PropertyId id) const {
  size_t i = static_cast<size_t>(id);
  if (i == 0 || i >= definitions_.size() || definitions_[i].id != id) return nullptr;
  return &definitions_[i];
}

const PropertyDefinition* StyleSheetSpecification::definition(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : definition(it->second);
}

bool StyleSheetSpecification::parse_value(PropertyId id, std::string_view text, Property& out) const {
  const PropertyDefinition* def = definition(id);
  if (!def) return false;
  std::string v = trim(text);
  if (v.empty()) return false;
  std::string lower = to_lower(v);
  Property p;
  p.definition = def;
  if (def->parsers & (ParseKeyword | ParseNumericKeyword)) {
    for (size_t i = 0; i < def->keywords.size(); ++i)
      if (def->keywords[i].first == lower) {
        p.value = def->keywords[i].second;
        p.unit = Unit::KEYWORD;
        out = std::move(p);
        return true;
      }
  }
  float number;
  std::string unit;
  if (parse_number_unit(v, number, unit)) {
    if ((def->parsers & ParseNumericKeyword) && unit.empty()) {
      p.value = static_cast<int>(number);
      p.unit = Unit::KEYWORD;
      out = std::move(p);
      return true;
    }
    Unit u = Unit::UNKNOWN;
    if (unit.empty()) u = (def->parsers & ParseNumber) ? Unit::NUMBER : (def->parsers & ParseLength) ? Unit::PX : Unit::UNKNOWN;
    else if (unit == "px" && (def->parsers & ParseLength)) u = Unit::PX;
    else if (unit == "dp" && (def->parsers & ParseLength)) u = Unit::DP;
    else if (unit == "em" && (def->parsers & ParseLength)) u = Unit::EM;
    else if (unit == "rem" && (def->parsers & ParseLength)) u = Unit::REM;
    else if (unit == "%" && (def->parsers & ParsePercent)) u = Unit::PERCENT;
    else if (unit == "deg" && (def->parsers & ParseAngle)) u = Unit::DEG;
    else if (unit == "rad" && (def->parsers & ParseAngle)) u = Unit::RAD;
    if (u != Unit::UNKNOWN) {
      p.value = number;
      p.unit = u;
      out = std::move(p);
      return true;
    }
    return false;
  }
  if (def->parsers & ParseColour) {
    if (PropertyParser* cp = GetParser("color"); cp && cp->ParseValue(p, v, {})) {
      out = std::move(p);
      return true;
    }
  }
  if (def->parsers & ParseTransform) {
    auto t = std::make_shared<Transform>();
    if (parse_transform(v, *t)) {
      p.value = TransformPtr(t);
      p.unit = Unit::TRANSFORM;
      out = std::move(p);
      return true;
    }
  }
  if (def->parsers & ParseString) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    p.value = v;
    p.unit = Unit::STRING;
    out = std::move(p);
    return true;
  }
  return false;
}

}  // namespace uiengine
