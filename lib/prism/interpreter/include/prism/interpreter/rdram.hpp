#pragma once
// Game memory as the interpreter sees it: physical addresses from the start of the console's
// RDRAM, 32-bit words in host order, and a usable extent past which nothing is read or written.
//
// Records copied out of game memory keep the host word order, so the byte at big-endian offset
// o of a record lies at host offset o XOR 3 and the halfword at o XOR 2; RecordBytes reads them
// that way.
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Prism {

class Rdram {
public:
    Rdram() = default;
    Rdram(uint8_t* base, uint32_t size) : base_(base), size_(size) {}

    uint8_t* base() const { return base_; }
    uint32_t size() const { return size_; }

    // Whether [address, address + length) lies inside the usable extent.
    bool contains(uint32_t address, uint32_t length) const {
        return uint64_t(address) + length <= size_;
    }
    bool containsPointer(const uint8_t* p, uint32_t length) const {
        uintptr_t a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(base_);
        return a >= b && uint64_t(a - b) + length <= size_;
    }
    uint32_t offsetOf(const uint8_t* p) const {
        return uint32_t(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(base_));
    }

    // Host-order bytes; what lies outside the extent reads as zeros.
    void read(void* destination, uint32_t address, uint32_t length) const {
        auto* out = static_cast<uint8_t*>(destination);
        uint64_t end = uint64_t(address) + length;
        uint32_t inside = address >= size_ ? 0 : uint32_t(std::min<uint64_t>(end, size_) - address);
        if (inside > 0) {
            std::memcpy(out, base_ + address, inside);
        }
        std::memset(out + inside, 0, length - inside);
    }
    uint32_t word(uint32_t address) const {
        uint32_t v = 0;
        read(&v, address, 4);
        return v;
    }
    float floatAt(uint32_t address) const {
        float v = 0;
        read(&v, address, 4);
        return v;
    }
    // Bytes in the console's order (big-endian), as the RDP reads them: byte i of the result is
    // the console's byte at address + i; what lies outside the extent reads as zeros.
    void readConsoleBytes(uint8_t* out, uint32_t address, uint32_t length) const {
        if ((address & 3) == 0 && (length & 3) == 0 && contains(address, length)) {
            uint32_t i = 0;
            for (; i + 8 <= length; i += 8) {
                // Two host-order words: the 64-bit swap reverses each and exchanges them; the
                // rotation puts them back in place.
                uint64_t v;
                std::memcpy(&v, base_ + address + i, 8);
                v = __builtin_bswap64(v);
                v = (v >> 32) | (v << 32);
                std::memcpy(out + i, &v, 8);
            }
            if (i < length) {
                uint32_t v;
                std::memcpy(&v, base_ + address + i, 4);
                v = __builtin_bswap32(v);
                std::memcpy(out + i, &v, 4);
            }
            return;
        }
        for (uint32_t i = 0; i < length; i++) {
            uint32_t a = address + i;
            out[i] = a < size_ ? base_[a ^ 3] : 0;
        }
    }
    // The console's byte and halfword at an address.
    uint8_t byte(uint32_t address) const {
        uint8_t v = 0;
        read(&v, address ^ 3, 1);
        return v;
    }
    uint16_t half(uint32_t address) const {
        uint16_t v = 0;
        read(&v, address ^ 2, 2);
        return v;
    }

private:
    uint8_t* base_ = nullptr;
    uint32_t size_ = 0;
};

// A record copied out of game memory, read at its big-endian offsets.
template <size_t N>
struct RecordBytes {
    uint8_t bytes[N] = {};

    uint8_t u8(uint32_t o) const { return bytes[o ^ 3]; }
    int8_t s8(uint32_t o) const { return int8_t(bytes[o ^ 3]); }
    uint16_t u16(uint32_t o) const {
        uint16_t v;
        std::memcpy(&v, bytes + (o ^ 2), 2);
        return v;
    }
    int16_t s16(uint32_t o) const { return int16_t(u16(o)); }
    uint32_t u32(uint32_t o) const {
        uint32_t v;
        std::memcpy(&v, bytes + o, 4);
        return v;
    }
};

} // namespace Prism
