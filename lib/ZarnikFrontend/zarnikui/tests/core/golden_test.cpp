// A screen styled only through the style setters, the base style sheet and theme colour names,
// drawn by the CPU rasteriser in Inter, against a stored picture.
#include <gtest/gtest.h>


#include "ui_fixture.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {
namespace {

using test::Probe;

const std::string inter_dir = "/usr/share/fonts/opentype/inter";

class Golden : public test::UiTest {
protected:
    Golden() : UiTest(480, 270) {}
    std::unique_ptr<uiengine::FontEngine> make_fonts() override {
        auto fonts = std::make_unique<uiengine::FreeTypeFontEngine>();
        // The static faces the font package installs.
        EXPECT_TRUE(fonts->LoadFontFace(inter_dir + "/Inter-Regular.otf", false));
        EXPECT_TRUE(fonts->LoadFontFace(inter_dir + "/Inter-Bold.otf", false));
        return fonts;
    }

    Probe* block(Element* parent, bool text = false) {
        return context.create_element<Probe>(parent, 0, "div", text);
    }

    void compare(const std::string& name) {
        frame();
        std::string failure = raster.compare_with_golden(std::string(ZARNIKUI_GOLDEN_DIR) + "/" + name + ".png");
        if (!failure.empty()) FAIL() << name << ": " << failure;
    }

    ContextId context;
};

TEST_F(Golden, SettingsCardFromSetters) {
    context = open_shown_context();
    Document* root = context.get_root_element();
    root->set_background_color_theme(theme::Background1, -1);
    root->set_padding(16, Unit::Dp);

    Probe* card = block(root);
    card->set_width(360, Unit::Dp);
    card->set_margin_left_auto();
    card->set_margin_right_auto();
    card->set_display(Display::Flex);
    card->set_flex_direction(FlexDirection::Column);
    card->set_gap(12, Unit::Dp);
    card->set_padding(16, Unit::Dp);
    card->set_background_color_theme(theme::Background2, -1);
    card->set_border_width(theme::border_width, Unit::Dp);
    card->set_border_color_theme(theme::ElevatedBorder, -1);
    card->set_border_radius(theme::border_radius_lg, Unit::Dp);

    Probe* title = block(card, true);
    title->set_typography(4);
    title->set_text("Settings");

    Probe* body = block(card, true);
    body->set_typography(6);
    body->set_color_theme(theme::TextDim, -1);
    body->set_text_unescaped("Press <zarnik-color primary>Apply</zarnik-color> to keep &amp; save.");

    Probe* row = block(card);
    row->set_display(Display::Flex);
    row->set_justify_content(JustifyContent::SpaceBetween);
    row->set_align_items(AlignItems::Center);
    row->set_padding(8, Unit::Dp);
    row->set_border_radius(theme::border_radius_sm, Unit::Dp);
    row->set_background_color_theme(theme::Elevated, -1);
    Probe* name = block(row, true);
    name->set_text("Volume");
    Probe* value = block(row, true);
    value->set_color_theme(theme::PrimaryL, -1);
    value->set_font_weight(700);
    value->set_text("80%");

    Probe* buttons = block(card);
    buttons->set_display(Display::Flex);
    buttons->set_justify_content(JustifyContent::FlexEnd);
    buttons->set_gap(8, Unit::Dp);
    Probe* cancel = block(buttons, true);
    cancel->set_padding(8, Unit::Dp);
    cancel->set_border_width(1, Unit::Dp);
    cancel->set_border_color_theme(theme::Border, -1);
    cancel->set_border_radius(theme::border_radius_sm, Unit::Dp);
    cancel->set_text("Cancel");
    Probe* apply = block(buttons, true);
    apply->set_padding(8, Unit::Dp);
    apply->set_background_color_theme(theme::Primary, -1);
    apply->set_border_radius(theme::border_radius_sm, Unit::Dp);
    apply->set_typography(5);
    apply->set_text("Apply");

    Probe* badge = block(root, true);
    badge->set_position(Position::Absolute);
    badge->set_left(24, Unit::Dp);
    badge->set_top(24, Unit::Dp);
    badge->set_padding(4, Unit::Dp);
    badge->set_background_color_theme(theme::Danger, 204);
    badge->set_border_radius(4, Unit::Dp);
    badge->set_font_size(12, Unit::Dp);
    badge->set_line_height(12, Unit::Dp);
    badge->set_rotate_2D(-10);
    badge->set_text("NEW");
    context.close();
    compare("settings_card");
}

} // namespace
} // namespace zarnikui
