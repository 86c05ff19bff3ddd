#pragma once
// The cascade's result for one element: every property resolved to what layout and drawing use.
// Lengths are in pixels (dp and em already applied); percentages stay percentages until layout
// knows the containing block.
#include <string>

#include "uiengine/property.hpp"

namespace uiengine {

struct LengthValue {
  enum Type : uint8_t { Auto, Length, Percentage, None };
  Type type = Length;
  float value = 0;
  static LengthValue length(float v) { return {Length, v}; }
  static LengthValue percent(float v) { return {Percentage, v}; }
  static LengthValue automatic() { return {Auto, 0}; }
  static LengthValue none() { return {None, 0}; }
  bool is_auto() const { return type == Auto; }
  // Resolves against a base; auto and none give the fallback.
  float resolve(float base, float fallback = 0) const {
    if (type == Length) return value;
    if (type == Percentage) return value * base / 100.0f;
    return fallback;
  }
  friend bool operator==(const LengthValue&, const LengthValue&) = default;
};

struct ComputedValues {
  int display = keyword::DisplayInline;
  int position = keyword::PositionStatic;
  LengthValue top = LengthValue::automatic(), right = LengthValue::automatic(), bottom = LengthValue::automatic(),
              left = LengthValue::automatic();
  LengthValue width = LengthValue::automatic(), height = LengthValue::automatic();
  LengthValue min_width = LengthValue::automatic(), min_height = LengthValue::automatic();
  LengthValue max_width = LengthValue::none(), max_height = LengthValue::none();
  int box_sizing = keyword::ContentBox;
  LengthValue margin[4];   // top right bottom left
  LengthValue padding[4];  // top right bottom left
  float border_width[4] = {0, 0, 0, 0};
  Colourb border_color[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
  LengthValue border_radius[4];  // top-left top-right bottom-right bottom-left
  int overflow_x = keyword::OverflowVisible, overflow_y = keyword::OverflowVisible;
  int visibility = keyword::Visible;
  float opacity = 1;
  int z_index = 0;
  bool z_index_auto = true;
  Colourb background_color = {0, 0, 0, 0};
  Colourb color = {255, 255, 255, 255};
  Colourb image_color = {255, 255, 255, 255};
  std::string font_family;
  float font_size = 12;
  int font_weight = 400;
  int font_style = keyword::FontNormal;
  float line_height = 14.4f;  // pixels
  float letter_spacing = 0;
  int text_align = keyword::AlignLeft;
  int text_transform = keyword::TransformNone;
  int white_space = keyword::WsNormal;
  int flex_direction = keyword::Row;
  int flex_wrap = keyword::NoWrap;
  int justify_content = keyword::JustifyFlexStart;
  int align_items = keyword::ItemsStretch;
  int align_content = keyword::ContentStretch;
  int align_self = keyword::SelfAuto;
  float flex_grow = 0, flex_shrink = 1;
  LengthValue flex_basis = LengthValue::automatic();
  LengthValue row_gap, column_gap;
  TransformPtr transform;
  std::string cursor;
  bool pointer_events = true;
  bool focus = true;
  bool tab_index_auto = false;
  int drag = keyword::DragNone;
  // nav-*: keyword none (0) / auto (1), or a selector text ("#id")
  int nav_keyword[4] = {0, 0, 0, 0};
  std::string nav_target[4];
};

}  // namespace uiengine
