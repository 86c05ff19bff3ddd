#pragma once
// ROM patches that mods carry as "patch.bps": the byte-level patch format "BPS1", applied to the
// runtime's ROM image when the game starts. The patch is outside input: every length and offset
// in it is checked before it is used, and the output never grows past the target size the patch
// declares, which may not exceed the largest cartridge.
//
//   "BPS1" source-size target-size metadata-size metadata actions... footer (3 x CRC32, unread)
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarnik::mods {

enum class BpsPatchResult : uint32_t {
    good = 0,
    invalid_patch = 1,
    wrong_source_size = 2,  // the patch was made for a source of another size
};

// The largest target a patch may declare: the largest cartridge ROM.
inline constexpr std::size_t bps_max_target_size = std::size_t(64) << 20;

// Where an action stream stands; the two offsets persist from one action to the next.
struct BpsCursor {
    std::span<const uint8_t> patch;
    std::size_t position = 0;
    int64_t source_offset = 0;
    int64_t target_offset = 0;
    std::size_t target_size = 0;  // the output may not grow past it
};

// The copy actions: a signed relative offset from the patch moves the source or target offset,
// then `length` bytes are appended. A target copy reads bytes one at a time from the output,
// so it may repeat bytes it has just written. False when the offset cannot be read or a range
// is invalid.
bool bps_source_copy(BpsCursor& cursor, std::span<const uint8_t> source, std::size_t length,
                     std::vector<uint8_t>& output);
bool bps_target_copy(BpsCursor& cursor, std::size_t length, std::vector<uint8_t>& output);

// Applies `patch` to `source`; `out` is replaced with the patched image only on success. The
// footer's checksums are not checked.
BpsPatchResult apply_bps_patch(std::span<const uint8_t> source, std::span<const uint8_t> patch,
                               std::vector<uint8_t>& out);

} // namespace zarnik::mods
