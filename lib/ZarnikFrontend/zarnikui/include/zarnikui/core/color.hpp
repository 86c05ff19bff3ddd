#pragma once
// A colour as the UI passes it around: red, green, blue and alpha bytes, in this order (the
// layout that mods write into their memory and that the theme palette stores).
#include <cstdint>

namespace zarnikui {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color&) const = default;
};
static_assert(sizeof(Color) == 4);

} // namespace zarnikui
