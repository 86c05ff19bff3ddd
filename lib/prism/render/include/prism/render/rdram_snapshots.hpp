#pragma once
// Copies of game memory taken while a frame is interpreted, so that the framebuffer operations
// recorded during the frame can later be replayed on the workload thread with the bytes memory
// held when each was recorded. One store per workload slot, used by whichever thread owns the
// slot; no lock.
#include <cstdint>
#include <optional>
#include <vector>

namespace Prism {

class RdramSnapshots {
public:
    struct Entry {
        uint32_t operationIndex = 0;
        uint32_t address = 0;
        uint32_t offset = 0; // position of the copy in the byte buffer
        uint32_t length = 0;
    };

    void init() {
        size_ = 0;
        bytes_.clear();
        entries_.clear();
    }
    // Forgets the entries; the byte buffer keeps its length, so a steady game appends without
    // allocating.
    void reset() {
        size_ = 0;
        entries_.clear();
    }
    void append(uint32_t operationIndex, uint32_t address, const uint8_t* bytes, uint32_t length);
    // The last entry for the address taken at or before the operation index.
    std::optional<Entry> find(uint32_t operationIndex, uint32_t address) const;
    // Valid until the next append.
    const uint8_t* data(const Entry& entry) const { return bytes_.data() + entry.offset; }

    uint32_t size() const { return size_; }
    size_t capacityBytes() const { return bytes_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    uint32_t size_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<Entry> entries_;
};

} // namespace Prism
