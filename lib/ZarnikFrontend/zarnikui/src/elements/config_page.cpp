#include "zarnikui/elements/config_page.hpp"

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

ConfigHeaderFooter::ConfigHeaderFooter(ResourceId id, Element* parent, bool header)
    : Element(id, parent, 0, "div", false) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height_auto();
    register_in_ancestor_group(NavLayout::Horizontal);
    set_padding(20, Unit::Dp);
    set_background_color_theme(theme::BGShadow, -1);
    if (header) {
        set_border_bottom_width(theme::border_width, Unit::Dp);
        set_border_bottom_color_theme(theme::BorderSoft, -1);
    } else {
        set_border_top_width(theme::border_width, Unit::Dp);
        set_border_top_color_theme(theme::BorderSoft, -1);
        set_border_bottom_left_radius(theme::border_radius_lg, Unit::Dp);
        set_border_bottom_right_radius(theme::border_radius_lg, Unit::Dp);
    }
    ContextId context = get_current_context();
    left = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    right = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexEnd, 0u);
    for (Container* side : {left, right}) {
        side->set_align_items(AlignItems::Center);
        side->set_width_auto();
        side->set_height_auto();
        side->set_flex_basis_auto();
        side->set_gap(8, Unit::Dp);
        side->register_in_ancestor_group(NavLayout::Horizontal);
    }
}

ConfigBody::ConfigBody(ResourceId id, Element* parent) : Element(id, parent, 0, "div", false) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_grow(1);
    set_flex_shrink(1);
    set_flex_basis_auto();
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    ContextId context = get_current_context();
    left = context.create_element<Element>(this, 0u, "div", false);
    right = context.create_element<Element>(this, 0u, "div", false);
    for (Element* column : {left, right}) {
        column->set_flex_with_basis(1, 1, 100, Unit::Percent);
        column->set_width_auto();
        column->set_height_auto();
        column->set_padding(16, Unit::Dp);
    }
}

ConfigPage::ConfigPage(ResourceId id, Element* parent, uint32_t events) : Element(id, parent, events, "div", false) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_with_basis(1, 1, 100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    ContextId context = get_current_context();
    header = context.create_element<ConfigHeaderFooter>(this, true);
    header->set_display(Display::None);
    body = context.create_element<ConfigBody>(this);
    set_border_bottom_left_radius(theme::border_radius_lg, Unit::Dp);
    set_border_bottom_right_radius(theme::border_radius_lg, Unit::Dp);
    footer = context.create_element<ConfigHeaderFooter>(this, false);
    footer->set_display(Display::None);
}

ConfigHeaderFooter* ConfigPage::add_header() {
    header->set_display(Display::Flex);
    return header;
}

ConfigHeaderFooter* ConfigPage::add_footer() {
    footer->set_display(Display::Flex);
    set_border_bottom_left_radius(0, Unit::Dp);
    set_border_bottom_right_radius(0, Unit::Dp);
    return footer;
}

} // namespace zarnikui
