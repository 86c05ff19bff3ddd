#include "chd/chd_file.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace vessik::chd {
namespace {

constexpr uint32_t header_bytes_v5 = 124;
constexpr uint32_t max_metadata_entries = 4096;
constexpr uint32_t max_metadata_bytes = 1u << 16;
constexpr uint32_t max_compressed_map_bytes = 64u << 20;

uint64_t be(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// Bits read most significant first; reading past the end gives zeros and marks an overflow.
class BitReader {
public:
    BitReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint32_t peek(int bits) {
        while (count_ < bits) {
            uint64_t byte = offset_ < size_ ? data_[offset_] : 0;
            ++offset_;
            buffer_ |= byte << (56 - count_);
            count_ += 8;
        }
        return bits == 0 ? 0 : uint32_t(buffer_ >> (64 - bits));
    }
    void remove(int bits) {
        buffer_ <<= bits;
        count_ -= bits;
    }
    uint32_t read(int bits) {
        uint32_t v = peek(bits);
        remove(bits);
        return v;
    }
    bool overflow() const { return offset_ - std::size_t(count_ / 8) > size_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

// The canonical Huffman code of the map's entry kinds: 16 symbols of at most 8 bits, the code
// lengths stored with a small run-length scheme.
class KindDecoder {
public:
    static constexpr int symbols = 16;
    static constexpr int max_bits = 8;

    bool import_tree(BitReader& bits) {
        std::array<uint8_t, symbols> lengths{};
        int node = 0;
        while (node < symbols) {
            uint32_t value = bits.read(4);
            if (value != 1) {
                lengths[node++] = uint8_t(value);
                continue;
            }
            value = bits.read(4);
            if (value == 1) {
                lengths[node++] = 1;
                continue;
            }
            uint32_t repeat = bits.read(4) + 3;
            if (node + int(repeat) > symbols) return false;
            while (repeat--) lengths[node++] = uint8_t(value);
        }
        return assign_codes(lengths);
    }

    uint32_t decode(BitReader& bits) const {
        uint16_t entry = lookup_[bits.peek(max_bits)];
        bits.remove(entry & 0x1f);
        return entry >> 5;
    }

private:
    bool assign_codes(const std::array<uint8_t, symbols>& lengths) {
        std::array<uint32_t, 33> histogram{};
        for (uint8_t length : lengths) {
            if (length > max_bits) return false;
            histogram[length]++;
        }
        // Longest codes take the lowest values.
        uint32_t start = 0;
        for (int length = 32; length > 0; --length) {
            uint32_t next = (start + histogram[length]) >> 1;
            if (length != 1 && next * 2 != start + histogram[length]) return false;
            histogram[length] = start;
            start = next;
        }
        lookup_.fill(0); // an unused bit pattern decodes as symbol 0 of length 0 and is caught later
        for (int symbol = 0; symbol < symbols; ++symbol) {
            int length = lengths[symbol];
            if (length == 0) continue;
            uint32_t code = histogram[length]++;
            int shift = max_bits - length;
            uint32_t first = code << shift;
            uint32_t last = first | ((1u << shift) - 1);
            if (last >= lookup_.size()) return false;
            for (uint32_t i = first; i <= last; ++i) lookup_[i] = uint16_t(symbol << 5 | length);
        }
        return true;
    }

    std::array<uint16_t, 1 << max_bits> lookup_{};
};

// Map entry kinds as the compressed map codes them.
enum MapCode : uint32_t {
    code_type0 = 0, code_type3 = 3, code_none = 4, code_self = 5, code_parent = 6,
    code_rle_small = 7, code_rle_large = 8, code_self0 = 9, code_self1 = 10,
    code_parent_self = 11, code_parent0 = 12, code_parent1 = 13,
};

} // namespace

uint16_t crc16(const uint8_t* data, std::size_t size) {
    // CRC-16/CCITT-FALSE, sixteen bytes a step: table k gives a byte's effect followed by k zero
    // bytes, and the CRC is linear, so the sixteen lookups are independent.
    static const auto tables = [] {
        std::array<std::array<uint16_t, 256>, 16> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint16_t c = uint16_t(i << 8);
            for (int b = 0; b < 8; ++b) c = uint16_t(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
            t[0][i] = c;
        }
        for (std::size_t k = 1; k < 16; ++k)
            for (uint32_t i = 0; i < 256; ++i) t[k][i] = uint16_t(t[k - 1][i] << 8 ^ t[0][t[k - 1][i] >> 8]);
        return t;
    }();
    uint16_t crc = 0xffff;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const uint8_t* p = data + i;
        uint32_t x = tables[15][(crc >> 8 ^ p[0]) & 0xff] ^ tables[14][(crc ^ p[1]) & 0xff];
        for (int k = 2; k < 16; ++k) x ^= tables[15 - k][p[k]];
        crc = uint16_t(x);
    }
    for (; i < size; ++i) crc = uint16_t(crc << 8 ^ tables[0][(crc >> 8 ^ data[i]) & 0xff]);
    return crc;
}

bool ChdFile::open(ReadAt read_at, uint64_t file_size) {
    read_at_ = std::move(read_at);
    file_size_ = file_size;
    map_.clear();
    metadata_.clear();
    if (!read_header()) return false;
    bool mapped = compressors_[0] == 0 ? read_raw_map() : read_compressed_map();
    return mapped && read_metadata();
}

bool ChdFile::read_header() {
    uint8_t h[header_bytes_v5];
    if (file_size_ < sizeof h || !read_at_(0, h, sizeof h)) return false;
    if (std::memcmp(h, "MComprHD", 8) != 0) return false;
    if (be(h + 8, 4) != header_bytes_v5 || be(h + 12, 4) != 5) return false; // older versions don't open
    for (int i = 0; i < 4; ++i) {
        compressors_[i] = uint32_t(be(h + 16 + 4 * i, 4));
        if (compressors_[i] != 0 && !is_cd_codec(compressors_[i])) return false;
    }
    logical_bytes_ = be(h + 32, 8);
    map_offset_ = be(h + 40, 8);
    meta_offset_ = be(h + 48, 8);
    hunk_bytes_ = uint32_t(be(h + 56, 4));
    unit_bytes_ = uint32_t(be(h + 60, 4));
    // Hunks hold whole CD frames, at most a bound, and the logical size is whole hunks' worth of
    // whole frames: a header that says otherwise is corrupt.
    if (hunk_bytes_ == 0 || hunk_bytes_ % cd_frame_size != 0 || hunk_bytes_ > max_hunk_bytes) return false;
    if (unit_bytes_ != cd_frame_size) return false;
    if (logical_bytes_ == 0 || logical_bytes_ > max_logical_bytes || logical_bytes_ % cd_frame_size != 0) return false;
    uint64_t hunks = (logical_bytes_ + hunk_bytes_ - 1) / hunk_bytes_;
    map_.resize(hunks);
    compressed_.resize(hunk_bytes_);
    return true;
}

bool ChdFile::read_raw_map() {
    const uint64_t bytes = uint64_t(map_.size()) * 4;
    if (map_offset_ > file_size_ || bytes > file_size_ - map_offset_) return false;
    std::vector<uint8_t> raw(bytes);
    if (!read_at_(map_offset_, raw.data(), raw.size())) return false;
    for (std::size_t i = 0; i < map_.size(); ++i) {
        uint64_t offset = be(&raw[i * 4], 4) * hunk_bytes_;
        Entry& e = map_[i];
        if (offset == 0) {
            e.kind = Kind::zero;
            continue;
        }
        if (offset > file_size_ || hunk_bytes_ > file_size_ - offset) return false;
        e = Entry{Kind::none, hunk_bytes_, offset, 0, false};
    }
    return true;
}

bool ChdFile::read_compressed_map() {
    uint8_t h[16];
    if (map_offset_ > file_size_ || file_size_ - map_offset_ < sizeof h || !read_at_(map_offset_, h, sizeof h)) return false;
    const uint32_t map_bytes = uint32_t(be(h, 4));
    uint64_t offset = be(h + 4, 6);
    const uint16_t map_crc = uint16_t(be(h + 10, 2));
    const int length_bits = h[12], self_bits = h[13], parent_bits = h[14];
    if (length_bits > 32 || self_bits > 32 || parent_bits > 32) return false;
    if (map_bytes > max_compressed_map_bytes || map_bytes > file_size_ - map_offset_ - sizeof h) return false;
    std::vector<uint8_t> packed(map_bytes);
    if (!read_at_(map_offset_ + sizeof h, packed.data(), packed.size())) return false;

    BitReader bits(packed.data(), packed.size());
    KindDecoder decoder;
    if (!decoder.import_tree(bits)) return false;
    const std::size_t hunks = map_.size();
    std::vector<uint8_t> codes(hunks);
    uint32_t repeat = 0, last = 0;
    for (std::size_t i = 0; i < hunks; ++i) {
        if (repeat > 0) {
            codes[i] = uint8_t(last);
            --repeat;
            continue;
        }
        uint32_t code = decoder.decode(bits);
        if (code == code_rle_small) {
            codes[i] = uint8_t(last);
            repeat = 2 + decoder.decode(bits);
        } else if (code == code_rle_large) {
            codes[i] = uint8_t(last);
            repeat = 2 + 16 + (decoder.decode(bits) << 4);
            repeat += decoder.decode(bits);
        } else {
            codes[i] = uint8_t(last = code);
        }
        if (bits.overflow()) return false;
    }

    // The CRC covers the map as 12-byte big-endian records after the references are resolved.
    std::vector<uint8_t> records(hunks * 12);
    uint64_t last_self = 0;
    for (std::size_t i = 0; i < hunks; ++i) {
        Entry& e = map_[i];
        uint32_t code = codes[i];
        uint64_t length = 0, entry_offset = offset;
        uint32_t crc = 0;
        switch (code) {
        case 0: case 1: case 2: case 3:
            if (compressors_[code] == 0) return false;
            length = bits.read(length_bits);
            crc = bits.read(16);
            e.kind = Kind(code);
            break;
        case code_none:
            length = hunk_bytes_;
            crc = bits.read(16);
            e.kind = Kind::none;
            break;
        case code_self:
            last_self = entry_offset = bits.read(self_bits);
            break;
        case code_self1:
            ++last_self;
            [[fallthrough]];
        case code_self0:
            code = code_self;
            entry_offset = last_self;
            break;
        case code_parent: case code_parent_self: case code_parent0: case code_parent1:
            return false; // parent images aren't supported: such a child doesn't open
        default:
            return false;
        }
        if (bits.overflow()) return false;
        if (code == code_self) {
            // A hunk repeats an earlier one; chains are resolved here so a read never recurses.
            if (entry_offset >= i) return false;
            e = map_[entry_offset];
        } else {
            if (length > hunk_bytes_ || offset > file_size_ || length > file_size_ - offset) return false;
            e.length = uint32_t(length);
            e.offset = offset;
            e.crc = uint16_t(crc);
            e.check_crc = true;
            offset += length;
        }
        uint8_t* r = &records[i * 12];
        r[0] = uint8_t(code);
        for (int b = 0; b < 3; ++b) r[1 + b] = uint8_t(length >> (16 - 8 * b));
        for (int b = 0; b < 6; ++b) r[4 + b] = uint8_t(entry_offset >> (40 - 8 * b));
        r[10] = uint8_t(crc >> 8);
        r[11] = uint8_t(crc);
    }
    return crc16(records.data(), records.size()) == map_crc;
}

bool ChdFile::read_metadata() {
    uint64_t offset = meta_offset_;
    while (offset != 0) {
        if (metadata_.size() >= max_metadata_entries) return false; // also ends a loop in the chain
        uint8_t h[16];
        if (offset > file_size_ || file_size_ - offset < sizeof h || !read_at_(offset, h, sizeof h)) return false;
        MetadataEntry entry;
        entry.tag = uint32_t(be(h, 4));
        const uint32_t length = uint32_t(be(h + 5, 3));
        if (length > max_metadata_bytes || length > file_size_ - offset - sizeof h) return false;
        entry.data.resize(length);
        if (length != 0 && !read_at_(offset + sizeof h, entry.data.data(), length)) return false;
        metadata_.push_back(std::move(entry));
        offset = be(h + 8, 8);
    }
    return true;
}

bool ChdFile::read_hunk(uint32_t hunk, uint8_t* out) {
    if (hunk >= map_.size()) return false;
    const Entry& e = map_[hunk];
    bool ok = false;
    switch (e.kind) {
    case Kind::zero:
        std::memset(out, 0, hunk_bytes_);
        return true;
    case Kind::none:
        ok = read_at_(e.offset, out, hunk_bytes_);
        break;
    case Kind::codec0: case Kind::codec1: case Kind::codec2: case Kind::codec3:
        ok = read_at_(e.offset, compressed_.data(), e.length) &&
             cd_decompress(compressors_[int(e.kind)], compressed_.data(), e.length, out, hunk_bytes_);
        break;
    default:
        return false;
    }
    return ok && (!e.check_crc || crc16(out, hunk_bytes_) == e.crc);
}

} // namespace vessik::chd
