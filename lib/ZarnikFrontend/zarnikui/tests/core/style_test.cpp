#include "zarnikui/core/style.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {
namespace {

using uiengine::Property;
using P = uiengine::PropertyId;
using U = uiengine::Unit;

// A stand-alone style that records every value it is given, in order.
class Recorder : public Style {
public:
    Recorder() : Style(ResourceId{0x00100001}) {}
    void set_property(P id, const Property& property) override {
        calls.emplace_back(id, property);
        Style::set_property(id, property);
    }
    std::vector<std::pair<P, Property>> calls;
};

Property kw(int index) { return Property(index, U::KEYWORD); }
Property auto_kw() { return Property(int64_t(0), U::KEYWORD); }
Property len(float v, U u) { return Property(v, u); }
Property num(float v) { return Property(v, U::NUMBER); }
Property colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Property(uiengine::Colourb{r, g, b, a}, U::COLOUR); }
Property text(const char* s) { return Property(std::string(s), U::STRING); }

struct SetterCase {
    const char* name;
    std::function<void(Style&)> set;
    std::vector<std::pair<P, Property>> expected;
};

TEST(Style, SettersSetTheirPropertiesInOrder) {
    const Color red{255, 0, 0, 128};
    const SetterCase cases[] = {
        {"inset", [](Style& s) { s.set_inset(3, Unit::Px); },
         {{P::Top, len(3, U::PX)}, {P::Left, len(3, U::PX)}, {P::Right, len(3, U::PX)}, {P::Bottom, len(3, U::PX)}}},
        {"length without unit", [](Style& s) { s.set_width(7, Unit(3)); }, {{P::Width, len(7, U::UNKNOWN)}}},
        {"padding", [](Style& s) { s.set_padding(4, Unit::Dp); },
         {{P::PaddingLeft, len(4, U::DP)}, {P::PaddingTop, len(4, U::DP)}, {P::PaddingRight, len(4, U::DP)},
          {P::PaddingBottom, len(4, U::DP)}}},
        {"margin", [](Style& s) { s.set_margin(10, Unit::Percent); },
         {{P::MarginLeft, len(10, U::PERCENT)}, {P::MarginTop, len(10, U::PERCENT)},
          {P::MarginRight, len(10, U::PERCENT)}, {P::MarginBottom, len(10, U::PERCENT)}}},
        {"border width", [](Style& s) { s.set_border_width(1, Unit::Dp); },
         {{P::BorderTopWidth, len(1, U::DP)}, {P::BorderBottomWidth, len(1, U::DP)},
          {P::BorderLeftWidth, len(1, U::DP)}, {P::BorderRightWidth, len(1, U::DP)}}},
        {"border radius", [](Style& s) { s.set_border_radius(8, Unit::Dp); },
         {{P::BorderTopLeftRadius, len(8, U::DP)}, {P::BorderTopRightRadius, len(8, U::DP)},
          {P::BorderBottomLeftRadius, len(8, U::DP)}, {P::BorderBottomRightRadius, len(8, U::DP)}}},
        {"gap", [](Style& s) { s.set_gap(2, Unit::Px); }, {{P::RowGap, len(2, U::PX)}, {P::ColumnGap, len(2, U::PX)}}},
        {"margin auto", [](Style& s) { s.set_margin_auto(); },
         {{P::MarginLeft, auto_kw()}, {P::MarginTop, auto_kw()}, {P::MarginRight, auto_kw()},
          {P::MarginBottom, auto_kw()}}},
        {"flex", [](Style& s) { s.set_flex(1, 0); },
         {{P::FlexGrow, num(1)}, {P::FlexShrink, num(0)}, {P::FlexBasis, auto_kw()}}},
        {"flex with basis", [](Style& s) { s.set_flex_with_basis(2, 1, 50, Unit::Percent); },
         {{P::FlexGrow, num(2)}, {P::FlexShrink, num(1)}, {P::FlexBasis, len(50, U::PERCENT)}}},
        {"border colour", [red](Style& s) { s.set_border_color(red); },
         {{P::BorderTopColor, colour(255, 0, 0, 128)}, {P::BorderBottomColor, colour(255, 0, 0, 128)},
          {P::BorderLeftColor, colour(255, 0, 0, 128)}, {P::BorderRightColor, colour(255, 0, 0, 128)}}},
        {"theme alpha -1 keeps the entry's", [](Style& s) { s.set_color_theme(theme::BGOverlay, -1); },
         {{P::Color, colour(182, 194, 221, 26)}}},
        {"theme alpha 0", [](Style& s) { s.set_color_theme(theme::Text, 0); }, {{P::Color, colour(242, 242, 242, 0)}}},
        {"theme alpha 300: its low 8 bits", [](Style& s) { s.set_background_color_theme(theme::Text, 300); },
         {{P::BackgroundColor, colour(242, 242, 242, 44)}}},
        {"theme border colour", [](Style& s) { s.set_border_color_theme(theme::Primary, 51); },
         {{P::BorderTopColor, colour(29, 93, 226, 51)}, {P::BorderBottomColor, colour(29, 93, 226, 51)},
          {P::BorderLeftColor, colour(29, 93, 226, 51)}, {P::BorderRightColor, colour(29, 93, 226, 51)}}},
        {"overflow auto", [](Style& s) { s.set_overflow(Overflow::Auto); }, {{P::OverflowX, kw(2)}, {P::OverflowY, kw(2)}}},
        {"overflow 7 falls back to visible", [](Style& s) { s.set_overflow(Overflow(7)); },
         {{P::OverflowX, kw(0)}, {P::OverflowY, kw(0)}}},
        {"position absolute", [](Style& s) { s.set_position(Position::Absolute); }, {{P::Position, kw(2)}}},
        {"position relative", [](Style& s) { s.set_position(Position::Relative); }, {{P::Position, kw(1)}}},
        {"position 2 sets nothing", [](Style& s) { s.set_position(Position(2)); }, {}},
        {"visibility 2 sets nothing", [](Style& s) { s.set_visibility(Visibility(2)); }, {}},
        {"flex direction column", [](Style& s) { s.set_flex_direction(FlexDirection::Column); },
         {{P::FlexDirection, kw(2)}}},
        {"flex direction row-reverse", [](Style& s) { s.set_flex_direction(FlexDirection::RowReverse); },
         {{P::FlexDirection, kw(1)}}},
        {"flex direction 4 sets nothing", [](Style& s) { s.set_flex_direction(FlexDirection(4)); }, {}},
        {"justify 6 falls back", [](Style& s) { s.set_justify_content(JustifyContent(6)); }, {{P::JustifyContent, kw(0)}}},
        {"align items 5 falls back", [](Style& s) { s.set_align_items(AlignItems(5)); }, {{P::AlignItems, kw(0)}}},
        {"white space pre-line", [](Style& s) { s.set_white_space(WhiteSpace::PreLine); }, {{P::WhiteSpace, kw(4)}}},
        {"drag 9 falls back", [](Style& s) { s.set_drag(Drag(9)); }, {{P::Drag, kw(0)}}},
        {"tab index 2 is none", [](Style& s) { s.set_tab_index(TabIndex(2)); }, {{P::TabIndex, kw(0)}}},
        {"focus 257: low 8 bits", [](Style& s) { s.set_focus(Focus(257)); }, {{P::Focus, kw(1)}}},
        {"font style 2 sets nothing", [](Style& s) { s.set_font_style(FontStyle(2)); }, {}},
        {"pointer events none", [](Style& s) { s.set_pointer_events(PointerEvents::None); }, {{P::PointerEvents, kw(0)}}},
        {"font weight kept as given", [](Style& s) { s.set_font_weight(550); }, {{P::FontWeight, kw(550)}}},
        {"cursor none", [](Style& s) { s.set_cursor(Cursor::None); }, {{P::Cursor, text("")}}},
        {"cursor pointer", [](Style& s) { s.set_cursor(Cursor::Pointer); }, {{P::Cursor, text("pointer")}}},
        {"cursor 2 sets nothing", [](Style& s) { s.set_cursor(Cursor(2)); }, {}},
        {"display 20 shows a block", [](Style& s) { s.set_display(Display(20)); }, {{P::Display, kw(1)}}},
        {"typography", [](Style& s) { s.set_typography(2); },
         {{P::FontSize, len(36, U::DP)}, {P::LetterSpacing, len(2.52f, U::DP)}, {P::LineHeight, len(36, U::DP)},
          {P::FontWeight, kw(700)}, {P::FontStyle, kw(0)}}},
        {"nav auto everywhere", [](Style& s) { s.set_nav_auto_all(); },
         {{P::TabIndex, kw(1)}, {P::Focus, kw(1)}, {P::NavUp, kw(1)}, {P::NavDown, kw(1)}, {P::NavLeft, kw(1)},
          {P::NavRight, kw(1)}}},
        {"nav direction 4 goes under id 0", [](Style& s) { s.set_nav_none(NavDirection(4)); }, {{P::Invalid, kw(0)}}},
        {"nav manual", [](Style& s) { s.set_nav_manual(NavDirection::Left, "#x"); }, {{P::NavLeft, text("#x")}}},
    };
    for (const SetterCase& c : cases) {
        Recorder r;
        c.set(r);
        EXPECT_EQ(r.calls.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < std::min(r.calls.size(), c.expected.size()); ++i) {
            EXPECT_EQ(r.calls[i].first, c.expected[i].first) << c.name << " #" << i;
            EXPECT_EQ(r.calls[i].second, c.expected[i].second) << c.name << " #" << i;
        }
    }
}

TEST(Style, DisplayIsRememberedAcrossHideAndUnhide) {
    struct Case {
        const char* name;
        std::function<void(Style&)> steps;
        Display after_unhide;
    };
    const Case cases[] = {
        {"display 20 is remembered as given", [](Style& s) { s.set_display(Display(20)); s.hide(); }, Display::Block},
        {"display 0 hides and keeps the saved one",
         [](Style& s) { s.set_display(Display::Flex); s.set_display(Display::None); }, Display::Flex},
        {"a second hide does nothing",
         [](Style& s) { s.set_display(Display::InlineBlock); s.hide(); s.hide(); }, Display::InlineBlock},
        {"hide without a display", [](Style& s) { s.hide(); }, Display::Block},
    };
    for (const Case& c : cases) {
        Recorder s;
        c.steps(s);
        EXPECT_EQ(s.get_display(), Display::None) << c.name;
        s.unhide();
        EXPECT_EQ(s.get_display(), c.after_unhide) << c.name;
    }
    Recorder fresh;
    EXPECT_EQ(fresh.get_display(), Display::Block);
    fresh.set_display(Display(20));
    EXPECT_EQ(fresh.get_display(), Display::Block);
}

TEST(Style, TransformsKeepOnePrimitivePerKindAtItsFirstPlace) {
    Recorder s;
    EXPECT_EQ(s.get_transform(), nullptr);
    s.set_rotate_2D(10);
    uiengine::TransformPtr first = s.get_transform();
    s.set_translate_2D(5, 5, Unit::Dp);
    s.set_rotate_2D(20);
    uiengine::TransformPtr t = s.get_transform();
    ASSERT_EQ(t->primitives.size(), 2u);
    EXPECT_EQ(t->primitives[0].type, uiengine::TransformPrimitive::Type::Rotate2D);
    EXPECT_EQ(t->primitives[0].values[0], 20);
    EXPECT_EQ(t->primitives[1].type, uiengine::TransformPrimitive::Type::Translate2D);
    EXPECT_EQ(t->primitives[1].units[0], U::DP);
    EXPECT_EQ(t->primitives[1].units[1], U::DP);
    EXPECT_EQ(first->primitives.size(), 1u);  // the old object is left alone
    s.set_scale_2D(2, 3);
    EXPECT_EQ(s.get_transform()->primitives.back().type, uiengine::TransformPrimitive::Type::Scale2D);
    // Another kind of value under "transform" reads as none.
    s.set_property(P::Transform, kw(0));
    EXPECT_EQ(s.get_transform(), nullptr);

    s.clear_property(P::Width);  // not held: nothing changes
    EXPECT_EQ(s.get_properties().size(), 1u);
}

// On an element every value reaches its engine element too, also values the engine refuses.
class ElementStyle : public test::UiTest {};

TEST_F(ElementStyle, ValuesReachTheEngineElement) {
    ContextId context = open_shown_context();
    auto* e = context.create_element<test::Probe>(context.get_root_element());
    uiengine::Element* base = e->get_base();
    e->set_padding(4, Unit::Dp);
    EXPECT_EQ(*base->GetLocalProperty(P::PaddingTop), len(4, U::DP));
    e->set_nav_auto(NavDirection(4));
    EXPECT_EQ(e->get_properties().count(P::Invalid), 1u);
    EXPECT_EQ(base->GetLocalProperty(P::Invalid), nullptr);
    e->set_nav(NavDirection::Down, *e);
    EXPECT_EQ(*base->GetLocalProperty(P::NavDown), text(("#" + e->get_id()).c_str()));
    e->clear_property(P::PaddingTop);
    EXPECT_EQ(base->GetLocalProperty(P::PaddingTop), nullptr);
    // Every element starts as a border-box block.
    EXPECT_EQ(*base->GetLocalProperty(P::Display), kw(1));
    EXPECT_EQ(*base->GetLocalProperty(P::BoxSizing), kw(1));
}

} // namespace
} // namespace zarnikui
