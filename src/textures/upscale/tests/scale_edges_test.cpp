// Edge padding, margin cropping, alpha repair and the round-trip check around any scaler.
#include <gtest/gtest.h>

#include "vessik/upscale/scale_edges.hpp"

namespace vessik::upscale {
namespace {

Image filled(uint32_t w, uint32_t h, uint8_t alpha = 255) {
    Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < image.rgba.size(); i++) {
        image.rgba[i] = i % 4 == 3 ? alpha : uint8_t(i * 7);
    }
    return image;
}

TEST(ScaleEdgesTest, PaddingRepeatsByMode) {
    Image row{2, 1, {'a', 0, 0, 0, 'b', 0, 0, 0}};
    struct Case {
        uint32_t mode;
        std::string want;
    };
    for (const Case& c : {Case{kEdgeWrap, "ababab"}, Case{kEdgeMirror, "baabba"}, Case{kEdgeClamp, "aaabbb"},
                          Case{7, "ababab"}}) {
        SCOPED_TRACE(c.mode);
        Image padded = pad_image(row, 2, c.mode, kEdgeClamp);
        ASSERT_EQ(padded.width, 6u);
        ASSERT_EQ(padded.height, 5u);
        for (uint32_t y = 0; y < 5; y++) {
            std::string got;
            for (uint32_t x = 0; x < 6; x++) {
                got += char(padded.rgba[(y * 6 + x) * 4]);
            }
            EXPECT_EQ(got, c.want);
        }
    }
}

TEST(ScaleEdgesTest, CropMargin) {
    Image big = filled(40, 24);
    Image source = filled(6, 2);
    Image cropped = crop_margin(big, source, 2); // P 10, Q 6, factor 4
    ASSERT_EQ(cropped.width, 24u);
    ASSERT_EQ(cropped.height, 8u);
    EXPECT_EQ(cropped.rgba[0], big.rgba[(8 * 40 + 8) * 4]);
    EXPECT_EQ(cropped.rgba.back(), big.rgba[((8 + 7) * 40 + 8 + 23) * 4 + 3]);
    Image whole = filled(12, 4);
    EXPECT_EQ(crop_margin(whole, source, 2).rgba, whole.rgba); // no margin fits: a plain 2x
    EXPECT_EQ(crop_margin(filled(13, 4), source, 2).width, 0u);
    EXPECT_EQ(crop_margin(filled(12, 6), source, 0).width, 0u); // factors differ
}

TEST(ScaleEdgesTest, RestoreAlpha) {
    // A source of hard alpha makes soft scaled edges hard.
    Image hard{2, 1, {0, 0, 0, 0, 0, 0, 0, 255}};
    Image soft{4, 1, {0, 0, 0, 10, 0, 0, 0, 127, 0, 0, 0, 128, 0, 0, 0, 250}};
    restore_alpha(soft, hard);
    EXPECT_EQ(soft.rgba, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255}));
    // An opaque source makes the result opaque.
    Image opaque = filled(2, 1);
    Image holes{2, 1, {1, 2, 3, 0, 4, 5, 6, 9}};
    restore_alpha(holes, opaque);
    EXPECT_EQ(holes.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    // Alpha the scaler dropped comes back from the source, colours kept.
    Image halfClear = filled(1, 1, 100);
    Image dropped{2, 2, {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}};
    restore_alpha(dropped, halfClear);
    EXPECT_EQ(dropped.rgba, (std::vector<uint8_t>{1, 1, 1, 100, 2, 2, 2, 100, 3, 3, 3, 100, 4, 4, 4, 100}));
}

TEST(ScaleEdgesTest, MatchesSource) {
    Image source = filled(2, 2);
    EXPECT_TRUE(matches_source(source, source));
    EXPECT_FALSE(matches_source(filled(3, 2), source));
    Image doubled{4, 4, std::vector<uint8_t>(64)};
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 4; x++) {
            for (int c = 0; c < 4; c++) {
                doubled.rgba[(y * 4 + x) * 4 + c] = source.rgba[((y / 2) * 2 + x / 2) * 4 + c];
            }
        }
    }
    EXPECT_TRUE(matches_source(doubled, source));
    Image off = doubled;
    for (size_t i = 0; i < off.rgba.size(); i += 4) {
        off.rgba[i] = uint8_t(off.rgba[i] + 80);
    }
    EXPECT_FALSE(matches_source(off, source)); // mean error over R, G, B above 24
    EXPECT_TRUE(matches_source(off, filled(2, 2, 0))); // nothing visible to compare
}

} // namespace
} // namespace vessik::upscale
