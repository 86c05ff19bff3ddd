// The engine's interface as the UI framework uses it: keyword numbering, properties set from
// code, markup, instancers, plugins, and handlers that destroy what they handle.
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace uiengine {
namespace {

int keyword_index(const char* property, const char* keyword) {
  const PropertyDefinition* d = StyleSheetSpecification::instance().definition(property);
  if (!d) return -2;
  for (auto& [name, index] : d->keywords)
    if (name == keyword) return index;
  return -1;
}

TEST(Api, KeywordNumberingThatModsPass) {
  struct Case { const char* property; std::vector<const char*> keywords; };
  const Case cases[] = {
      {"display", {"none", "block", "inline", "inline-block", "flow-root", "flex", "inline-flex", "table",
                   "inline-table", "table-row", "table-row-group", "table-column", "table-column-group", "table-cell"}},
      {"position", {"static", "relative", "absolute", "fixed"}},
      {"visibility", {"visible", "hidden"}},
      {"overflow-x", {"visible", "hidden", "auto", "scroll"}},
      {"overflow-y", {"visible", "hidden", "auto", "scroll"}},
      {"justify-content", {"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"}},
      {"align-items", {"flex-start", "flex-end", "center", "baseline", "stretch"}},
      {"flex-direction", {"row", "row-reverse", "column", "column-reverse"}},
      {"flex-wrap", {"nowrap", "wrap", "wrap-reverse"}},
      {"text-align", {"left", "right", "center", "justify"}},
      {"white-space", {"normal", "pre", "nowrap", "pre-wrap", "pre-line"}},
      {"text-transform", {"none", "capitalize", "uppercase", "lowercase"}},
      {"drag", {"none", "drag", "drag-drop", "block", "clone"}},
      {"font-style", {"normal", "italic"}},
      {"pointer-events", {"none", "auto"}},
      {"tab-index", {"none", "auto"}},
      {"focus", {"none", "auto"}},
      {"nav-up", {"none", "auto"}},
      {"box-sizing", {"content-box", "border-box"}},
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < c.keywords.size(); ++i) EXPECT_EQ(keyword_index(c.property, c.keywords[i]), int(i)) << c.property;
  for (const char* p : {"width", "height", "margin-left", "margin-top", "flex-basis", "left", "top"})
    EXPECT_EQ(keyword_index(p, "auto"), 0) << p;
  EXPECT_EQ(keyword_index("font-weight", "normal"), 400);
  EXPECT_EQ(keyword_index("font-weight", "bold"), 700);
}

TEST(Api, PropertiesSetFromCode) {
  test::Screen s(400, 300, 2, StyleSheetContainer::parse("div { display: block; }"));
  Element* e = s.add(s.doc, "div");
  // "auto" arrives as keyword 0 held in a 64-bit integer.
  EXPECT_TRUE(e->SetProperty(PropertyId::Width, Property(int64_t(0), Unit::KEYWORD)));
  EXPECT_TRUE(e->SetProperty(PropertyId::Height, Property(10.0f, Unit::DP)));
  EXPECT_TRUE(e->SetProperty(PropertyId::Position, Property(int(keyword::PositionAbsolute), Unit::KEYWORD)));
  EXPECT_TRUE(e->SetProperty(PropertyId::FontWeight, Property(int(650), Unit::KEYWORD)));
  EXPECT_FALSE(e->SetProperty(PropertyId::Invalid, Property(1.0f, Unit::PX)));
  EXPECT_EQ(e->GetLocalProperty(PropertyId::Invalid), nullptr);
  auto t = std::make_shared<Transform>();
  t->primitives.push_back({TransformPrimitive::Type::Rotate2D, {20, 0}, {Unit::DEG, Unit::DEG}});
  EXPECT_TRUE(e->SetProperty(PropertyId::Transform, Property(TransformPtr(t), Unit::TRANSFORM)));
  s.update();
  const ComputedValues& cv = e->GetComputedValues();
  EXPECT_TRUE(cv.width.is_auto());
  EXPECT_EQ(cv.height, LengthValue::length(20));
  EXPECT_EQ(cv.position, keyword::PositionAbsolute);
  EXPECT_EQ(cv.font_weight, 650);
  ASSERT_TRUE(cv.transform);
  EXPECT_EQ(e->GetLocalProperty(PropertyId::Height)->to_string(), "10dp");
  // Values as the cascade chose them: own, inherited, or the default.
  Element* child = s.add(e, "span");
  e->SetProperty("focus", "none");
  s.update();
  EXPECT_EQ(child->GetProperty(PropertyId::Focus)->to_string(), "none");
  EXPECT_EQ(child->GetProperty(PropertyId::Width)->to_string(), "auto");
  EXPECT_EQ(e->GetProperty(PropertyId::Height)->to_string(), "10dp");
  e->RemoveProperty(PropertyId::Height);
  s.update();
  EXPECT_TRUE(e->GetComputedValues().height.is_auto());
  // The select's parts are children outside the document tree.
  auto* select = s.add(s.doc, "select");
  EXPECT_EQ(select->GetNumChildren(), 0);
  ASSERT_EQ(select->GetNumChildren(true), 3);
  EXPECT_EQ(select->GetChild(0)->GetTagName(), "selectvalue");
  EXPECT_EQ(select->GetChild(2)->GetTagName(), "selectbox");
}

class ColourTag : public Element {
 public:
  explicit ColourTag(const std::string& tag) : Element(tag) {
    SetProperty(PropertyId::Display, Property(int(keyword::DisplayInline), Unit::KEYWORD));
  }
  void OnAttributeChange(const ElementAttributes& changed) override {
    Element::OnAttributeChange(changed);
    if (changed.count("danger")) SetProperty("color", "red");
  }
};

TEST(Api, MarkupWithEntitiesAndCustomTags) {
  ElementInstancerGeneric<ColourTag> instancer;
  Factory::RegisterElementInstancer("zarnik-color", &instancer);
  test::Screen s;
  Element* p = s.add(s.doc, "p");
  p->SetInnerRML("a &lt; b &amp;&amp; c &#x41;&#66; &bogus; < d<br/><zarnik-color danger>Stop</zarnik-color><em>x</b>y</em>");
  ASSERT_EQ(p->GetNumChildren(), 4);
  EXPECT_EQ(static_cast<ElementText*>(p->GetChild(0))->GetText(), "a < b && c AB &bogus; < d");
  EXPECT_EQ(p->GetChild(1)->GetTagName(), "br");
  auto* tag = dynamic_cast<ColourTag*>(p->GetChild(2));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetInnerText(), "Stop");
  EXPECT_NE(tag->GetLocalProperty(PropertyId::Color), nullptr);
  EXPECT_EQ(p->GetChild(3)->GetInnerText(), "xy");  // the stray </b> is dropped
  Factory::RegisterElementInstancer("zarnik-color", nullptr);
}

struct Recorder : EventListener {
  int calls = 0;
  void ProcessEvent(Event&) override { ++calls; }
};

TEST(Api, PluginsAndInlineEventAttributes) {
  struct BaseSheet : Plugin {
    int loaded = 0;
    void OnDocumentLoad(ElementDocument* d) override {
      ++loaded;
      d->SetStyleSheetContainer(StyleSheetContainer::parse("div { display: block; height: 7px; }"));
    }
  } plugin;
  struct Listeners : EventListenerInstancer {
    Recorder recorder;
    std::string seen;
    EventListener* InstanceEventListener(const std::string& value, Element*) override {
      seen = value;
      return value.rfind("known", 0) == 0 ? &recorder : nullptr;
    }
  } listeners;
  RegisterPlugin(&plugin);
  Factory::RegisterEventListenerInstancer(&listeners);
  {
    test::Screen s;
    EXPECT_EQ(plugin.loaded, 1);
    s.doc->SetInnerRML("<div id='a' onclick='known:1'/><div id='b' onclick='unknown'/>");
    s.update();
    EXPECT_EQ(test::border_box(s.doc->GetElementById("b")).y, 7);
    s.doc->GetElementById("a")->Click();
    s.doc->GetElementById("b")->Click();
    EXPECT_EQ(listeners.recorder.calls, 1);
    EXPECT_EQ(listeners.seen, "unknown");
  }
  Factory::RegisterEventListenerInstancer(nullptr);
  UnregisterPlugin(&plugin);
}

// A click handler that destroys the element it was clicked on, as closing a dialog does.
struct Destroyer : EventListener {
  Element* victim = nullptr;
  EventListener* also_remove = nullptr;
  Element* also_from = nullptr;
  void ProcessEvent(Event&) override {
    if (also_remove) also_from->RemoveEventListener("click", also_remove);
    if (victim) victim->GetParentNode()->RemoveChild(victim);  // discarded: destroyed at once
  }
};

TEST(Api, HandlersMayDestroyTheirTargets) {
  Recorder after;
  auto late = std::make_unique<Recorder>();
  Destroyer destroyer;
  test::Screen s(400, 300, 1, StyleSheetContainer::parse("div { display: block; height: 20px; }"));
  s.doc->SetInnerRML("<div id='outer'><div id='button'/></div>");
  s.update();
  Element* button = s.doc->GetElementById("button");
  Element* outer = s.doc->GetElementById("outer");
  destroyer.victim = button;
  button->AddEventListener("click", &destroyer);
  button->AddEventListener("click", late.get());
  outer->AddEventListener("click", &after);
  destroyer.also_remove = late.get();
  destroyer.also_from = button;
  s.context.ProcessMouseMove(5, 5, 0);
  s.context.ProcessMouseButtonDown(0, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  late.reset();
  EXPECT_EQ(s.doc->GetElementById("button"), nullptr);
  EXPECT_EQ(after.calls, 0);  // the event ended with its target
  EXPECT_EQ(s.context.GetHoverElement(), nullptr);
  s.update();
  s.context.ProcessMouseMove(6, 6, 0);
  EXPECT_EQ(s.context.GetHoverElement(), outer);
}

}  // namespace
}  // namespace uiengine
