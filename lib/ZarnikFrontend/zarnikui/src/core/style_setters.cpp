// The typed setters of Style: which properties each sets, in which order, and how its
// enumeration becomes an engine keyword index.
#include <optional>
#include <string>

#include "zarnikui/core/style.hpp"

namespace zarnikui {

using uiengine::Property;
using P = uiengine::PropertyId;

namespace {

// Bounded: the argument is the index; at or above the count it becomes the fallback.
int bounded(uint32_t value, uint32_t count, int fallback) { return value < count ? int(value) : fallback; }

} // namespace

void Style::set_left(float value, Unit unit) { set_length(P::Left, value, unit); }
void Style::set_top(float value, Unit unit) { set_length(P::Top, value, unit); }
void Style::set_right(float value, Unit unit) { set_length(P::Right, value, unit); }
void Style::set_bottom(float value, Unit unit) { set_length(P::Bottom, value, unit); }
void Style::set_inset(float value, Unit unit) {
    set_top(value, unit);
    set_left(value, unit);
    set_right(value, unit);
    set_bottom(value, unit);
}
void Style::set_width(float value, Unit unit) { set_length(P::Width, value, unit); }
void Style::set_height(float value, Unit unit) { set_length(P::Height, value, unit); }
void Style::set_min_width(float value, Unit unit) { set_length(P::MinWidth, value, unit); }
void Style::set_min_height(float value, Unit unit) { set_length(P::MinHeight, value, unit); }
void Style::set_max_width(float value, Unit unit) { set_length(P::MaxWidth, value, unit); }
void Style::set_max_height(float value, Unit unit) { set_length(P::MaxHeight, value, unit); }
void Style::set_padding(float value, Unit unit) {
    set_length(P::PaddingLeft, value, unit);
    set_length(P::PaddingTop, value, unit);
    set_length(P::PaddingRight, value, unit);
    set_length(P::PaddingBottom, value, unit);
}
void Style::set_padding_left(float value, Unit unit) { set_length(P::PaddingLeft, value, unit); }
void Style::set_padding_top(float value, Unit unit) { set_length(P::PaddingTop, value, unit); }
void Style::set_padding_right(float value, Unit unit) { set_length(P::PaddingRight, value, unit); }
void Style::set_padding_bottom(float value, Unit unit) { set_length(P::PaddingBottom, value, unit); }
void Style::set_margin(float value, Unit unit) {
    set_length(P::MarginLeft, value, unit);
    set_length(P::MarginTop, value, unit);
    set_length(P::MarginRight, value, unit);
    set_length(P::MarginBottom, value, unit);
}
void Style::set_margin_left(float value, Unit unit) { set_length(P::MarginLeft, value, unit); }
void Style::set_margin_top(float value, Unit unit) { set_length(P::MarginTop, value, unit); }
void Style::set_margin_right(float value, Unit unit) { set_length(P::MarginRight, value, unit); }
void Style::set_margin_bottom(float value, Unit unit) { set_length(P::MarginBottom, value, unit); }
void Style::set_border_width(float value, Unit unit) {
    set_length(P::BorderTopWidth, value, unit);
    set_length(P::BorderBottomWidth, value, unit);
    set_length(P::BorderLeftWidth, value, unit);
    set_length(P::BorderRightWidth, value, unit);
}
void Style::set_border_left_width(float value, Unit unit) { set_length(P::BorderLeftWidth, value, unit); }
void Style::set_border_top_width(float value, Unit unit) { set_length(P::BorderTopWidth, value, unit); }
void Style::set_border_right_width(float value, Unit unit) { set_length(P::BorderRightWidth, value, unit); }
void Style::set_border_bottom_width(float value, Unit unit) { set_length(P::BorderBottomWidth, value, unit); }
void Style::set_border_radius(float value, Unit unit) {
    set_length(P::BorderTopLeftRadius, value, unit);
    set_length(P::BorderTopRightRadius, value, unit);
    set_length(P::BorderBottomLeftRadius, value, unit);
    set_length(P::BorderBottomRightRadius, value, unit);
}
void Style::set_border_top_left_radius(float value, Unit unit) { set_length(P::BorderTopLeftRadius, value, unit); }
void Style::set_border_top_right_radius(float value, Unit unit) { set_length(P::BorderTopRightRadius, value, unit); }
void Style::set_border_bottom_left_radius(float value, Unit unit) {
    set_length(P::BorderBottomLeftRadius, value, unit);
}
void Style::set_border_bottom_right_radius(float value, Unit unit) {
    set_length(P::BorderBottomRightRadius, value, unit);
}
void Style::set_flex_basis(float value, Unit unit) { set_length(P::FlexBasis, value, unit); }
void Style::set_font_size(float value, Unit unit) { set_length(P::FontSize, value, unit); }
void Style::set_letter_spacing(float value, Unit unit) { set_length(P::LetterSpacing, value, unit); }
void Style::set_line_height(float value, Unit unit) { set_length(P::LineHeight, value, unit); }
void Style::set_gap(float value, Unit unit) {
    set_row_gap(value, unit);
    set_column_gap(value, unit);
}
void Style::set_row_gap(float value, Unit unit) { set_length(P::RowGap, value, unit); }
void Style::set_column_gap(float value, Unit unit) { set_length(P::ColumnGap, value, unit); }

void Style::set_width_auto() { set_auto(P::Width); }
void Style::set_height_auto() { set_auto(P::Height); }
void Style::set_margin_auto() {
    set_auto(P::MarginLeft);
    set_auto(P::MarginTop);
    set_auto(P::MarginRight);
    set_auto(P::MarginBottom);
}
void Style::set_margin_left_auto() { set_auto(P::MarginLeft); }
void Style::set_margin_top_auto() { set_auto(P::MarginTop); }
void Style::set_margin_right_auto() { set_auto(P::MarginRight); }
void Style::set_margin_bottom_auto() { set_auto(P::MarginBottom); }
void Style::set_flex_basis_auto() { set_auto(P::FlexBasis); }

void Style::set_opacity(float value) { set_property(P::Opacity, Property(value, uiengine::Unit::NUMBER)); }
void Style::set_flex_grow(float value) { set_property(P::FlexGrow, Property(value, uiengine::Unit::NUMBER)); }
void Style::set_flex_shrink(float value) { set_property(P::FlexShrink, Property(value, uiengine::Unit::NUMBER)); }
void Style::set_flex(float grow, float shrink) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis_auto();
}
void Style::set_flex_with_basis(float grow, float shrink, float basis, Unit unit) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis(basis, unit);
}

void Style::set_background_color(const Color& color) { set_colour(P::BackgroundColor, color); }
void Style::set_border_color(const Color& color) {
    set_colour(P::BorderTopColor, color);
    set_colour(P::BorderBottomColor, color);
    set_colour(P::BorderLeftColor, color);
    set_colour(P::BorderRightColor, color);
}
void Style::set_border_left_color(const Color& color) { set_colour(P::BorderLeftColor, color); }
void Style::set_border_top_color(const Color& color) { set_colour(P::BorderTopColor, color); }
void Style::set_border_right_color(const Color& color) { set_colour(P::BorderRightColor, color); }
void Style::set_border_bottom_color(const Color& color) { set_colour(P::BorderBottomColor, color); }
void Style::set_color(const Color& color) { set_colour(P::Color, color); }
void Style::set_background_color_theme(int32_t index, int32_t alpha) {
    set_theme_colour(P::BackgroundColor, index, alpha);
}
void Style::set_border_color_theme(int32_t index, int32_t alpha) { set_border_color(theme_color(index, alpha)); }
void Style::set_border_left_color_theme(int32_t index, int32_t alpha) {
    set_theme_colour(P::BorderLeftColor, index, alpha);
}
void Style::set_border_top_color_theme(int32_t index, int32_t alpha) {
    set_theme_colour(P::BorderTopColor, index, alpha);
}
void Style::set_border_bottom_color_theme(int32_t index, int32_t alpha) {
    set_theme_colour(P::BorderBottomColor, index, alpha);
}
void Style::set_color_theme(int32_t index, int32_t alpha) { set_theme_colour(P::Color, index, alpha); }
void Style::set_image_color_theme(int32_t index, int32_t alpha) { set_theme_colour(P::ImageColor, index, alpha); }

void Style::set_position(Position position) {
    // The framework's numbering is not the engine's keyword order (static, relative, absolute).
    switch (position) {
    case Position::Absolute: set_keyword(P::Position, 2); break;
    case Position::Relative: set_keyword(P::Position, 1); break;
    }
}
void Style::set_visibility(Visibility visibility) {
    if (uint32_t(visibility) <= 1) {
        set_keyword(P::Visibility, int(visibility));
    }
}
void Style::set_overflow(Overflow overflow) {
    set_overflow_x(overflow);
    set_overflow_y(overflow);
}
void Style::set_overflow_x(Overflow overflow) { set_keyword(P::OverflowX, bounded(uint32_t(overflow), 4, 0)); }
void Style::set_overflow_y(Overflow overflow) { set_keyword(P::OverflowY, bounded(uint32_t(overflow), 4, 0)); }
void Style::set_justify_content(JustifyContent value) {
    set_keyword(P::JustifyContent, bounded(uint32_t(value), 6, 0));
}
void Style::set_align_items(AlignItems value) { set_keyword(P::AlignItems, bounded(uint32_t(value), 5, 0)); }
void Style::set_flex_direction(FlexDirection value) {
    // Engine order: row, row-reverse, column, column-reverse.
    switch (value) {
    case FlexDirection::Row: set_keyword(P::FlexDirection, 0); break;
    case FlexDirection::Column: set_keyword(P::FlexDirection, 2); break;
    case FlexDirection::RowReverse: set_keyword(P::FlexDirection, 1); break;
    case FlexDirection::ColumnReverse: set_keyword(P::FlexDirection, 3); break;
    }
}
void Style::set_flex_wrap(FlexWrap value) {
    if (uint32_t(value) <= 2) {
        set_keyword(P::FlexWrap, int(value));
    }
}
void Style::set_text_align(TextAlign value) { set_keyword(P::TextAlign, bounded(uint32_t(value), 4, 0)); }
void Style::set_white_space(WhiteSpace value) { set_keyword(P::WhiteSpace, bounded(uint32_t(value), 5, 0)); }
void Style::set_text_transform(TextTransform value) {
    set_keyword(P::TextTransform, bounded(uint32_t(value), 4, 0));
}
void Style::set_drag(Drag value) { set_keyword(P::Drag, bounded(uint32_t(value), 5, 0)); }
void Style::set_font_style(FontStyle value) {
    if (uint32_t(value) <= 1) {
        set_keyword(P::FontStyle, int(value));
    }
}
void Style::set_pointer_events(PointerEvents value) {
    if (uint32_t(value) <= 1) {
        set_keyword(P::PointerEvents, int(value));
    }
}
void Style::set_tab_index(TabIndex value) { set_keyword(P::TabIndex, value == TabIndex::Auto ? 1 : 0); }
void Style::set_tab_index_auto() { set_keyword(P::TabIndex, 1); }
void Style::set_tab_index_none() { set_keyword(P::TabIndex, 0); }
void Style::set_focus(Focus value) { set_keyword(P::Focus, int(uint32_t(value) & 0xFF)); }

void Style::set_font_weight(uint16_t weight) { set_keyword(P::FontWeight, weight); }
void Style::set_cursor(Cursor cursor) {
    switch (cursor) {
    case Cursor::None: set_property(P::Cursor, Property(std::string(), uiengine::Unit::STRING)); break;
    case Cursor::Pointer: set_property(P::Cursor, Property(std::string("pointer"), uiengine::Unit::STRING)); break;
    }
}
void Style::set_font_family(std::string_view family) {
    set_property(P::FontFamily, Property(std::string(family), uiengine::Unit::STRING));
}

} // namespace zarnikui
