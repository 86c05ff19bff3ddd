#include <gtest/gtest.h>

#include "test_support.hpp"

namespace uiengine {
namespace {

using Input::KeyIdentifier;

// Records "type target phase" for every event it hears.
struct Recorder : EventListener {
  std::vector<std::string> log;
  bool stop_in_capture = false;
  void ProcessEvent(Event& e) override {
    const char* phase = e.GetPhase() == EventPhase::Capture ? "capture" : e.GetPhase() == EventPhase::Target ? "target" : "bubble";
    std::string id = e.GetTargetElement()->GetId();
    std::string line = e.GetType() + " " + id + " " + phase + "@" + e.GetCurrentElement()->GetId();
    if (e.GetType() == "change") line += " =" + e.GetParameter<std::string>("value", "");
    log.push_back(line);
    if (stop_in_capture && e.GetPhase() == EventPhase::Capture) e.StopPropagation();
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

const char* kSheet = "div { display: block; height: 30px; } .row { display: flex; } .row div { width: 100px; }";

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    s.doc->SetId("doc");
    s.doc->SetInnerRML(
        "<div class='row'><div id='a' style='tab-index:auto'/><div id='b' style='tab-index:auto'/>"
        "<div id='c' style='tab-index:auto'/></div>"
        "<div id='d' style='tab-index:auto; width: 100px'/>");
    s.update();
    for (const char* type : {"mouseover", "mouseout", "mousedown", "mouseup", "click", "focus", "blur", "keydown",
                             "change", "dragstart", "drag", "dragend"}) {
      s.doc->AddEventListener(type, &doc_rec, true);
      s.doc->AddEventListener(type, &doc_rec, false);
    }
  }
  Element* el(const char* id) { return s.doc->GetElementById(id); }
  // Listeners outlive the elements they listen to.
  Recorder doc_rec, a_rec;
  test::Screen s{400, 300, 1, StyleSheetContainer::parse(kSheet)};
};

TEST_F(Events, ClickSequenceWithCaptureAndBubble) {
  el("a")->AddEventListener("click", &a_rec);
  s.context.ProcessMouseMove(10, 10, 0);
  EXPECT_EQ(doc_rec.take(), (std::vector<std::string>{"mouseover a capture@doc", "mouseover a bubble@doc"}));
  EXPECT_TRUE(el("a")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(el("a")->GetParentNode()->IsPseudoClassSet("hover"));

  s.context.ProcessMouseButtonDown(0, 0);
  EXPECT_EQ(doc_rec.take(), (std::vector<std::string>{"focus a capture@doc", "mousedown a capture@doc",
                                                      "mousedown a bubble@doc"}));
  EXPECT_EQ(s.context.GetFocusElement(), el("a"));
  EXPECT_TRUE(el("a")->IsPseudoClassSet("active"));
  EXPECT_TRUE(el("a")->IsPseudoClassSet("focus"));

  s.context.ProcessMouseButtonUp(0, 0);
  EXPECT_EQ(doc_rec.take(), (std::vector<std::string>{"mouseup a capture@doc", "mouseup a bubble@doc",
                                                      "click a capture@doc", "click a bubble@doc"}));
  EXPECT_EQ(a_rec.take(), (std::vector<std::string>{"click a target@a"}));
  EXPECT_FALSE(el("a")->IsPseudoClassSet("active"));

  // Moving to b: out of a, over b; press on b and release on c gives no click.
  s.context.ProcessMouseMove(150, 10, 0);
  EXPECT_EQ(doc_rec.take(), (std::vector<std::string>{"mouseout a capture@doc", "mouseout a bubble@doc",
                                                      "mouseover b capture@doc", "mouseover b bubble@doc"}));
  EXPECT_FALSE(el("a")->IsPseudoClassSet("hover"));
  s.context.ProcessMouseButtonDown(0, 0);
  s.context.ProcessMouseMove(250, 10, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  for (auto& line : doc_rec.take()) EXPECT_EQ(line.rfind("click", 0), std::string::npos) << line;

  // A listener that stops the event in capture keeps it from the target.
  doc_rec.stop_in_capture = true;
  s.context.ProcessMouseButtonDown(0, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  EXPECT_TRUE(a_rec.take().empty());
}

TEST_F(Events, TabOrderAndNavProperties) {
  el("a")->Focus();
  doc_rec.take();
  s.context.ProcessKeyDown(Input::KI_TAB, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("b"));
  EXPECT_EQ(doc_rec.take(), (std::vector<std::string>{"keydown a capture@doc", "keydown a bubble@doc",
                                                      "blur a capture@doc", "focus b capture@doc"}));
  s.context.ProcessKeyDown(Input::KI_TAB, 0);
  s.context.ProcessKeyDown(Input::KI_TAB, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("d"));
  s.context.ProcessKeyDown(Input::KI_TAB, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("a"));  // wraps
  s.context.ProcessKeyDown(Input::KI_TAB, Input::KM_SHIFT);
  EXPECT_EQ(s.context.GetFocusElement(), el("d"));

  // Named targets, geometric auto, and none.
  el("a")->SetProperty("nav-down", "#c");
  el("a")->SetProperty("nav-right", "auto");
  el("c")->SetProperty("nav-down", "auto");
  el("d")->SetProperty("nav-up", "none");
  s.update();
  el("a")->Focus();
  s.context.ProcessKeyDown(Input::KI_DOWN, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("c"));
  s.context.ProcessKeyDown(Input::KI_DOWN, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("d"));
  s.context.ProcessKeyDown(Input::KI_UP, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("d"));
  el("a")->Focus();
  s.context.ProcessKeyDown(Input::KI_RIGHT, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("b"));
  // Hidden elements are skipped by tab order.
  el("c")->SetProperty("display", "none");
  s.update();
  el("b")->Focus();
  s.context.ProcessKeyDown(Input::KI_TAB, 0);
  EXPECT_EQ(s.context.GetFocusElement(), el("d"));
}

TEST_F(Events, TextEditing) {
  s.doc->SetInnerRML("<input id='i' type='text'/><input id='p' type='password' value='secret'/>");
  s.update();
  auto* in = static_cast<ElementFormControlInput*>(el("i"));
  in->Focus();
  doc_rec.take();
  s.context.ProcessTextInput("abc");
  EXPECT_EQ(in->GetValue(), "abc");
  EXPECT_EQ(doc_rec.take(), (std::vector<std::string>{"change i capture@doc =abc", "change i bubble@doc =abc"}));
  s.context.ProcessKeyDown(Input::KI_LEFT, 0);
  s.context.ProcessKeyDown(Input::KI_BACK, 0);
  EXPECT_EQ(in->GetValue(), "ac");
  EXPECT_EQ(in->caret(), 1u);
  s.context.ProcessKeyDown(Input::KI_DELETE, 0);
  EXPECT_EQ(in->GetValue(), "a");
  s.context.ProcessTextInput("b\n\xC3\xA9");  // control characters are dropped
  EXPECT_EQ(in->GetValue(), "ab\xC3\xA9");
  s.context.ProcessKeyDown(Input::KI_LEFT, 0);  // steps over the whole two-byte character
  EXPECT_EQ(in->caret(), 2u);
  s.context.ProcessKeyDown(Input::KI_HOME, 0);
  s.context.ProcessKeyDown(Input::KI_END, Input::KM_SHIFT);
  s.context.ProcessKeyDown(Input::KI_C, Input::KM_CTRL);
  std::string clip;
  s.context.GetSystemInterface()->GetClipboardText(clip);
  EXPECT_EQ(clip, "ab\xC3\xA9");
  s.context.ProcessTextInput("x");
  EXPECT_EQ(in->GetValue(), "x");
  s.context.ProcessKeyDown(Input::KI_V, Input::KM_CTRL);
  EXPECT_EQ(in->GetValue(), "xab\xC3\xA9");
  // Arrow keys edit rather than navigate while a text field has focus.
  EXPECT_EQ(s.context.GetFocusElement(), in);

  auto* pw = static_cast<ElementFormControlInput*>(el("p"));
  pw->Focus();
  s.context.ProcessKeyDown(Input::KI_A, Input::KM_CTRL);
  s.context.ProcessKeyDown(Input::KI_C, Input::KM_CTRL);
  s.context.GetSystemInterface()->GetClipboardText(clip);
  EXPECT_EQ(clip, "ab\xC3\xA9");  // a password is never copied: the earlier text stays
  EXPECT_EQ(pw->displayed_text(), "******");
}

TEST_F(Events, DragAndSelect) {
  el("a")->SetProperty("drag", "drag");
  s.update();
  s.context.ProcessMouseMove(10, 10, 0);
  s.context.ProcessMouseButtonDown(0, 0);
  doc_rec.take();
  s.context.ProcessMouseMove(12, 10, 0);  // within the threshold
  EXPECT_TRUE(doc_rec.take().empty());
  s.context.ProcessMouseMove(30, 10, 0);
  s.context.ProcessMouseMove(40, 12, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  std::vector<std::string> drag;
  for (auto& l : doc_rec.take())
    if (l.find("bubble") != std::string::npos) drag.push_back(l.substr(0, l.find(' ')));
  EXPECT_EQ(drag, (std::vector<std::string>{"dragstart", "drag", "drag", "mouseup", "dragend"}));

  s.doc->SetInnerRML("<select id='s'><option value='x'>X</option><option value='y'>Y</option></select>");
  s.update();
  auto* select = static_cast<ElementFormControlSelect*>(el("s"));
  EXPECT_EQ(select->GetValue(), "x");
  Rectf box = test::border_box(select);
  s.context.ProcessMouseMove(int(box.x + 2), int(box.y + 2), 0);
  s.context.ProcessMouseButtonDown(0, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  s.update();
  EXPECT_TRUE(select->IsSelectBoxVisible());
  EXPECT_TRUE(select->GetChild(select->GetNumChildren())->IsPseudoClassSet("checked"));  // selectvalue
  Rectf option = test::border_box(select->GetOption(1));
  s.context.ProcessMouseMove(int(option.x + 1), int(option.y + 1), 0);
  doc_rec.take();
  s.context.ProcessMouseButtonDown(0, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  EXPECT_EQ(select->GetValue(), "y");
  EXPECT_FALSE(select->IsSelectBoxVisible());
  bool saw_change = false;
  for (auto& l : doc_rec.take()) saw_change |= l == "change s bubble@doc =y";
  EXPECT_TRUE(saw_change);
  EXPECT_TRUE(select->GetOption(1)->IsPseudoClassSet("checked"));
}

TEST_F(Events, DisabledStateAndRemovedElements) {
  el("b")->SetAttribute("disabled", true);
  EXPECT_TRUE(el("b")->IsPseudoClassSet("disabled"));
  el("b")->RemoveAttribute("disabled");
  EXPECT_FALSE(el("b")->IsPseudoClassSet("disabled"));

  // Removing the hovered, active and focused element leaves nothing dangling.
  s.context.ProcessMouseMove(10, 10, 0);
  s.context.ProcessMouseButtonDown(0, 0);
  Element* row = el("a")->GetParentNode();
  ElementPtr gone = row->RemoveChild(el("a"));
  gone.reset();
  EXPECT_EQ(s.context.GetFocusElement(), nullptr);
  EXPECT_EQ(s.context.GetHoverElement(), nullptr);
  s.context.ProcessMouseButtonUp(0, 0);
  s.update();
  s.context.ProcessMouseMove(10, 10, 0);
  EXPECT_EQ(s.context.GetHoverElement(), el("b"));  // the row reflowed
}

TEST_F(Events, WheelScrollsTheNearestScrollableBox) {
  s.doc->SetInnerRML("<div id='v' style='height:60px; overflow-y:auto'><div style='height:200px'/></div>");
  s.update();
  s.context.ProcessMouseMove(10, 10, 0);
  s.context.ProcessMouseWheel(1, 0);
  EXPECT_EQ(el("v")->GetScrollTop(), 40);
  s.context.ProcessMouseWheel(10, 0);
  EXPECT_EQ(el("v")->GetScrollTop(), 140);
}

}  // namespace
}  // namespace uiengine

namespace uiengine {
namespace {

TEST(Scrolling, ThumbDragTrackPagingAndScrollIntoView) {
  test::install_theme_colours();
  test::Screen s(400, 300, 1, StyleSheetContainer::parse(test::base_sheet_text()));
  s.doc->SetInnerRML(
      "<div id='v' style='height:100px; overflow-y:auto'>"
      "<div style='height:150px'/><div id='far' style='height:20px'/><div style='height:30px'/></div>");
  s.update();
  Element* v = s.doc->GetElementById("v");
  Element* bar = v->GetChild(v->GetNumChildren());
  Element* thumb = bar->GetChild(1);
  Rectf t = test::border_box(thumb);  // 50 long at the top, 50 of travel for 100 of scrolling
  EXPECT_EQ(t, (Rectf{388, 0, 12, 50}));
  s.context.ProcessMouseMove(int(t.x + 5), int(t.y + 5), 0);
  EXPECT_TRUE(thumb->IsPseudoClassSet("hover"));
  s.context.ProcessMouseButtonDown(0, 0);
  EXPECT_TRUE(thumb->IsPseudoClassSet("active"));
  s.context.ProcessMouseMove(int(t.x + 5), int(t.y + 35), 0);
  EXPECT_FLOAT_EQ(v->GetScrollTop(), 60);
  s.context.ProcessMouseButtonUp(0, 0);
  EXPECT_FALSE(thumb->IsPseudoClassSet("active"));
  s.update();
  EXPECT_FLOAT_EQ(test::border_box(thumb).y, 30);
  // A click on the track above the thumb pages up.
  s.context.ProcessMouseMove(395, 5, 0);
  s.context.ProcessMouseButtonDown(0, 0);
  s.context.ProcessMouseButtonUp(0, 0);
  EXPECT_EQ(v->GetScrollTop(), 0);
  s.doc->GetElementById("far")->ScrollIntoView(false);
  EXPECT_EQ(v->GetScrollTop(), 70);  // its bottom at the bottom of the view
  s.doc->GetElementById("far")->ScrollIntoView(true);
  EXPECT_EQ(v->GetScrollTop(), 100);  // clamped: only 100 to scroll
}

// A clock the test moves by hand.
struct ManualClock : SystemInterface {
  double now = 0;
  double GetElapsedTime() override { return now; }
};

TEST(Scrolling, SmoothScrollIntoViewEasesToTheNearestEdgeOfEveryBox) {
  ManualClock clock;
  CpuRasteriser raster(400, 300);
  FixedFontEngine fonts;
  Context context("smooth", &raster, &fonts, &clock);
  context.SetDimensions({400, 300});
  ElementDocument* doc = context.CreateDocument();
  doc->Show();
  // An outer box of 100 that scrolls an inner box of 80, which holds the target 150 down.
  doc->SetInnerRML(
      "<div id='outer' style='display:block; height:100px; overflow-y:auto'>"
      "<div style='display:block; height:60px'/>"
      "<div id='inner' style='display:block; height:80px; overflow-y:auto'>"
      "<div style='display:block; height:150px'/><div id='far' style='display:block; height:20px'/></div>"
      "<div style='display:block; height:100px'/></div>");
  context.Update();
  Element* outer = doc->GetElementById("outer");
  Element* inner = doc->GetElementById("inner");
  Element* far = doc->GetElementById("far");

  far->ScrollIntoView(ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehavior::Smooth);
  EXPECT_EQ(inner->GetScrollTop(), 0);  // nothing moves before the next update
  EXPECT_EQ(inner->GetScrollTarget().y, 90);  // its bottom at the inner box's bottom
  EXPECT_EQ(outer->GetScrollTarget().y, 40);  // then the inner box's bottom at the outer's
  clock.now = kSmoothScrollSeconds / 2;
  context.Update();
  EXPECT_GT(inner->GetScrollTop(), 45);  // eased out: past half way at half time
  EXPECT_LT(inner->GetScrollTop(), 90);
  clock.now = kSmoothScrollSeconds;
  context.Update();
  EXPECT_EQ(inner->GetScrollTop(), 90);
  EXPECT_EQ(outer->GetScrollTop(), 40);
  Rectf shown = test::border_box(far);
  EXPECT_EQ(shown.bottom(), test::border_box(outer).bottom());

  // Nearest leaves a box that is already whole in view where it is.
  far->ScrollIntoView(ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehavior::Smooth);
  EXPECT_EQ(inner->GetScrollTarget().y, 90);
  // An instant scroll ends a smooth one under way.
  outer->ScrollTo({0, 0}, true);
  outer->ScrollTo({0, 10});
  clock.now = 1;
  context.Update();
  EXPECT_EQ(outer->GetScrollTop(), 10);
  // A box destroyed while it scrolls is forgotten.
  inner->ScrollTo({0, 0}, true);
  outer->RemoveChild(inner);
  clock.now = 2;
  context.Update();
}

}  // namespace
}  // namespace uiengine

namespace uiengine {
namespace {

TEST(Layering, PositionedBoxesCoverLaterRowsForPaintAndHits) {
  test::Screen s(200, 200, 1, StyleSheetContainer::parse(
      "div { display: block; height: 30px; background-color: #00ff00; }"
      "#pop { position: absolute; top: 20px; left: 0; width: 100px; height: 50px; background-color: #ff0000; }"
      "#low { position: absolute; top: 0; left: 0; width: 10px; height: 10px; z-index: -1; }"));
  s.doc->SetInnerRML("<div id='row1' style='position: relative'><div id='pop'/></div><div id='row2'/>");
  s.update();
  s.raster.clear({0, 0, 0, 255});
  s.context.Render();
  EXPECT_EQ(s.raster.pixel(50, 45), (Colourb{255, 0, 0, 255}));  // over row 2
  EXPECT_EQ(s.context.GetElementAtPoint({50, 45}), s.doc->GetElementById("pop"));
  EXPECT_EQ(s.context.GetElementAtPoint({150, 45}), s.doc->GetElementById("row2"));
  EXPECT_EQ(s.context.GetElementAtPoint({50, 45}, s.doc->GetElementById("pop")), s.doc->GetElementById("row2"));
  // Hits follow transforms: moved 100 to the right, the box is found where it is drawn.
  s.doc->GetElementById("pop")->SetProperty("transform", "translate(100px, 0)");
  s.update();
  EXPECT_EQ(s.context.GetElementAtPoint({150, 45}), s.doc->GetElementById("pop"));
  EXPECT_EQ(s.context.GetElementAtPoint({50, 45}), s.doc->GetElementById("row2"));
  s.doc->GetElementById("pop")->SetProperty("transform", "scale(0, 1)");  // singular: nothing to hit
  s.update();
  EXPECT_EQ(s.context.GetElementAtPoint({50, 45}), s.doc->GetElementById("row2"));
}

}  // namespace
}  // namespace uiengine
