// SDL input into the engine, the system interface's cursors, the tab-order search and the
// inline event listeners.
#include "zarnikui/frame/sdl_interface.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "uiengine/context.hpp"
#include "uiengine/cpu_rasteriser.hpp"
#include "uiengine/document.hpp"
#include "uiengine/event.hpp"
#include "zarnikui/frame/event_listeners.hpp"

namespace zarnikui {
namespace {

namespace KI = uiengine::Input;

TEST(SdlKeyConversion, KeysAndModifiers) {
    const std::pair<SDL_Keycode, int> keys[] = {
        {SDLK_RETURN, KI::KI_RETURN},  {SDLK_QUOTEDBL, KI::KI_OEM_7},     {SDLK_QUOTE, KI::KI_UNKNOWN},
        {SDLK_EQUALS, KI::KI_UNKNOWN}, {SDLK_0, KI::KI_0},                {SDLK_9, KI::KI_9},
        {SDLK_a, KI::KI_A},            {SDLK_z, KI::KI_Z},                {SDLK_F1, KI::KI_F1},
        {SDLK_F12, KI::KI_F12},        {SDLK_F13, KI::KI_F13},            {SDLK_F15, KI::KI_F15},
        {SDLK_F16, KI::KI_UNKNOWN},    {SDLK_KP_0, KI::KI_NUMPAD0},       {SDLK_KP_9, KI::KI_NUMPAD9},
        {SDLK_KP_ENTER, KI::KI_NUMPADENTER}, {SDLK_PAGEUP, KI::KI_PRIOR}, {SDLK_PAGEDOWN, KI::KI_NEXT},
        {SDLK_BACKQUOTE, KI::KI_OEM_3}, {SDLK_RGUI, KI::KI_RMETA},        {SDLK_PRINTSCREEN, KI::KI_UNKNOWN},
        {SDLK_KP_EQUALS, KI::KI_OEM_NEC_EQUAL},
    };
    for (auto [sdl, ki] : keys) EXPECT_EQ(sdl_convert_key(sdl), ki) << SDL_GetKeyName(sdl);
    EXPECT_EQ(sdl_convert_modifiers(SDL_Keymod(KMOD_LSHIFT | KMOD_CAPS)), KI::KM_SHIFT | KI::KM_CAPSLOCK);
    EXPECT_EQ(sdl_convert_modifiers(SDL_Keymod(KMOD_LGUI | KMOD_SCROLL)), 0);
    EXPECT_EQ(sdl_convert_modifiers(SDL_Keymod(KMOD_RCTRL | KMOD_RALT | KMOD_NUM)),
              KI::KM_CTRL | KI::KM_ALT | KI::KM_NUMLOCK);
    for (auto [sdl, engine] : {std::pair{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
                               {SDL_BUTTON_X1, 3}}) {
        EXPECT_EQ(sdl_convert_mouse_button(uint8_t(sdl)), engine);
    }
}

// A document with a focusable child that records what reaches it.
class SdlInputTest : public ::testing::Test, public uiengine::EventListener {
protected:
    SdlInputTest() : raster(200, 100), context("t", &raster, &fonts) {}
    void SetUp() override {
        document = context.CreateDocument();
        document->SetProperty("width", "100%");
        document->SetProperty("height", "100%");
        document->Show();
        auto area = document->CreateElement("div");
        area->SetAttribute("style", std::string("display: block; width: 200px; height: 100px;"));
        area_ = document->AppendChild(std::move(area));
        for (const char* type : {"keydown", "textinput", "mousedown", "mousescroll"}) {
            document->AddEventListener(type, this);
        }
        context.Update();
        area_->Focus();  // text input goes to the focused element
    }
    void ProcessEvent(uiengine::Event& event) override { heard.push_back(event); }

    bool feed(const SDL_Event& e) { return sdl_input_event_handler(context, e); }

    uiengine::CpuRasteriser raster;
    uiengine::FixedFontEngine fonts;
    uiengine::Context context;
    uiengine::ElementDocument* document = nullptr;
    std::vector<uiengine::Event> heard;
    uiengine::Element* area_ = nullptr;
};

TEST_F(SdlInputTest, EnterAlsoTypesANewlineAndWheelAndButtonsConvert) {
    for (SDL_Keycode enter : {SDLK_RETURN, SDLK_KP_ENTER}) {
        heard.clear();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = enter;
        feed(e);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].GetType(), "keydown");
        EXPECT_EQ(heard[1].GetParameter<std::string>("text", ""), "\n");
    }
    heard.clear();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 10;
    feed(move);
    feed(wheel);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    feed(down);
    ASSERT_EQ(heard.size(), 2u) << heard[0].GetType();
    EXPECT_FLOAT_EQ(heard[0].GetParameter<float>("wheel_delta_y", 0), -1.0f);
    EXPECT_EQ(heard[1].GetParameter<int>("button", -1), 1);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 320;
    resize.window.data2 = 240;
    EXPECT_TRUE(feed(resize));
    EXPECT_EQ(context.GetDimensions(), (uiengine::Vector2i{320, 240}));
    SDL_Event other{};
    other.type = SDL_JOYDEVICEADDED;
    EXPECT_TRUE(feed(other));
}

TEST_F(SdlInputTest, ConsumedEnterIsReportedConsumed) {
    struct Stop : uiengine::EventListener {
        void ProcessEvent(uiengine::Event& event) override { event.StopPropagation(); }
    } stop;
    document->AddEventListener("textinput", &stop);
    auto child = document->CreateElement("input");
    uiengine::Element* input = document->AppendChild(std::move(child));
    context.Update();
    input->Focus();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    EXPECT_FALSE(feed(e));
    document->RemoveEventListener("textinput", &stop);
}

TEST(SdlSystemInterface, CursorNames) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        SystemInterface_SDL system;
        SDL_Cursor* move = system.cursor_for_name("move");
        EXPECT_EQ(system.cursor_for_name("rmlui-scroll"), move);
        EXPECT_EQ(system.cursor_for_name("rmlui-scroll-up"), move);
        EXPECT_EQ(system.cursor_for_name(""), system.cursor_for_name("arrow"));
        EXPECT_EQ(system.cursor_for_name("Pointer"), nullptr);
        EXPECT_EQ(system.cursor_for_name("wait"), nullptr);
        double t0 = system.GetElapsedTime();
        EXPECT_GE(system.GetElapsedTime(), t0);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(FocusSearch, TabOrderWrapsAndSkipsHiddenOrUnfocusableSubtrees) {
    uiengine::CpuRasteriser raster(200, 100);
    uiengine::FixedFontEngine fonts;
    uiengine::Context context("t", &raster, &fonts);
    uiengine::ElementDocument* doc = context.CreateDocument();
    doc->Show();
    auto add = [&](uiengine::Element* parent, const char* style) {
        auto e = doc->CreateElement("div");
        e->SetAttribute("style", std::string(style));
        return parent->AppendChild(std::move(e));
    };
    uiengine::Element* first = add(doc, "tab-index: auto;");
    uiengine::Element* hidden = add(doc, "display: none;");
    add(hidden, "tab-index: auto;");
    uiengine::Element* blocked = add(doc, "focus: none;");
    add(blocked, "tab-index: auto;");
    uiengine::Element* group = add(doc, "");
    uiengine::Element* second = add(group, "tab-index: auto;");
    uiengine::Element* last = add(doc, "tab-index: auto;");
    context.Update();

    EXPECT_EQ(find_next_tab_element(first, true), second);
    EXPECT_EQ(find_next_tab_element(second, true), last);
    EXPECT_EQ(find_next_tab_element(last, true), first) << "forward from the last wraps to the first";
    EXPECT_EQ(find_next_tab_element(first, false), last) << "backward from the first goes to the last";
    EXPECT_EQ(search_focus_subtree(hidden, true), nullptr);
    EXPECT_EQ(search_focus_subtree(blocked, true), nullptr);
    EXPECT_EQ(search_focus_subtree(doc, false), last);
}

void ignore_event(const std::string&, uiengine::Event&) {}

TEST(UiEventListenerInstancer, SharesListenersByWholeValueAndSplitsAtTheFirstColon) {
    UiEventListenerInstancer instancer;
    EXPECT_EQ(instancer.InstanceEventListener("play:1", nullptr), nullptr) << "the table starts empty";
    instancer.add_handler("play", ignore_event);
    auto* a = static_cast<UiEventListener*>(instancer.InstanceEventListener("play:1:x", nullptr));
    auto* b = static_cast<UiEventListener*>(instancer.InstanceEventListener("play:1:x", nullptr));
    auto* c = static_cast<UiEventListener*>(instancer.InstanceEventListener("play:2", nullptr));
    auto* bare = static_cast<UiEventListener*>(instancer.InstanceEventListener("play", nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->parameter(), ":1:x");
    EXPECT_EQ(bare->parameter(), "");
    EXPECT_EQ(instancer.InstanceEventListener("stop:1", nullptr), nullptr);
}

} // namespace
} // namespace zarnikui
