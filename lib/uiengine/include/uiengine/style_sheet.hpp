#pragma once
// Style sheets: selectors, rules and their container. A container is parsed once and shared by
// the documents that use it; merging appends rules so that later ones win ties.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/style_sheet_properties.hpp"

namespace uiengine {

class Element;

struct SimpleSelector {
  std::string tag;  // empty: universal
  std::string id;
  std::vector<std::string> classes;
  std::vector<std::string> pseudo_classes;
  std::vector<SimpleSelector> negations;  // :not(...)
  bool pseudo_element = false;            // :before / :after: accepted, never matches an element
  bool matches(const Element& e) const;
  int specificity() const;
};

enum class Combinator : uint8_t { Descendant, Child };

// Compound selectors from left to right; combinators[i] joins parts[i] and parts[i + 1].
struct Selector {
  std::vector<SimpleSelector> parts;
  std::vector<Combinator> combinators;
  int specificity = 0;
  bool matches(const Element& e) const;
  // Whether any part names a pseudo-class, so a state change can skip rules that cannot flip.
  bool uses_pseudo_classes = false;
};

struct StyleRule {
  Selector selector;
  PropertyList properties;
  int order = 0;  // position in the container; later wins among equal specificity
};

class StyleSheetContainer {
 public:
  // Parses RCSS text. Errors (bad selectors, unknown properties, values no parser accepts) drop
  // the offending declaration or rule and are listed in errors().
  static std::shared_ptr<StyleSheetContainer> parse(std::string_view text, std::string source = {});

  // Appends other's rules after this container's.
  void MergeStyleSheetContainer(const StyleSheetContainer& other);
  // A new container: base rules first, then other's.
  std::shared_ptr<StyleSheetContainer> CombineStyleSheetContainer(const StyleSheetContainer& other) const;

  const std::vector<StyleRule>& rules() const { return rules_; }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::string& source() const { return source_; }
  // Changes every time rules are added, so cached cascades know when to rebuild.
  uint64_t generation() const { return generation_; }

 private:
  void add_rule(StyleRule rule);
  std::vector<StyleRule> rules_;
  std::vector<std::string> errors_;
  std::string source_;
  uint64_t generation_ = 0;
};

// Parses one selector ("div.a > span:hover"); returns false on a syntax error.
bool parse_selector(std::string_view text, Selector& out);

}  // namespace uiengine
