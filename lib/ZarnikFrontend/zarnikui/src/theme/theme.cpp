#include "zarnikui/theme/theme.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ozarur/clock.hpp"

namespace zarnikui::theme {

namespace {

struct Entry {
    const char* name;
    Color color;
};

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }
constexpr Color with_alpha(Color c, uint8_t a) { return {c.r, c.g, c.b, a}; }

// The five alphas of a family's "A5" to "A80" entries.
constexpr uint8_t family_alphas[5] = {13, 51, 77, 128, 204};

struct Palette {
    std::array<Entry, color_count> entries{};
    int32_t next = 0;

    void add(const char* name, Color c) { entries[next++] = {name, c}; }
    // The base colour, its light and dark forms, then the base with the five alphas.
    void family(const char* const names[8], Color base, Color light, Color dark) {
        add(names[0], base);
        add(names[1], light);
        add(names[2], dark);
        for (int i = 0; i < 5; ++i) add(names[3 + i], with_alpha(base, family_alphas[i]));
    }
};

Palette make_palette() {
    Palette p;
    p.add("Background1", rgb(2, 7, 18));
    p.add("Background2", rgb(7, 15, 34));
    p.add("Background3", rgb(18, 24, 38));
    p.add("BGOverlay", rgb(182, 194, 221, 26));
    p.add("ModalOverlay", rgb(2, 7, 18, 229));
    p.add("BGShadow", rgb(0, 0, 0, 89));
    p.add("BGShadow2", rgb(2, 7, 18, 184));
    p.add("Text", rgb(242, 242, 242));
    p.add("TextActive", rgb(245, 245, 245));
    p.add("TextDim", rgb(204, 204, 204));
    p.add("TextInactive", rgb(255, 255, 255, 153));
    const char* const text_alphas[5] = {"TextA5", "TextA20", "TextA30", "TextA50", "TextA80"};
    for (int i = 0; i < 5; ++i) p.add(text_alphas[i], rgb(242, 242, 242, family_alphas[i]));
    static const char* const primary[8] = {"Primary", "PrimaryL", "PrimaryD", "PrimaryA5",
                                           "PrimaryA20", "PrimaryA30", "PrimaryA50", "PrimaryA80"};
    p.family(primary, rgb(29, 93, 226), rgb(167, 191, 241), rgb(0, 38, 117));
    static const char* const secondary[8] = {"Secondary", "SecondaryL", "SecondaryD", "SecondaryA5",
                                             "SecondaryA20", "SecondaryA30", "SecondaryA50", "SecondaryA80"};
    p.family(secondary, rgb(247, 158, 8), rgb(255, 215, 148), rgb(224, 141, 0));
    static const char* const warning[8] = {"Warning", "WarningL", "WarningD", "WarningA5",
                                           "WarningA20", "WarningA30", "WarningA50", "WarningA80"};
    p.family(warning, rgb(255, 254, 0), rgb(255, 254, 143), rgb(197, 163, 2));
    static const char* const danger[8] = {"Danger", "DangerL", "DangerD", "DangerA5",
                                          "DangerA20", "DangerA30", "DangerA50", "DangerA80"};
    p.family(danger, rgb(255, 53, 31), rgb(255, 149, 138), rgb(163, 16, 0));
    static const char* const success[8] = {"Success", "SuccessL", "SuccessD", "SuccessA5",
                                           "SuccessA20", "SuccessA30", "SuccessA50", "SuccessA80"};
    p.family(success, rgb(40, 238, 32), rgb(155, 247, 151), rgb(18, 157, 12));
    p.add("Border", rgb(255, 255, 255, 51));
    p.add("BorderSoft", rgb(255, 255, 255, 26));
    p.add("BorderHard", rgb(255, 255, 255, 77));
    p.add("BorderSolid", rgb(255, 255, 255, 153));
    p.add("Elevated", rgb(182, 194, 221, 26));
    p.add("ElevatedSoft", rgb(182, 194, 221, 13));
    p.add("ElevatedBorder", rgb(182, 194, 221, 204));
    p.add("ElevatedBorderHard", rgb(182, 194, 221, 255));
    p.add("Transparent", rgb(0, 0, 0, 0));
    static const char* const a_family[8] = {"A", "AL", "AD", "AA5", "AA20", "AA30", "AA50", "AA80"};
    p.family(a_family, rgb(51, 51, 255), rgb(178, 178, 255), rgb(32, 32, 172));
    p.add("White", rgb(255, 255, 255));
    const char* const white_alphas[5] = {"WhiteA5", "WhiteA20", "WhiteA30", "WhiteA50", "WhiteA80"};
    for (int i = 0; i < 5; ++i) p.add(white_alphas[i], rgb(255, 255, 255, family_alphas[i]));
    const char* const greys[6] = {"BW05", "BW10", "BW25", "BW50", "BW75", "BW90"};
    const uint8_t grey_levels[6] = {13, 26, 64, 128, 191, 229};
    for (int i = 0; i < 6; ++i) p.add(greys[i], rgb(grey_levels[i], grey_levels[i], grey_levels[i]));
    p.add("Player1", rgb(0, 185, 253));
    p.add("Player2", rgb(253, 76, 0));
    p.add("Player3", rgb(253, 194, 0));
    p.add("Player4", rgb(147, 253, 0));
    p.add("Player5", rgb(0, 253, 164));
    p.add("Player6", rgb(253, 0, 189));
    p.add("Player7", rgb(140, 74, 255));
    p.add("Player8", rgb(255, 186, 118));
    return p;
}

Palette& palette() {
    static Palette instance = make_palette();
    return instance;
}

Typography typography[typography_count] = {
    {68, 68, 4.76f, 700, 0}, {52, 52, 3.64f, 700, 0}, {36, 36, 2.52f, 700, 0}, {36, 36, 3.96f, 700, 0},
    {28, 28, 3.08f, 700, 0}, {20, 20, 2.8f, 700, 0},  {18, 18, 2.52f, 400, 0}, {20, 20, 0, 400, 0},
};

} // namespace

Color* get_color(int32_t index) { return &palette().entries[std::size_t(index)].color; }

const char* color_name(int32_t index) { return palette().entries[std::size_t(index)].name; }

Typography* get_typography(int32_t index) { return &typography[index]; }

} // namespace zarnikui::theme

namespace zarnikui {

Color lerp_color(Color a, Color b, float t) {
    auto channel = [t](uint8_t x, uint8_t y) {
        float v = std::lerp(float(x), float(y), t);
        return uint8_t(std::clamp(std::trunc(v), 0.0f, 255.0f));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

Color pulse_theme_color(uint32_t period_ms) {
    uint64_t period = period_ms == 0 ? 1 : period_ms;
    int64_t ms = int64_t(ozarur::current_time_ns()) / 1'000'000;
    uint64_t r = uint64_t(ms) % period;
    float t = std::fabs(2.0f * float(r) / float(period) - 1.0f);
    return lerp_color(*theme::get_color(theme::Secondary), *theme::get_color(theme::SecondaryL), t);
}

} // namespace zarnikui
