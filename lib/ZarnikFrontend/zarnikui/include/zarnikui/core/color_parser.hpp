#pragma once
// Theme colours in style sheets and texts. The colour parser takes over every colour property
// of the engine: besides #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(...) and rgba(...) (alpha as a
// fraction 0-1 or a percentage) it accepts twenty HTML names and every palette name,
// case-insensitively. The inline tag "zarnik-color" gives its text the colour of its
// attribute: primary, secondary, warning, danger or success.
//
// The UI's set-up installs both after the engine is up and before any sheet is parsed or any
// context is made; they stay for the rest of the run.
#include <map>
#include <string>

#include "uiengine/element.hpp"
#include "uiengine/style_sheet_properties.hpp"

namespace zarnikui {

class PropertyParserColorHack : public uiengine::PropertyParser {
public:
    // Fills the program-wide name table the first time: HTML names, then the palette's names
    // with the palette's colours at that moment (a palette name replaces an HTML one).
    PropertyParserColorHack();
    bool ParseValue(uiengine::Property& property, const std::string& value,
                    const std::map<std::string, int>& parameters) const override;
};

class ElementColor : public uiengine::Element {
public:
    explicit ElementColor(const std::string& tag);
    void OnAttributeChange(const uiengine::ElementAttributes& changed) override;
};

void install_color_parser();
void register_element_color();

} // namespace zarnikui
