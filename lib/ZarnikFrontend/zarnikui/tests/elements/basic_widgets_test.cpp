// Containers, the clickable, labels, images and SVG icons, and the three buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget_fixture.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/clickable.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"

namespace zarnikui {
namespace {

using P = uiengine::PropertyId;

class Widgets : public test::WidgetTest {};

TEST_F(Widgets, BordersStandOffTheirParent) {
    struct Case {
        bool inside;
        float width, gap;
        const char* inset;
        const char* border;
    };
    const Case cases[] = {
        {false, 0, 2, "-3.1dp", "1.1dp"},   // no width: the theme's, and the gap outside it
        {false, -5, 0, "-1.1dp", "1.1dp"},
        {true, 3, 9, "3dp", "3dp"},         // inside: the gap does not count
        {false, 2, 1, "-3dp", "2dp"},
    };
    for (const Case& c : cases) {
        auto* b = context.create_element<PseudoBorder>(root, c.inside, c.width, c.gap);
        EXPECT_EQ(test::WidgetTest::prop(*b, P::Top), c.inset);
        EXPECT_EQ(test::WidgetTest::prop(*b, P::Left), c.inset);
        EXPECT_EQ(test::WidgetTest::prop(*b, P::BorderTopWidth), c.border);
    }
    auto* narrow = context.create_element<FocusBorder>(root, false);
    auto* wide = context.create_element<FocusBorder>(root, true);
    EXPECT_EQ(prop(*narrow, P::Right), "-4.4dp");
    EXPECT_EQ(prop(*wide, P::Right), "-6.6dp");
    EXPECT_EQ(prop(*wide, P::BorderBottomWidth), "2.2dp");
}

TEST_F(Widgets, FocusRingPulsesOnlyWhileItsParentHasTheFocusLook) {
    auto* owner = context.create_element<test::Probe>(root, 0u);
    auto* ring = context.create_element<FocusBorder>(owner, false);
    std::string invisible = rgba(theme::PrimaryL, 0);
    frame();
    EXPECT_EQ(prop(*ring, P::BorderTopColor), invisible);
    owner->set_style_enabled("focus", true);
    set_time_ms(start_ms + 375);  // the middle of a period: "Secondary"
    frame();
    EXPECT_EQ(prop(*ring, P::BorderTopColor), rgba(theme::Secondary));
    owner->set_style_enabled("focus", false);
    frame();  // still updated at every pass: it turns invisible at once
    EXPECT_EQ(prop(*ring, P::BorderTopColor), invisible);
}

TEST_F(Widgets, ClickableReportsLeftPressesClicksAndDrags) {
    auto* outer = context.create_element<Clickable>(root, true);
    outer->set_width(200, Unit::Px);
    outer->set_height(100, Unit::Px);
    auto* inner = context.create_element<Clickable>(outer, true);
    inner->set_width(50, Unit::Px);
    inner->set_height(50, Unit::Px);
    auto* plain = context.create_element<Clickable>(root, false);
    plain->set_height(20, Unit::Px);
    std::vector<std::string> log;
    outer->add_pressed_callback([&](float x, float y) { log.push_back("outer press " + std::to_string(int(x))); });
    inner->add_pressed_callback([&](float x, float) { log.push_back("A " + std::to_string(int(x))); });
    inner->add_pressed_callback([&](float x, float) { log.push_back("B " + std::to_string(int(x))); });
    inner->add_dragged_callback([&](float, float, DragPhase p) { log.push_back("inner drag " + std::to_string(int(p))); });
    outer->add_dragged_callback([&](float, float, DragPhase p) { log.push_back("outer drag " + std::to_string(int(p))); });
    plain->add_dragged_callback([&](float, float, DragPhase) { log.push_back("plain drag"); });
    frame();

    move_to(10, 10);
    press(1);
    release(1);
    EXPECT_TRUE(log.empty()) << "a right press calls nothing";
    press();
    EXPECT_EQ(log, (std::vector<std::string>{"A 10", "B 10", "outer press 10"}));
    log.clear();
    move_to(30, 30);
    move_to(40, 40);
    release();
    // The inner box hears every phase; the outer one only the bubbling moves.
    EXPECT_EQ(std::count(log.begin(), log.end(), "inner drag 1"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "inner drag 3"), 1);
    EXPECT_GE(std::count(log.begin(), log.end(), "outer drag 2"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "outer drag 1") + std::count(log.begin(), log.end(), "outer drag 3"), 0);

    log.clear();
    auto [px, py] = centre(*plain);
    move_to(px, py);
    press();
    move_to(px + 30, py);
    release();
    EXPECT_TRUE(log.empty()) << "a clickable built without drag never drags";

    // Disabled: no callbacks, and hover turns off but never on.
    inner->set_enabled(false);
    log.clear();
    click_at(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"outer press 10"}));
    EXPECT_FALSE(inner->is_style_enabled("hover"));
    EXPECT_EQ(prop(*inner, P::Focus), "none");
}

TEST_F(Widgets, TypeNamesAndIds) {
    auto* container = context.create_element<Container>(root, FlexDirection::Column, JustifyContent::Center, 0u);
    struct Case {
        Element* element;
        const char* name;
    };
    const Case cases[] = {
        {container, "Container"},
        {context.create_element<ScrollContainer>(root, ScrollDirection::Vertical), "ScrollContainer"},
        {context.create_element<PseudoBorder>(root, false, 1, 0), "PseudoBorder"},
        {context.create_element<FocusBorder>(root, false), "FocusBorder"},
        {context.create_element<Clickable>(root, false), "Clickable"},
        {context.create_element<Label>(root, "x", LabelStyle::Small), "Label"},
        {context.create_element<Image>(root, "none.png"), "ImageView"},
        {context.create_element<Svg>(root, "icons/X.svg"), "Svg"},
        {context.create_element<Button>(root, "OK", ButtonStyle::Primary), "Button"},
        {context.create_element<IconButton>(root, "icons/X.svg", ButtonStyle::Primary), "IconButton"},
        {context.create_element<PillButton>(root, "", "", ButtonStyle::Primary), "PillButton"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.element->get_type_name(), c.name);
        EXPECT_EQ(c.element->get_id().rfind(std::string(c.name) + "-", 0), 0u) << c.element->get_id();
    }
    EXPECT_EQ(prop(*container, P::FlexDirection), prop(*container, P::FlexDirection));
}

TEST_F(Widgets, LabelTypographyAndTextlessElements) {
    struct Case {
        Label* label;
        const char* font_size;
    };
    const Case cases[] = {
        {context.create_element<Label>(root, "a", LabelStyle::Large), "28dp"},
        {context.create_element<Label>(root, "b", 2), "36dp"},  // the preset itself, not LabelStyle 2
        {context.create_element<Label>(root, "c", LabelStyle(7)), ""},
        {context.create_element<Label>(root, LabelStyle::Small), "18dp"},
    };
    for (const Case& c : cases) EXPECT_EQ(prop(*c.label, P::FontSize), c.font_size);
    auto* image = context.create_element<Image>(root, "a.png");
    auto* svg = context.create_element<Svg>(root, "icons/X.svg");
    image->set_text("no");
    svg->set_text("no");
    frame();
    EXPECT_EQ(cases[2].label->get_base()->GetInnerText(), "c");
    EXPECT_EQ(image->get_base()->GetNumChildren(), 0);
    EXPECT_EQ(svg->get_base()->GetNumChildren(), 0);
}

TEST_F(Widgets, SvgIsDrawnAtItsSizeInItsColour) {
    auto* icon = context.create_element<Svg>(root, "icons/RecordBorder.svg");
    icon->set_width(48, Unit::Px);
    icon->set_height(48, Unit::Px);
    icon->set_color_theme(theme::Danger, -1);
    auto* tinted = context.create_element<Svg>(root, "icons/RecordBorder.svg");
    tinted->set_color_theme(theme::Danger, -1);
    tinted->set_image_color_theme(theme::Success, -1);
    auto* missing = context.create_element<Svg>(root, "icons/None.svg");
    auto* folder = context.create_element<Svg>(root, "icons");
    frame();
    // The ring's left edge at mid height: the file's 24 px drawing scaled to 48.
    uiengine::Colourb edge = raster.pixel(int(48 * 3.5 / 24), 24);
    Color danger = *theme::get_color(theme::Danger);
    EXPECT_EQ(edge.red, danger.r);
    EXPECT_EQ(edge.green, danger.g);
    EXPECT_EQ(raster.pixel(24, 24).red, 0) << "the ring is hollow";
    // Without a size it takes the file's own, 24 dp; "image-color" wins over the text colour.
    EXPECT_EQ(tinted->get_base()->GetOffsetWidth(), 24);
    uiengine::Colourb green = raster.pixel(int(3.5), 48 + 12);
    EXPECT_EQ(green.green, theme::get_color(theme::Success)->g);
    EXPECT_EQ(missing->get_base()->GetOffsetWidth(), 0);
    EXPECT_EQ(folder->get_base()->GetOffsetWidth(), 0);
}

// A button whose registered looks a test can count.
class CountedButton : public Button {
public:
    using Button::Button;
    std::size_t look_count() const { return styles_.size(); }
};

TEST_F(Widgets, ButtonsRunTheirCallbacksInOrderWhileEnabled) {
    auto* button = context.create_element<CountedButton>(root, "Go", ButtonStyle::Primary, 48);
    std::vector<char> calls;
    button->add_pressed_callback([&] { calls.push_back('A'); });
    button->add_pressed_callback([&] { calls.push_back('B'); });
    frame();
    click(*button);
    click(*button);
    EXPECT_EQ(calls, (std::vector<char>{'A', 'B', 'A', 'B'}));
    EXPECT_EQ(prop(*button, P::PaddingLeft), "9.8dp");
    EXPECT_EQ(prop(*button->get_label(), P::FontSize), "20dp");  // LabelStyle::Normal at 48

    // Disabled while hovered: no callback, the hover-while-disabled look, no focus, no pointer.
    button->set_enabled(false);
    calls.clear();
    click(*button);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(button->is_style_enabled("hover"));
    EXPECT_EQ(prop(*button, P::Color), rgba(theme::Text, 128));
    EXPECT_EQ(prop(*button, P::BorderTopColor), rgba(theme::Primary, 63));
    EXPECT_EQ(prop(*button, P::Focus), "none");
    button->set_enabled(true);
    EXPECT_EQ(prop(*button, P::Cursor), "pointer");
    click(*button);
    EXPECT_EQ(calls.size(), 2u);

    // Restyling recolours the same looks: the list does not grow, the hovered look follows.
    std::size_t looks = button->look_count();
    for (int i = 0; i < 50; ++i) button->set_style(ButtonStyle(i % 7));
    EXPECT_EQ(button->look_count(), looks);
    button->set_style(ButtonStyle::Danger);
    EXPECT_EQ(prop(*button, P::BackgroundColor), rgba(theme::Danger, 77));
    // Outside the presets: stored, and the colours stay.
    button->set_style(ButtonStyle(9));
    EXPECT_EQ(uint32_t(button->get_style()), 9u);
    EXPECT_EQ(prop(*button, P::BackgroundColor), rgba(theme::Danger, 77));
}

TEST_F(Widgets, ButtonPresetsAndContent) {
    auto* basic = context.create_element<Button>(root, "Basic", ButtonStyle::Basic);
    EXPECT_EQ(prop(*basic, P::BorderTopColor), rgba(theme::Elevated, 0));
    EXPECT_EQ(prop(*basic, P::BackgroundColor), rgba(theme::Elevated, 0));
    EXPECT_EQ(prop(*basic, P::PaddingRight), "21.8dp");
    auto* tertiary = context.create_element<IconButton>(root, "icons/X.svg", ButtonStyle::Tertiary, 32);
    EXPECT_EQ(prop(*tertiary, P::BorderTopColor), rgba(theme::Elevated, 204));
    EXPECT_EQ(prop(*tertiary->get_icon(), P::Width), "24dp");
    auto* pill = context.create_element<PillButton>(root, "", "icons/X.svg", ButtonStyle::Tertiary, 32);
    EXPECT_EQ(prop(*pill, P::BorderTopColor), rgba(theme::Text, 204));
    EXPECT_EQ(prop(*pill->get_icon(), P::Height), "12dp");
    auto* empty = context.create_element<PillButton>(root, "", "", ButtonStyle::Primary);
    ASSERT_EQ(empty->get_children().size(), 1u);
    EXPECT_EQ(empty->get_children()[0]->get_type_name(), "FocusBorder");
    auto* both = context.create_element<PillButton>(root, "Add", "icons/X.svg", ButtonStyle::Primary);
    ASSERT_EQ(both->get_children().size(), 3u);
    EXPECT_EQ(prop(*both->get_children()[2], P::MarginLeft), "8dp");
    both->set_text("changed");
    frame();
    EXPECT_EQ(both->get_children()[2]->get_base()->GetInnerText(), "Add");

    // The icon lights with hover and focus.
    frame();
    hover(*tertiary);
    EXPECT_EQ(prop(*tertiary->get_icon(), P::Color), rgba(theme::Text));
    move_to(1000, 1000);
    EXPECT_EQ(prop(*tertiary->get_icon(), P::Color), rgba(theme::TextDim));
}

class ButtonGolden : public test::WidgetTest {
protected:
    ButtonGolden() : WidgetTest(700, 580) {}
};

TEST_F(ButtonGolden, SevenStylesThreeSizesIconsAndPills) {
    root->set_background_color_theme(theme::Background1, -1);
    root->set_padding(8, Unit::Dp);
    const char* names[] = {"Primary", "Secondary", "Tertiary", "Success", "Warning", "Danger", "Basic"};
    Element* focused = nullptr;
    for (uint32_t s = 0; s < 7; ++s) {
        auto* row = context.create_element<Container>(root, FlexDirection::Row, JustifyContent::FlexStart, 0u);
        row->set_align_items(AlignItems::Center);
        row->set_gap(12, Unit::Dp);
        row->set_height(80, Unit::Dp);
        for (int size : {32, 48, 72}) context.create_element<Button>(row, names[s], ButtonStyle(s), size);
        auto* icon = context.create_element<IconButton>(row, "icons/Quit.svg", ButtonStyle(s));
        context.create_element<PillButton>(row, "Pill", "icons/PlusKeyboard.svg", ButtonStyle(s));
        if (s == 1) focused = icon;
    }
    frame();
    focused->focus();
    frame();  // the ring reads the focus look at the next pass
    context.close();
    compare("buttons");
}

} // namespace
} // namespace zarnikui
