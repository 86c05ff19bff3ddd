#pragma once
// A UI set up as the program sets it up, on a CPU rasteriser with fixed font metrics (or real
// fonts where a test asks), and a frame that runs the update passes of the shown contexts,
// then updates and renders the engine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/cpu_rasteriser.hpp"
#include "uiengine/document.hpp"
#include "uiengine/font_engine.hpp"
#include "zarnikui/core/base_styles.hpp"
#include "zarnikui/core/color_parser.hpp"
#include "zarnikui/core/document.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/message_box.hpp"
#include "zarnikui/program_config.hpp"
#include "zarnikui/ui_fonts.hpp"

namespace zarnikui::test {

inline constexpr uint32_t all_events = 0x7FF;

// An element that records what it hears and lets a test choose its value and key handling.
class Probe : public Element {
public:
    Probe(ResourceId id, Element* parent, uint32_t events = all_events, std::string_view tag = "div",
          bool can_set_text = false)
        : Element(id, parent, events, tag, can_set_text) {}
    void process_event(const Event& event) override {
        heard.push_back(event);
        if (on_event) on_event(event);
    }
    InputValue get_input_value() const override { return value; }
    bool pre_process_event(uiengine::Event&) override { return consume_keys; }
    std::string_view get_type_name() const override { return "Probe"; }

    std::vector<Event> heard;
    std::function<void(const Event&)> on_event;
    InputValue value = std::monostate{};
    bool consume_keys = false;

    int count(EventType type) const {
        int n = 0;
        for (const Event& e : heard) n += e.type == type;
        return n;
    }
};

inline void ignore_message_box(const std::string&, const std::string&) {}

inline void drain_ui_events() {
    UiEventRecord record;
    while (take_ui_event(record)) {
    }
}

class UiTest : public ::testing::Test {
protected:
    explicit UiTest(int width = 400, int height = 300) : raster(width, height), size{width, height} {}

    void SetUp() override {
        programconfig::set_program_name("Vessik");
        set_message_box_handler(ignore_message_box);
        register_primary_font("Inter-Regular.otf", "Inter");
        install_color_parser();
        register_element_color();
        load_base_styles(std::string(ZARNIKUI_TEST_ASSET_DIR) + "/zarnik.rcss");
        set_up_ui_state(&raster, make_fonts(), size);
        drain_ui_events();
    }

    void TearDown() override {
        try_close_current_context();
        shut_down_ui_state();
        unload_base_styles();
        set_message_box_handler(nullptr);
        drain_ui_events();
    }

    virtual std::unique_ptr<uiengine::FontEngine> make_fonts() { return std::make_unique<uiengine::FixedFontEngine>(); }

    uiengine::Context& engine() { return *get_ui_state()->context; }

    // A shown context, left open on this thread.
    ContextId open_shown_context() {
        ContextId context = create_context();
        show_context(context);
        context.open();
        return context;
    }

    // What the frame does: the update passes of the shown contexts, then the engine's update
    // and drawing. The thread's open context steps aside meanwhile.
    void frame() {
        ContextId open = try_close_current_context();
        {
            std::lock_guard lock(g_ui_mutex);
            std::vector<ShownContext> shown = get_ui_state()->shown;
            for (const ShownContext& s : shown) {
                ContextId id = s.id;
                id.open();
                id.process_updates();
                id.close();
            }
            engine().Update();
            raster.clear({0, 0, 0, 255});
            engine().Render();
        }
        if (!open.is_none()) open.open();
    }

    // Input goes in as the frame feeds it, with no context open on the thread.
    template <typename Fn>
    void input(Fn&& fn) {
        ContextId open = try_close_current_context();
        {
            std::lock_guard lock(g_ui_mutex);
            fn(engine());
        }
        if (!open.is_none()) open.open();
    }

    void key(uiengine::Input::KeyIdentifier k) {
        input([&](uiengine::Context& c) { c.ProcessKeyDown(k, 0); });
    }

    std::vector<UiEventRecord> take_records() {
        std::vector<UiEventRecord> out;
        UiEventRecord record;
        while (take_ui_event(record)) out.push_back(record);
        return out;
    }

    uiengine::CpuRasteriser raster;
    uiengine::Vector2i size;
};

// With one shown context, open on the test's thread.
class ContextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        context = open_shown_context();
        root = context.get_root_element();
    }
    ContextId context;
    Document* root = nullptr;
};

} // namespace zarnikui::test
