#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.hpp"

namespace uiengine {
namespace {

const std::string kDir = UIENGINE_TEST_FONT_DIR;

class FreeTypeText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fonts.LoadFontFace(kDir + "/DejaVuSans.ttf", false));
    ASSERT_TRUE(fonts.LoadFontFace(kDir + "/DejaVuSans-Bold.ttf", false));
    ASSERT_TRUE(fonts.LoadFontFace(kDir + "/DejaVuMathTeXGyre.ttf", true));
  }
  FreeTypeFontEngine fonts;
};

TEST_F(FreeTypeText, FacesByWeightWithSaneMetrics) {
  FontFaceHandle regular = fonts.GetFontFaceHandle("DejaVu Sans", 0, 400, 20);
  FontFaceHandle bold = fonts.GetFontFaceHandle("dejavu sans", 0, 700, 20);
  ASSERT_NE(regular, 0u);
  ASSERT_NE(bold, 0u);
  EXPECT_EQ(fonts.GetFontFaceHandle("DejaVu Sans", 0, 400, 20), regular);  // cached
  float wr = fonts.GetStringWidth(regular, "Settings", 0);
  float wb = fonts.GetStringWidth(bold, "Settings", 0);
  EXPECT_GT(wb, wr);
  EXPECT_EQ(fonts.GetStringWidth(regular, "Settings", 2), wr + 16);
  const FontMetrics& m = fonts.GetFontMetrics(regular);
  EXPECT_EQ(m.size, 20);
  EXPECT_GT(m.ascent, 14);
  EXPECT_LT(m.ascent, 20);
  EXPECT_GT(m.descent, 3);
  EXPECT_GT(m.x_height, 8);
  // A family nobody registered still renders, in the first registered family.
  EXPECT_EQ(fonts.GetStringWidth(fonts.GetFontFaceHandle("Inter", 0, 400, 20), "Settings", 0), wr);
}

TEST_F(FreeTypeText, CodepointsAboveTheBasicPlaneComeFromTheFallback) {
  FreeTypeFontEngine math_only;
  ASSERT_TRUE(math_only.LoadFontFace(kDir + "/DejaVuMathTeXGyre.ttf", false));
  FreeTypeFontEngine sans_only;
  ASSERT_TRUE(sans_only.LoadFontFace(kDir + "/DejaVuSans.ttf", false));
  const std::string bold_a = "\xF0\x9D\x90\x80";  // U+1D400
  float expected = math_only.GetStringWidth(math_only.GetFontFaceHandle("x", 0, 400, 20), bold_a, 0);
  float with_fallback = fonts.GetStringWidth(fonts.GetFontFaceHandle("DejaVu Sans", 0, 400, 20), bold_a, 0);
  float without = sans_only.GetStringWidth(sans_only.GetFontFaceHandle("DejaVu Sans", 0, 400, 20), bold_a, 0);
  EXPECT_EQ(with_fallback, expected);
  EXPECT_NE(without, expected);
}

TEST_F(FreeTypeText, BadFontFilesAreRefused) {
  EXPECT_FALSE(fonts.LoadFontFace("/nonexistent/font.ttf", false));
  // A folder, a device or a FIFO where the font should be is refused at once.
  EXPECT_FALSE(fonts.LoadFontFace(kDir, false));
  EXPECT_FALSE(fonts.LoadFontFace("/dev/zero", false));
  const std::string fifo = ::testing::TempDir() + "font_fifo_" + std::to_string(::getpid()) + ".ttf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(fonts.LoadFontFace(fifo, false));
  ::unlink(fifo.c_str());
  const uint8_t junk[64] = {1, 2, 3};
  EXPECT_FALSE(fonts.LoadFontFace(junk, sizeof junk, "junk", false));
  const std::string broken = "\xC3";  // truncated UTF-8 measures as a replacement character
  EXPECT_GT(fonts.GetStringWidth(fonts.GetFontFaceHandle("DejaVu Sans", 0, 400, 20), broken, 0), 0);
}

TEST_F(FreeTypeText, GlyphsReachTheAtlasAndTheScreen) {
  CpuRasteriser raster(200, 60);
  Context context("text", &raster, &fonts);
  context.SetDimensions({200, 60});
  ElementDocument* doc = context.CreateDocument();
  doc->SetStyleSheetContainer(StyleSheetContainer::parse(
      "body { font-family: \"DejaVu Sans\"; font-size: 30px; line-height: 40px; color: white; }"));
  doc->SetInnerRML("Hi <b>there</b>");
  doc->Show();
  raster.clear({0, 0, 0, 255});
  context.Update();
  context.Render();
  EXPECT_GE(raster.textures_generated, 1);
  // Some pixels lit inside the first glyph's box, none below the text.
  int lit = 0, lit_below = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 20; ++x) lit += raster.pixel(x, y).red > 128;
  for (int y = 45; y < 60; ++y)
    for (int x = 0; x < 200; ++x) lit_below += raster.pixel(x, y).red > 0;
  EXPECT_GT(lit, 50);
  EXPECT_EQ(lit_below, 0);
  // The bold run is wider than the same text at 400.
  Element* b = doc->GetChild(1);
  FontFaceHandle regular = fonts.GetFontFaceHandle("DejaVu Sans", 0, 400, 30);
  EXPECT_GT(b->GetBox().content.x, fonts.GetStringWidth(regular, "there", 0));
}

}  // namespace
}  // namespace uiengine
