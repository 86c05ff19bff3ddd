#include <gtest/gtest.h>

#include "test_support.hpp"

namespace uiengine {
namespace {

const std::string kFontDir = UIENGINE_TEST_FONT_DIR;
const std::string kGoldenDir = UIENGINE_GOLDEN_DIR;

// Looks resembling the program's menus: dark cards, theme colours, rounded corners.
const char* kScreenSheet = R"(
body { font-family: "DejaVu Sans"; background-color: Background1; }
.overlay { position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: rgba(2, 7, 18, 200);
           display: flex; justify-content: center; align-items: center; }
.modal { width: 400dp; background-color: Background2; border: 1.1dp Border; border-radius: 16dp; display: flex;
         flex-direction: column; overflow: hidden; }
.tabs { display: flex; border-bottom: 1dp Border; padding: 0 8dp; }
.tab { padding: 10dp 12dp; color: rgba(242, 242, 242, 153); font-size: 14dp; line-height: 16dp; }
.tab.selected { color: Text; border-bottom: 2dp Primary; }
.body { padding: 16dp; font-size: 13dp; line-height: 18dp; }
.buttons { display: flex; justify-content: flex-end; column-gap: 8dp; padding: 0 16dp 16dp 16dp; }
button { padding: 8dp 16dp; border-radius: 8dp; font-size: 13dp; line-height: 16dp; background-color: Elevated;
         border: 1dp Border; }
button.primary { background-color: Primary; border-color: PrimaryL; font-weight: bold; }
.list { display: flex; flex-direction: column; row-gap: 4dp; padding: 12dp; height: 100%; overflow-y: auto; }
.row { display: flex; justify-content: space-between; align-items: center; padding: 8dp 12dp; border-radius: 8dp;
       font-size: 13dp; line-height: 16dp; border: 1dp rgba(0, 0, 0, 0); flex-shrink: 0; }
.row:focus { background-color: Elevated; border-color: PrimaryL; }
.value { color: PrimaryL; }
select { display: block; width: 200dp; padding: 6dp 10dp; border: 1dp Border; border-radius: 6dp;
         font-size: 13dp; line-height: 16dp; background-color: Background2; }
selectarrow { position: absolute; right: 8dp; top: 10dp; width: 10dp; height: 8dp; background-color: PrimaryL; }
selectbox { background-color: Background2; border: 1dp PrimaryL; border-radius: 6dp; margin-top: 2dp; padding: 4dp 0; }
option { display: block; padding: 4dp 10dp; }
option:checked { background-color: Primary; }
option:hover { background-color: Elevated; }
input.text, input.password { width: 220dp; padding: 6dp 8dp; border: 1dp PrimaryL; border-radius: 4dp;
         font-size: 14dp; line-height: 18dp; background-color: Background2; }
label { display: block; font-size: 12dp; line-height: 16dp; color: rgba(242, 242, 242, 153); margin-bottom: 4dp; }
)";

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    test::install_theme_colours();
    ASSERT_TRUE(fonts.LoadFontFace(kFontDir + "/DejaVuSans.ttf", false));
    ASSERT_TRUE(fonts.LoadFontFace(kFontDir + "/DejaVuSans-Bold.ttf", false));
    auto sheet = StyleSheetContainer::parse(test::base_sheet_text());
    auto own = StyleSheetContainer::parse(kScreenSheet);
    for (auto& e : own->errors()) ADD_FAILURE() << e;
    sheet->MergeStyleSheetContainer(*own);
    context.SetDimensions({480, 320});
    doc = context.CreateDocument();
    doc->SetStyleSheetContainer(sheet);
    doc->Show();
  }

  void render() {
    raster.clear({0, 0, 0, 255});
    context.Update();
    context.Render();
  }

  void compare(const std::string& name) {
    render();
    std::string failure = raster.compare_with_golden(kGoldenDir + "/" + name + ".png");
    if (!failure.empty()) FAIL() << name << ": " << failure;
  }

  FreeTypeFontEngine fonts;
  CpuRasteriser raster{480, 320};
  Context context{"golden", &raster, &fonts};
  ElementDocument* doc = nullptr;
};

TEST_F(Golden, ModalWithTabs) {
  doc->SetInnerRML(
      "<div class='overlay'><div class='modal'>"
      "<div class='tabs'><div class='tab selected'>General</div><div class='tab'>Graphics</div>"
      "<div class='tab'>Sound</div><div class='tab'>Mods</div></div>"
      "<div class='body'>Changes apply when you press <b>Apply</b>. Some options need a restart of the game "
      "&amp; take effect next time.</div>"
      "<div class='buttons'><button>Cancel</button><button class='primary'>Apply</button></div>"
      "</div></div>");
  compare("modal_with_tabs");
}

TEST_F(Golden, ListOfOptionRows) {
  doc->SetInnerRML(
      "<div class='list'>"
      "<div class='row' id='r1'><span>Resolution</span><span class='value'>1920 x 1080</span></div>"
      "<div class='row' id='r2'><span>Window mode</span><span class='value'>Fullscreen</span></div>"
      "<div class='row' id='r3'><span>Frame rate</span><span class='value'>Display</span></div>"
      "<div class='row' id='r4'><span>Anti-aliasing</span><span class='value'>MSAA 4x</span></div>"
      "<div class='row' id='r5'><span>Aspect ratio</span><span class='value'>Expand</span></div>"
      "<div class='row' id='r6'><span>HUD ratio</span><span class='value'>16:9</span></div>"
      "<div class='row' id='r7'><span>Texture packs</span><span class='value'>On</span></div>"
      "<div class='row' id='r8'><span>Ambient occlusion</span><span class='value'>Off</span></div>"
      "<div class='row' id='r9'><span>Car lights</span><span class='value'>On</span></div>"
      "</div>");
  context.Update();
  doc->GetElementById("r2")->Focus();
  compare("option_rows");
}

TEST_F(Golden, SelectOpened) {
  doc->SetInnerRML(
      "<div style='padding: 20dp'><label>Window mode</label><select id='s'>"
      "<option value='w'>Windowed</option><option value='f'>Fullscreen</option>"
      "<option value='b'>Borderless</option></select></div>");
  context.Update();
  auto* select = static_cast<ElementFormControlSelect*>(doc->GetElementById("s"));
  select->SetValue("f");
  select->ShowSelectBox();
  compare("select_opened");
}

TEST_F(Golden, TextInputWithCaret) {
  doc->SetInnerRML(
      "<div style='padding: 20dp'><label>Player name</label><input id='i' type='text' value='Vessik racer'/>"
      "<div style='height: 12dp'/><label>Password</label><input id='p' type='password' value='hunter2'/></div>");
  context.Update();
  doc->GetElementById("i")->Focus();
  compare("text_input_caret");
}

TEST_F(Golden, TogglesTransformsAndBorders) {
  doc->SetInnerRML(
      "<div style='padding: 24dp; display: flex; flex-direction: column; row-gap: 20dp'>"
      "<div style='display: flex; column-gap: 16dp; align-items: center'>"
      "<button id='off' style='position: relative; width: 64dp; height: 32dp; border-radius: 16dp; padding: 0;"
      " background-color: Background2; border: 2dp Border'>"
      "<div style='position: absolute; top: 50%; left: 4dp; width: 22dp; height: 22dp; border-radius: 11dp;"
      " background-color: rgba(242, 242, 242, 153); transform: translate(0, -50%)'/></button>"
      "<button id='on' style='position: relative; width: 64dp; height: 32dp; border-radius: 16dp; padding: 0;"
      " background-color: Primary; border: 2dp PrimaryL'>"
      "<div style='position: absolute; top: 50%; left: 4dp; width: 22dp; height: 22dp; border-radius: 11dp;"
      " background-color: Text; transform: translate(32dp, -50%)'/></button>"
      "<div style='width: 32dp; height: 32dp; background-color: PrimaryL; transform: rotate(45deg)'/>"
      "<div style='width: 48dp; height: 24dp; background-color: Primary; transform: scale(1.5, 0.5)'/>"
      "</div>"
      "<div style='height: 60dp; border-width: 2dp 6dp 10dp 14dp; border-color: #ff0000 #00ff00 #0000ff #ffff00;"
      " border-radius: 4dp 20dp 0 30dp; background-color: Elevated'/>"
      "<div style='height: 40dp; background-color: PrimaryL; opacity: 0.5; border-radius: 8dp; padding: 8dp'>"
      "<div style='height: 24dp; background-color: Primary; opacity: 0.5'>half of half</div></div>"
      "</div>");
  compare("toggles_transforms_borders");
}

}  // namespace
}  // namespace uiengine

namespace uiengine {
namespace {

TEST(CpuRaster, BlendsOnceAcrossSharedEdgesAndHonoursScissorAndTransform) {
  CpuRasteriser r(20, 20);
  r.clear({0, 0, 0, 255});
  GeometryList g;
  g.add_quad(0, {0, 0, 10, 10}, {255, 0, 0, 128});
  auto& b = g.batches[0];
  r.RenderGeometry(b.vertices.data(), int(b.vertices.size()), b.indices.data(), int(b.indices.size()), 0, {2, 2});
  for (int y = 2; y < 12; ++y)
    for (int x = 2; x < 12; ++x) ASSERT_EQ(r.pixel(x, y), (Colourb{128, 0, 0, 255})) << x << "," << y;
  EXPECT_EQ(r.pixel(1, 1), (Colourb{0, 0, 0, 255}));
  EXPECT_EQ(r.pixel(12, 12), (Colourb{0, 0, 0, 255}));

  r.clear({0, 0, 0, 0});
  r.EnableScissorRegion(true);
  r.SetScissorRegion(5, 5, 3, 3);
  GeometryList full;
  full.add_quad(0, {0, 0, 20, 20}, {0, 255, 0, 255});
  auto& f = full.batches[0];
  r.RenderGeometry(f.vertices.data(), 4, f.indices.data(), 6, 0, {0, 0});
  int lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) lit += r.pixel(x, y).green == 255;
  EXPECT_EQ(lit, 9);
  r.EnableScissorRegion(false);

  r.clear({0, 0, 0, 0});
  Matrix4f m;
  m.at(0, 3) = 10;  // move right by 10
  r.SetTransform(&m);
  r.RenderGeometry(b.vertices.data(), 4, b.indices.data(), 6, 0, {0, 0});
  r.SetTransform(nullptr);
  EXPECT_EQ(r.pixel(5, 5).alpha, 0);
  EXPECT_EQ(r.pixel(15, 5).red, 128);  // SRC_ALPHA / ONE_MINUS_SRC_ALPHA as a GPU blends
  EXPECT_EQ(r.pixel(15, 5).alpha, 128);
}

TEST(CpuRaster, RoundedBoxLeavesCornersOpen) {
  CpuRasteriser r(40, 40);
  r.clear({0, 0, 0, 0});
  GeometryList g;
  const float widths[4] = {2, 2, 2, 2};
  const Colourb colours[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
  const float radii[4] = {10, 10, 10, 0};
  generate_box_geometry(g, {0, 0, 40, 40}, widths, colours, radii, {0, 0, 255, 255});
  for (auto& b : g.batches)
    r.RenderGeometry(b.vertices.data(), int(b.vertices.size()), b.indices.data(), int(b.indices.size()), 0, {0, 0});
  EXPECT_EQ(r.pixel(0, 0).alpha, 0);               // rounded corner
  EXPECT_EQ(r.pixel(0, 39), (Colourb{255, 0, 0, 255}));  // square corner: border
  EXPECT_EQ(r.pixel(20, 0), (Colourb{255, 0, 0, 255}));  // top border
  EXPECT_EQ(r.pixel(20, 20), (Colourb{0, 0, 255, 255})); // background
  EXPECT_EQ(r.pixel(1, 1).alpha, 0);
  EXPECT_EQ(r.pixel(3, 3), (Colourb{255, 0, 0, 255}));  // on the curved border
}

}  // namespace
}  // namespace uiengine

namespace uiengine {
namespace {

TEST(Images, LoadThroughTheRenderInterfaceSizeByDpAndTint) {
  test::Screen s(200, 200, 0.5f, StyleSheetContainer::parse("img { image-color: #ff0000; }"));
  s.doc->ProcessHeader({kGoldenDir});
  s.doc->SetInnerRML("<img id='i' src='select_opened.png'/><img id='missing' src='nope.png'/>");
  s.update();
  Element* img = s.doc->GetElementById("i");
  EXPECT_EQ(test::border_box(img).width, 240);  // 480 pixels at half density
  EXPECT_EQ(test::border_box(img).height, 160);
  EXPECT_EQ(test::border_box(s.doc->GetElementById("missing")).width, 0);
  s.raster.clear({0, 0, 0, 255});
  s.context.Render();
  // The picture's light label text is tinted red; nothing green or blue survives the tint.
  int red = 0, other = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      Colourb c = s.raster.pixel(x, y);
      red += c.red > 60;
      other += c.green > 0 || c.blue > 0;
    }
  EXPECT_GT(red, 100);
  EXPECT_EQ(other, 0);
}

TEST(Cursor, HoverAsksTheSystemForTheElementsCursor) {
  struct Recording : SystemInterface {
    std::vector<std::string> cursors;
    void SetMouseCursor(const std::string& name) override { cursors.push_back(name); }
  } system;
  CpuRasteriser raster(100, 100);
  FixedFontEngine fonts;
  Context context("cursor", &raster, &fonts, &system);
  context.SetDimensions({100, 100});
  ElementDocument* doc = context.CreateDocument();
  doc->SetStyleSheetContainer(StyleSheetContainer::parse("div { display: block; height: 20px; } #b { cursor: pointer; }"));
  doc->SetInnerRML("<div id='a'/><div id='b'><div id='c'/></div>");
  doc->Show();
  context.Update();
  context.ProcessMouseMove(5, 5, 0);
  context.ProcessMouseMove(5, 25, 0);   // #c inherits the pointer
  context.ProcessMouseMove(5, 90, 0);   // the document
  EXPECT_EQ(system.cursors, (std::vector<std::string>{"pointer", ""}));
}

}  // namespace
}  // namespace uiengine
