#include <cmath>

#include "uiengine/context.hpp"
#include "uiengine/element.hpp"

namespace uiengine {

void ElementText::GenerateContentGeometry(GeometryList& out) {
  Context* ctx = GetContext();
  FontEngine* fonts = ctx ? ctx->GetFontEngine() : nullptr;
  if (!fonts) return;
  const ComputedValues& cv = computed_;
  FontFaceHandle face = fonts->GetFontFaceHandle(cv.font_family, cv.font_style, cv.font_weight,
                                                 std::max(1, static_cast<int>(std::lround(cv.font_size))));
  for (const Line& line : lines)
    fonts->GenerateString(face, line.text, line.position, cv.color, cv.letter_spacing, out);
}

}  // namespace uiengine
