// The built-in scaler: shapes it must leave as a plain enlargement, edges it must smooth without
// inventing colours, alpha, odd sizes, and golden pictures of a few small drawings (written with
// VESSIK_UPDATE_GOLDENS set instead of compared; review them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "vessik/upscale/codecs.hpp"
#include "vessik/upscale/hqx.hpp"

namespace vessik::upscale {
namespace {

using Rgba = std::array<uint8_t, 4>;
constexpr Rgba kInk{20, 30, 160, 255}, kPaper{240, 220, 90, 255}, kClear{0, 255, 0, 0};

Image draw(uint32_t w, uint32_t h, const std::function<Rgba(uint32_t, uint32_t)>& pixel) {
    Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            Rgba p = pixel(x, y);
            std::copy(p.begin(), p.end(), &image.rgba[(size_t(y) * w + x) * 4]);
        }
    }
    return image;
}

Image nearest(const Image& src, uint32_t f) {
    return draw(src.width * f, src.height * f, [&](uint32_t x, uint32_t y) {
        Rgba p;
        std::copy_n(&src.rgba[(size_t(y / f) * src.width + x / f) * 4], 4, p.begin());
        return p;
    });
}

std::set<Rgba> colours(const Image& image) {
    std::set<Rgba> set;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        set.insert({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]});
    }
    return set;
}

Image staircase(const Rgba& below, const Rgba& above) {
    return draw(8, 8, [&](uint32_t x, uint32_t y) { return x < y ? below : above; });
}

TEST(HqxTest, ShapesWithoutDiagonalEdgesStayAPlainEnlargement) {
    struct Case {
        const char* name;
        Image picture;
    };
    const Case cases[] = {
        {"flat", draw(5, 3, [](uint32_t, uint32_t) { return kInk; })},
        {"checkerboard", draw(6, 6, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? kInk : kPaper; })},
        {"dot", draw(5, 5, [](uint32_t x, uint32_t y) { return x == 2 && y == 2 ? kInk : kPaper; })},
        {"line with ends", draw(7, 5, [](uint32_t x, uint32_t y) { return y == 2 && x > 1 && x < 5 ? kInk : kPaper; })},
        {"square", draw(8, 8, [](uint32_t x, uint32_t y) { return x > 1 && x < 6 && y > 2 && y < 7 ? kInk : kPaper; })},
        {"1x1", draw(1, 1, [](uint32_t, uint32_t) { return kPaper; })},
    };
    for (const Case& c : cases) {
        for (uint32_t f : {2u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(f));
            Image out = hqx_scale(c.picture, f);
            EXPECT_EQ(out.width, c.picture.width * f);
            EXPECT_EQ(out.height, c.picture.height * f);
            EXPECT_EQ(out.rgba, nearest(c.picture, f).rgba);
        }
    }
}

TEST(HqxTest, DiagonalEdgeIsSmoothedWithColoursBetweenItsTwo) {
    const Image stairs = staircase(kInk, kPaper);
    for (uint32_t f : {2u, 4u}) {
        SCOPED_TRACE(f);
        Image out = hqx_scale(stairs, f);
        std::set<Rgba> seen = colours(out);
        EXPECT_GT(seen.size(), 2u) << "no blend along the edge";
        for (const Rgba& c : seen) {
            for (int ch = 0; ch < 4; ch++) {
                EXPECT_GE(c[ch], std::min(kInk[ch], kPaper[ch]));
                EXPECT_LE(c[ch], std::max(kInk[ch], kPaper[ch]));
            }
        }
        // Away from the edge the picture is untouched, and the scaler treats both axes alike:
        // scaling the mirrored drawing gives the mirrored result.
        EXPECT_TRUE(std::equal(kPaper.begin(), kPaper.end(), out.rgba.begin() + (out.width - 1) * 4));
        Image mirrored = hqx_scale(draw(8, 8, [](uint32_t x, uint32_t y) { return y < x ? kInk : kPaper; }), f);
        for (uint32_t y = 0; y < out.height; y++) {
            for (uint32_t x = 0; x < out.width; x++) {
                ASSERT_TRUE(std::equal(&out.rgba[(size_t(y) * out.width + x) * 4],
                                       &out.rgba[(size_t(y) * out.width + x) * 4 + 4],
                                       &mirrored.rgba[(size_t(x) * out.width + y) * 4]))
                    << x << "," << y;
            }
        }
    }
}

TEST(HqxTest, TransparentColourNeverShowsAndAlphaIsBlended) {
    // Opaque ink over transparent pixels whose colour is a green that must not leak in.
    Image out = hqx_scale(staircase(kInk, kClear), 4);
    bool soft = false;
    for (const Rgba& c : colours(out)) {
        soft |= c[3] > 0 && c[3] < 255;
        if (c[3] > 0) {
            EXPECT_EQ(c[1], kInk[1]);
        }
    }
    EXPECT_TRUE(soft);
    // Transparent pixels of different colours count as alike: nothing to smooth between them.
    Image clear = draw(4, 4, [](uint32_t x, uint32_t y) { return Rgba{uint8_t(x * 60), uint8_t(y * 60), 0, 0}; });
    EXPECT_EQ(hqx_scale(clear, 2).rgba, nearest(clear, 2).rgba);
}

TEST(HqxTest, SizesAndFactors) {
    const Image odd = draw(3, 5, [](uint32_t x, uint32_t y) { return x == y ? kInk : kPaper; });
    struct Case {
        uint32_t factor, scale;
    };
    for (Case c : {Case{2, 2}, Case{4, 4}, Case{3, 2}, Case{1, 2}, Case{8, 2}}) {
        SCOPED_TRACE(c.factor);
        Image out = hqx_scale(odd, c.factor);
        EXPECT_EQ(out.width, 3 * c.scale);
        EXPECT_EQ(out.height, 5 * c.scale);
        EXPECT_EQ(out.rgba.size(), size_t(out.width) * out.height * 4);
    }
    EXPECT_EQ(hqx_scale(odd, 3).rgba, hqx_scale(odd, 2).rgba);
    EXPECT_TRUE(hqx_scale(Image{}, 2).rgba.empty());
    EXPECT_EQ(hqx_scale(Image{}, 4).width, 0u);
}

// Small drawings whose scaled forms are kept as golden pictures.
std::vector<std::pair<std::string, Image>> golden_drawings() {
    return {
        {"stairs", staircase(kInk, kPaper)},
        {"disc", draw(12, 12,
                      [](uint32_t x, uint32_t y) {
                          int dx = int(x) * 2 - 11, dy = int(y) * 2 - 11;
                          return dx * dx + dy * dy < 90 ? kInk : kClear;
                      })},
        {"glyph", draw(7, 9,
                       [](uint32_t x, uint32_t y) {
                           static const char* rows[] = {"...#...", "..#.#..", "..#.#..", ".#...#.", ".#...#.",
                                                        ".#####.", "#.....#", "#.....#", "#.....#"};
                           return rows[y][x] == '#' ? kInk : kPaper;
                       })},
        {"diagonal_line", draw(9, 9, [](uint32_t x, uint32_t y) { return x == y ? kInk : kPaper; })},
    };
}

TEST(HqxTest, GoldenPictures) {
    const std::filesystem::path folder = UPSCALE_GOLDEN_DIR;
    const bool update = std::getenv("VESSIK_UPDATE_GOLDENS") != nullptr;
    for (const auto& [name, picture] : golden_drawings()) {
        for (uint32_t f : {2u, 4u}) {
            const std::filesystem::path path = folder / ("hqx_" + name + "_" + std::to_string(f) + "x.png");
            SCOPED_TRACE(path.string());
            Image out = hqx_scale(picture, f);
            if (update) {
                ASSERT_TRUE(write_png(path, out));
            }
            std::string check = "pngcheck -q '" + path.string() + "' >/dev/null";
            EXPECT_EQ(std::system(check.c_str()), 0) << "pngcheck refused the file (is it installed?)";
            Image golden;
            ASSERT_TRUE(load_image_file(path, golden)) << "no golden picture";
            EXPECT_EQ(golden.width, out.width);
            EXPECT_EQ(golden.height, out.height);
            EXPECT_TRUE(golden.rgba == out.rgba) << "scaled picture differs from its golden";
        }
    }
}

} // namespace
} // namespace vessik::upscale
