#include "zarnikui/theme/theme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ozarur/clock.hpp"

namespace zarnikui {
namespace {

// The palette names as the mod interface knows them, in index order.
const std::vector<std::string> palette_names = {
    "Background1", "Background2", "Background3", "BGOverlay", "ModalOverlay", "BGShadow", "BGShadow2", "Text",
    "TextActive", "TextDim", "TextInactive", "TextA5", "TextA20", "TextA30", "TextA50", "TextA80", "Primary",
    "PrimaryL", "PrimaryD", "PrimaryA5", "PrimaryA20", "PrimaryA30", "PrimaryA50", "PrimaryA80", "Secondary",
    "SecondaryL", "SecondaryD", "SecondaryA5", "SecondaryA20", "SecondaryA30", "SecondaryA50", "SecondaryA80",
    "Warning", "WarningL", "WarningD", "WarningA5", "WarningA20", "WarningA30", "WarningA50", "WarningA80",
    "Danger", "DangerL", "DangerD", "DangerA5", "DangerA20", "DangerA30", "DangerA50", "DangerA80", "Success",
    "SuccessL", "SuccessD", "SuccessA5", "SuccessA20", "SuccessA30", "SuccessA50", "SuccessA80", "Border",
    "BorderSoft", "BorderHard", "BorderSolid", "Elevated", "ElevatedSoft", "ElevatedBorder", "ElevatedBorderHard",
    "Transparent", "A", "AL", "AD", "AA5", "AA20", "AA30", "AA50", "AA80", "White", "WhiteA5", "WhiteA20",
    "WhiteA30", "WhiteA50", "WhiteA80", "BW05", "BW10", "BW25", "BW50", "BW75", "BW90", "Player1", "Player2",
    "Player3", "Player4", "Player5", "Player6", "Player7", "Player8",
};

TEST(Theme, PaletteNamesAndColoursInInterfaceOrder) {
    ASSERT_EQ(palette_names.size(), size_t(theme::color_count));
    for (int32_t i = 0; i < theme::color_count; ++i) EXPECT_EQ(theme::color_name(i), palette_names[i]) << i;
    struct Case {
        int32_t index;
        Color colour;
    };
    const Case cases[] = {
        {0, {2, 7, 18, 255}},       {4, {2, 7, 18, 229}},      {10, {255, 255, 255, 153}},
        {11, {242, 242, 242, 13}},  {15, {242, 242, 242, 204}}, {16, {29, 93, 226, 255}},
        {18, {0, 38, 117, 255}},    {19, {29, 93, 226, 13}},    {23, {29, 93, 226, 204}},
        {25, {255, 215, 148, 255}}, {34, {197, 163, 2, 255}},   {45, {255, 53, 31, 77}},
        {54, {40, 238, 32, 128}},   {59, {255, 255, 255, 153}}, {63, {182, 194, 221, 255}},
        {64, {0, 0, 0, 0}},         {67, {32, 32, 172, 255}},   {72, {51, 51, 255, 204}},
        {73, {255, 255, 255, 255}}, {76, {255, 255, 255, 77}},  {79, {13, 13, 13, 255}},
        {84, {229, 229, 229, 255}}, {85, {0, 185, 253, 255}},   {92, {255, 186, 118, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(*theme::get_color(c.index), c.colour) << c.index;
    // The getter hands out the entry itself, not a copy.
    EXPECT_EQ(theme::get_color(7), theme::get_color(7));
}

TEST(Theme, TypographyPresets) {
    struct Case {
        float size, line_height, spacing;
        uint16_t weight;
    };
    const Case presets[8] = {{68, 68, 4.76f, 700}, {52, 52, 3.64f, 700}, {36, 36, 2.52f, 700},
                             {36, 36, 3.96f, 700}, {28, 28, 3.08f, 700}, {20, 20, 2.8f, 700},
                             {18, 18, 2.52f, 400}, {20, 20, 0, 400}};
    for (int32_t i = 0; i < theme::typography_count; ++i) {
        const theme::Typography& t = *theme::get_typography(i);
        EXPECT_EQ(t.font_size, presets[i].size) << i;
        EXPECT_EQ(t.line_height, presets[i].line_height) << i;
        EXPECT_EQ(t.letter_spacing, presets[i].spacing) << i;
        EXPECT_EQ(t.font_weight, presets[i].weight) << i;
        EXPECT_EQ(t.font_style, 0) << i;
    }
}

TEST(Theme, PulseSwingsFromSecondaryLightToSecondaryAndBack) {
    const Color light = *theme::get_color(theme::SecondaryL);
    const Color base = *theme::get_color(theme::Secondary);
    ozarur::enable_turbo_time();
    // Start of a period: the light colour; its middle: the base colour.
    ozarur::set_virtual_time_us(750'000ull * 4000);
    EXPECT_EQ(pulse_theme_color(750), light);
    ozarur::set_virtual_time_us(750'000ull * 4000 + 375'000);
    EXPECT_EQ(pulse_theme_color(750), base);
    for (uint64_t ms = 0; ms < 750; ms += 25) {
        ozarur::set_virtual_time_us(750'000ull * 4000 + ms * 1000);
        Color c = pulse_theme_color(750);
        EXPECT_TRUE(c.r >= base.r && c.r <= light.r && c.g >= base.g && c.g <= light.g && c.b >= base.b &&
                    c.b <= light.b)
            << ms;
    }
    ozarur::set_virtual_time_us(123'456);
    EXPECT_NO_FATAL_FAILURE(pulse_theme_color(0));  // a zero period counts as one millisecond
    ozarur::reset_clock_for_tests();

    // The blend is exact at both ends and truncates between them.
    EXPECT_EQ(lerp_color({0, 100, 255, 10}, {255, 200, 0, 20}, 0.0f), (Color{0, 100, 255, 10}));
    EXPECT_EQ(lerp_color({0, 100, 255, 10}, {255, 200, 0, 20}, 1.0f), (Color{255, 200, 0, 20}));
    EXPECT_EQ(lerp_color({0, 100, 255, 10}, {255, 200, 0, 20}, 0.5f), (Color{127, 150, 127, 15}));
}

} // namespace
} // namespace zarnikui
