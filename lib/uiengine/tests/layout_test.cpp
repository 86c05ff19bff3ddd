#include <gtest/gtest.h>

#include "test_support.hpp"

namespace uiengine {
namespace {

struct Expect { const char* id; float x, y, w, h; };
struct LayoutCase {
  const char* name;
  const char* rml;
  std::vector<Expect> boxes;
};

void run_cases(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    test::Screen s(400, 300, 1, StyleSheetContainer::parse("div, p { display: block; }"));
    s.doc->SetInnerRML(c.rml);
    s.update();
    for (const Expect& e : c.boxes) {
      Element* el = s.doc->GetElementById(e.id);
      ASSERT_NE(el, nullptr) << c.name << " " << e.id;
      Rectf r = test::border_box(el);
      EXPECT_EQ(r, (Rectf{e.x, e.y, e.w, e.h}))
          << c.name << " #" << e.id << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
  }
}

TEST(Layout, BlockCases) {
  run_cases({
      {"blocks stack with margins, padding and borders",
       "<div id='a' style='height:20px; margin: 5px 10px'/>"
       "<div id='b' style='width:50%; height:10px; padding:2px; border-left: 3px red'/>",
       {{"a", 10, 5, 380, 20}, {"b", 0, 30, 207, 14}}},
      {"auto side margins centre", "<div id='a' style='width:100px; height:10px; margin: 0 auto'/>",
       {{"a", 150, 0, 100, 10}}},
      {"border-box keeps the given width", "<div id='a' style='box-sizing:border-box; width:100px; padding:10px; height:30px'/>",
       {{"a", 0, 0, 100, 30}}},
      {"max-width and min-width clamp",
       "<div id='a' style='width:50%; max-width:100px; height:1px'/><div id='b' style='width:10px; min-width:300px; height:1px'/>",
       {{"a", 0, 0, 100, 1}, {"b", 0, 1, 300, 1}}},
      {"auto height wraps children, min-height wins",
       "<div id='p' style='padding:4px'><div style='height:10px'/><div style='height:5px'/></div>"
       "<div id='q' style='min-height:50px'/>",
       {{"p", 0, 0, 400, 23}, {"q", 0, 23, 400, 50}}},
      {"absolute inside relative, from right and bottom",
       "<div id='r' style='position:relative; margin-left:10px; height:100px; width:200px'>"
       "<div id='a' style='position:absolute; right:5px; bottom:10px; width:20px; height:30px'/></div>",
       {{"r", 10, 0, 200, 100}, {"a", 185, 60, 20, 30}}},
      {"absolute with both insets stretches",
       "<div style='position:relative; height:100px'><div id='a' style='position:absolute; left:10px; right:10px; top:0; bottom:50%'/></div>",
       {{"a", 10, 0, 380, 50}}},
      {"relative offset leaves the flow alone",
       "<div id='a' style='position:relative; top:5px; left:7px; height:10px'/><div id='b' style='height:10px'/>",
       {{"a", 7, 5, 400, 10}, {"b", 0, 10, 400, 10}}},
      {"display none takes no space", "<div style='display:none; height:50px'/><div id='b' style='height:10px'/>",
       {{"b", 0, 0, 400, 10}}},
  });
}

TEST(Layout, FlexCases) {
  const char* row = "display:flex; ";
  (void)row;
  run_cases({
      {"grow shares the space by factor",
       "<div id='c' style='display:flex; width:400px; height:50px'><div id='a' style='flex:1'/><div id='b' style='flex:3'/></div>",
       {{"a", 0, 0, 100, 50}, {"b", 100, 0, 300, 50}, {"c", 0, 0, 400, 50}}},
      {"column gap",
       "<div id='c' style='display:flex; column-gap:10px'><div id='a' style='width:50px;height:10px'/>"
       "<div id='b' style='width:50px;height:10px'/><div id='d' style='width:50px;height:10px'/></div>",
       {{"a", 0, 0, 50, 10}, {"b", 60, 0, 50, 10}, {"d", 120, 0, 50, 10}, {"c", 0, 0, 400, 10}}},
      {"space-between",
       "<div style='display:flex; justify-content:space-between'><div id='a' style='width:50px;height:10px'/>"
       "<div id='b' style='width:50px;height:10px'/><div id='d' style='width:50px;height:10px'/></div>",
       {{"a", 0, 0, 50, 10}, {"b", 175, 0, 50, 10}, {"d", 350, 0, 50, 10}}},
      {"center",
       "<div style='display:flex; justify-content:center'><div id='a' style='width:50px;height:10px'/>"
       "<div id='b' style='width:50px;height:10px'/><div id='d' style='width:50px;height:10px'/></div>",
       {{"a", 125, 0, 50, 10}, {"b", 175, 0, 50, 10}, {"d", 225, 0, 50, 10}}},
      {"space-evenly",
       "<div style='display:flex; justify-content:space-evenly'><div id='a' style='width:50px;height:10px'/>"
       "<div id='b' style='width:50px;height:10px'/><div id='d' style='width:50px;height:10px'/></div>",
       {{"a", 62.5f, 0, 50, 10}, {"b", 175, 0, 50, 10}, {"d", 287.5f, 0, 50, 10}}},
      {"align-items center, align-self end",
       "<div style='display:flex; align-items:center; height:100px'><div id='a' style='width:10px;height:20px'/>"
       "<div id='b' style='width:10px;height:40px'/><div id='d' style='width:10px;height:40px; align-self:flex-end'/></div>",
       {{"a", 0, 40, 10, 20}, {"b", 10, 30, 10, 40}, {"d", 20, 60, 10, 40}}},
      {"column with a growing item and stretched widths",
       "<div style='display:flex; flex-direction:column; height:200px'><div id='a' style='height:50px'/>"
       "<div id='b' style='flex-grow:1'/></div>",
       {{"a", 0, 0, 400, 50}, {"b", 0, 50, 400, 150}}},
      {"wrap into lines with a row gap",
       "<div id='c' style='display:flex; flex-wrap:wrap; width:250px; row-gap:5px'>"
       "<div id='a' style='width:100px;height:20px'/><div id='b' style='width:100px;height:20px'/>"
       "<div id='d' style='width:100px;height:20px'/><div id='e' style='width:100px;height:20px'/>"
       "<div id='f' style='width:100px;height:20px'/></div>",
       {{"a", 0, 0, 100, 20}, {"b", 100, 0, 100, 20}, {"d", 0, 25, 100, 20}, {"e", 100, 25, 100, 20},
        {"f", 0, 50, 100, 20}, {"c", 0, 0, 250, 70}}},
      {"shrink by base size, min-width freezes",
       "<div style='display:flex'><div id='a' style='width:300px;height:5px'/><div id='b' style='width:300px;height:5px'/></div>"
       "<div style='display:flex'><div id='d' style='width:300px;height:5px;min-width:250px'/>"
       "<div id='e' style='width:300px;height:5px'/></div>",
       {{"a", 0, 0, 200, 5}, {"b", 200, 0, 200, 5}, {"d", 0, 5, 250, 5}, {"e", 250, 5, 150, 5}}},
      {"max-width stops a grower",
       "<div style='display:flex'><div id='a' style='flex-grow:1;max-width:50px;height:5px'/>"
       "<div id='b' style='flex-grow:1;height:5px'/></div>",
       {{"a", 0, 0, 50, 5}, {"b", 50, 0, 350, 5}}},
      {"auto margin pushes to the end",
       "<div style='display:flex'><div id='a' style='width:50px;height:5px'/>"
       "<div id='b' style='width:50px;height:5px;margin-left:auto'/></div>",
       {{"a", 0, 0, 50, 5}, {"b", 350, 0, 50, 5}}},
      {"auto margins centre on the cross axis",
       "<div style='display:flex; height:100px'><div id='a' style='width:50px;height:10px;margin:auto'/></div>",
       {{"a", 175, 45, 50, 10}}},
      {"row-reverse",
       "<div style='display:flex; flex-direction:row-reverse'><div id='a' style='width:50px;height:5px'/>"
       "<div id='b' style='width:50px;height:5px'/></div>",
       {{"a", 350, 0, 50, 5}, {"b", 300, 0, 50, 5}}},
      {"column-reverse",
       "<div style='display:flex; flex-direction:column-reverse; height:100px'><div id='a' style='height:20px'/>"
       "<div id='b' style='height:30px'/></div>",
       {{"a", 0, 80, 400, 20}, {"b", 0, 50, 400, 30}}},
      {"percent basis",
       "<div style='display:flex'><div id='a' style='flex-basis:25%;flex-shrink:0;height:5px'/></div>",
       {{"a", 0, 0, 100, 5}}},
      {"content-box padding and border add to the main size",
       "<div style='display:flex'><div id='a' style='width:50px;padding:5px;border:1px red;height:5px'/>"
       "<div id='b' style='width:10px;height:5px'/></div>",
       {{"a", 0, 0, 62, 17}, {"b", 62, 0, 10, 5}}},
      {"column items shrink-wrap text when not stretched",
       "<div style='display:flex; flex-direction:column; align-items:flex-start; font-size:10px; line-height:10px'>"
       "<div id='a'>hello</div></div>",
       {{"a", 0, 0, 25, 10}}},
      {"shrink-to-fit counts the space between inline elements",
       "<div style='display:flex; font-size:10px; line-height:10px'><div id='a'>ab <b>cd</b></div>"
       "<div id='b'>x<br/>yyyy</div></div>",
       {{"a", 0, 0, 22.5f, 20}, {"b", 22.5f, 0, 20, 20}}},
      {"a stretched item re-lays children that size by percent of it",
       "<div style='display:flex'><div id='a' style='width:10px; height:100px'/>"
       "<div id='b' style='width:10px'><div style='height:100px'/><div id='h' style='height:50%'/></div></div>",
       {{"b", 10, 0, 10, 100}, {"h", 10, 100, 10, 50}}},
      {"baseline alignment lines up first lines",
       "<div style='display:flex; align-items:baseline; line-height:10px'>"
       "<div id='a' style='font-size:10px; padding-top:6px'>a</div><div id='b' style='font-size:20px'>b</div>"
       "<div id='c' style='width:5px; height:4px'/></div>",
       {{"a", 0, 0, 5, 16}, {"b", 5, 3, 10, 10}, {"c", 15, 10, 5, 4}}},
      {"column wrap with centred lines",
       "<div style='display:flex; flex-direction:column; flex-wrap:wrap; height:50px; width:200px; align-content:center'>"
       "<div id='a' style='width:40px;height:20px'/><div id='b' style='width:40px;height:20px'/>"
       "<div id='d' style='width:40px;height:20px'/></div>",
       {{"a", 60, 0, 40, 20}, {"b", 60, 20, 40, 20}, {"d", 100, 0, 40, 20}}},
      {"wrap-reverse stacks lines from the cross end",
       "<div style='display:flex; flex-wrap:wrap-reverse; width:100px; height:100px; align-content:flex-start'>"
       "<div id='a' style='width:60px;height:20px'/><div id='b' style='width:60px;height:30px'/></div>",
       {{"a", 0, 80, 60, 20}, {"b", 0, 50, 60, 30}}},
      {"loose text is an anonymous flex item",
       "<div id='r' style='display:flex; font-size:10px; line-height:10px; align-items:center; height:30px'>"
       "ab cd<div id='a' style='width:10px; height:4px'/>ef</div>",
       {{"a", 22.5f, 13, 10, 4}}},
      {"nested flex rows size from content",
       "<div style='display:flex; font-size:10px; line-height:10px'><div id='a' style='display:flex; padding:2px'>"
       "<div id='b' style='width:20px;height:6px'/><div id='d' style='width:30px;height:6px'/></div></div>",
       {{"a", 0, 0, 54, 10}, {"b", 2, 2, 20, 6}, {"d", 22, 2, 30, 6}}},
  });
}

// Absolutely positioned boxes inside a 300x100 relative box at (0,0), which is their containing
// block. Left + width + right (and top + height + bottom) must add up to the containing block:
// auto margins take what is left, shared equally when both are auto.
TEST(Layout, AbsoluteBoxesSolveInsetsMarginsAndLimits) {
  auto in_cb = [](const char* style) {
    return std::string("<div style='position:relative; width:300px; height:100px'><div id='a' style='position:absolute; ") +
           style + "'/></div>";
  };
  const std::string centred = in_cb("left:10px; right:30px; top:10px; bottom:20px; width:100px; height:30px; margin:auto");
  const std::string one_auto = in_cb("left:10px; right:30px; width:100px; height:5px; margin-left:auto");
  const std::string too_big = in_cb("left:10px; right:30px; top:10px; bottom:20px; width:400px; height:150px; margin:auto");
  const std::string max_w = in_cb("left:10px; right:30px; top:10px; bottom:20px; max-width:100px; max-height:40px");
  const std::string max_w_auto = in_cb("left:10px; right:30px; max-width:100px; padding:0 5px; height:5px; margin:0 auto");
  const std::string min_w = in_cb("left:10px; right:30px; min-width:280px; top:0; bottom:90px; min-height:20px");
  run_cases({
      // Free space 300-10-30-100 = 160 across: 80 each side, x = 10+80. Down: 100-10-20-30 = 40,
      // 20 each, y = 10+20.
      {"both auto margins centre", centred.c_str(), {{"a", 90, 30, 100, 30}}},
      // The one auto margin takes all 160: x = 10+160.
      {"one auto margin takes the rest", one_auto.c_str(), {{"a", 170, 0, 100, 5}}},
      // Across: 300-40-400 = -140 free; auto margins may not go negative there, so the left one is
      // 0 and x = 10. Down they share it: 100-30-150 = -80, -40 each, y = 10-40.
      {"negative free space", too_big.c_str(), {{"a", 10, -30, 400, 150}}},
      // The stretched 260x70 is clamped to 100x40; margins are 0, so the box sits at left/top.
      {"max sizes clamp a stretched box", max_w.c_str(), {{"a", 10, 10, 100, 40}}},
      // Content-box: max-width 100 + padding 10 = 110 wide; 300-40-110 = 150 free, 75 a side.
      {"a clamped box centres with auto margins", max_w_auto.c_str(), {{"a", 85, 0, 110, 5}}},
      // min-width 280 beats 260; min-height 20 beats 100-0-90 = 10.
      {"min sizes grow a stretched box", min_w.c_str(), {{"a", 10, 0, 280, 20}}},
  });
}

// Vertical margins in block flow: adjoining margins make one, the largest positive plus the most
// negative. The document's own edges never join its children's margins.
TEST(Layout, BlockMarginsCollapse) {
  run_cases({
      // a 0..10; 20 vs 30 -> 30: b 40..50; 10 vs -5 -> 5: c 55..65; -10 vs -20 -> -20: d 45..55.
      {"adjacent siblings",
       "<div id='a' style='height:10px; margin-bottom:20px'/><div id='b' style='height:10px; margin:30px 0 10px'/>"
       "<div id='c' style='height:10px; margin:-5px 0 -10px'/><div id='d' style='height:10px; margin-top:-20px'/>",
       {{"a", 0, 0, 400, 10}, {"b", 0, 40, 400, 10}, {"c", 0, 55, 400, 10}, {"d", 0, 45, 400, 10}}},
      // p's top margin joins c's: max(10, 25) puts both at 25. c's bottom 15 leaves p (which is
      // 10 tall) and joins n's 5: n at 25+10+15.
      {"parent with its first and last child",
       "<div id='p' style='margin-top:10px'><div id='c' style='margin:25px 0 15px; height:10px'/></div>"
       "<div id='n' style='height:5px; margin-top:5px'/>",
       {{"p", 0, 25, 400, 10}, {"c", 0, 25, 400, 10}, {"n", 0, 50, 400, 5}}},
      // Three first children deep: one margin of 15 above them all.
      {"a chain of first children",
       "<div id='g' style='margin-top:5px'><div id='p' style='margin-top:15px'><div id='c' style='margin-top:10px; height:10px'/>"
       "</div></div>",
       {{"g", 0, 15, 400, 10}, {"p", 0, 15, 400, 10}, {"c", 0, 15, 400, 10}}},
      // Padding above and a border below keep c's margins inside p: 1 + 10 + 10 + 10 + 2 = 33.
      // A given height keeps the bottom one inside q (q 33..73, r after it).
      {"padding, border and a height separate",
       "<div id='p' style='padding-top:1px; border-bottom:2px red'><div id='c' style='margin:10px 0; height:10px'/></div>"
       "<div id='q' style='height:40px'><div style='margin-bottom:30px; height:10px'/></div><div id='r' style='height:1px'/>",
       {{"p", 0, 0, 400, 33}, {"c", 0, 11, 400, 10}, {"q", 0, 33, 400, 40}, {"r", 0, 73, 400, 1}}},
      // e is empty: 10, 20, 15 and 5 make one margin of 20, so b starts at 30. e sits where it
      // would with a bottom border: after a and max(10, 20). f has a border and stays apart:
      // b ends at 40, max(0, 4) puts f at 44, and its bottom margin 6 g's 0 puts g at 51.
      {"empty blocks collapse through",
       "<div id='a' style='height:10px; margin-bottom:10px'/><div id='e' style='margin:20px 0 15px'/>"
       "<div id='b' style='height:10px; margin-top:5px'/><div id='f' style='border-top:1px red; margin:4px 0 6px'/>"
       "<div id='g' style='height:1px'/>",
       {{"e", 0, 30, 400, 0}, {"b", 0, 30, 400, 10}, {"f", 0, 44, 400, 1}, {"g", 0, 51, 400, 1}}},
      // Text makes a line between p's top and c: c at 10 + 10. White space alone makes no line,
      // so c2's margin passes through q's top: q at 30+10.
      {"inline content separates, white space does not",
       "<div id='p' style='font-size:10px; line-height:10px'>ab<div id='c' style='margin-top:10px; height:5px'/></div>"
       "<div id='q'> <div id='c2' style='margin-top:10px; height:5px'/></div>",
       {{"p", 0, 0, 400, 25}, {"c", 0, 20, 400, 5}, {"q", 0, 35, 400, 5}, {"c2", 0, 35, 400, 5}}},
  });
}

// Margins stop at formatting-context boundaries: flex containers and items, absolutely positioned
// boxes and scrolling boxes keep their children's margins inside, but still join their siblings'.
TEST(Layout, MarginsDoNotCollapseAcrossFormattingContexts) {
  run_cases({
      // a's 30 and f's 10 -> 30: f at 40. Inside f, i's 20 stays inside: i at 60, f 30 tall.
      {"flex container",
       "<div id='a' style='height:10px; margin-bottom:30px'/><div id='f' style='display:flex; margin-top:10px'>"
       "<div id='i' style='margin-top:20px; height:10px; width:10px'/></div>",
       {{"f", 0, 40, 400, 30}, {"i", 0, 60, 10, 10}}},
      // Column items keep both margins: 10 + 10 between them. The item is a formatting context
      // of its own, so its child's 7 stays inside it: item 2 is 7+5 tall.
      {"flex items",
       "<div style='display:flex; flex-direction:column'><div id='a' style='height:10px; margin-bottom:10px'/>"
       "<div id='b' style='margin-top:10px'><div id='c' style='margin-top:7px; height:5px'/></div></div>",
       {{"a", 0, 0, 400, 10}, {"b", 0, 30, 400, 12}, {"c", 0, 37, 400, 5}}},
      // The positioned box keeps its child's margin (c at 10, a 15 tall) and is out of flow: n's
      // 10 and m's 20 still adjoin around it, and its static position is below them.
      {"absolutely positioned box",
       "<div style='position:relative'><div id='m' style='height:5px; margin-bottom:20px'/>"
       "<div id='a' style='position:absolute; left:0; width:50px'><div id='c' style='margin-top:10px; height:5px'/></div>"
       "<div id='n' style='height:5px; margin-top:10px'/></div>",
       {{"a", 0, 25, 50, 15}, {"c", 0, 35, 50, 5}, {"n", 0, 25, 400, 5}}},
      // overflow: hidden keeps c's 10 inside s (s 20 tall) but s's own 10 joins a's 5.
      {"scrolling box",
       "<div id='a' style='height:5px; margin-bottom:5px'/><div id='s' style='overflow:hidden; margin-top:10px'>"
       "<div id='c' style='margin-top:10px; height:10px'/></div>",
       {{"s", 0, 15, 400, 20}, {"c", 0, 25, 400, 10}}},
      // The document's edges join nothing: the first child's margin stays below its top.
      {"document root", "<div id='a' style='margin-top:10px; height:5px'/>", {{"a", 0, 10, 400, 5}}},
  });
}

// min-width/min-height: auto on a flex item that does not scroll: never smaller in the main axis
// than its content needs, or than its given size when that is smaller. Glyphs are 5px, spaces
// 2.5px, lines 10px.
TEST(Layout, FlexItemsKeepTheirAutomaticMinimum) {
  const char* text = "font-size:10px; line-height:10px";
  auto rows = std::string("<div style='display:flex; width:100px; ") + text + "'>";
  auto row = [&](const char* id, const char* style) {
    return rows + "<div id='" + id + "' style='" + style + "'>aaaa bbbbbb</div><div style='width:80px; flex-shrink:0'/></div>";
  };
  // Row: a wants 52.5 (its max-content) but only 20 is left beside the 80. Its longest word
  // is 30, so it stops there, two lines tall.
  const std::string row_cases = row("a", "") + row("b", "min-width:0") + row("c", "overflow:hidden") +
                                row("d", "width:25px") + row("e", "max-width:22px");
  auto cols = std::string("<div style='display:flex; flex-direction:column; ") + text + "; ";
  // Column: three words at width 30 make three lines, 30 tall.
  const std::string col_cases =
      // 50 tall: a (30) and b (40) must give 20, weighted 30:40; a would fall below 30, so it
      // freezes there and b takes the rest: 20. b's own minimum is 0: no content, given 40.
      cols + "height:50px'><div id='a' style='width:30px'>aaaa bbbb cccc</div><div id='b' style='height:40px'/></div>" +
      // 40 tall, flex: 1 each from a basis of 0: 20 each, but c's content is 30; d gets 10.
      cols + "height:40px'><div id='c' style='width:30px; flex:1'>aaaa bbbb cccc</div><div id='d' style='flex:1'/></div>" +
      // 10 tall: e is given 20 though its content is 30, so 20 is its minimum. f is given 40 with
      // 10 of content, so it may shrink to the 15 available.
      cols + "height:10px'><div id='e' style='width:30px; height:20px'>aaaa bbbb cccc</div></div>" +
      cols + "height:15px'><div id='f' style='width:30px; height:40px'>aa</div></div>" +
      // A scrolling item has no content minimum: g shrinks to the 10 available.
      cols + "height:10px'><div id='g' style='width:30px; overflow:hidden'>aaaa bbbb cccc</div></div>";
  run_cases({
      {"row items", row_cases.c_str(),
       {{"a", 0, 0, 30, 20},
        // Opting out, or scrolling: a shrinks to 20.
        {"b", 0, 20, 20, 20}, {"c", 0, 40, 20, 20},
        // Given 25, less than its content's 30: 25 is its minimum.
        {"d", 0, 60, 25, 20},
        // A maximum of 22 caps the content minimum.
        {"e", 0, 80, 22, 20}}},
      {"column items", col_cases.c_str(),
       {{"a", 0, 0, 30, 30}, {"b", 0, 30, 400, 20}, {"c", 0, 50, 30, 30}, {"d", 0, 80, 400, 10},
        {"e", 0, 90, 30, 20}, {"f", 0, 100, 30, 15}, {"g", 0, 115, 30, 10}}},
  });
  // Loose text is an item too: in 10px it keeps its longest word, 20.
  test::Screen s(400, 300, 1, StyleSheetContainer::parse("div { display: block; }"));
  s.doc->SetInnerRML(std::string("<div id='t' style='display:flex; width:10px; ") + text + "'>aaaa bb</div>");
  s.update();
  EXPECT_EQ(test::border_box(s.doc->GetElementById("t")->GetChild(0)).width, 20);
}

// An absolutely positioned child of a flex container, without insets on an axis, starts there as
// the container's only item would: by justify-content along the main axis and align-self across.
// Containers are 200x100, stacked one below the other; children 20x10. The comments give the
// place within the container.
TEST(Layout, AbsoluteChildOfFlexContainerStartsWhereItsOnlyItemWould) {
  auto flex = [](const char* id, const char* container, const char* child = "") {
    return std::string("<div style='position:relative; display:flex; width:200px; height:100px; ") + container +
           "'><div id='" + id + "' style='position:absolute; width:20px; height:10px; " + child + "'/></div>";
  };
  const std::string html =
      flex("a", "justify-content:center; align-items:center") +                       // (90, 45)
      flex("b", "flex-direction:row-reverse; align-items:flex-end") +                  // from the right: (180, 90)
      flex("c", "flex-direction:column; justify-content:flex-end; align-items:center") +  // (90, 90)
      flex("d", "flex-wrap:wrap-reverse") +  // stretch falls back to flex-start: the bottom
      flex("e", "justify-content:space-between; align-items:center", "align-self:flex-end") +  // one item: space-between is the start; (0, 90)
      flex("f", "justify-content:space-around", "left:5px") +  // an inset wins on its axis: (5, 0)
      // Margin box 30x20 aligned to the end: 200-30+5, 100-20+5.
      flex("g", "justify-content:flex-end; align-items:flex-end", "margin:5px") +
      // Content box 10 inside the padding: 10+90, 10+45.
      flex("h", "justify-content:center; align-items:center; padding:10px");
  run_cases({{"static positions", html.c_str(),
              {{"a", 90, 45, 20, 10}, {"b", 180, 190, 20, 10}, {"c", 90, 290, 20, 10}, {"d", 0, 390, 20, 10},
               {"e", 0, 490, 20, 10}, {"f", 5, 500, 20, 10}, {"g", 175, 685, 20, 10}, {"h", 100, 755, 20, 10}}}});
}

// The flex rules that once went wrong; each case is a 400px wide screen.
TEST(Layout, FlexMarginsShrinkAndWrapRules) {
  run_cases({
      // Line is 50 tall, items 80: the cross free space is -30, and auto margins count as 0, so
      // both items stay at the line's top.
      {"cross auto margins never go negative",
       "<div style='display:flex; height:50px'><div id='a' style='width:50px; height:80px; margin:auto 0'/>"
       "<div id='b' style='width:50px; height:80px; margin-top:auto'/></div>",
       {{"a", 0, 0, 50, 80}, {"b", 50, 0, 50, 80}}},
      // row-reverse: main-start is the right. a: [350,400], its margin-left (main end) 10 puts b's
      // margin box end at 340; b's main-start margin is its margin-right 20, so b ends at 320.
      {"row-reverse reads margins from the reversed sides",
       "<div style='display:flex; flex-direction:row-reverse'><div id='a' style='width:50px;height:5px;margin-left:10px'/>"
       "<div id='b' style='width:50px;height:5px;margin-right:20px'/></div>",
       {{"a", 350, 0, 50, 5}, {"b", 270, 0, 50, 5}}},
      // column-reverse in 100px: a's main-start margin is its margin-bottom 5: a covers y 75..95;
      // its margin-top 10 leaves b's bottom at 65, b 30 tall.
      {"column-reverse reads margins from the reversed sides",
       "<div style='display:flex; flex-direction:column-reverse; height:100px'>"
       "<div id='a' style='height:20px; margin:10px 0 5px 0'/><div id='b' style='height:30px'/></div>",
       {{"a", 0, 75, 400, 20}, {"b", 0, 35, 400, 30}}},
      // row-reverse, a's auto margin-right is its main-start margin and takes the 300 free: a
      // covers main 300..350 from the right (x 50), b main 350..400 (x 0).
      {"row-reverse auto margin on the start side",
       "<div style='display:flex; flex-direction:row-reverse'><div id='a' style='width:50px;height:5px;margin-right:auto'/>"
       "<div id='b' style='width:50px;height:5px'/></div>",
       {{"a", 50, 0, 50, 5}, {"b", 0, 0, 50, 5}}},
      // 250 wide, 400 of border boxes: 150 to take away. a is 200 with 100 of padding, so its inner
      // base is 100 against b's 200: a gives 50, b 100.
      {"shrink weighs the inner base size",
       "<div style='display:flex; width:250px'><div id='a' style='width:100px; padding:0 50px; height:5px'/>"
       "<div id='b' style='width:200px; height:5px'/></div>"
       "<div style='display:flex; width:250px'><div id='c' style='box-sizing:border-box; width:200px; padding:0 50px; height:5px'/>"
       "<div id='d' style='width:200px; height:5px'/></div>",
       {{"a", 0, 0, 150, 5}, {"b", 150, 0, 100, 5}, {"c", 0, 5, 150, 5}, {"d", 150, 5, 100, 5}}},
      // Column wrap, 50 tall: one 30px item per line. Lines take their items' fit-content widths
      // (4 and 6 glyphs of 5px: 20 and 30); packed at the start, each item stretches to its line.
      // With the default align-content: stretch the 150 left over goes 75 to each line: 95 and 105.
      {"wrapped column items stretch to their line",
       "<div style='display:flex; flex-direction:column; flex-wrap:wrap; height:50px; width:200px; font-size:10px;"
       " line-height:10px; align-content:flex-start'><div id='a' style='height:30px'>aaaa</div>"
       "<div id='b' style='height:30px'>bbbbbb</div></div>"
       "<div style='display:flex; flex-direction:column; flex-wrap:wrap; height:50px; width:200px; font-size:10px;"
       " line-height:10px'><div id='c' style='height:30px'>aaaa</div><div id='d' style='height:30px'>bbbbbb</div></div>",
       {{"a", 0, 0, 20, 30}, {"b", 20, 0, 30, 30}, {"c", 0, 50, 95, 30}, {"d", 95, 50, 105, 30}}},
      // wrap-reverse: cross-start is the bottom. The one line is 30 tall and packed at the
      // cross-start (y 70..100); a asks to stretch but has a height, so it sits at the line's
      // cross-start: y = 100-20.
      {"wrap-reverse stretch with a definite size aligns to the cross-start",
       "<div style='display:flex; flex-wrap:wrap-reverse; width:100px; height:100px; align-content:flex-start'>"
       "<div id='a' style='width:40px;height:20px'/><div id='b' style='width:40px;height:30px'/></div>",
       {{"a", 0, 80, 40, 20}, {"b", 40, 70, 40, 30}}},
      // A wrapping container is multi-line even with one line: the line is 20 tall and centred in
      // 100 (y 40); space-between falls back to the start, space-around to the centre.
      {"align-content places a wrapping container's only line",
       "<div style='display:flex; flex-wrap:wrap; height:100px; align-content:center'><div id='a' style='width:10px;height:20px'/></div>"
       "<div style='display:flex; flex-wrap:wrap; height:100px; align-content:space-between'><div id='b' style='width:10px;height:20px'/></div>"
       "<div style='display:flex; flex-wrap:wrap; height:100px; align-content:space-around'><div id='c' style='width:10px;height:20px'/></div>",
       {{"a", 0, 40, 10, 20}, {"b", 0, 100, 10, 20}, {"c", 0, 240, 10, 20}}},
  });
}

TEST(Layout, InlineTextBreaksIntoLines) {
  test::Screen s(400, 300, 1, StyleSheetContainer::parse("div { display: block; font-size: 10px; line-height: 10px; }"));
  s.doc->SetInnerRML(
      "<div id='p' style='width:60px'>aaaa bbbb cccc</div>"
      "<div id='q' style='width:60px; text-align:center'>aaaa</div>"
      "<div id='r'>ab<br/>cd</div>"
      "<div id='s'>ab<span id='ib' style='display:inline-block; width:30px; height:20px'/>cd</div>"
      "<div id='t' style='white-space:nowrap; width:10px'>aa bb</div>"
      "<div id='u' style='padding:5px 7px'>ab</div>"
      "<div id='j' style='width:60px; text-align:justify'>aaaa bb cc dddd</div>");
  s.update();
  auto* p = s.doc->GetElementById("p");
  EXPECT_EQ(test::border_box(p), (Rectf{0, 0, 60, 20}));
  auto* text = static_cast<ElementText*>(p->GetChild(0));
  ASSERT_EQ(text->lines.size(), 2u);
  EXPECT_EQ(text->lines[0].text, "aaaa bbbb");
  EXPECT_EQ(text->lines[0].position, (Vector2f{0, 8}));
  EXPECT_EQ(text->lines[0].width, 42.5f);
  EXPECT_EQ(text->lines[1].text, "cccc");
  EXPECT_EQ(text->lines[1].position, (Vector2f{0, 18}));

  auto* q = static_cast<ElementText*>(s.doc->GetElementById("q")->GetChild(0));
  EXPECT_EQ(test::border_box(q), (Rectf{20, 20, 20, 10}));

  Element* r = s.doc->GetElementById("r");
  EXPECT_EQ(test::border_box(r).height, 20);
  EXPECT_EQ(test::border_box(r->GetChild(2)), (Rectf{0, 40, 10, 10}));

  // The inline block sits on the baseline and makes the line taller.
  Element* sdiv = s.doc->GetElementById("s");
  EXPECT_EQ(test::border_box(sdiv), (Rectf{0, 50, 400, 22}));
  EXPECT_EQ(test::border_box(s.doc->GetElementById("ib")), (Rectf{10, 50, 30, 20}));
  EXPECT_EQ(test::border_box(sdiv->GetChild(2)).x, 40);

  auto* t = static_cast<ElementText*>(s.doc->GetElementById("t")->GetChild(0));
  EXPECT_EQ(t->lines.size(), 1u);
  // Justified: line 1 "aaaa bb cc" (45 wide) gets 15 more over two spaces; the last line stays left.
  auto* j = static_cast<ElementText*>(s.doc->GetElementById("j")->GetChild(0));
  ASSERT_EQ(j->lines.size(), 4u);
  EXPECT_EQ(j->lines[1].text, "bb ");
  EXPECT_EQ(j->lines[1].position.x, 30);
  EXPECT_EQ(j->lines[2].position.x, 50);
  EXPECT_EQ(j->lines[3].text, "dddd");
  EXPECT_EQ(j->lines[3].position.x, 0);
  // Text starts inside the padding.
  Element* u = s.doc->GetElementById("u");
  EXPECT_EQ(test::border_box(u->GetChild(0)), (Rectf{7, test::border_box(u).y + 5, 10, 10}));
  // Loose text in a flex row takes its place as an item.
  s.doc->SetInnerRML("<div id='f' style='display:flex; align-items:center; height:30px'>ab cd<div style='width:10px'/>ef</div>");
  s.update();
  Element* f = s.doc->GetElementById("f");
  EXPECT_EQ(test::border_box(f->GetChild(0)), (Rectf{0, 10, 22.5f, 10}));
  EXPECT_EQ(test::border_box(f->GetChild(2)), (Rectf{32.5f, 10, 10, 10}));
  EXPECT_EQ(static_cast<ElementText*>(f->GetChild(2))->lines.size(), 1u);
}

TEST(Layout, OverflowScrollsWithAScrollBar) {
  test::install_theme_colours();
  test::Screen s(400, 300, 1, StyleSheetContainer::parse(test::base_sheet_text()));
  s.doc->SetInnerRML("<div id='v' style='height:100px; overflow-y:auto'><div id='c' style='height:250px'/></div>");
  s.update();
  Element* v = s.doc->GetElementById("v");
  EXPECT_EQ(v->GetClientWidth(), 388);
  EXPECT_EQ(v->GetScrollHeight(), 250);
  EXPECT_EQ(test::border_box(s.doc->GetElementById("c")), (Rectf{0, 0, 388, 250}));
  EXPECT_EQ(s.doc->GetElementById("c")->GetOffsetTop(), 0);
  EXPECT_EQ(s.doc->GetElementById("c")->GetOffsetParent(), s.doc);
  v->SetScrollTop(1000);  // clamped
  s.update();
  EXPECT_EQ(v->GetScrollTop(), 150);
  EXPECT_EQ(test::border_box(s.doc->GetElementById("c")).y, -150);
  // The thumb: 100 * 100/250 = 40 long, at the end of its 60 travel.
  Element* bar = v->GetChild(v->GetNumChildren());
  ASSERT_EQ(bar->GetTagName(), "scrollbarvertical");
  Element* thumb = bar->GetChild(1);
  EXPECT_EQ(test::border_box(thumb), (Rectf{388, 60, 12, 40}));
}

TEST(Layout, UnchangedFrameDoesNoWork) {
  test::Screen s(400, 300, 1, StyleSheetContainer::parse("div { display: block; }"));
  s.doc->SetInnerRML("<div style='display:flex'><div id='a' style='flex:1'>x</div><div style='flex:1'>y</div></div>"
                     "<div style='height:20px; overflow-y:auto'><div style='height:50px'/></div>");
  s.update();
  auto before = s.doc->stats();
  s.update();
  EXPECT_EQ(s.doc->stats().layouts, before.layouts);
  EXPECT_EQ(s.doc->stats().geometry_builds, before.geometry_builds);
  s.doc->GetElementById("a")->SetProperty("background-color", "red");
  s.update();
  EXPECT_EQ(s.doc->stats().layouts, before.layouts);  // paint-only change
  EXPECT_EQ(s.doc->stats().geometry_builds, before.geometry_builds + 1);
}

}  // namespace
}  // namespace uiengine

namespace uiengine {
namespace {

TEST(Layout, HorizontalOverflowGetsItsOwnBar) {
  test::install_theme_colours();
  test::Screen s(400, 300, 1, StyleSheetContainer::parse(test::base_sheet_text()));
  s.doc->SetInnerRML(
      "<div id='h' style='width:100px; height:60px; overflow:auto; display:flex'>"
      "<div style='width:300px; height:10px; flex-shrink:0'/></div>");
  s.update();
  Element* h = s.doc->GetElementById("h");
  EXPECT_EQ(h->GetScrollWidth(), 300);
  EXPECT_EQ(h->GetClientWidth(), 100);
  EXPECT_EQ(h->GetClientHeight(), 48);
  Element* bar = nullptr;
  for (int i = h->GetNumChildren(); i < h->GetNumChildren(true); ++i)
    if (h->GetChild(i)->GetTagName() == "scrollbarhorizontal" && h->GetChild(i)->IsVisible()) bar = h->GetChild(i);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(test::border_box(bar), (Rectf{0, 48, 100, 12}));
  h->SetScrollLeft(500);
  EXPECT_EQ(h->GetScrollLeft(), 200);
}

}  // namespace
}  // namespace uiengine

namespace uiengine {
namespace {

TEST(Layout, ViewAndDensityChangesRelayout) {
  test::Screen s(400, 300, 1, StyleSheetContainer::parse("div { display: block; }"));
  s.doc->SetInnerRML("<div id='a' style='width:50%; height:10dp'/>");
  s.update();
  EXPECT_EQ(test::border_box(s.doc->GetElementById("a")), (Rectf{0, 0, 200, 10}));
  s.context.SetDimensions({800, 600});
  s.context.SetDensityIndependentPixelRatio(600.0f / 1080.0f * 2);
  s.update();
  Rectf r = test::border_box(s.doc->GetElementById("a"));
  EXPECT_EQ(r.width, 400);
  EXPECT_FLOAT_EQ(r.height, 10 * 600.0f / 1080.0f * 2);
}

}  // namespace
}  // namespace uiengine
