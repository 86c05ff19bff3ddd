#pragma once
// Keeps a framebuffer's game memory and its render target in step, in both directions:
// - uploadRows: rows from game memory (in the console's byte order) are decoded on the GPU into
//   a storage entry, from which RenderTarget::copyFromChanges draws them; it can count the
//   pixels that differ from the previous upload, which is how CPU writes are measured;
// - encodeRows / readRows: a target's pixels are encoded into the game's format on the GPU and
//   read back for game memory, in the order they were recorded.
//
// Each framebuffer record owns one; its buffers are pooled across frames and reset ends a frame.
// Used by the thread of the record's owner, always with that thread's render worker. A
// comparing upload submits and waits on the worker: the caller's recording is ended and begun
// again around it.
#include <cstdint>
#include <memory>
#include <vector>

#include "keel/render_builders.hpp"
#include "keel/render_interface.hpp"

namespace Prism {

struct FixedPipelineSet;
struct FramebufferStorageEntry;
struct RenderTarget;
struct RenderWorker;
struct TileCopyTexture;

// The formatted-view format of a pixel size: 8-bit elements for 4- and 8-bit pixels, 16 and 32
// bits for the others; none above 3.
keel::RenderFormat pixelViewFormat(uint32_t siz);
// Bytes of n pixels at a pixel size.
inline uint32_t rowBytes(uint32_t width, uint32_t siz) { return (width << siz) >> 1; }

class RenderTargetChanges {
public:
    struct UploadSlot {
        std::unique_ptr<keel::RenderBuffer> gpuBuffer;
        uint32_t size = 0;
        std::unique_ptr<keel::RenderBuffer> hostBuffer;
        std::unique_ptr<keel::RenderBufferFormattedView> view, secondView, thirdView;
        uint8_t viewSiz = 0xFF, secondViewSiz = 0xFF, thirdViewSiz = 0xFF;
        std::unique_ptr<keel::DescriptorSetBuilder> uploadSet; // 1 this upload, 2 the previous, 3 the counter
    };
    struct Readback {
        std::unique_ptr<keel::DescriptorSetBuilder> gpuSet; // 1 the encoded words
        std::unique_ptr<keel::RenderBuffer> readbackBuffer;
        uint32_t size = 0;
    };

    // Uploads rowCount rows of width pixels (bytes in the console's byte order) and decodes them
    // into the storage entry; returns the pixels that differ from the previous upload, or
    // width x rowCount without comparing (the first upload, or skipCompare).
    uint32_t uploadRows(RenderWorker* worker, FramebufferStorageEntry& storage, uint32_t width, uint32_t rowCount,
                        uint32_t siz, uint32_t format, const uint8_t* bytes, bool skipCompare,
                        const FixedPipelineSet& pipelines);
    // Records the encoding of rows [firstRow, endRow) of the target and their copy for readRows.
    void encodeRows(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t firstRow, uint32_t endRow,
                    uint32_t siz, uint32_t format, uint32_t slot, uint32_t extra, const FixedPipelineSet& pipelines);
    // Records a copy of the rectangle (x, y, w, h) of the target (target pixels; what lies past the
    // target is not read, the rest stretches over the copy) into the tile copy for a slot, with
    // its own barriers: the copy can be sampled once the list has run. The copy's texture is made
    // or grown as needed; draws read it like a plain tile copy at the target's scale.
    void copyTile(RenderWorker* worker, RenderTarget& target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                  uint32_t slot, TileCopyTexture& copy, const FixedPipelineSet& pipelines);
    // After the worker's list ran: the next recorded readback's rows, in the console's byte order.
    void readRows(uint32_t firstRow, uint32_t endRow, uint32_t width, uint32_t siz, uint8_t* destination);
    // End of frame: the next frame compares against the most recent upload.
    void reset();

    uint32_t uploadCount() const { return uploadCount_; }
    const std::vector<UploadSlot>& uploads() const { return uploads_; }
    // The groups of the last decode or encode dispatch (for tests).
    uint32_t lastGroupsX = 0, lastGroupsY = 0;

private:
    void resizeSlot(keel::RenderDevice* device, UploadSlot& slot, uint32_t bytes);

    std::unique_ptr<keel::RenderBuffer> counterBuffer_;
    std::unique_ptr<keel::RenderBuffer> counterReadback_;
    std::unique_ptr<keel::DescriptorSetBuilder> counterSet_;
    std::vector<UploadSlot> uploads_;
    uint32_t uploadCount_ = 0;
    std::vector<Readback> readbacks_;
    uint32_t readbackCount_ = 0;
    uint32_t readIndex_ = 0;
};

} // namespace Prism
