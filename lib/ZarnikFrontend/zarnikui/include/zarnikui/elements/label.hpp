#pragma once
// The passive content elements: text in one of the theme's typography presets, a raster image
// and an SVG icon. None handles events.
#include <cstdint>
#include <string_view>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

// Mods pass these numbers. Any other value applies no typography (the parent's font shows).
enum class LabelStyle : uint32_t { Small = 0, Normal = 1, Large = 2, Header = 3 };

class Label : public Element {
public:
    Label(ResourceId id, Element* parent, LabelStyle style);
    Label(ResourceId id, Element* parent, std::string_view text, LabelStyle style);
    // `preset` is the theme's typography index itself, not a LabelStyle.
    Label(ResourceId id, Element* parent, std::string_view text, int32_t preset);
    std::string_view get_type_name() const override { return "Label"; }
};

// `source` is a file path (relative ones resolve in the asset folder) or the name of a texture
// the render interface knows ("?/mod_api/..." for mods').
class Image : public Element {
public:
    Image(ResourceId id, Element* parent, std::string_view source);
    std::string_view get_type_name() const override { return "ImageView"; }
};

// Drawn at its laid-out size in its "image-color" when set, else in its text colour.
class Svg : public Element {
public:
    Svg(ResourceId id, Element* parent, std::string_view path);
    std::string_view get_type_name() const override { return "Svg"; }
};

} // namespace zarnikui
