#include <gtest/gtest.h>

#include "test_support.hpp"
#include "uiengine/style_sheet.hpp"

namespace uiengine {
namespace {

class StyleSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { test::install_theme_colours(); }
};

std::string value_of(const StyleRule& rule, std::string_view name) {
  PropertyId id = property_id_from_name(name);
  std::string r;
  for (auto& [pid, p] : rule.properties)
    if (pid == id) r = p.to_string();
  return r;
}

TEST_F(StyleSheetTest, BaseSheetParsesWithoutLoss) {
  auto sheet = StyleSheetContainer::parse(test::base_sheet_text(), "base");
  for (auto& e : sheet->errors()) ADD_FAILURE() << e;
  ASSERT_EQ(sheet->rules().size(), 37u);

  // Rule index, property, value as the parser understood it.
  struct Case { size_t rule; const char* name; const char* value; };
  const Case cases[] = {
      {0, "width", "100%"}, {0, "height", "100%"}, {0, "color", "rgba(242,242,242,255)"},
      {0, "font-size", "20dp"}, {0, "letter-spacing", "0dp"}, {0, "line-height", "20dp"},
      {0, "font-style", "normal"}, {0, "font-weight", "normal"}, {0, "font-family", "Inter"},
      {1, "box-sizing", "border-box"}, {3, "box-sizing", "border-box"},
      {4, "display", "block"}, {6, "display", "block"},
      {7, "font-style", "italic"}, {8, "font-weight", "bold"}, {9, "text-align", "left"},
      {11, "height", "auto"}, {14, "height", "auto"},
      {15, "flex-grow", "0"}, {15, "flex-shrink", "1"}, {15, "flex-basis", "0px"}, {15, "width", "0dp"},
      {15, "nav-up", "auto"}, {15, "nav-left", "auto"}, {15, "tab-index", "auto"}, {15, "focus", "auto"},
      {16, "width", "20dp"}, {16, "height", "20dp"}, {16, "nav-down", "auto"},
      {17, "margin-top", "0px"}, {17, "margin-left", "0px"}, {17, "border-top-width", "0px"},
      {19, "background-color", "rgba(167,191,241,255)"}, {19, "opacity", "0.05"},
      {21, "border-top-left-radius", "5dp"}, {21, "border-bottom-right-radius", "5dp"}, {21, "opacity", "0.1"},
      {23, "opacity", "0.2"}, {25, "opacity", "0.3"}, {27, "width", "0px"}, {30, "height", "0px"},
      {31, "width", "12dp"}, {33, "width", "12dp"}, {34, "height", "12dp"}, {36, "height", "12dp"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(sheet->rules()[c.rule], c.name), c.value) << c.rule << " " << c.name;

  // Every declaration of the text is accounted for, shorthands expanded.
  size_t total = 0;
  for (auto& r : sheet->rules()) total += r.properties.size();
  EXPECT_EQ(total, 9u + 3 * 1 + 3 * 1 + 4 + 4 * 1 + 10 + 8 + 2 * 8 + 2 * 2 + 2 * 6 + 2 + 2 + 4 * 2 + 6);

  const Selector& hover = sheet->rules()[23].selector;
  EXPECT_EQ(hover.parts.size(), 2u);
  EXPECT_EQ(hover.parts[1].pseudo_classes, std::vector<std::string>{"hover"});
  ASSERT_EQ(hover.parts[1].negations.size(), 1u);
  EXPECT_EQ(hover.parts[1].negations[0].pseudo_classes, std::vector<std::string>{"active"});
  EXPECT_TRUE(sheet->rules()[2].selector.parts[0].pseudo_element);
}

TEST_F(StyleSheetTest, ShorthandsExpandToLonghands) {
  struct Case { const char* decl; std::vector<std::pair<const char*, const char*>> expect; };
  const Case cases[] = {
      {"margin: 1px 2dp", {{"margin-top", "1px"}, {"margin-right", "2dp"}, {"margin-bottom", "1px"}, {"margin-left", "2dp"}}},
      {"margin: 1px 2px 3px", {{"margin-top", "1px"}, {"margin-right", "2px"}, {"margin-bottom", "3px"}, {"margin-left", "2px"}}},
      {"padding: 1px 2px 3px 4%", {{"padding-top", "1px"}, {"padding-left", "4%"}}},
      {"margin: auto 0", {{"margin-top", "auto"}, {"margin-right", "0px"}}},
      {"border: 2dp #ff0000", {{"border-top-width", "2dp"}, {"border-left-width", "2dp"}, {"border-right-color", "rgba(255,0,0,255)"}}},
      {"border-left: red 3px", {{"border-left-width", "3px"}, {"border-left-color", "rgba(255,0,0,255)"}}},
      {"border-radius: 1px 2px 3px 4px", {{"border-top-left-radius", "1px"}, {"border-top-right-radius", "2px"},
                                          {"border-bottom-right-radius", "3px"}, {"border-bottom-left-radius", "4px"}}},
      {"flex: 1", {{"flex-grow", "1"}, {"flex-shrink", "1"}, {"flex-basis", "0px"}}},
      {"flex: 2 0 30%", {{"flex-grow", "2"}, {"flex-shrink", "0"}, {"flex-basis", "30%"}}},
      {"flex: none", {{"flex-grow", "0"}, {"flex-shrink", "0"}, {"flex-basis", "auto"}}},
      {"flex: auto", {{"flex-grow", "1"}, {"flex-shrink", "1"}, {"flex-basis", "auto"}}},
      {"flex-flow: column wrap", {{"flex-direction", "column"}, {"flex-wrap", "wrap"}}},
      {"gap: 4dp 8dp", {{"row-gap", "4dp"}, {"column-gap", "8dp"}}},
      {"overflow: hidden auto", {{"overflow-x", "hidden"}, {"overflow-y", "auto"}}},
      {"inset: 0", {{"top", "0px"}, {"left", "0px"}}},
      {"transform: rotate(20deg) translate(5dp, 5dp)", {{"transform", "rotate(20deg) translate(5dp, 5dp)"}}},
      {"transform: translate(0, -50%) scale(2)", {{"transform", "translate(0px, -50%) scale(2, 2)"}}},
      {"background: rgba(255, 0, 0, 128)", {{"background-color", "rgba(255,0,0,128)"}}},
      {"color: #F80", {{"color", "rgba(255,136,0,255)"}}},
      {"color: #ff880080", {{"color", "rgba(255,136,0,128)"}}},
      {"font-weight: 700", {{"font-weight", "bold"}}},
      {"font-weight: 550", {{"font-weight", "550"}}},
      {"line-height: 1.5", {{"line-height", "1.5"}}},
      {"nav-up: #button-7", {{"nav-up", "#button-7"}}},
      {"cursor: pointer", {{"cursor", "pointer"}}},
  };
  for (const Case& c : cases) {
    auto sheet = StyleSheetContainer::parse(std::string("a { ") + c.decl + "; }");
    EXPECT_TRUE(sheet->errors().empty()) << c.decl;
    ASSERT_EQ(sheet->rules().size(), 1u) << c.decl;
    for (auto& [name, value] : c.expect) EXPECT_EQ(value_of(sheet->rules()[0], name), value) << c.decl << " " << name;
  }
}

TEST_F(StyleSheetTest, BadInputDropsOnlyTheOffendingPart) {
  auto sheet = StyleSheetContainer::parse(R"(
    /* comment */ div { width: 10px; colour: red; height: banana; color: Primary L; margin: 1px 2px 3px 4px 5px; top: 3px }
    div >> span { width: 1px; }
    p, .ok:hover { display: flex }
    span { width: 2px;
  )");
  ASSERT_EQ(sheet->rules().size(), 3u);
  EXPECT_EQ(value_of(sheet->rules()[0], "width"), "10px");
  EXPECT_EQ(value_of(sheet->rules()[0], "top"), "3px");
  EXPECT_EQ(sheet->rules()[0].properties.size(), 2u);
  EXPECT_EQ(sheet->errors().size(), 6u);  // colour, banana, Primary L, 5 margins, bad selector, unterminated
  EXPECT_EQ(sheet->rules()[2].selector.parts[0].classes, std::vector<std::string>{"ok"});
}

TEST_F(StyleSheetTest, ReplacedColourParserReachesEveryColourProperty) {
  class Upside : public PropertyParser {
   public:
    bool ParseValue(Property& p, const std::string& v, const std::map<std::string, int>&) const override {
      if (v != "upside") return false;
      p.value = Colourb{1, 2, 3, 4};
      p.unit = Unit::COLOUR;
      return true;
    }
  };
  auto& spec = StyleSheetSpecification::instance();
  spec.set_parser("color", std::make_unique<Upside>());
  auto sheet = StyleSheetContainer::parse("a { color: upside; border-color: upside; image-color: upside; background: red }");
  test::install_theme_colours();
  EXPECT_EQ(value_of(sheet->rules()[0], "color"), "rgba(1,2,3,4)");
  EXPECT_EQ(value_of(sheet->rules()[0], "border-left-color"), "rgba(1,2,3,4)");
  EXPECT_EQ(value_of(sheet->rules()[0], "image-color"), "rgba(1,2,3,4)");
  EXPECT_EQ(sheet->errors().size(), 1u);  // "red" is no longer a colour
}

TEST_F(StyleSheetTest, MergeAppendsAndCombineLeavesBothUntouched) {
  auto a = StyleSheetContainer::parse("div { width: 1px }");
  auto b = StyleSheetContainer::parse("div { width: 2px } p { width: 3px }");
  auto c = a->CombineStyleSheetContainer(*b);
  EXPECT_EQ(a->rules().size(), 1u);
  ASSERT_EQ(c->rules().size(), 3u);
  EXPECT_EQ(c->rules()[1].order, 1);
  uint64_t gen = a->generation();
  a->MergeStyleSheetContainer(*b);
  EXPECT_EQ(a->rules().size(), 3u);
  EXPECT_NE(a->generation(), gen);
}

}  // namespace
}  // namespace uiengine
