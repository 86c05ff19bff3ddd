// One UI frame of a three-column options page of 30 options after one change: the update pass
// (the page reads the change log and refreshes the changed row), then style, layout and
// geometry and the draw to a null render interface. The reference is the same element tree,
// copied element by element into a plain engine document, with the same visible change made
// directly on the engine element, then the same update and draw.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/font_engine.hpp"
#include "vessik/options/options_page.hpp"
#include "zarnikui/core/base_styles.hpp"
#include "zarnikui/core/color_parser.hpp"
#include "zarnikui/core/document.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/program_config.hpp"
#include "zarnikui/ui_fonts.hpp"

namespace {

using namespace zarnikui;

struct NullRender : uiengine::RenderInterface {
    void RenderGeometry(const uiengine::Vertex*, int, const uint32_t*, int, uiengine::TextureHandle,
                        uiengine::Vector2f) override {}
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(int, int, int, int) override {}
    bool GenerateTexture(uiengine::TextureHandle& h, const uint8_t*, uiengine::Vector2i) override {
        h = ++next;
        return true;
    }
    bool UpdateTexture(uiengine::TextureHandle, const uint8_t*, uiengine::Vector2i) override { return true; }
    void ReleaseTexture(uiengine::TextureHandle) override {}
    void SetTransform(const uiengine::Matrix4f*) override {}
    uiengine::TextureHandle next = 0;
};

std::unique_ptr<uiengine::FontEngine> inter() {
    auto fonts = std::make_unique<uiengine::FreeTypeFontEngine>();
    const std::string folder = "/usr/share/fonts/opentype/inter";
    fonts->LoadFontFace(folder + "/Inter-Regular.otf", false);
    fonts->LoadFontFace(folder + "/Inter-Bold.otf", false);
    return fonts;
}

// The settings modal's page as the game's General tab builds it: 30 options in three columns.
struct OptionsFrame {
    NullRender render;
    zarnik::config::Config config{"Bench", "bench", false};
    ContextId context;
    vessik::ui::CompactOption* changed = nullptr;

    OptionsFrame() {
        programconfig::set_program_name("Vessik");
        register_primary_font("Inter-Regular.otf", "Inter");
        install_color_parser();
        register_element_color();
        load_base_styles(OPTIONS_BENCH_STYLES);
        set_up_ui_state(&render, inter(), {1920, 1080});
        for (int i = 0; i < 30; ++i) {
            std::string id = "option" + std::to_string(i);
            switch (i % 3) {
            case 0: config.add_bool_option(id, "Switch " + std::to_string(i), "A switch.", false, false); break;
            case 1:
                config.add_enum_option(id, "Choice " + std::to_string(i), "A choice.",
                                       {{0, "Off", "Off"}, {1, "On", "On"}, {2, "Auto", "Auto"}}, 0, false);
                break;
            default:
                config.add_percent_option(id, "Amount " + std::to_string(i), "An amount.", 50, false);
                break;
            }
        }
        context = create_context();
        show_context(context);
        context.open();
        auto* page = context.create_element<vessik::ui::OptionsPage>(context.get_root_element(), "Options.", 3);
        for (int i = 0; i < 30; ++i) {
            if (i == 10 || i == 20) page->next_column();
            page->add_option(config, "option" + std::to_string(i));
        }
        changed = static_cast<vessik::ui::CompactOption*>(page->find_option_element("option15"));
        context.close();
        frame();
    }
    ~OptionsFrame() {
        shut_down_ui_state();
        unload_base_styles();
    }
    uiengine::Context& engine() { return *get_ui_state()->context; }
    void frame() {
        std::lock_guard lock(g_ui_mutex);
        context.open();
        context.process_updates();
        context.close();
        engine().Update();
        engine().Render();
    }
};

// Copies an engine tree: tags, attributes, classes, local properties and texts.
void copy_tree(const uiengine::Element& from, uiengine::Element& to, uiengine::ElementDocument& doc) {
    for (const auto& child : from.children()) {
        if (!child->IsDomChild()) continue;
        if (child->IsTextNode()) {
            to.AppendChild(doc.CreateTextNode(static_cast<const uiengine::ElementText&>(*child).GetText()));
            continue;
        }
        uiengine::ElementPtr copy = doc.CreateElement(child->GetTagName());
        copy->SetAttributes(child->GetAttributes());
        for (const auto& [id, property] : child->local_properties()) copy->SetProperty(id, property);
        uiengine::Element* placed = to.AppendChild(std::move(copy));
        copy_tree(*child, *placed, doc);
    }
}

void BM_OptionsPageFrame(benchmark::State& state) {
    OptionsFrame page;
    bool on = false;
    for (auto _ : state) {
        page.config.set_option_value("option15", on = !on);
        page.frame();
    }
    state.counters["frame_budget_fraction"] =
        benchmark::Counter(1.0 / 60, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OptionsPageFrame)->Unit(benchmark::kMicrosecond);

void BM_OptionsPageFrameReference(benchmark::State& state) {
    OptionsFrame source;
    NullRender render;
    auto fonts = inter();
    uiengine::Context engine("reference", &render, fonts.get());
    engine.SetDimensions({1920, 1080});
    uiengine::ElementDocument* doc = engine.CreateDocument();
    uiengine::ElementDocument* original = source.context.get_root_element()->get_base()->GetOwnerDocument();
    doc->SetStyleSheetContainer(original->GetStyleSheetContainer());
    copy_tree(*original, *doc, *doc);
    doc->Show();
    engine.Update();
    // The toggle's own element in the copy, found by its place in the tree.
    std::vector<int> path;
    for (const uiengine::Element* e = source.changed->toggle->get_base(); e != original; e = e->GetParentNode()) {
        const auto& siblings = e->GetParentNode()->children();
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == e) path.insert(path.begin(), int(i));
        }
    }
    uiengine::Element* toggle = doc;
    for (int index : path) toggle = toggle->children()[std::size_t(index)].get();
    // The local properties the switch's elements hold in either state, taken from the page.
    using Looks = std::vector<std::map<uiengine::PropertyId, uiengine::Property>>;
    auto looks_of = [](const uiengine::Element* root) {
        Looks looks;
        std::function<void(const uiengine::Element*)> walk = [&](const uiengine::Element* e) {
            looks.push_back(e->local_properties());
            for (const auto& child : e->children()) walk(child.get());
        };
        walk(root);
        return looks;
    };
    Looks states[2];
    for (int i = 0; i < 2; ++i) {
        source.config.set_option_value("option15", i == 1);
        source.frame();
        states[i] = looks_of(source.changed->toggle->get_base());
    }
    auto apply = [&](const Looks& looks) {
        std::size_t n = 0;
        std::function<void(uiengine::Element*)> walk = [&](uiengine::Element* e) {
            for (const auto& [id, property] : looks[n++]) {
                const uiengine::Property* now = e->GetLocalProperty(id);
                if (now == nullptr || now->to_string() != property.to_string()) e->SetProperty(id, property);
            }
            for (const auto& child : e->children()) walk(child.get());
        };
        walk(toggle);
    };
    bool on = false;
    for (auto _ : state) {
        apply(states[on = !on]);
        engine.Update();
        engine.Render();
    }
}
BENCHMARK(BM_OptionsPageFrameReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
