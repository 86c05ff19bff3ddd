#pragma once
// A small CHD version 5 writer for tests: CD frames in, a .chd image out, with the raw map
// (no codec) or the compressed map and one CD codec. Hunks equal to an earlier one become self
// references; hunks a codec can't shrink are stored uncompressed, as the real tool does.
#include <cstdint>
#include <string>
#include <vector>

namespace vessik::chd::testing {

struct ChdSpec {
    std::string codec;                 // "" (raw map), "cdzl", "cdlz", "cdzs" or "cdfl"
    uint32_t hunk_bytes = 19584;       // 8 frames
    std::vector<uint8_t> frames;       // whole 2448-byte frames
    // Metadata entries in chain order: tag ("CHT2", "CHTR", "CHGD", ...) and text.
    std::vector<std::pair<std::string, std::string>> metadata;
    bool parent_reference = false;     // code the last hunk as taken from a parent image
};

struct ChdBytes {
    std::vector<uint8_t> bytes;
    uint64_t map_offset = 0;
    uint64_t meta_offset = 0;
    std::vector<uint64_t> hunk_offsets; // file offset of each stored hunk's data (0 for references)
};

ChdBytes write_chd(const ChdSpec& spec);

// Frames of a track: Mode 1 sectors with sync, header and real parity (so the codecs may drop
// them), or audio with a varied waveform. `seed` makes each frame distinct.
std::vector<uint8_t> mode1_frames(uint32_t count, uint32_t first_lba, uint32_t seed);
std::vector<uint8_t> audio_frames(uint32_t count, uint32_t seed);

} // namespace vessik::chd::testing
