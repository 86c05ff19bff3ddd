#pragma once
// The CHD version 5 container: header, hunk map (raw or Huffman-compressed with its CRC-16),
// metadata chain, and hunks decompressed with the CD codecs. Reads go through a caller-supplied
// positional reader so that the same code serves a file and a fuzzer's buffer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vessik::chd {

// Reads `size` bytes at `offset`; false when they can't all be read.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* out, std::size_t size)>;

constexpr uint32_t cd_frame_size = 2448;     // 2352 bytes of sector data + 96 of subcode
constexpr uint32_t cd_sector_size = 2352;
constexpr uint32_t cd_subcode_size = 96;
constexpr uint32_t max_hunk_bytes = 1u << 20;
constexpr uint64_t max_logical_bytes = uint64_t{4} << 30; // more than any CD or GD-ROM holds

constexpr uint32_t make_tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

struct MetadataEntry {
    uint32_t tag = 0;
    std::vector<uint8_t> data;
};

class ChdFile {
public:
    // False for anything but a well-formed version 5 CD image of this program's codecs.
    bool open(ReadAt read_at, uint64_t file_size);

    uint32_t hunk_bytes() const { return hunk_bytes_; }
    uint32_t hunk_count() const { return uint32_t(map_.size()); }
    uint64_t logical_bytes() const { return logical_bytes_; }
    const std::vector<MetadataEntry>& metadata() const { return metadata_; }

    // One hunk (`hunk_bytes()` long) into `out`; false on a read, codec or CRC failure.
    bool read_hunk(uint32_t hunk, uint8_t* out);

    // Hunk map entry kinds after the map is decoded.
    enum class Kind : uint8_t { codec0, codec1, codec2, codec3, none, self, parent, zero };
    struct Entry {
        Kind kind = Kind::zero;
        uint32_t length = 0;
        uint64_t offset = 0; // file offset, or the hunk index of a self reference
        uint16_t crc = 0;
        bool check_crc = false;
    };

private:
    bool read_header();
    bool read_raw_map();
    bool read_compressed_map();
    bool read_metadata();

    ReadAt read_at_;
    uint64_t file_size_ = 0;
    uint32_t compressors_[4] = {};
    uint64_t logical_bytes_ = 0;
    uint64_t map_offset_ = 0;
    uint64_t meta_offset_ = 0;
    uint32_t hunk_bytes_ = 0;
    uint32_t unit_bytes_ = 0;
    std::vector<Entry> map_;
    std::vector<MetadataEntry> metadata_;
    std::vector<uint8_t> compressed_; // scratch for one compressed hunk
};

// CRC-16/CCITT (polynomial 0x1021, start 0xFFFF), which the map and the hunks carry.
uint16_t crc16(const uint8_t* data, std::size_t size);

// The CD codecs: `src` holds one compressed hunk, `dest` receives `dest_size` bytes (a whole
// number of 2448-byte frames). False for anything that doesn't decode to exactly that size.
bool cd_decompress(uint32_t codec, const uint8_t* src, std::size_t src_size, uint8_t* dest, uint32_t dest_size);
bool is_cd_codec(uint32_t codec);

// Restores the sync pattern and the P and Q parity of a Mode 1 sector that the compressor
// removed.
void cd_regenerate_sector(uint8_t* sector);

} // namespace vessik::chd
