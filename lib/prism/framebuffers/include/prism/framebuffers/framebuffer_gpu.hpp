#pragma once
// The GPU half of a framebuffer record of the framebuffer manager: its change buffers and the
// rows last moved between game memory and the GPU, in the console's byte order. Uploads read the
// framebuffer's rows from game memory (word order converted, nothing read past its usable
// extent); write-backs put encoded rows back where they came from, touching only their bytes.
#include <cstdint>
#include <vector>

#include "prism/framebuffers/render_target_changes.hpp"

namespace Prism {

struct Framebuffer;
class FramebufferStorage;
class RdramSnapshots;

struct FramebufferGpu {
    RenderTargetChanges changes;
    std::vector<uint8_t> stagingBytes;
    // Pixels the last upload found changed (all of them when it did not compare).
    uint32_t changedPixels = 0;

    // Rows [firstRow, firstRow + rowCount) into an entry of the storage (a depth entry for a
    // depth image, format 5), decoded on the GPU.
    FramebufferStorageEntry& uploadToStorage(RenderWorker* worker, const Framebuffer& framebuffer,
                                             FramebufferStorage& storage, uint32_t format, bool skipCompare,
                                             const uint8_t* rdram, uint32_t rdramSize, uint32_t firstRow,
                                             uint32_t rowCount, const FixedPipelineSet& pipelines);
    // The same from a copy of the framebuffer's own bytes in game word order (an RDRAM snapshot
    // entry, which starts at the framebuffer's address).
    FramebufferStorageEntry& uploadFromCopy(RenderWorker* worker, const Framebuffer& framebuffer,
                                            FramebufferStorage& storage, uint32_t format, bool skipCompare,
                                            const uint8_t* bytes, uint32_t length, uint32_t firstRow,
                                            uint32_t rowCount, const FixedPipelineSet& pipelines);
    // The same from the frame's game-memory snapshots: the copy of the framebuffer taken at or
    // before the operation index, when one holds the first row; null (nothing recorded) else.
    FramebufferStorageEntry* uploadFromRegion(RenderWorker* worker, const Framebuffer& framebuffer,
                                              const RdramSnapshots& snapshots, uint32_t operationIndex,
                                              FramebufferStorage& storage, uint32_t format, bool skipCompare,
                                              uint32_t firstRow, uint32_t rowCount,
                                              const FixedPipelineSet& pipelines);
    // After the worker's list ran: the next recorded readback's rows [firstRow, endRow) back into
    // game memory at the framebuffer's address.
    void copyRowsToMemory(const Framebuffer& framebuffer, uint8_t* rdram, uint32_t rdramSize, uint32_t firstRow,
                          uint32_t endRow);

private:
    FramebufferStorageEntry& upload(RenderWorker* worker, const Framebuffer& framebuffer, FramebufferStorage& storage,
                                    uint32_t format, bool skipCompare, const uint8_t* memory, uint32_t memorySize,
                                    uint32_t offset, uint32_t rowCount, const FixedPipelineSet& pipelines);
};

} // namespace Prism
