#include "prism/render/rdram_snapshots.hpp"

#include <cstring>

namespace Prism {

void RdramSnapshots::append(uint32_t operationIndex, uint32_t address, const uint8_t* bytes, uint32_t length) {
    uint32_t offset = size_;
    size_ = offset + length;
    if (bytes_.size() < size_) {
        bytes_.resize(size_t(size_) * 3 / 2);
    }
    if (length > 0) {
        std::memcpy(bytes_.data() + offset, bytes, length);
    }
    entries_.push_back({operationIndex, address, offset, length});
}

std::optional<RdramSnapshots::Entry> RdramSnapshots::find(uint32_t operationIndex, uint32_t address) const {
    std::optional<Entry> found;
    for (const Entry& e : entries_) {
        if (e.address == address && e.operationIndex <= operationIndex) {
            found = e;
        }
    }
    return found;
}

} // namespace Prism
