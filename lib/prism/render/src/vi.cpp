#include "prism/render/vi.hpp"

#include <cmath>

namespace Prism {

uint32_t VI::originFor() const {
    if ((status & 2) == 0) {
        return origin;
    }
    uint32_t lineBytes = width << ((status & 3) - 1);
    uint32_t lines = ((status & 0x40) != 0 && (current & 1) != 0) ? 2 : 1;
    uint32_t back = lineBytes * lines;
    return origin < back ? origin : origin - back;
}

VI::ViewRectangle VI::viewRectangle() const {
    uint32_t w = width;
    const float fw = float(width);
    if ((status & 0x40) != 0) {
        float hRange = float(int32_t(hStart & 0x3FF) - int32_t((hStart >> 16) & 0x3FF));
        float xs = 1024.0f / float(xScale & 0xFFF);
        if (fw / 1.875f > hRange / xs) {
            w = width >> 1; // two fields side by side
        }
    }
    float vRange = float(int32_t(vStart & 0x3FF) - int32_t((vStart >> 16) & 0x3FF));
    float ys = 1024.0f / float(yScale & 0xFFF);
    long h = std::lround(vRange / ((float(w) / fw) * (ys + ys)));
    if (w == 0 || h == 0) {
        return {};
    }
    // Rounded up to a multiple of four. The rounding of (h + 2) / 4 to nearest would lift a
    // height that already is a multiple (240) by four rows that the framebuffer does not hold.
    if (h % 4 != 0) {
        h = 4 * std::lround(float(h + 2) * 0.25f);
    }
    return {w, uint32_t(h), 0, 0};
}

bool VI::sameGeometry(const VI& o) const {
    return width == o.width && (hStart & 0x3FF03FF) == (o.hStart & 0x3FF03FF) &&
           (vStart & 0x3FF03FF) == (o.vStart & 0x3FF03FF) && (xScale & 0xFFF0FFF) == (o.xScale & 0xFFF0FFF) &&
           (yScale & 0xFFF0FFF) == (o.yScale & 0xFFF0FFF);
}

bool VI::differs(const VI& o) const {
    return status != o.status || origin != o.origin || width != o.width || intr != o.intr ||
           current != o.current || burst != o.burst || vSync != o.vSync || hSync != o.hSync || leap != o.leap ||
           hStart != o.hStart || vStart != o.vStart || vBurst != o.vBurst || xScale != o.xScale ||
           yScale != o.yScale;
}

uint32_t ViHistory::push(const VI& vi, uint32_t width) {
    entryIndex_ = (entryIndex_ + 1) % 3;
    entries_[entryIndex_] = {vi, width};
    return entryIndex_;
}

uint32_t ViHistory::pushValue(uint32_t frameCount) {
    countIndex_ = (countIndex_ + 1) % 3;
    frameCounts_[countIndex_] = frameCount;
    return countIndex_;
}

uint32_t ViHistory::stableFrameRate() const {
    uint32_t n = frameCounts_[0];
    if (n == 0 || frameCounts_[1] != n || frameCounts_[2] != n) {
        return 0;
    }
    return 60 / n;
}

} // namespace Prism
