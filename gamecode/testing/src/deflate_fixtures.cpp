#include "gamecode/testing/deflate_fixtures.hpp"

#include <zlib.h>

#include <stdexcept>

#include "ozarur/game_memory.hpp"

namespace gamecode::testing {

void LzssWriter::item(bool literal) {
    if (items_ == 8) {
        flag_at_ = bytes.size();
        bytes.push_back(0);
        items_ = 0;
    }
    if (literal) {
        bytes[flag_at_] |= uint8_t(1 << items_);
    }
    ++items_;
}

void LzssWriter::literal(uint8_t byte) {
    item(true);
    bytes.push_back(byte);
    window_ = (window_ + 1) & 0xFFF;
}

void LzssWriter::reference(uint32_t distance, uint32_t length) {
    item(false);
    const uint32_t position = (window_ - distance) & 0xFFF;
    bytes.push_back(uint8_t(((position >> 8) << 4) | (length - 2)));
    bytes.push_back(uint8_t(position));
    window_ = (window_ + length) & 0xFFF;
}

void LzssWriter::end() {
    item(false);
    bytes.push_back(0);
    bytes.push_back(0);
}

std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data, int level, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

void for_each_deflate_table_entry(const std::function<void(uint32_t address, uint32_t value, int width)>& put) {
    static const uint32_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static const uint16_t length_base[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                             35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
    static const uint16_t length_extra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                              3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
    static const uint16_t distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                               33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint16_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (uint32_t i = 0; i < 19; ++i) put(0x8001AAA0 + 4 * i, order[i], 4);
    for (uint32_t i = 0; i < 31; ++i) put(0x8001AAEC + 2 * i, length_base[i], 2);
    for (uint32_t i = 0; i < 31; ++i) put(0x8001AB2C + 2 * i, length_extra[i], 2);
    for (uint32_t i = 0; i < 30; ++i) put(0x8001AB6C + 2 * i, distance_base[i], 2);
    for (uint32_t i = 0; i < 30; ++i) put(0x8001ABA8 + 2 * i, distance_extra[i], 2);
    for (uint32_t i = 0; i < 17; ++i) put(0x8001ABE4 + 2 * i, (1u << i) - 1, 2);
    put(0x8001AC08, 9, 4);  // bits of the first literal/length table level
    put(0x8001AC0C, 6, 4);  // bits of the first distance table level
}

void seed_deflate_tables(uint8_t* rdram) {
    for_each_deflate_table_entry([rdram](uint32_t address, uint32_t value, int width) {
        if (width == 4) {
            ozarur::game_word(rdram, address) = value;
        } else {
            ozarur::game_half(rdram, address) = uint16_t(value);
        }
    });
}

} // namespace gamecode::testing
