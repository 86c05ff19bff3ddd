#pragma once
// A document: the root element of one tree in a context, with its style sheet.
#include <memory>
#include <string>
#include <vector>

#include "uiengine/element.hpp"
#include "uiengine/style_sheet.hpp"

namespace uiengine {

struct DocumentInternals;

struct DocumentHeader {
  std::string source;  // base path that relative "src" attributes resolve against
};

class ElementDocument : public Element {
 public:
  explicit ElementDocument(const std::string& tag = "body");
  ~ElementDocument() override;

  Context* GetContext() const { return context_; }
  ElementPtr CreateElement(const std::string& tag);
  ElementPtr CreateTextNode(const std::string& text);
  void ProcessHeader(const DocumentHeader& header) { source_ = header.source; }
  const std::string& GetSourceURL() const { return source_; }

  void SetStyleSheetContainer(std::shared_ptr<StyleSheetContainer> sheet);
  const std::shared_ptr<StyleSheetContainer>& GetStyleSheetContainer() const { return style_sheet_; }

  void Show();
  void Hide();
  bool IsShown() const { return shown_; }
  void Close();

  // Brings styles, layout and geometry up to date. Cheap when nothing changed.
  void UpdateDocument();
  void request_layout() { layout_dirty_ = true; }
  void request_scrollbar_update() { scrollbars_dirty_ = true; }
  void request_geometry_update() { geometry_dirty_ = true; }
  // Elements that take part in the per-update hook (see Element::WantsUpdate).
  void register_update(Element* e);
  void unregister_update(Element* e);
  // Elements with a smooth scroll under way, advanced after layout by each update.
  void register_smooth_scroll(Element* e);
  void unregister_smooth_scroll(Element* e);
  bool layout_dirty() const { return layout_dirty_; }
  // Counters for tests and benchmarks: how often each pass really ran.
  struct Stats {
    uint64_t style_passes = 0, styled_elements = 0, layouts = 0, geometry_builds = 0;
  };
  const Stats& stats() const { return stats_; }
  Stats& stats() { return stats_; }

 private:
  friend class Context;
  Context* context_ = nullptr;
  std::unique_ptr<struct DocumentInternals> internals_;
  std::shared_ptr<StyleSheetContainer> style_sheet_;
  std::string source_;
  bool shown_ = false;
  bool layout_dirty_ = true;
  bool scrollbars_dirty_ = true;
  bool geometry_dirty_ = true;
  std::vector<Element*> update_elements_;
  std::vector<Element*> smooth_scrolls_;
  Stats stats_;
};

}  // namespace uiengine
