#pragma once
// The cascade: which rules apply to an element and what its computed values become.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uiengine/document.hpp"

namespace uiengine {

// Rules bucketed by the rightmost compound selector's id, first class or tag, so an element only
// tests rules that could match it.
struct RuleIndex {
  uint64_t generation = 0;
  std::unordered_map<std::string, std::vector<const StyleRule*>> by_id, by_class, by_tag;
  std::vector<const StyleRule*> universal;
  void build(const StyleSheetContainer& sheet);
  void collect(const Element& e, std::vector<const StyleRule*>& out) const;
};

// Recomputes the styles of dirty elements below root. Returns whether layout must run again.
bool update_styles(Element& root, const RuleIndex* index, float dp_ratio, ElementDocument::Stats& stats);

}  // namespace uiengine
