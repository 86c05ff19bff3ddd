// Inline markup inside element texts: tags with attributes, <br/>, entities and plain text.
#include <string>

#include "uiengine/document.hpp"
#include "uiengine/factory.hpp"
#include "uiengine/style_sheet_properties.hpp"

namespace uiengine {

namespace {

void append_utf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) out += char(cp);
  else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
  else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
}

// Replaces entities; an unknown or malformed one stays as written.
std::string decode_entities(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') { out += s[i]; continue; }
    size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10) { out += '&'; continue; }
    std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name == "nbsp") append_utf8(out, 0xA0);
    else if (!name.empty() && name[0] == '#') {
      std::string digits(name.substr(1));
      int base = 10;
      if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) { base = 16; digits.erase(0, 1); }
      char* end = nullptr;
      unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, base);
      if (digits.empty() || *end != 0 || cp == 0) { out += '&'; continue; }
      append_utf8(out, static_cast<uint32_t>(cp));
    } else {
      out += '&';
      continue;
    }
    i = semi;
  }
  return out;
}

struct Parser {
  std::string_view s;
  size_t pos = 0;

  // Parses "<tag a=b c>" at pos (after '<'); returns false when it is not a tag.
  bool tag(std::string& name, ElementAttributes& attrs, bool& self_closing, bool& closing) {
    size_t p = pos;
    closing = p < s.size() && s[p] == '/';
    if (closing) ++p;
    size_t b = p;
    while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '-' || s[p] == '_')) ++p;
    if (p == b) return false;
    name = to_lower(s.substr(b, p - b));
    self_closing = false;
    while (p < s.size()) {
      while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
      if (p >= s.size()) return false;
      if (s[p] == '>') { pos = p + 1; return true; }
      if (s[p] == '/' && p + 1 < s.size() && s[p + 1] == '>') { self_closing = true; pos = p + 2; return true; }
      size_t ab = p;
      while (p < s.size() && !std::isspace(static_cast<unsigned char>(s[p])) && s[p] != '=' && s[p] != '>' && s[p] != '/') ++p;
      if (p == ab) return false;
      std::string an = to_lower(s.substr(ab, p - ab));
      std::string av;
      if (p < s.size() && s[p] == '=') {
        ++p;
        if (p < s.size() && (s[p] == '"' || s[p] == '\'')) {
          char q = s[p++];
          size_t e = s.find(q, p);
          if (e == std::string_view::npos) return false;
          av = decode_entities(s.substr(p, e - p));
          p = e + 1;
        } else {
          size_t vb = p;
          while (p < s.size() && !std::isspace(static_cast<unsigned char>(s[p])) && s[p] != '>') ++p;
          av = decode_entities(s.substr(vb, p - vb));
        }
      }
      attrs[an] = Variant(av);
    }
    return false;
  }
};

}  // namespace

void Element::SetInnerRML(const std::string& rml) {
  while (GetNumChildren() > 0) RemoveChild(GetChild(0));
  Parser parser{rml};
  std::vector<Element*> stack{this};
  std::string text;
  auto flush = [&] {
    if (text.empty()) return;
    stack.back()->AppendChild(std::make_unique<ElementText>(decode_entities(text)));
    text.clear();
  };
  while (parser.pos < rml.size()) {
    char c = rml[parser.pos];
    if (c == '<') {
      size_t save = parser.pos;
      ++parser.pos;
      std::string name;
      ElementAttributes attrs;
      bool self_closing, closing;
      if (parser.tag(name, attrs, self_closing, closing)) {
        flush();
        if (closing) {
          // Close the nearest open element of that tag; a stray closing tag is dropped.
          for (size_t i = stack.size(); i-- > 1;)
            if (stack[i]->GetTagName() == name) { stack.resize(i); break; }
        } else {
          ElementPtr el = Factory::InstanceElement(stack.back(), name, attrs);
          el->SetAttributes(attrs);
          Element* raw = stack.back()->AppendChild(std::move(el));
          if (!self_closing && name != "br") stack.push_back(raw);
        }
        continue;
      }
      parser.pos = save;
    }
    text += c;
    ++parser.pos;
  }
  flush();
}

}  // namespace uiengine
