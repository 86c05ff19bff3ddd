// Bad input from mods and files: sheets, markup and property text that are garbage or cut
// short must give errors or plain text, never a crash, and layout must still run.
#include <gtest/gtest.h>

#include <random>

#include "test_support.hpp"

namespace uiengine {
namespace {

std::string mutate(std::string s, std::mt19937& rng) {
  const char alphabet[] = "{}();:,<>/&#\"'*.%- \n0123456789abcdefgpxd";
  std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
  int edits = 1 + int(rng() % 8);
  for (int i = 0; i < edits && !s.empty(); ++i) {
    size_t at = rng() % s.size();
    switch (rng() % 3) {
      case 0: s[at] = alphabet[pick(rng)]; break;
      case 1: s.erase(at, 1 + rng() % 20); break;
      default: s.insert(at, 1, alphabet[pick(rng)]); break;
    }
  }
  return s;
}

TEST(Robustness, MutatedSheetsAndMarkupNeverCrash) {
  test::install_theme_colours();
  std::mt19937 rng(1234);
  const std::string markup =
      "<div class='row' style='display:flex; width: 50%'>Hello &amp; <b>bold</b><br/>"
      "<select><option value='a'>A</option></select><input type='text' value='v'/>"
      "<span style='display:inline-block; width:20px; height:10px'/></div>";
  for (int i = 0; i < 300; ++i) {
    auto sheet = StyleSheetContainer::parse(mutate(test::base_sheet_text(), rng));
    test::Screen s(200, 100, 1, sheet);
    s.doc->SetInnerRML(mutate(markup, rng));
    Element* first = s.doc->GetChild(0);
    if (first) first->SetAttribute("style", mutate("width: 10px; flex: 1 0 20%; margin: auto 4dp", rng));
    s.update();
    s.context.ProcessMouseMove(int(rng() % 200), int(rng() % 100), 0);
    s.context.ProcessMouseButtonDown(0, 0);
    s.context.ProcessMouseButtonUp(0, 0);
    s.context.ProcessKeyDown(Input::KI_TAB, 0);
    s.context.ProcessTextInput(mutate("typed", rng));
    s.update();
    s.context.Render();
  }
}

TEST(Robustness, ExtremeValuesStayFinite) {
  test::Screen s(200, 100, 1, StyleSheetContainer::parse("div { display: block; }"));
  s.doc->SetInnerRML(
      "<div id='a' style='width: 1e30px; height: -5px; padding: -3px; border-radius: 1e9px; flex: 1e20'/>"
      "<div id='b' style='display:flex'><div style='flex-grow: 0.0001'/><div style='flex-shrink: 1e30; width: 1e6px'/></div>"
      "<div id='c' style='font-size: 0px; line-height: -1'>text</div>");
  s.update();
  s.context.Render();
  for (const char* id : {"a", "b", "c"}) {
    Rectf r = test::border_box(s.doc->GetElementById(id));
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height)) << id;
    EXPECT_GE(r.height, 0) << id;
  }
  // Values no parser accepts leave the property as it was.
  Element* a = s.doc->GetElementById("a");
  EXPECT_FALSE(a->SetProperty("width", "nan"));
  EXPECT_FALSE(a->SetProperty("width", "inf"));
  EXPECT_FALSE(a->SetProperty("width", "0x10px"));
}

}  // namespace
}  // namespace uiengine
