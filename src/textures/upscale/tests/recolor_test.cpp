// Recolour plans: an unchanged colouring changes nothing, a changed one carries the upscale's
// detail onto the new colours, and the plan's bands cover every row once.
#include <gtest/gtest.h>

#include "vessik/upscale/recolor.hpp"
#include "vessik/upscale/scale_edges.hpp"

namespace vessik::upscale {
namespace {

Image checker(uint32_t w, uint32_t h, uint8_t a, uint8_t b) {
    Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint8_t v = (x + y) % 2 == 0 ? a : b;
            uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            p[0] = v, p[1] = uint8_t(v / 2), p[2] = uint8_t(255 - v), p[3] = 255;
        }
    }
    return image;
}

// A 2x enlargement with a little detail of its own, as a scaler might give.
Image upscale2(const Image& src) {
    Image out{src.width * 2, src.height * 2, std::vector<uint8_t>(size_t(src.width) * src.height * 16)};
    for (uint32_t y = 0; y < out.height; y++) {
        for (uint32_t x = 0; x < out.width; x++) {
            for (int c = 0; c < 4; c++) {
                int v = src.rgba[((y / 2) * src.width + x / 2) * 4 + c] + (c < 3 && (x + y) % 2 ? 3 : 0);
                out.rgba[(size_t(y) * out.width + x) * 4 + c] = uint8_t(std::min(v, 255));
            }
        }
    }
    return out;
}

TEST(RecolorTest, PlansAndTheirUse) {
    Image flat = checker(4, 4, 90, 90);
    RecolorPlan flatPlan = build_recolor_plan(upscale2(flat), flat, kEdgeWrap, kEdgeWrap, 1);
    for (const RecolorEntry& e : flatPlan.entries) {
        EXPECT_EQ(e.k, 4);
        EXPECT_EQ(e.l, 4);
        EXPECT_EQ(e.t, 0.0f);
    }

    Image old = checker(8, 8, 40, 200);
    Image up = upscale2(old);
    RecolorPlan plan = build_recolor_plan(up, old, kEdgeMirror, kEdgeClamp, 1);
    EXPECT_EQ(apply_recolor_plan(plan, up, old, old, kEdgeMirror, kEdgeClamp, false).rgba, up.rgba);
    EXPECT_EQ(apply_recolor_plan(plan, upscale2(checker(4, 8, 1, 2)), old, checker(8, 8, 1, 2), 0, 0, false).width,
              8u); // a plan for another size leaves the picture as it is

    // The new colouring of the same design: its plain enlargement comes back, detail kept.
    Image recoloured = checker(8, 8, 100, 150);
    for (bool luma : {false, true}) {
        Image got = apply_recolor_plan(plan, up, old, recoloured, kEdgeMirror, kEdgeClamp, luma);
        Image want = upscale2(recoloured);
        ASSERT_EQ(got.rgba.size(), want.rgba.size());
        int worst = 0;
        for (size_t i = 0; i < got.rgba.size(); i++) {
            worst = std::max(worst, std::abs(int(got.rgba[i]) - int(want.rgba[i])));
        }
        EXPECT_LE(worst, 8) << "luma " << luma;
    }
    EXPECT_EQ(recolor(up, old, recoloured, kEdgeMirror, kEdgeClamp, false).rgba,
              apply_recolor_plan(plan, up, old, recoloured, kEdgeMirror, kEdgeClamp, false).rgba);

    // A change in alpha alone still recolours: the alpha follows the new source.
    Image faded = old;
    for (size_t i = 3; i < faded.rgba.size(); i += 4) {
        faded.rgba[i] = 55;
    }
    Image got = apply_recolor_plan(plan, up, old, faded, kEdgeMirror, kEdgeClamp, false);
    EXPECT_EQ(got.rgba[3], 55);

    // Bands over 8 threads give the same plan as one thread.
    Image tall = checker(8, 32, 10, 240);
    Image tallUp = upscale2(tall);
    RecolorPlan one = build_recolor_plan(tallUp, tall, 0, 0, 1), many = build_recolor_plan(tallUp, tall, 0, 0, 8);
    ASSERT_EQ(one.entries.size(), many.entries.size());
    for (size_t i = 0; i < one.entries.size(); i++) {
        EXPECT_EQ(one.entries[i].k, many.entries[i].k);
        EXPECT_EQ(one.entries[i].l, many.entries[i].l);
        EXPECT_EQ(one.entries[i].t, many.entries[i].t);
        EXPECT_EQ(one.entries[i].x, many.entries[i].x);
    }
}

TEST(RecolorTest, GainAndChromaLimits) {
    // A black old colouring turned grey 60: gain (60 + 16) / 16 is capped at 4.
    Image black{1, 1, {0, 0, 0, 255}}, white{1, 1, {60, 60, 60, 255}};
    Image up{2, 2, std::vector<uint8_t>(16, 0)};
    for (size_t i = 0; i < 16; i += 4) {
        up.rgba[i] = 10, up.rgba[i + 3] = 255;
    }
    Image got = recolor(up, black, white, kEdgeClamp, kEdgeClamp, false);
    EXPECT_EQ(got.rgba[0], 100); // detail 10 * 4 + 60
    EXPECT_EQ(got.rgba[1], 60);

    Image grey{2, 2, std::vector<uint8_t>(16, 128)};
    Image tinted{4, 4, std::vector<uint8_t>(64)};
    for (size_t i = 0; i < 64; i += 4) {
        tinted.rgba[i] = 200, tinted.rgba[i + 1] = 100, tinted.rgba[i + 2] = 100, tinted.rgba[i + 3] = 7;
    }
    clamp_chroma(tinted, grey, kEdgeWrap, kEdgeWrap);
    // Y = 0.114*100 + 0.299*200 + 0.587*100 = 129.9: each channel within 3 of it, alpha kept.
    EXPECT_EQ(tinted.rgba[0], 133);
    EXPECT_EQ(tinted.rgba[1], 127);
    EXPECT_EQ(tinted.rgba[2], 127);
    EXPECT_EQ(tinted.rgba[3], 7);
}

} // namespace
} // namespace vessik::upscale
