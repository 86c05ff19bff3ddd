// Style sheet text and inline markup from mods are untrusted: parse both, lay out, draw and
// poke the result. The input is the sheet, a zero byte, then the markup.
#include <cstdint>
#include <string>

#include "uiengine/uiengine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace uiengine;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string sheet_text = input.substr(0, split);
  std::string markup = split == std::string::npos ? std::string() : input.substr(split + 1);
  CpuRasteriser raster(64, 48);
  FixedFontEngine fonts;
  Context context("fuzz", &raster, &fonts);
  context.SetDimensions({64, 48});
  ElementDocument* doc = context.CreateDocument();
  doc->SetStyleSheetContainer(StyleSheetContainer::parse(sheet_text));
  doc->SetInnerRML(markup);
  doc->Show();
  context.Update();
  context.Render();
  context.ProcessMouseMove(10, 10, 0);
  context.ProcessMouseButtonDown(0, 0);
  context.ProcessMouseButtonUp(0, 0);
  context.ProcessKeyDown(Input::KI_TAB, 0);
  context.ProcessTextInput("x");
  context.ProcessMouseWheel(3, 0);
  context.Update();
  context.Render();
  return 0;
}
