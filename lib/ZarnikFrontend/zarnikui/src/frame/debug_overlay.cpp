#include "debug_overlay.hpp"

#include <cstdio>
#include <string>

#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/element.hpp"
#include "uiengine/property.hpp"

namespace zarnikui {

namespace {

struct Overlay {
    uiengine::Context* context = nullptr;
    uiengine::ElementDocument* document = nullptr;
    uiengine::Element* panel = nullptr;
    const uiengine::Element* described = nullptr;
    bool shown = false;
};
Overlay g_overlay;

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string describe(uiengine::Element* element) {
    if (element == nullptr) return "(nothing under the pointer)";
    std::string text = "&lt;" + escape(element->GetTagName()) + "&gt;";
    if (!element->GetId().empty()) text += " #" + escape(element->GetId());
    uiengine::Vector2f at = element->GetAbsoluteOffset(uiengine::BoxArea::Border);
    char box[96];
    std::snprintf(box, sizeof box, "<br/>box %.0f, %.0f  %.0f x %.0f", at.x, at.y, element->GetOffsetWidth(),
                  element->GetOffsetHeight());
    text += box;
    for (int i = 0; i < uiengine::kPropertyCount; ++i) {
        auto id = static_cast<uiengine::PropertyId>(i);
        if (const uiengine::Property* p = element->GetProperty(id); p != nullptr && element->GetLocalProperty(id)) {
            text += "<br/>" + escape(std::string(uiengine::property_name(id))) + ": " + escape(p->to_string());
        }
    }
    return text;
}

void ensure_document(uiengine::Context& context) {
    if (g_overlay.context == &context && g_overlay.document != nullptr) return;
    g_overlay = Overlay{};
    g_overlay.context = &context;
    g_overlay.document = context.CreateDocument("body");
    g_overlay.document->SetProperty("pointer-events", "none");
    g_overlay.document->SetProperty("width", "100%");
    g_overlay.document->SetProperty("height", "100%");
    auto panel = g_overlay.document->CreateElement("div");
    for (auto [name, value] : {std::pair{"position", "absolute"}, {"right", "8px"}, {"top", "8px"},
                               {"max-width", "480px"}, {"padding", "8px"}, {"font-size", "14px"},
                               {"line-height", "18px"}, {"color", "#e8e8e8"}, {"background-color", "#101018e0"},
                               {"pointer-events", "none"}}) {
        panel->SetProperty(name, value);
    }
    g_overlay.panel = g_overlay.document->AppendChild(std::move(panel));
}

} // namespace

void toggle_debug_overlay(uiengine::Context& context) {
    ensure_document(context);
    g_overlay.shown = !g_overlay.shown;
    if (g_overlay.shown) {
        g_overlay.described = nullptr;
        g_overlay.panel->SetInnerRML(describe(context.GetHoverElement()));
        g_overlay.document->Show();
        context.PullDocumentToFront(g_overlay.document);
    } else {
        g_overlay.document->Hide();
    }
}

bool is_debug_overlay_shown() { return g_overlay.shown; }

void update_debug_overlay(uiengine::Context& context) {
    if (!g_overlay.shown || g_overlay.context != &context) return;
    uiengine::Element* hover = context.GetHoverElement();
    // Our own panel never counts: it takes no pointer events.
    if (hover == g_overlay.described) return;
    g_overlay.described = hover;
    g_overlay.panel->SetInnerRML(describe(hover));
    context.PullDocumentToFront(g_overlay.document);
}

void close_debug_overlay(uiengine::Context& context) {
    if (g_overlay.context == &context && g_overlay.document != nullptr) context.UnloadDocument(g_overlay.document);
    g_overlay = Overlay{};
}

} // namespace zarnikui
