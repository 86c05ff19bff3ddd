#include "zarnikui/core/color_parser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui_fixture.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {
namespace {

using uiengine::Colourb;

std::optional<Colourb> parse(const std::string& text) {
    PropertyParserColorHack parser;
    uiengine::Property p;
    if (!parser.ParseValue(p, text, {})) return std::nullopt;
    EXPECT_EQ(p.unit, uiengine::Unit::COLOUR);
    return std::get<Colourb>(p.value);
}

Colourb palette(int32_t index) {
    const Color& c = *theme::get_color(index);
    return {c.r, c.g, c.b, c.a};
}

TEST(ColorParser, FormsAndThemeNames) {
    struct Case {
        const char* text;
        std::optional<Colourb> colour;
    };
    const Case cases[] = {
        {"PrimaryL", palette(theme::PrimaryL)},
        {"primaryl", palette(theme::PrimaryL)},
        {"PRIMARYL", palette(theme::PrimaryL)},
        {"Primary L", std::nullopt},
        {"rgba(255, 0, 0, 0.5)", Colourb{255, 0, 0, 127}},
        {"rgba(255, 0, 0, 50%)", Colourb{255, 0, 0, 127}},
        {"rgba(255, 0, 0, 128)", Colourb{255, 0, 0, 255}},  // 128 of 1 is clamped
        {"rgb(300, -5, 50%)", Colourb{255, 0, 127, 255}},
        {"rgb(1, 2)", std::nullopt},
        {"rgba(1, 2, 3)", std::nullopt},
        {"rgb 1, 2, 3", std::nullopt},
        {"rgba(1, 2, 3, nan)", Colourb{1, 2, 3, 0}},
        {"rgb(99999999999999999999, 2e5, 1e30%)", Colourb{255, 2, 255, 255}},
        {"#F80", Colourb{255, 136, 0, 255}},
        {"#ff880080", Colourb{255, 136, 0, 128}},
        {"#ff88", Colourb{255, 255, 136, 136}},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"transparent", Colourb{0, 0, 0, 0}},
        {"White", palette(theme::White)},
        {"whitesmoke", Colourb{245, 245, 245, 255}},
        {"Player8", palette(92)},
        {"", std::nullopt},
        {"nocolour", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Colourb> got = parse(c.text);
        EXPECT_EQ(got.has_value(), c.colour.has_value()) << c.text;
        if (got && c.colour) {
            EXPECT_EQ(*got, *c.colour) << c.text;
        }
    }
}

class ColourTag : public test::UiTest {};

// "zarnik-color" flows inline and takes its attribute's palette colour; without one it
// inherits, and a later attribute recolours it at once.
TEST_F(ColourTag, GivesItsTextTheAttributesPaletteColour) {
    ContextId context = open_shown_context();
    auto* label = context.create_element<test::Probe>(context.get_root_element(), 0, "div", true);
    label->set_color_theme(theme::Text, -1);
    label->set_text_unescaped("Now <zarnik-color success>Done</zarnik-color> and <zarnik-color>plain</zarnik-color>");
    frame();
    uiengine::Element* base = label->get_base();
    std::vector<uiengine::Element*> tags;
    base->GetElementsByTagName(tags, "zarnik-color");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->GetComputedValues().display, uiengine::keyword::DisplayInline);
    EXPECT_EQ(tags[0]->GetComputedValues().color, palette(theme::Success));
    EXPECT_EQ(tags[1]->GetComputedValues().color, palette(theme::Text));
    // Inline: the coloured word sits on the line of the text around it.
    EXPECT_EQ(tags[0]->GetAbsoluteOffset().y, tags[1]->GetAbsoluteOffset().y);
    EXPECT_GT(tags[1]->GetAbsoluteOffset().x, tags[0]->GetAbsoluteOffset().x);
    tags[1]->SetAttribute("danger", "");
    frame();
    EXPECT_EQ(tags[1]->GetComputedValues().color, palette(theme::Danger));
}

} // namespace
} // namespace zarnikui
