// Framebuffer pairs of the State: closing a pair records the framebuffers it drew into with the
// framebuffer manager; the check before each list takes in what the CPU wrote into them; and
// draw-call groups.
#include <algorithm>
#include <vector>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

// The framebuffer a pair drew into, got or created at the height it drew down to; whether it
// is new to the manager or changed its width or pixel size.
bool recordDrawnFramebuffer(FramebufferManager& fm, Framebuffer*& out, uint32_t address, uint8_t siz,
                            uint32_t width, const FixedPointRect& drawn) {
    bool known = fm.findFramebuffer(address) != nullptr;
    uint32_t height = uint32_t(std::max(0, drawn.bottom(1)));
    Framebuffer& f = fm.getOrCreate(address, siz, width, height);
    bool invalid = !known || f.widthChanged || f.sizChanged || f.overwritten;
    f.widthChanged = f.sizChanged = f.overwritten = false;
    out = &f;
    return invalid;
}

// The framebuffer now holds the pair's drawing: its size, its writer and the stamp that orders
// it among the others; overlapping framebuffers learn that they were drawn over.
void markWritten(FramebufferManager& fm, Framebuffer& f, const FixedPointRect& drawn, uint8_t format,
                 uint8_t drawType) {
    uint32_t rowPixels = f.width;
    if (drawn.bottom(1) < 2) {
        rowPixels = std::min<uint32_t>(uint32_t(std::max(0, drawn.right(1))), f.width);
    }
    uint32_t bytes = f.imageRowBytes(rowPixels) * f.height;
    f.byteSize = std::max(f.byteSize, bytes);
    f.format = format;
    f.lastDrawType = drawType;
    f.modifiedRect.merge(drawn);
    f.writeStamp = fm.nextWriteStamp();
    f.changedBytes = f.changedBytes > bytes ? f.changedBytes - bytes : 0;
    fm.markOverlapping(f, f.addressStart, f.addressStart + f.byteSize);
}

} // namespace

void State::closeFramebufferPair(uint32_t reason) {
    Workload& w = workload();
    if (w.closedPairCount >= w.fbPairCount) {
        return;
    }
    const uint32_t index = w.currentFramebufferPairIndex();
    FramebufferPair& pair = w.fbPairs[index];
    pair.closeReason = reason;
    pair.fbOperationsFirst.insert(pair.fbOperationsFirst.end(), pendingPairOperations.begin(),
                                  pendingPairOperations.end());
    pair.fbAddresses.insert(pair.fbAddresses.end(), pendingPairAddresses.begin(), pendingPairAddresses.end());
    pendingPairOperations.clear();
    pendingPairAddresses.clear();

    if (!pair.drawColorRect.isEmpty()) {
        FramebufferManager& fm = framebufferManager;
        Framebuffer* color = nullptr;
        bool colorNew = recordDrawnFramebuffer(fm, color, pair.colorAddress, pair.colorSiz, pair.colorWidth,
                                               pair.drawColorRect);
        pair.colorInvalidated = colorNew ? 1 : 0;
        Framebuffer* depth = nullptr;
        bool depthNew = false;
        if (pair.readsDepth || pair.writesDepth) {
            const FixedPointRect& drawn = pair.drawDepthRect.isEmpty() ? pair.drawColorRect : pair.drawDepthRect;
            depthNew = recordDrawnFramebuffer(fm, depth, pair.depthAddress, 2, pair.colorWidth, drawn);
            depth->usedAsDepth = true;
            pair.depthInvalidated = depthNew ? 1 : 0;
            if (index > 0) {
                FramebufferPair& previous = w.fbPairs[index - 1];
                if (previous.colorAddress == pair.depthAddress && previous.colorSiz == 2) {
                    previous.flags |= FramebufferPair::ColorIsDepth;
                }
            }
        }
        pair.orderedProcessing = pair.orderedProcessing || colorNew || depthNew;
        markWritten(fm, *color, pair.drawColorRect, pair.colorFmt, 1);
        if (depth != nullptr && pair.writesDepth) {
            markWritten(fm, *depth, pair.drawDepthRect.isEmpty() ? pair.drawColorRect : pair.drawDepthRect, 5, 2);
        }
    }

    pair.displayListAddress = displayListAddress;
    pair.displayListCounter = displayListCounter;
    rdp->colorImageChanged = true;
    rdp->depthImageChanged = true;
    w.closedPairCount++;
}

void State::checkFramebufferChanges() {
    if (framebufferChangesPending == 0) {
        return;
    }
    Workload& w = workload();
    framebufferManager.snapshotFramebuffers(w.rdramSnapshots, rdram.base(), rdram.size(),
                                            w.currentFramebufferPairIndex());
    std::vector<Framebuffer*> changed;
    framebufferManager.collectChanged(rdram.base(), rdram.size(), changed, true);
    // Writing the changed bytes into the render targets needs the device; without one the
    // changes are only noted. The tile copies made of a changed framebuffer are stale either way.
    for (Framebuffer* f : changed) {
        f->tileCopyIds.clear();
    }
    framebufferChangesPending = 0;
}

void State::beginGroup(uint64_t key) {
    if (groupOpen && group.key == key) {
        return;
    }
    endGroup();
    group = {};
    group.key = key;
    groupOpen = true;
}

void State::endGroup() {
    if (!groupOpen) {
        return;
    }
    flushDraw();
    if (group.drawCount > 0) {
        workload().drawCallGroups.push_back(group);
    }
    groupOpen = false;
}

} // namespace Prism
