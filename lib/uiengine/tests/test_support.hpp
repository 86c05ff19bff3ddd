#pragma once
// Shared fixtures: the program's base sheet text, theme colour names, and a context on a CPU
// rasteriser with fixed font metrics.
#include <memory>
#include <string>

#include "uiengine/context.hpp"
#include "uiengine/controls.hpp"
#include "uiengine/cpu_rasteriser.hpp"
#include "uiengine/factory.hpp"
#include "uiengine/style_sheet_properties.hpp"

namespace uiengine::test {

// The base sheet as the UI framework generates it for typography preset 7 and font "Inter".
const std::string& base_sheet_text();

// A colour parser that also knows a few theme names, installed the way the framework installs its own.
void install_theme_colours();

struct Screen {
  CpuRasteriser raster;
  FixedFontEngine fonts;
  Context context;
  ElementDocument* doc;
  explicit Screen(int w = 400, int h = 300, float dp = 1.0f, std::shared_ptr<StyleSheetContainer> sheet = nullptr)
      : raster(w, h), context("test", &raster, &fonts) {
    context.SetDimensions({w, h});
    context.SetDensityIndependentPixelRatio(dp);
    doc = context.CreateDocument();
    if (sheet) doc->SetStyleSheetContainer(sheet);
    doc->Show();
  }
  Element* add(Element* parent, const std::string& tag, const std::string& style = {}) {
    Element* e = parent->AppendChild(Factory::InstanceElement(parent, tag));
    if (!style.empty()) e->SetAttribute("style", style);
    return e;
  }
  void update() { context.Update(); }
};

inline Rectf border_box(Element* e) {
  Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
  Vector2f s = e->GetBox().size(BoxArea::Border);
  return {p.x, p.y, s.x, s.y};
}

}  // namespace uiengine::test
