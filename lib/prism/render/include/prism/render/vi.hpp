#pragma once
// The renderer's copy of the video-interface registers at one screen update, and the history of
// the last three register sets shown with the screen updates each game frame lasted. Small pure
// operations whose bit arithmetic the present thread, the end of frame and the inspector share.
#include <cstdint>

namespace Prism {

struct VI {
    uint32_t status = 0; // bits 0-1 colour type, bit 3 gamma, bit 6 serrate
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t intr = 0;
    uint32_t current = 0;
    uint32_t burst = 0;
    uint32_t vSync = 0;
    uint32_t hSync = 0;
    uint32_t leap = 0;
    uint32_t hStart = 0; // end in bits 0-9, start in bits 16-25
    uint32_t vStart = 0; // in half-lines, same layout
    uint32_t vBurst = 0;
    uint32_t xScale = 0; // 2.10 scale in bits 0-11, offset in bits 16-27
    uint32_t yScale = 0;

    struct ViewRectangle {
        uint32_t width = 0, height = 0, x = 0, y = 0;
        bool operator==(const ViewRectangle&) const = default;
    };

    bool isEnabled() const { return (status & 3) != 0 && (hStart & 0x3FF0000) != 0; }
    uint8_t pixelSize() const { return uint8_t(0x03020000u >> ((status & 3) * 8)); }
    uint32_t originFor() const;
    // Width and height of the area shown; a height is rounded up to a multiple of four.
    ViewRectangle viewRectangle() const;
    bool sameGeometry(const VI& other) const;
    bool differs(const VI& other) const;
    float gamma() const { return (status & 8) != 0 ? 0.45454544f : 1.0f; }
    float xScaleFactor() const { return 1024.0f / float(xScale & 0xFFF); }
    float yScaleFactor() const { return 1024.0f / float(yScale & 0xFFF); }
    float xOffset() const { return float((xScale >> 16) & 0xFFF) * (1.0f / 1024.0f); }
    float yOffset() const { return float((yScale >> 16) & 0xFFF) * (1.0f / 1024.0f); }
};

class ViHistory {
public:
    struct Entry {
        VI vi;
        uint32_t width = 0;
    };

    uint32_t push(const VI& vi, uint32_t width);
    uint32_t pushValue(uint32_t frameCount);
    const Entry& current() const { return entries_[entryIndex_]; }
    const Entry& entry(uint32_t i) const { return entries_[i % 3]; }
    // 60 / n when the last three game frames each lasted the same n screen updates, else 0.
    uint32_t stableFrameRate() const;

private:
    Entry entries_[3];
    uint32_t frameCounts_[3] = {};
    uint32_t entryIndex_ = 0;
    uint32_t countIndex_ = 0;
};

} // namespace Prism
