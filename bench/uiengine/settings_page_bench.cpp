// A settings page as the menus build it: a header with tabs, a scrolling list of option rows
// (label, value, description), and buttons. 500 elements, text set through markup.
#include <benchmark/benchmark.h>

#include <string>

#include "uiengine/context.hpp"
#include "uiengine/factory.hpp"

namespace {

using namespace uiengine;

const char* kSheet = R"(
body { width: 100%; height: 100%; font-family: "DejaVu Sans"; font-size: 20dp; line-height: 20dp; color: #f2f2f2; }
* { box-sizing: border-box; }
div, p { display: block; }
.page { display: flex; flex-direction: column; height: 100%; }
.tabs { display: flex; column-gap: 8dp; padding: 8dp 16dp; border-bottom: 1dp #ffffff33; }
.tab { padding: 8dp 12dp; border-radius: 8dp; }
.tab:hover { background-color: #b6c2dd1a; }
.list { flex: 1 1 auto; overflow-y: auto; padding: 16dp; display: flex; flex-direction: column; row-gap: 4dp; }
.row { display: flex; align-items: center; justify-content: space-between; padding: 8dp 12dp; border-radius: 8dp;
       border: 1dp #00000000; flex-shrink: 0; }
.row:focus { border-color: #a7bff1; background-color: #b6c2dd1a; }
.label { flex: 1 1 auto; }
.value { color: #a7bff1; margin-left: 16dp; }
.desc { font-size: 14dp; line-height: 18dp; color: #ffffff99; }
.buttons { display: flex; justify-content: flex-end; column-gap: 8dp; padding: 16dp; }
button { padding: 8dp 16dp; border-radius: 8dp; background-color: #1d5de2; }
)";

struct NullRender : RenderInterface {
  int64_t triangles = 0;
  void RenderGeometry(const Vertex*, int, const uint32_t*, int ni, TextureHandle, Vector2f) override { triangles += ni / 3; }
  void EnableScissorRegion(bool) override {}
  void SetScissorRegion(int, int, int, int) override {}
  bool GenerateTexture(TextureHandle& h, const uint8_t*, Vector2i) override { h = ++next; return true; }
  bool UpdateTexture(TextureHandle, const uint8_t*, Vector2i) override { return true; }
  void ReleaseTexture(TextureHandle) override {}
  void SetTransform(const Matrix4f*) override {}
  TextureHandle next = 0;
};

struct Page {
  NullRender render;
  FreeTypeFontEngine fonts;
  Context context{"bench", &render, &fonts};
  ElementDocument* doc;
  int elements = 0;

  Page() {
    fonts.LoadFontFace(std::string(UIENGINE_BENCH_FONT_DIR) + "/DejaVuSans.ttf", false);
    fonts.LoadFontFace(std::string(UIENGINE_BENCH_FONT_DIR) + "/DejaVuSans-Bold.ttf", false);
    context.SetDimensions({1920, 1080});
    doc = context.CreateDocument();
    doc->SetStyleSheetContainer(StyleSheetContainer::parse(kSheet));
    std::string rml = "<div class='page'><div class='tabs'>";
    for (const char* t : {"General", "Controls", "Graphics", "Sound", "Mods", "Online"})
      rml += std::string("<div class='tab'>") + t + "</div>";
    rml += "</div><div class='list'>";
    for (int i = 0; i < 68; ++i) {
      rml += "<div class='row' style='tab-index:auto'><div class='label'>Option number " + std::to_string(i) +
             "<p class='desc'>What this option changes, in a sentence long enough to wrap on narrow screens.</p>"
             "</div><span class='value'>Value " + std::to_string(i * 7) + "</span></div>";
    }
    rml += "</div><div class='buttons'><button>Cancel</button><button>Apply</button></div></div>";
    doc->SetInnerRML(rml);
    doc->Show();
    context.Update();
    count(doc);
  }
  void count(Element* e) {
    ++elements;
    for (int i = 0; i < e->GetNumChildren(true); ++i) count(e->GetChild(i));
  }
};

// Everything is laid out again and all geometry rebuilt; styles stay.
void BM_FullRelayout(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    page.doc->request_layout();
    page.context.Update();
  }
  state.counters["elements"] = page.elements;
  state.counters["layouts"] = benchmark::Counter(double(page.doc->stats().layouts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRelayout)->Unit(benchmark::kMicrosecond);

// Styles recomputed for every element, then a full layout.
void BM_RestyleAndRelayout(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    page.doc->mark_style_dirty(true);
    page.doc->request_layout();
    page.context.Update();
  }
  state.counters["elements"] = page.elements;
}
BENCHMARK(BM_RestyleAndRelayout)->Unit(benchmark::kMicrosecond);

// Hovering a tab: one element restyled, its geometry rebuilt, no layout.
void BM_HoverChange(benchmark::State& state) {
  Page page;
  Element* tab = page.doc->GetChild(0)->GetChild(0)->GetChild(1);
  bool on = false;
  for (auto _ : state) {
    tab->SetPseudoClass("hover", on = !on);
    page.context.Update();
  }
  state.counters["layouts"] = benchmark::Counter(double(page.doc->stats().layouts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMicrosecond);

// Nothing changed: no style, layout or geometry work.
void BM_UnchangedFrame(benchmark::State& state) {
  Page page;
  auto before = page.doc->stats();
  for (auto _ : state) page.context.Update();
  state.counters["new_geometry"] = double(page.doc->stats().geometry_builds - before.geometry_builds);
  state.counters["new_layouts"] = double(page.doc->stats().layouts - before.layouts);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// Flex boxes nested 24 deep, rows in columns in wrapping rows, with percentage bases and
// content-sized minimums: each level measures and lays out its items more than once, and the
// per-pass reuse of boxes and measures must keep the cost growing with the depth, not doubling
// with it. The reference nests plain blocks as deep: the same tree with no flex work.
const char* kNestedFlexSheet = R"(
.r { display: flex; flex-wrap: wrap; flex: 1 1 50%; }
.c { display: flex; flex-direction: column; flex: 0 1 50%; }
.x { display: block; height: 30px; }
)";
const char* kNestedBlockSheet = ".r, .c, .x { display: block; } .x { height: 30px; }";

struct Nested {
  NullRender render;
  FixedFontEngine fonts;
  Context context{"bench", &render, &fonts};
  ElementDocument* doc;
  explicit Nested(const char* sheet) {
    context.SetDimensions({1920, 1080});
    doc = context.CreateDocument();
    doc->SetStyleSheetContainer(StyleSheetContainer::parse(sheet));
    std::string rml;
    for (int i = 0; i < 24; ++i) rml += i % 2 ? "<div class='c'>" : "<div class='r'>";
    rml += "Innermost text that wraps";
    for (int i = 0; i < 24; ++i) rml += "</div><div class='x'>Sibling</div>";
    doc->SetInnerRML(rml);
    doc->Show();
    context.Update();
  }
};

void nested_relayout(benchmark::State& state, const char* sheet) {
  Nested page(sheet);
  for (auto _ : state) {
    page.doc->request_layout();
    page.context.Update();
  }
}

void BM_NestedFlexRelayout(benchmark::State& state) { nested_relayout(state, kNestedFlexSheet); }
BENCHMARK(BM_NestedFlexRelayout)->Unit(benchmark::kMicrosecond);

void BM_NestedFlexRelayoutReference(benchmark::State& state) { nested_relayout(state, kNestedBlockSheet); }
BENCHMARK(BM_NestedFlexRelayoutReference)->Unit(benchmark::kMicrosecond);

// Submitting the cached geometry of the whole page.
void BM_RenderCached(benchmark::State& state) {
  Page page;
  for (auto _ : state) page.context.Render();
  state.counters["triangles"] = benchmark::Counter(double(page.render.triangles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
