#include "zarnikui/elements/label.hpp"

#include <string>

namespace zarnikui {

namespace {
// LabelStyle to the theme's typography preset; -1 for none.
int32_t preset_of(LabelStyle style) {
    switch (style) {
    case LabelStyle::Small: return 6;
    case LabelStyle::Normal: return 7;
    case LabelStyle::Large: return 4;
    case LabelStyle::Header: return 2;
    }
    return -1;
}
} // namespace

Label::Label(ResourceId id, Element* parent, LabelStyle style) : Element(id, parent, 0, "div", true) {
    if (int32_t preset = preset_of(style); preset >= 0) {
        set_typography(preset);
    }
}

Label::Label(ResourceId id, Element* parent, std::string_view text, LabelStyle style) : Label(id, parent, style) {
    set_text(text);
}

Label::Label(ResourceId id, Element* parent, std::string_view text, int32_t preset)
    : Element(id, parent, 0, "div", true) {
    set_typography(preset);
    set_text(text);
}

Image::Image(ResourceId id, Element* parent, std::string_view source) : Element(id, parent, 0, "img", false) {
    set_src(source);
}

Svg::Svg(ResourceId id, Element* parent, std::string_view path) : Element(id, parent, 0, "svg", false) {
    set_src(path);
}

} // namespace zarnikui
