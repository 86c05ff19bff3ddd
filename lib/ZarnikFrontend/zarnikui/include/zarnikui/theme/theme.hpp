#pragma once
// The UI theme: the palette of 93 named colours, the eight typography presets and the four
// lengths that every element class and the base style sheet read. Element classes and mods
// name colours and presets by index, so the order of both tables is part of the mod interface.
//
// The tables are program-wide and read at each call (nothing caches an entry); the getters do
// no bound check: callers pass palette indices 0 to 92 and preset indices 0 to 7.
#include <cstdint>

#include "zarnikui/core/color.hpp"

namespace zarnikui::theme {

inline constexpr int32_t color_count = 93;
inline constexpr int32_t typography_count = 8;

// Palette indices the framework itself names.
enum ColorIndex : int32_t {
    Background1 = 0, Background2 = 1, Background3 = 2, BGOverlay = 3, ModalOverlay = 4, BGShadow = 5, Text = 7,
    TextActive = 8, TextDim = 9, TextInactive = 10, TextA50 = 14, TextA80 = 15, Primary = 16, PrimaryL = 17,
    PrimaryD = 18, PrimaryA20 = 20, PrimaryA30 = 21, Secondary = 24, SecondaryL = 25, SecondaryA80 = 31,
    Warning = 32, Danger = 40, Success = 48, Border = 56, BorderSoft = 57, BorderHard = 58, BorderSolid = 59,
    Elevated = 60, ElevatedSoft = 61, ElevatedBorder = 62, ElevatedBorderHard = 63, Transparent = 64, White = 73,
    WhiteA5 = 74, WhiteA30 = 76, WhiteA80 = 78, BW25 = 81, BW50 = 82, Player1 = 85,
};

struct Typography {
    float font_size;       // dp
    float line_height;     // dp
    float letter_spacing;  // dp
    uint16_t font_weight;
    int32_t font_style;    // 0 normal, 1 italic
};

Color* get_color(int32_t index);
const char* color_name(int32_t index);
Typography* get_typography(int32_t index);

// Lengths in dp.
inline constexpr float border_width = 1.1f;
inline constexpr float border_radius_sm = 8.0f;
inline constexpr float border_radius_md = 12.0f;
inline constexpr float border_radius_lg = 16.0f;

} // namespace zarnikui::theme

namespace zarnikui {

// The focus colour of focusable elements: a triangle wave over `period_ms` from "SecondaryL"
// (at the start of each period) to "Secondary" (at its middle) and back, on the runtime's
// clock. Every caller passes 750; a period of 0 counts as 1.
Color pulse_theme_color(uint32_t period_ms);
// Per channel a + t (b - a) with std::lerp's exactness, truncated and clamped to 0-255.
Color lerp_color(Color a, Color b, float t);

} // namespace zarnikui
