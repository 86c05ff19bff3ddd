// text_draw of one 40-character line in a two-page font, through its native, against a plain host
// loop that emits the same glyph rectangles (page search, advance, clip, three commands each)
// from host copies of the font into a host buffer (target: at most 3x the host loop). The native
// also sets its render state and colours on every draw, as the game's routine does.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "gamecode/main_a/draw_2d.hpp"
#include "gamecode/main_b/text.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

namespace {

using gamecode::testing::GameMemory;
namespace t = gamecode::text;
namespace d = gamecode::draw_2d;

constexpr char line[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY ";
static_assert(sizeof line == 41);

struct HostGlyph {
    int16_t x0, y0, x1, y1;
};
struct HostPage {
    uint16_t first, last;
    std::vector<HostGlyph> glyphs;
};

struct Fixture {
    GameMemory mem{gamecode::testing::game_memory()};
    uint32_t text = 0, list = 0;
    std::vector<HostPage> pages;

    Fixture() {
        gamecode::testing::clear_game_memory(mem.rdram());
        // Page 0: capitals, page 1: small letters, 8 pixels a cell in a 256 x 16 image. The line
        // takes its glyphs from page 0, which stays loaded from one draw to the next.
        gamecode::testing::FontSpec font;
        font.height_a = 10;
        font.space_advance = 5;
        font.spacing = 1;
        for (uint16_t first : {uint16_t(0x41), uint16_t(0x61)}) {
            gamecode::testing::FontPageSpec page{first, uint16_t(first + 25), 256, 16, {}};
            HostPage host{page.first, page.last, {}};
            for (int16_t i = 0; i < 26; ++i) {
                int16_t width = int16_t(5 + i % 3);
                page.glyphs.push_back({int16_t(8 * i), 0, int16_t(8 * i + width), 11});
                host.glyphs.push_back({int16_t(8 * i), 0, int16_t(8 * i + width), 11});
            }
            font.pages.push_back(page);
            pages.push_back(host);
        }
        gamecode::testing::write_font(mem, 0, font);
        mem.put_u8(t::letter_spacing, 1);
        mem.put_u32(t::render_flags, 1);
        mem.put_bytes(t::colors, {230, 230, 230, 255, 60, 60, 60, 255});
        text = mem.new_text(line);
        list = mem.alloc(0x4000);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_TextDraw(benchmark::State& state) {
    Fixture& f = fixture();
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    for (auto _ : state) {
        f.mem.put_u32(d::display_list_head, f.list);
        ozarur::set_gpr32(ctx, ozarur::reg::sp, 0x80FF0000u);
        ozarur::set_gpr32(ctx, ozarur::reg::a0, 8);
        ozarur::set_gpr32(ctx, ozarur::reg::a1, 100);
        ozarur::set_gpr32(ctx, ozarur::reg::a2, f.text);
        text_draw_800734E0(f.mem.rdram(), &ctx);
        benchmark::DoNotOptimize(f.mem.u32(d::display_list_head));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 40);
}
BENCHMARK(BM_TextDraw);

// The same glyph rectangles from host arrays: one-cycle texture rectangles clipped to the screen.
void BM_TextDrawReference(benchmark::State& state) {
    Fixture& f = fixture();
    std::array<uint32_t, 2 * 3 * 40> out{};
    for (auto _ : state) {
        const char* s = line;
        benchmark::DoNotOptimize(s);
        size_t n = 0;
        int32_t x = 8, y = 100;
        for (; *s != 0; ++s) {
            uint16_t code = uint8_t(*s);
            if (code == ' ') {
                x += 5;
                continue;
            }
            const HostGlyph* g = nullptr;
            for (const HostPage& p : f.pages) {
                if (code < p.first) break;
                if (code <= p.last) {
                    g = &p.glyphs[code - p.first];
                    break;
                }
            }
            if (g == nullptr || g->y1 == 0) {
                x += 5;
                continue;
            }
            int32_t x1 = x + g->x1 - g->x0, y1 = y + g->y1 - g->y0;
            if (x1 <= 319 && y1 <= 239 && x >= 0 && y >= 0) {
                out[n++] = 0xE4000000u | ((uint32_t(x1 + 1) << 2) & 0xFFF) << 12 | ((uint32_t(y1 + 1) << 2) & 0xFFC);
                out[n++] = (uint32_t(x) & 0x3FF) << 14 | ((uint32_t(y) << 2) & 0xFFC);
                out[n++] = 0xE1000000u;
                out[n++] = uint32_t(g->x0) << 21 | ((uint32_t(g->y0) << 5) & 0xFFFF);
                out[n++] = 0xF1000000u;
                out[n++] = 0x04000400u;
            }
            x += g->x1 - g->x0 + 1 + 1;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 40);
}
BENCHMARK(BM_TextDrawReference);

} // namespace
