#include "keel/render_format.hpp"

namespace keel {

uint32_t RenderFormatSize(RenderFormat format) {
    const uint32_t v = uint32_t(format);
    if (v >= 1 && v <= 4) return 16;
    if (v <= 8 && v >= 5) return 12;
    if (v >= 9 && v <= 18) return 8;
    if (v >= 19 && v <= 32) return 4;
    if (v == 33) return 8;
    if (v >= 34 && v <= 36) return 4;
    if (v >= 37 && v <= 48) return 2;
    if (v >= 49 && v <= 53) return 1;
    if ((v >= 54 && v <= 56) || (v >= 63 && v <= 65)) return 8;
    if (v >= 57 && v <= 74) return 16;
    return 1;
}

bool RenderFormatIsBlockCompressed(RenderFormat format) {
    const uint32_t v = uint32_t(format);
    return v >= 54 && v <= 74;
}

} // namespace keel
