#pragma once
// The typed style layer: a bundle of engine property values keyed by property id, with one
// setter per property that the pages and the mod interface set. A stand-alone Style (a
// resource of a context) only keeps its values until an element applies it under a
// pseudo-class; as the base of Element every value also reaches the element's engine element
// at once, through the virtual set_property.
//
// Mods pass plain numbers, so the numbering of every enumeration below is part of the mod
// interface. Keyword setters turn the number into the engine's keyword index by one of three
// rules: bounded (out of range gives a fixed fallback), mapped (a value outside the map sets
// nothing) or raw (the low 8 bits, unchecked).
//
// A Style has no lock: it is used on the thread that has its context open.
#include <cstdint>
#include <map>
#include <string_view>

#include "uiengine/property.hpp"
#include "zarnikui/core/color.hpp"
#include "zarnikui/core/handles.hpp"

namespace zarnikui {

// Units of lengths; any other value stores the number without a unit.
enum class Unit : uint32_t { Px = 0, Dp = 1, Percent = 2 };
// Directions of the nav properties; a value above 3 addresses the engine's invalid id 0.
enum class NavDirection : uint32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

enum class Display : uint32_t {
    None, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex, Table, InlineTable, TableRow, TableRowGroup,
    TableColumn, TableColumnGroup, TableCell,
};
enum class Position : uint32_t { Absolute = 0, Relative = 1 };
enum class Visibility : uint32_t { Visible = 0, Hidden = 1 };
enum class Overflow : uint32_t { Visible, Hidden, Auto, Scroll };
enum class JustifyContent : uint32_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class AlignItems : uint32_t { FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class FlexDirection : uint32_t { Row = 0, Column = 1, RowReverse = 2, ColumnReverse = 3 };
enum class FlexWrap : uint32_t { NoWrap, Wrap, WrapReverse };
enum class TextAlign : uint32_t { Left, Right, Center, Justify };
enum class WhiteSpace : uint32_t { Normal, Pre, NoWrap, PreWrap, PreLine };
enum class TextTransform : uint32_t { None, Capitalize, Uppercase, Lowercase };
enum class Drag : uint32_t { None, Drag, DragDrop, Block, Clone };
enum class FontStyle : uint32_t { Normal = 0, Italic = 1 };
enum class PointerEvents : uint32_t { None = 0, Auto = 1 };
enum class TabIndex : uint32_t { None = 0, Auto = 1 };
enum class Focus : uint32_t { None = 0, Auto = 1 };
enum class Cursor : uint32_t { None = 0, Pointer = 1 };

class Style {
public:
    explicit Style(ResourceId resource_id);
    virtual ~Style();
    Style(const Style&) = delete;
    Style& operator=(const Style&) = delete;

    // Stores a copy under the id (an Element first sets it on its engine element).
    virtual void set_property(uiengine::PropertyId id, const uiengine::Property& property);
    // Removes the id's entry, if any (an Element first removes it from its engine element).
    virtual void clear_property(uiengine::PropertyId id);
    virtual void set_nav_auto(NavDirection direction);
    virtual void set_nav_none(NavDirection direction);
    // Focus moves to exactly that element: "#" and its element id.
    virtual void set_nav(NavDirection direction, const Element& target);
    // Any selector text the engine accepts in a nav property.
    virtual void set_nav_manual(NavDirection direction, std::string_view selector);
    virtual bool is_element() const { return false; }

    ResourceId get_resource_id() const { return resource_id_; }
    // The values set through this Style, in ascending property id order.
    const std::map<uiengine::PropertyId, uiengine::Property>& get_properties() const { return property_map_; }

    // Lengths.
    void set_left(float value, Unit unit);
    void set_top(float value, Unit unit);
    void set_right(float value, Unit unit);
    void set_bottom(float value, Unit unit);
    void set_inset(float value, Unit unit);
    void set_width(float value, Unit unit);
    void set_height(float value, Unit unit);
    void set_min_width(float value, Unit unit);
    void set_min_height(float value, Unit unit);
    void set_max_width(float value, Unit unit);
    void set_max_height(float value, Unit unit);
    void set_padding(float value, Unit unit);
    void set_padding_left(float value, Unit unit);
    void set_padding_top(float value, Unit unit);
    void set_padding_right(float value, Unit unit);
    void set_padding_bottom(float value, Unit unit);
    void set_margin(float value, Unit unit);
    void set_margin_left(float value, Unit unit);
    void set_margin_top(float value, Unit unit);
    void set_margin_right(float value, Unit unit);
    void set_margin_bottom(float value, Unit unit);
    void set_border_width(float value, Unit unit);
    void set_border_left_width(float value, Unit unit);
    void set_border_top_width(float value, Unit unit);
    void set_border_right_width(float value, Unit unit);
    void set_border_bottom_width(float value, Unit unit);
    void set_border_radius(float value, Unit unit);
    void set_border_top_left_radius(float value, Unit unit);
    void set_border_top_right_radius(float value, Unit unit);
    void set_border_bottom_left_radius(float value, Unit unit);
    void set_border_bottom_right_radius(float value, Unit unit);
    void set_flex_basis(float value, Unit unit);
    void set_font_size(float value, Unit unit);
    void set_letter_spacing(float value, Unit unit);
    void set_line_height(float value, Unit unit);
    void set_gap(float value, Unit unit);
    void set_row_gap(float value, Unit unit);
    void set_column_gap(float value, Unit unit);

    // "auto".
    void set_width_auto();
    void set_height_auto();
    void set_margin_auto();
    void set_margin_left_auto();
    void set_margin_top_auto();
    void set_margin_right_auto();
    void set_margin_bottom_auto();
    void set_flex_basis_auto();

    // Numbers.
    void set_opacity(float value);
    void set_flex_grow(float value);
    void set_flex_shrink(float value);
    // Also resets "flex-basis" to auto.
    void set_flex(float grow, float shrink);
    void set_flex_with_basis(float grow, float shrink, float basis, Unit unit);

    // Colours, and the same from the theme palette: alpha -1 keeps the entry's own, any other
    // value gives its low 8 bits.
    void set_background_color(const Color& color);
    void set_border_color(const Color& color);
    void set_border_left_color(const Color& color);
    void set_border_top_color(const Color& color);
    void set_border_right_color(const Color& color);
    void set_border_bottom_color(const Color& color);
    void set_color(const Color& color);
    void set_background_color_theme(int32_t index, int32_t alpha);
    void set_border_color_theme(int32_t index, int32_t alpha);
    void set_border_left_color_theme(int32_t index, int32_t alpha);
    void set_border_top_color_theme(int32_t index, int32_t alpha);
    void set_border_bottom_color_theme(int32_t index, int32_t alpha);
    void set_color_theme(int32_t index, int32_t alpha);
    void set_image_color_theme(int32_t index, int32_t alpha);

    // Keywords.
    void set_display(Display display);
    void set_position(Position position);
    void set_visibility(Visibility visibility);
    void set_overflow(Overflow overflow);
    void set_overflow_x(Overflow overflow);
    void set_overflow_y(Overflow overflow);
    void set_justify_content(JustifyContent value);
    void set_align_items(AlignItems value);
    void set_flex_direction(FlexDirection value);
    void set_flex_wrap(FlexWrap value);
    void set_text_align(TextAlign value);
    void set_white_space(WhiteSpace value);
    void set_text_transform(TextTransform value);
    void set_drag(Drag value);
    void set_font_style(FontStyle value);
    void set_pointer_events(PointerEvents value);
    void set_tab_index(TabIndex value);
    void set_tab_index_auto();
    void set_tab_index_none();
    void set_focus(Focus value);

    // Others.
    void set_font_weight(uint16_t weight);
    void set_cursor(Cursor cursor);
    void set_font_family(std::string_view family);
    // Font size, letter spacing, line height, weight and style of a theme preset.
    void set_typography(int32_t preset);
    // Makes the element reachable by navigation: tab stop, focusable, nav auto every way.
    void set_nav_auto_all();

    // Display with memory: hide and unhide bring back the display set before.
    Display get_display() const;
    void hide();
    void unhide();

    // Transforms: each setter keeps one primitive of its kind, at the place where that kind
    // was first set, so kinds compose in the order in which they were first set.
    uiengine::TransformPtr get_transform() const;
    void set_translate_2D(float x, float y, Unit unit);
    void set_scale_2D(float x, float y);
    void set_rotate_2D(float degrees);
    void set_transform_primitive(const uiengine::TransformPrimitive& primitive);

protected:
    void set_length(uiengine::PropertyId id, float value, Unit unit);
    void set_keyword(uiengine::PropertyId id, int index);
    void set_auto(uiengine::PropertyId id);
    void set_colour(uiengine::PropertyId id, const Color& color);
    void set_theme_colour(uiengine::PropertyId id, int32_t index, int32_t alpha);

    std::map<uiengine::PropertyId, uiengine::Property> property_map_;
    Display saved_display_ = Display::Block;
    ResourceId resource_id_;
};

// The engine's unit of a length argument.
uiengine::Unit engine_unit(Unit unit);
// A palette colour with the alpha rule of the theme setters.
Color theme_color(int32_t index, int32_t alpha);

} // namespace zarnikui
