#pragma once
// Widgets in a shown context, drawn in Inter by the CPU rasteriser, with the program's icons
// found where the program finds them (the working folder's "assets") and the runtime's clock
// under the test's control.
#include <filesystem>
#include <string>

#include "../core/ui_fixture.hpp"
#include "ozarur/clock.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui::test {

class WidgetTest : public UiTest {
protected:
    explicit WidgetTest(int width = 400, int height = 300) : UiTest(width, height) {}

    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(ZARNIKUI_SOURCE_DIR);
        ozarur::enable_turbo_time();
        set_time_ms(start_ms);
        UiTest::SetUp();
        context = open_shown_context();
        root = context.get_root_element();
    }
    void TearDown() override {
        UiTest::TearDown();
        ozarur::reset_clock_for_tests();
        std::filesystem::current_path(old_cwd_);
    }
    std::unique_ptr<uiengine::FontEngine> make_fonts() override {
        auto fonts = std::make_unique<uiengine::FreeTypeFontEngine>();
        const std::string inter = "/usr/share/fonts/opentype/inter";
        EXPECT_TRUE(fonts->LoadFontFace(inter + "/Inter-Regular.otf", false));
        EXPECT_TRUE(fonts->LoadFontFace(inter + "/Inter-Bold.otf", false));
        EXPECT_TRUE(fonts->LoadFontFace(ZARNIKUI_PROMPT_FONT, false));
        return fonts;
    }

    // A whole number of pulse periods (750 ms): the pulse starts at "SecondaryL".
    static constexpr uint64_t start_ms = 1'000'500;
    static void set_time_ms(uint64_t ms) { ozarur::set_virtual_time_us(ms * 1000); }

    void move_to(int x, int y) {
        input([&](uiengine::Context& c) { c.ProcessMouseMove(x, y, 0); });
    }
    void press(int button = 0) {
        input([&](uiengine::Context& c) { c.ProcessMouseButtonDown(button, 0); });
    }
    void release(int button = 0) {
        input([&](uiengine::Context& c) { c.ProcessMouseButtonUp(button, 0); });
    }
    void click_at(int x, int y) {
        move_to(x, y);
        press();
        release();
    }
    // The centre of an element's border box, in context pixels.
    static std::pair<int, int> centre(const Element& e) {
        uiengine::Element* base = e.get_base();
        uiengine::Vector2f p = base->GetAbsoluteOffset(uiengine::BoxArea::Border);
        return {int(p.x + base->GetOffsetWidth() / 2), int(p.y + base->GetOffsetHeight() / 2)};
    }
    // Just inside the left edge at mid height: the element itself, not a child in its middle
    // (only the element under the pointer hears that it is hovered).
    static std::pair<int, int> edge(const Element& e) {
        uiengine::Element* base = e.get_base();
        uiengine::Vector2f p = base->GetAbsoluteOffset(uiengine::BoxArea::Border);
        return {int(p.x + 2), int(p.y + base->GetOffsetHeight() / 2)};
    }
    void hover(const Element& e) {
        auto [x, y] = edge(e);
        move_to(x, y);
    }
    void click(const Element& e) {
        auto [x, y] = edge(e);
        click_at(x, y);
    }
    // A local property of the element's engine element as text ("" when unset).
    static std::string prop(const Element& e, uiengine::PropertyId id) {
        const uiengine::Property* p = e.get_base()->GetLocalProperty(id);
        return p != nullptr ? p->to_string() : std::string();
    }

    static std::string rgba(int32_t palette_index, int32_t alpha = -1) {
        Color c = theme_color(palette_index, alpha);
        return "rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
               std::to_string(c.a) + ")";
    }

    void compare(const std::string& name) {
        frame();
        std::string failure = raster.compare_with_golden(std::string(ZARNIKUI_GOLDEN_DIR) + "/" + name + ".png");
        if (!failure.empty()) FAIL() << name << ": " << failure;
    }

    ContextId context;
    Document* root = nullptr;

private:
    std::filesystem::path old_cwd_;
};

} // namespace zarnikui::test
