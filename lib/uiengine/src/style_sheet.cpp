#include "uiengine/style_sheet.hpp"

#include <atomic>

#include "uiengine/element.hpp"

namespace uiengine {

namespace {

std::atomic<uint64_t> g_sheet_generation{1};

bool is_ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

bool parse_simple(std::string_view s, size_t& pos, SimpleSelector& out) {
  auto ident = [&](std::string& dst) {
    size_t b = pos;
    while (pos < s.size() && is_ident_char(s[pos])) ++pos;
    dst = to_lower(s.substr(b, pos - b));
    return pos > b;
  };
  bool any = false;
  if (pos < s.size() && s[pos] == '*') {
    ++pos;
    any = true;
  } else if (pos < s.size() && is_ident_char(s[pos])) {
    ident(out.tag);
    any = true;
  }
  while (pos < s.size()) {
    char c = s[pos];
    if (c == '.') {
      ++pos;
      std::string cls;
      if (!ident(cls)) return false;
      out.classes.push_back(cls);
    } else if (c == '#') {
      ++pos;
      size_t b = pos;
      while (pos < s.size() && is_ident_char(s[pos])) ++pos;
      if (pos == b) return false;
      out.id = std::string(s.substr(b, pos - b));
    } else if (c == ':') {
      ++pos;
      if (pos < s.size() && s[pos] == ':') ++pos;
      std::string name;
      if (!ident(name)) return false;
      if (name == "not") {
        if (pos >= s.size() || s[pos] != '(') return false;
        ++pos;
        SimpleSelector neg;
        if (!parse_simple(s, pos, neg) || pos >= s.size() || s[pos] != ')') return false;
        ++pos;
        out.negations.push_back(std::move(neg));
      } else if (name == "before" || name == "after") {
        out.pseudo_element = true;
      } else {
        out.pseudo_classes.push_back(name);
      }
    } else {
      break;
    }
    any = true;
  }
  return any;
}

}  // namespace

bool SimpleSelector::matches(const Element& e) const {
  if (pseudo_element) return false;
  if (!tag.empty() && tag != e.GetTagName()) return false;
  if (!id.empty() && id != e.GetId()) return false;
  for (const std::string& c : classes)
    if (!e.IsClassSet(c)) return false;
  for (const std::string& p : pseudo_classes)
    if (!e.IsPseudoClassSet(p)) return false;
  for (const SimpleSelector& n : negations)
    if (n.matches(e)) return false;
  return true;
}

int SimpleSelector::specificity() const {
  int s = 0;
  if (!tag.empty()) s += 1;
  if (!id.empty()) s += 10000;
  s += 100 * static_cast<int>(classes.size() + pseudo_classes.size());
  for (const SimpleSelector& n : negations) s += n.specificity();
  return s;
}

namespace {

// Matches parts[0..i] with parts[i] on e, backtracking over ancestors for descendant steps.
bool match_from(const Selector& sel, int i, const Element& e) {
  if (!sel.parts[i].matches(e)) return false;
  if (i == 0) return true;
  const Element* p = e.GetParentNode();
  if (sel.combinators[i - 1] == Combinator::Child) return p && match_from(sel, i - 1, *p);
  for (; p; p = p->GetParentNode())
    if (match_from(sel, i - 1, *p)) return true;
  return false;
}

}  // namespace

bool Selector::matches(const Element& e) const {
  return !parts.empty() && match_from(*this, static_cast<int>(parts.size()) - 1, e);
}

bool parse_selector(std::string_view text, Selector& out) {
  std::string t = trim(text);
  std::string_view s(t);
  size_t pos = 0;
  out = {};
  bool pending_child = false;
  while (pos < s.size()) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos < s.size() && s[pos] == '>') {
      if (out.parts.empty() || pending_child) return false;
      pending_child = true;
      ++pos;
      continue;
    }
    if (pos >= s.size()) break;
    SimpleSelector simple;
    if (!parse_simple(s, pos, simple)) return false;
    if (!out.parts.empty()) out.combinators.push_back(pending_child ? Combinator::Child : Combinator::Descendant);
    pending_child = false;
    out.parts.push_back(std::move(simple));
    if (pos < s.size() && !std::isspace(static_cast<unsigned char>(s[pos])) && s[pos] != '>') return false;
  }
  if (out.parts.empty() || pending_child) return false;
  for (const SimpleSelector& p : out.parts) {
    out.specificity += p.specificity();
    if (!p.pseudo_classes.empty() || !p.negations.empty()) out.uses_pseudo_classes = true;
  }
  return true;
}

void StyleSheetContainer::add_rule(StyleRule rule) {
  rule.order = static_cast<int>(rules_.size());
  rules_.push_back(std::move(rule));
  generation_ = g_sheet_generation++;
}

std::shared_ptr<StyleSheetContainer> StyleSheetContainer::parse(std::string_view text, std::string source) {
  auto sheet = std::make_shared<StyleSheetContainer>();
  sheet->source_ = std::move(source);
  sheet->generation_ = g_sheet_generation++;
  // Strip comments first so they can sit anywhere.
  std::string src;
  src.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    src += text[i];
  }
  const auto& spec = StyleSheetSpecification::instance();
  size_t pos = 0;
  while (pos < src.size()) {
    size_t open = src.find('{', pos);
    if (open == std::string::npos) {
      if (!trim(std::string_view(src).substr(pos)).empty()) sheet->errors_.push_back("text after the last rule");
      break;
    }
    size_t close = src.find('}', open);
    if (close == std::string::npos) {
      sheet->errors_.push_back("unterminated rule");
      break;
    }
    std::string selectors = src.substr(pos, open - pos);
    std::string body = src.substr(open + 1, close - open - 1);
    pos = close + 1;
    PropertyList props;
    for (const std::string& decl : split_outside_parens(body, ';')) {
      if (decl.empty()) continue;
      size_t colon = decl.find(':');
      if (colon == std::string::npos) {
        sheet->errors_.push_back("declaration without a colon: " + decl);
        continue;
      }
      std::string name = trim(std::string_view(decl).substr(0, colon));
      std::string value = trim(std::string_view(decl).substr(colon + 1));
      if (!spec.parse_declaration(name, value, props))
        sheet->errors_.push_back("declaration not understood: " + name + ": " + value);
    }
    for (const std::string& sel_text : split_outside_parens(selectors, ',')) {
      Selector sel;
      if (!parse_selector(sel_text, sel)) {
        sheet->errors_.push_back("bad selector: " + sel_text);
        continue;
      }
      StyleRule rule;
      rule.selector = std::move(sel);
      rule.properties = props;
      for (auto& [id, p] : rule.properties) p.specificity = rule.selector.specificity;
      sheet->add_rule(std::move(rule));
    }
  }
  return sheet;
}

void StyleSheetContainer::MergeStyleSheetContainer(const StyleSheetContainer& other) {
  for (const StyleRule& r : other.rules_) add_rule(r);
  errors_.insert(errors_.end(), other.errors_.begin(), other.errors_.end());
}

std::shared_ptr<StyleSheetContainer> StyleSheetContainer::CombineStyleSheetContainer(const StyleSheetContainer& other) const {
  auto combined = std::make_shared<StyleSheetContainer>(*this);
  combined->MergeStyleSheetContainer(other);
  return combined;
}

}  // namespace uiengine
