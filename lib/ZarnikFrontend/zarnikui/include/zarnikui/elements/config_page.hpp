#pragma once
// The frame of every settings page and modal: a bar with a left and a right container (a header
// with a line below, or a footer with a line above and rounded bottom corners), a body of two
// equal columns, and a page stacking a header, a body and a footer, the bars hidden until the
// page asks for them.
#include <cstdint>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Container;

class ConfigHeaderFooter : public Element {
public:
    ConfigHeaderFooter(ResourceId id, Element* parent, bool header);
    std::string_view get_type_name() const override { return "ConfigHeaderFooter"; }
    Container* left = nullptr;
    Container* right = nullptr;
};

class ConfigBody : public Element {
public:
    ConfigBody(ResourceId id, Element* parent);
    std::string_view get_type_name() const override { return "ConfigBody"; }
    Element* left = nullptr;
    Element* right = nullptr;
};

class ConfigPage : public Element {
public:
    ConfigPage(ResourceId id, Element* parent, uint32_t events);
    // Shows the bar and returns it; may be called again.
    ConfigHeaderFooter* add_header();
    // Also squares the page's own bottom corners, which the footer's now close.
    ConfigHeaderFooter* add_footer();
    std::string_view get_type_name() const override { return "ConfigPage"; }
    ConfigHeaderFooter* header = nullptr;
    ConfigBody* body = nullptr;
    ConfigHeaderFooter* footer = nullptr;
};

} // namespace zarnikui
