#pragma once
// SVG images on librsvg: read an SVG file's own size and rasterise it at the size it is drawn,
// so icons stay sharp at any density. The files are the program's assets or a mod's: each is
// read as a regular file of at most `svg_file_limit` bytes, and anything else counts as
// unreadable. Any thread; nothing is cached here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/types.hpp"

namespace uiengine {

inline constexpr std::size_t svg_file_limit = 4u << 20;
// Larger sizes are refused rather than allocated.
inline constexpr int svg_max_dimension = 4096;

// The document's own width and height in pixels (its viewBox where it gives no size); false
// when the file cannot be read or parsed.
bool read_svg_size(const std::string& path, Vector2f& size);
// RGBA8 with straight alpha, rows top first, the document scaled to fill `size` (its aspect
// ratio kept, centred); false when the file cannot be read or parsed or the size is empty.
bool rasterise_svg(const std::string& path, Vector2i size, std::vector<uint8_t>& rgba);

}  // namespace uiengine
