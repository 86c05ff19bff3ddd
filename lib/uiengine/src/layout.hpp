#pragma once
// Layout internals: block boxes with inline content, flex boxes, positioned boxes and scrolling.
// Every element's box and its offset within its parent's border box come out of here.
#include <optional>

#include "uiengine/element.hpp"
#include "uiengine/font_engine.hpp"

namespace uiengine {

struct LayoutEngine {
  FontEngine* fonts = nullptr;
  Vector2f viewport;
  float dp_ratio = 1;

  // Sizes given from outside (a flex container's decisions), as border-box sizes.
  // content_height measures instead: the height the content takes, the box's own height and
  // min/max set aside.
  struct Forced {
    std::optional<float> width, height;
    bool content_height = false;
  };

  uint64_t pass = 0;  // layout_document numbers its passes; boxes remember theirs

  void layout_document(Element& root);

  // Lays out e for a containing block. shrink_to_fit: an auto width becomes fit-content
  // instead of filling the containing block.
  void layout_box(Element& e, float cb_width, std::optional<float> cb_height, Forced forced, bool shrink_to_fit);
  // The border-box height e's content takes at a width (forced.width, or shrink-to-fit), its own
  // height and min/max set aside. Remembered for the pass; may leave e laid out for measuring.
  float measure_content_height(Element& e, float cb_width, std::optional<float> cb_height, Forced forced, bool shrink_to_fit);

  // Content layouts; both return the used content height.
  float layout_block_content(Element& e, float content_width, std::optional<float> content_height);
  float layout_flex_content(Element& e, float content_width, std::optional<float> content_height);
  // Lays out a run of inline-level children [first, last) of e starting at y; returns the new y.
  float layout_inline_run(Element& e, const std::vector<Element*>& items, float x0, float y, float width);

  // Intrinsic widths (border box) used for shrink-to-fit, flex bases and flex minimum sizes.
  // content_only leaves out the box's own width and min/max: the size its content asks for.
  float intrinsic_width(Element& e, bool min, bool content_only);
  float max_content_width(Element& e) { return intrinsic_width(e, false, false); }
  float min_content_width(Element& e) { return intrinsic_width(e, true, false); }
  float text_max_content_width(Element& text);
  float text_min_content_width(Element& text);
  // An inline run's widest line laid out without wrapping (max) or its widest piece that cannot
  // be broken (min).
  float inline_run_width(const std::vector<Element*>& items, bool min);
  float inline_run_max_width(const std::vector<Element*>& items) { return inline_run_width(items, false); }
  // Height of one text node's lines at a width (lays the text out there).
  float text_height(Element& text, float width);

  // The border-box width e takes in a containing block: its own width, or for auto the block's
  // width less margins, or fit-content (shrink_to_fit); min/max applied. Edges must be resolved.
  float used_width(Element& e, float cb_width, bool shrink_to_fit);

  // Box edges from computed values; auto margins resolve to 0 here.
  Box edges(const Element& e, float cb_width) const;
  void resolve_edges(Element& e, float cb_width);
  // Border-box size limits from min/max, for a box-sizing conversion.
  float clamp_width(const Element& e, float border_width, float cb_width) const;
  float clamp_width(const Element& e, const Box& edges, float border_width, float cb_width) const;
  float clamp_height(const Element& e, float border_height, std::optional<float> cb_height) const;
  // Converts a width/height property to a border-box size; nullopt when auto or unresolvable.
  std::optional<float> specified_width(const Element& e, float cb_width) const;
  std::optional<float> specified_height(const Element& e, std::optional<float> cb_height) const;

  void place_positioned(Element& e);
  // Static position of an absolutely positioned child of a flex container, from the container's
  // content-box origin: placed as the container's only item by justify-content and align-self.
  Vector2f flex_static_offset(Element& container, const Element& child);
  FontFaceHandle face_of(const ComputedValues& cv) const;
  float scrollbar_size(Element& e, bool vertical);
};

bool is_block_level(const ComputedValues& cv);
// Whether a child sizes by a percentage of e's height, so that making the height definite
// could change the child.
bool children_use_percent_height(const Element& e);
// Offset of the first line's baseline from the border-box top; none without text.
std::optional<float> first_baseline(const Element& e);
bool is_out_of_flow(const ComputedValues& cv);
// Text with white space handled for the element's white-space and text-transform.
std::string transform_text(const std::string& text, int text_transform);

}  // namespace uiengine
