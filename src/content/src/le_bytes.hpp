#pragma once
// Little-endian fields of disc structures and files (ISO 9660, PS-X EXE, PSV, packs).
#include <cstdint>

namespace vessik::content {

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace vessik::content
