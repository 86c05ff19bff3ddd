#pragma once
// Property ids, units and values: the vocabulary shared by style sheets, local element
// properties and the typed style layer above the engine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "uiengine/types.hpp"

namespace uiengine {

enum class Unit : uint8_t {
  UNKNOWN, KEYWORD, STRING, NUMBER, PX, DP, PERCENT, EM, REM, DEG, RAD, COLOUR, TRANSFORM,
};

// Ids are one byte; 0 is the invalid id that elements refuse.
enum class PropertyId : uint8_t {
  Invalid = 0,
  Display, Position, Top, Right, Bottom, Left,
  Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight, BoxSizing,
  MarginTop, MarginRight, MarginBottom, MarginLeft,
  PaddingTop, PaddingRight, PaddingBottom, PaddingLeft,
  BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth,
  BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor,
  BorderTopLeftRadius, BorderTopRightRadius, BorderBottomRightRadius, BorderBottomLeftRadius,
  OverflowX, OverflowY, Visibility, Opacity, ZIndex,
  BackgroundColor, Color, ImageColor,
  FontFamily, FontSize, FontWeight, FontStyle, LineHeight, LetterSpacing,
  TextAlign, TextTransform, WhiteSpace,
  FlexDirection, FlexWrap, JustifyContent, AlignItems, AlignContent, AlignSelf,
  FlexGrow, FlexShrink, FlexBasis, RowGap, ColumnGap,
  Transform, Cursor, PointerEvents, Focus, TabIndex,
  NavUp, NavRight, NavDown, NavLeft, Drag,
  Count,
};
constexpr int kPropertyCount = static_cast<int>(PropertyId::Count);

// One primitive of a 2D transform; angles in degrees, each translation value carries its own
// unit (translate(0, -50%) mixes them).
struct TransformPrimitive {
  enum class Type : uint8_t { Translate2D, Scale2D, Rotate2D };
  Type type = Type::Translate2D;
  float values[2] = {0, 0};
  Unit units[2] = {Unit::PX, Unit::PX};
  friend bool operator==(const TransformPrimitive&, const TransformPrimitive&) = default;
};

struct Transform {
  std::vector<TransformPrimitive> primitives;
  friend bool operator==(const Transform&, const Transform&) = default;
};
using TransformPtr = std::shared_ptr<Transform>;

using PropertyValue = std::variant<std::monostate, float, int, int64_t, Colourb, std::string, TransformPtr>;

struct PropertyDefinition;

struct Property {
  PropertyValue value;
  Unit unit = Unit::UNKNOWN;
  int specificity = -1;
  const PropertyDefinition* definition = nullptr;
  int parser_index = -1;

  Property() = default;
  Property(PropertyValue v, Unit u) : value(std::move(v)), unit(u) {}

  // Numeric view of the value: floats, keyword ints and 64-bit enum values alike.
  bool get_number(float& out) const;
  int get_int(int fallback = 0) const;
  bool operator==(const Property& o) const;
  bool operator!=(const Property& o) const { return !(*this == o); }
  std::string to_string() const;
};

// Name <-> id of every property the engine knows.
PropertyId property_id_from_name(std::string_view name);
std::string_view property_name(PropertyId id);
bool property_inherited(PropertyId id);

// Keyword lists. The position in a list is the keyword index stored in a Property.
namespace keyword {
enum Display : int { DisplayNone, DisplayBlock, DisplayInline, DisplayInlineBlock, DisplayFlowRoot,
                     DisplayFlex, DisplayInlineFlex, DisplayTable, DisplayInlineTable, DisplayTableRow,
                     DisplayTableRowGroup, DisplayTableColumn, DisplayTableColumnGroup, DisplayTableCell };
enum Position : int { PositionStatic, PositionRelative, PositionAbsolute, PositionFixed };
enum BoxSizing : int { ContentBox, BorderBox };
enum Overflow : int { OverflowVisible, OverflowHidden, OverflowAuto, OverflowScroll };
enum Visibility : int { Visible, Hidden };
enum FontStyle : int { FontNormal, FontItalic };
enum TextAlign : int { AlignLeft, AlignRight, AlignCenter, AlignJustify };
enum TextTransform : int { TransformNone, TransformCapitalize, TransformUppercase, TransformLowercase };
enum WhiteSpace : int { WsNormal, WsPre, WsNowrap, WsPreWrap, WsPreLine };
enum FlexDirection : int { Row, RowReverse, Column, ColumnReverse };
enum FlexWrap : int { NoWrap, Wrap, WrapReverse };
enum JustifyContent : int { JustifyFlexStart, JustifyFlexEnd, JustifyCenter, JustifySpaceBetween,
                            JustifySpaceAround, JustifySpaceEvenly };
enum AlignItems : int { ItemsFlexStart, ItemsFlexEnd, ItemsCenter, ItemsBaseline, ItemsStretch };
enum AlignSelf : int { SelfAuto, SelfFlexStart, SelfFlexEnd, SelfCenter, SelfBaseline, SelfStretch };
enum AlignContent : int { ContentFlexStart, ContentFlexEnd, ContentCenter, ContentSpaceBetween,
                          ContentSpaceAround, ContentSpaceEvenly, ContentStretch };
enum Drag : int { DragNone, DragDrag, DragDragDrop, DragBlock, DragClone };
enum Toggle : int { None, Auto };  // pointer-events, focus, tab-index, nav-*
}  // namespace keyword

}  // namespace uiengine
