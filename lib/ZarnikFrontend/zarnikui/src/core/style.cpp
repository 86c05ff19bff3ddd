#include "zarnikui/core/style.hpp"

#include <memory>
#include <string>

#include "zarnikui/core/element.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

using uiengine::Property;
using uiengine::PropertyId;

namespace {

PropertyId nav_property(NavDirection direction) {
    switch (direction) {
    case NavDirection::Up: return PropertyId::NavUp;
    case NavDirection::Right: return PropertyId::NavRight;
    case NavDirection::Down: return PropertyId::NavDown;
    case NavDirection::Left: return PropertyId::NavLeft;
    }
    // Kept: a direction above 3 writes under the invalid id, which elements refuse.
    return PropertyId::Invalid;
}

// The display keyword read back from a stored property: 0 when it is no number, 1 (block)
// for values past the keyword list.
uint32_t stored_display(const Property& p) {
    uint32_t value = uint32_t(p.get_int(0));
    return value >= 14 ? 1 : value;
}

} // namespace

uiengine::Unit engine_unit(Unit unit) {
    switch (unit) {
    case Unit::Px: return uiengine::Unit::PX;
    case Unit::Dp: return uiengine::Unit::DP;
    case Unit::Percent: return uiengine::Unit::PERCENT;
    }
    return uiengine::Unit::UNKNOWN;
}

Color theme_color(int32_t index, int32_t alpha) {
    Color c = *theme::get_color(index);
    if (alpha != -1) {
        c.a = uint8_t(alpha & 0xFF);
    }
    return c;
}

Style::Style(ResourceId resource_id) : resource_id_(resource_id) {}

Style::~Style() = default;

void Style::set_property(PropertyId id, const Property& property) { property_map_[id] = property; }

void Style::clear_property(PropertyId id) { property_map_.erase(id); }

void Style::set_nav_auto(NavDirection direction) { set_keyword(nav_property(direction), 1); }

void Style::set_nav_none(NavDirection direction) { set_keyword(nav_property(direction), 0); }

void Style::set_nav(NavDirection direction, const Element& target) {
    set_property(nav_property(direction), Property("#" + target.get_id(), uiengine::Unit::STRING));
}

void Style::set_nav_manual(NavDirection direction, std::string_view selector) {
    set_property(nav_property(direction), Property(std::string(selector), uiengine::Unit::STRING));
}

void Style::set_length(PropertyId id, float value, Unit unit) { set_property(id, Property(value, engine_unit(unit))); }

void Style::set_keyword(PropertyId id, int index) { set_property(id, Property(index, uiengine::Unit::KEYWORD)); }

// "auto" is keyword 0 held as a 64-bit integer, the form enum values take in a property.
void Style::set_auto(PropertyId id) { set_property(id, Property(int64_t(0), uiengine::Unit::KEYWORD)); }

void Style::set_colour(PropertyId id, const Color& color) {
    set_property(id, Property(uiengine::Colourb{color.r, color.g, color.b, color.a}, uiengine::Unit::COLOUR));
}

void Style::set_theme_colour(PropertyId id, int32_t index, int32_t alpha) { set_colour(id, theme_color(index, alpha)); }

void Style::set_typography(int32_t preset) {
    const theme::Typography& t = *theme::get_typography(preset);
    set_font_size(t.font_size, Unit::Dp);
    set_letter_spacing(t.letter_spacing, Unit::Dp);
    set_line_height(t.line_height, Unit::Dp);
    set_font_weight(t.font_weight);
    set_font_style(FontStyle(t.font_style));
}

void Style::set_nav_auto_all() {
    set_tab_index_auto();
    set_focus(Focus::Auto);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_nav_auto(NavDirection::Left);
    set_nav_auto(NavDirection::Right);
}

void Style::set_display(Display display) {
    uint32_t value = uint32_t(display);
    set_keyword(PropertyId::Display, value < 14 ? int(value) : 1);
    if (value != 0) {
        saved_display_ = display;
    }
}

Display Style::get_display() const {
    auto it = property_map_.find(PropertyId::Display);
    return it == property_map_.end() ? Display::Block : Display(stored_display(it->second));
}

void Style::hide() {
    auto it = property_map_.find(PropertyId::Display);
    if (it != property_map_.end()) {
        uint32_t current = stored_display(it->second);
        if (current == 0) {
            return;  // already hidden: keep what unhide brings back
        }
        saved_display_ = Display(current);
    } else {
        saved_display_ = Display::Block;
    }
    set_keyword(PropertyId::Display, 0);
}

void Style::unhide() { set_display(saved_display_); }

uiengine::TransformPtr Style::get_transform() const {
    auto it = property_map_.find(PropertyId::Transform);
    if (it == property_map_.end()) {
        return nullptr;
    }
    const auto* transform = std::get_if<uiengine::TransformPtr>(&it->second.value);
    return transform != nullptr ? *transform : nullptr;
}

void Style::set_transform_primitive(const uiengine::TransformPrimitive& primitive) {
    auto transform = std::make_shared<uiengine::Transform>();
    // The old transform object is left as it is: an engine element may share it.
    if (uiengine::TransformPtr current = get_transform()) {
        bool replaced = false;
        for (const uiengine::TransformPrimitive& p : current->primitives) {
            if (p.type == primitive.type) {
                transform->primitives.push_back(primitive);
                replaced = true;
            } else {
                transform->primitives.push_back(p);
            }
        }
        if (!replaced) {
            transform->primitives.push_back(primitive);
        }
    } else {
        transform->primitives.push_back(primitive);
    }
    set_property(PropertyId::Transform, Property(uiengine::TransformPtr(transform), uiengine::Unit::TRANSFORM));
}

void Style::set_translate_2D(float x, float y, Unit unit) {
    uiengine::TransformPrimitive p;
    p.type = uiengine::TransformPrimitive::Type::Translate2D;
    p.values[0] = x;
    p.values[1] = y;
    p.units[0] = p.units[1] = engine_unit(unit);
    set_transform_primitive(p);
}

void Style::set_scale_2D(float x, float y) {
    uiengine::TransformPrimitive p;
    p.type = uiengine::TransformPrimitive::Type::Scale2D;
    p.values[0] = x;
    p.values[1] = y;
    p.units[0] = p.units[1] = uiengine::Unit::NUMBER;
    set_transform_primitive(p);
}

void Style::set_rotate_2D(float degrees) {
    uiengine::TransformPrimitive p;
    p.type = uiengine::TransformPrimitive::Type::Rotate2D;
    p.values[0] = degrees;
    p.units[0] = uiengine::Unit::DEG;
    set_transform_primitive(p);
}

} // namespace zarnikui
