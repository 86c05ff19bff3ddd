#include "zarnik/mods/rom_patch.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zarnik::mods {

namespace {

constexpr std::size_t footer_size = 12;

// A variable-length number: seven bits per byte, low first, the last byte marked by bit 7;
// every byte but the last also adds the next scale, so each value has one encoding. A number
// that runs past the end of the patch, or past 64 bits, is unreadable.
bool read_number(BpsCursor& cursor, uint64_t& value) {
    value = 0;
    uint64_t scale = 1;
    for (;;) {
        if (cursor.position >= cursor.patch.size()) {
            return false;
        }
        uint8_t byte = cursor.patch[cursor.position++];
        uint64_t part = uint64_t(byte & 0x7F);
        if (part != 0 && scale > std::numeric_limits<uint64_t>::max() / part) {
            return false;
        }
        if (__builtin_add_overflow(value, part * scale, &value)) {
            return false;
        }
        if (byte & 0x80) {
            return true;
        }
        if (scale > std::numeric_limits<uint64_t>::max() / 128) {
            return false;
        }
        scale *= 128;
        if (__builtin_add_overflow(value, scale, &value)) {
            return false;
        }
    }
}

// Bit 0 is the sign, the rest the magnitude.
bool read_signed(BpsCursor& cursor, int64_t& value) {
    uint64_t number = 0;
    if (!read_number(cursor, number)) {
        return false;
    }
    value = int64_t(number >> 1);
    if (number & 1) {
        value = -value;
    }
    return true;
}

bool fits_output(const BpsCursor& cursor, const std::vector<uint8_t>& output, std::size_t length) {
    return length <= cursor.target_size - output.size();
}

} // namespace

bool bps_source_copy(BpsCursor& cursor, std::span<const uint8_t> source, std::size_t length,
                     std::vector<uint8_t>& output) {
    int64_t relative = 0;
    if (!read_signed(cursor, relative) || __builtin_add_overflow(cursor.source_offset, relative, &cursor.source_offset)) {
        return false;
    }
    if (cursor.source_offset < 0 || uint64_t(cursor.source_offset) > source.size() ||
        length > source.size() - uint64_t(cursor.source_offset) || !fits_output(cursor, output, length)) {
        return false;
    }
    const uint8_t* from = source.data() + cursor.source_offset;
    output.insert(output.end(), from, from + length);
    cursor.source_offset += int64_t(length);
    return true;
}

bool bps_target_copy(BpsCursor& cursor, std::size_t length, std::vector<uint8_t>& output) {
    int64_t relative = 0;
    if (!read_signed(cursor, relative) || __builtin_add_overflow(cursor.target_offset, relative, &cursor.target_offset)) {
        return false;
    }
    if (cursor.target_offset < 0 || uint64_t(cursor.target_offset) >= output.size() ||
        !fits_output(cursor, output, length)) {
        return false;
    }
    // As if one byte at a time, so a copy that overlaps what it writes repeats a run: each
    // chunk takes only bytes that already stand, and the run doubles with every chunk.
    std::size_t remaining = length;
    while (remaining > 0) {
        std::size_t from = std::size_t(cursor.target_offset);
        std::size_t chunk = std::min(remaining, output.size() - from);
        std::size_t end = output.size();
        output.resize(end + chunk);
        std::memcpy(output.data() + end, output.data() + from, chunk);
        cursor.target_offset += int64_t(chunk);
        remaining -= chunk;
    }
    return true;
}

BpsPatchResult apply_bps_patch(std::span<const uint8_t> source, std::span<const uint8_t> patch,
                               std::vector<uint8_t>& out) {
    using enum BpsPatchResult;
    if (patch.size() <= 4 || std::memcmp(patch.data(), "BPS1", 4) != 0) {
        return invalid_patch;
    }
    BpsCursor cursor{patch, 4};
    uint64_t source_size = 0;
    uint64_t target_size = 0;
    uint64_t metadata_size = 0;
    if (!read_number(cursor, source_size) || !read_number(cursor, target_size) ||
        !read_number(cursor, metadata_size) || metadata_size > patch.size() - cursor.position) {
        return invalid_patch;
    }
    cursor.position += std::size_t(metadata_size);
    if (source_size != source.size()) {
        return wrong_source_size;
    }
    // The declared size bounds the output: a patch cannot make the runtime hold more than the
    // largest cartridge, however its actions are written.
    if (target_size > bps_max_target_size || patch.size() < footer_size) {
        return invalid_patch;
    }
    cursor.target_size = std::size_t(target_size);
    std::size_t actions_end = patch.size() - footer_size;
    std::vector<uint8_t> output;
    output.reserve(cursor.target_size);
    while (cursor.position < actions_end) {
        uint64_t action = 0;
        if (!read_number(cursor, action) || (action >> 2) >= cursor.target_size) {
            return invalid_patch;
        }
        std::size_t length = std::size_t(action >> 2) + 1;
        bool ok = false;
        switch (action & 3) {
        case 0:  // source read: the source's bytes at the output's own position
            ok = output.size() <= source.size() && length <= source.size() - output.size() &&
                 fits_output(cursor, output, length);
            if (ok) {
                output.insert(output.end(), source.begin() + std::ptrdiff_t(output.size()),
                              source.begin() + std::ptrdiff_t(output.size() + length));
            }
            break;
        case 1:  // target read: bytes from the patch itself
            ok = length <= patch.size() - cursor.position && fits_output(cursor, output, length);
            if (ok) {
                output.insert(output.end(), patch.begin() + std::ptrdiff_t(cursor.position),
                              patch.begin() + std::ptrdiff_t(cursor.position + length));
                cursor.position += length;
            }
            break;
        case 2:
            ok = bps_source_copy(cursor, source, length, output);
            break;
        case 3:
            ok = bps_target_copy(cursor, length, output);
            break;
        }
        if (!ok) {
            return invalid_patch;
        }
    }
    // Actions that stop short of the footer or run into it, or an output shorter than the
    // patch declares, leave the image in doubt.
    if (cursor.position != actions_end || output.size() != cursor.target_size) {
        return invalid_patch;
    }
    out = std::move(output);
    return good;
}

} // namespace zarnik::mods
