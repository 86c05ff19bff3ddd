#include <gtest/gtest.h>

#include <functional>

#include "test_support.hpp"

namespace uiengine {
namespace {

struct CascadeCase {
  const char* name;
  const char* sheet;
  const char* rml;  // built under the document
  const char* target_id;
  std::function<void(Element&)> prepare;
  std::function<bool(const ComputedValues&)> check;
};

TEST(Cascade, TableOfCases) {
  test::install_theme_colours();
  auto red = Colourb{255, 0, 0, 255}, blue = Colourb{0, 0, 255, 255};
  const CascadeCase cases[] = {
      {"class beats tag", ".a span { color: red } span { color: blue }", "<div class='a'><span id='t'>x</span></div>", "t",
       nullptr, [&](auto& cv) { return cv.color == red; }},
      {"later wins a tie", "span { color: red } span { color: blue }", "<span id='t'/>", "t", nullptr,
       [&](auto& cv) { return cv.color == blue; }},
      {"id beats two classes", "#t { color: red } .a.b { color: blue }", "<span id='t' class='a b'/>", "t", nullptr,
       [&](auto& cv) { return cv.color == red; }},
      {"local beats id", "#t { width: 5px }", "<div id='t'/>", "t",
       [](Element& e) { e.SetProperty("width", "7px"); },
       [](auto& cv) { return cv.width == LengthValue::length(7); }},
      {"style attribute is local", "#t { width: 5px }", "<div id='t' style='width: 9px'/>", "t", nullptr,
       [](auto& cv) { return cv.width == LengthValue::length(9); }},
      {"colour inherits", "div { color: red; width: 10px }", "<div><span id='t'/></div>", "t", nullptr,
       [&](auto& cv) { return cv.color == red && cv.width.is_auto(); }},
      {"child combinator skips grandchildren", "div > span { color: red }", "<div><p><span id='t'/></p></div>", "t",
       nullptr, [&](auto& cv) { return cv.color == Colourb{255, 255, 255, 255}; }},
      {"descendant backtracks past a near match", "div.x > p span { color: red }",
       "<div class='x'><p><div><p><span id='t'/></p></div></p></div>", "t", nullptr,
       [&](auto& cv) { return cv.color == red; }},
      {"hover applies when set", "span:hover { color: red }", "<span id='t'/>", "t",
       [](Element& e) { e.SetPseudoClass("hover", true); }, [&](auto& cv) { return cv.color == red; }},
      {"not(active) stops matching while active", "span:hover:not(:active) { opacity: 0.2 } span:active { opacity: 0.3 }",
       "<span id='t'/>", "t",
       [](Element& e) { e.SetPseudoClass("hover", true); e.SetPseudoClass("active", true); },
       [](auto& cv) { return cv.opacity == 0.3f; }},
      {"pseudo-elements never match", "*:before { color: red }", "<span id='t'/>", "t", nullptr,
       [&](auto& cv) { return cv.color == Colourb{255, 255, 255, 255}; }},
      {"dp scales by the ratio", "#t { width: 10dp; border-left: 1dp red }", "<div id='t'/>", "t", nullptr,
       [](auto& cv) { return cv.width == LengthValue::length(25) && cv.border_width[3] == 2.5f; }},
      {"em of font-size uses the parent", "div { font-size: 10px } span { font-size: 2em; width: 1em }",
       "<div><span id='t'/></div>", "t", nullptr,
       [](auto& cv) { return cv.font_size == 20 && cv.width == LengthValue::length(20); }},
      {"line-height number multiplies", "span { font-size: 20px; line-height: 1.5 }", "<span id='t'/>", "t", nullptr,
       [](auto& cv) { return cv.line_height == 30; }},
      {"line-height in px inherits as px", "div { font-size: 10px; line-height: 16px } span { font-size: 30px }",
       "<div><span id='t'/></div>", "t", nullptr, [](auto& cv) { return cv.line_height == 16; }},
      {"percent stays percent", "#t { width: 50%; margin: auto }", "<div id='t'/>", "t", nullptr,
       [](auto& cv) { return cv.width == LengthValue::percent(50) && cv.margin[1].is_auto(); }},
      {"max-width none", "#t { max-width: none; min-width: 3px }", "<div id='t'/>", "t", nullptr,
       [](auto& cv) { return cv.max_width.type == LengthValue::None && cv.min_width == LengthValue::length(3); }},
      {"input gets its type as class", "input.password { width: 33px }", "<input id='t' type='password'/>", "t",
       nullptr, [](auto& cv) { return cv.width == LengthValue::length(33); }},
      {"theme names parse", "#t { background-color: PrimaryL }", "<div id='t'/>", "t", nullptr,
       [](auto& cv) { return cv.background_color == Colourb{167, 191, 241, 255}; }},
      {"nav target text", "#t { nav-down: #other; nav-up: auto }", "<div id='t'/>", "t", nullptr,
       [](auto& cv) { return cv.nav_target[2] == "#other" && cv.nav_keyword[0] == keyword::Auto; }},
  };
  for (const CascadeCase& c : cases) {
    test::Screen s(400, 300, 2.5f, StyleSheetContainer::parse(c.sheet));
    s.doc->SetInnerRML(c.rml);
    Element* t = s.doc->GetElementById(c.target_id);
    ASSERT_NE(t, nullptr) << c.name;
    if (c.prepare) c.prepare(*t);
    s.update();
    EXPECT_TRUE(c.check(t->GetComputedValues())) << c.name;
  }
}

TEST(Cascade, StateChangesRestyleOnlyWhatIsDirty) {
  test::Screen s(400, 300, 1, StyleSheetContainer::parse("span:hover { color: red } div { width: 10px }"));
  s.doc->SetInnerRML("<div><span id='a'>x</span></div><div><span id='b'>y</span></div>");
  s.update();
  auto before = s.doc->stats();
  s.update();
  EXPECT_EQ(s.doc->stats().styled_elements, before.styled_elements);
  EXPECT_EQ(s.doc->stats().layouts, before.layouts);
  s.doc->GetElementById("a")->SetPseudoClass("hover", true);
  s.update();
  // The span and its text; colour is not a layout property.
  EXPECT_EQ(s.doc->stats().styled_elements, before.styled_elements + 2);
  EXPECT_EQ(s.doc->stats().layouts, before.layouts);
}

}  // namespace
}  // namespace uiengine
