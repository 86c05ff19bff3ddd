#include "chd_writer.hpp"

#include "chd/chd_file.hpp"

#include <FLAC/stream_encoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <map>
#include <stdexcept>

namespace vessik::chd::testing {
namespace {

void put_be(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}
void set_be(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

class BitWriter {
public:
    void write(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0) bytes.push_back(0);
            if (value >> i & 1) bytes.back() |= uint8_t(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    std::vector<uint8_t> bytes;

private:
    uint64_t count_ = 0;
};

std::vector<uint8_t> deflate_raw(const uint8_t* data, std::size_t size) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(size)));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> lzma_raw(const uint8_t* data, std::size_t size) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 9);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.dict_size = 1 << 20;
    // Known size and no end marker, as the image's own compressor writes it.
    options.ext_flags = 0;
    options.ext_size_low = uint32_t(size);
    options.ext_size_high = 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(size + size / 2 + 1024);
    std::size_t pos = 0;
    if (lzma_raw_buffer_encode(filters, nullptr, data, size, out.data(), &pos, out.size()) != LZMA_OK)
        throw std::runtime_error("lzma encode");
    out.resize(pos);
    return out;
}

std::vector<uint8_t> zstd_bytes(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out(ZSTD_compressBound(size));
    out.resize(ZSTD_compress(out.data(), out.size(), data, size, 19));
    return out;
}

FLAC__StreamEncoderWriteStatus flac_collect(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                            uint32_t samples, uint32_t, void* data) {
    // Only the audio frames: the stream header and metadata are left out, as in the image.
    if (samples > 0) static_cast<std::vector<uint8_t>*>(data)->insert(static_cast<std::vector<uint8_t>*>(data)->end(),
                                                                        buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

std::vector<uint8_t> flac_frames(const uint8_t* sectors, std::size_t size) {
    std::vector<uint8_t> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, 44100);
    FLAC__stream_encoder_set_blocksize(encoder, 1176);
    FLAC__stream_encoder_init_stream(encoder, flac_collect, nullptr, nullptr, nullptr, &out);
    std::vector<FLAC__int32> samples(size / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(sectors[2 * i] << 8 | sectors[2 * i + 1])); // stored big-endian
    FLAC__stream_encoder_process_interleaved(encoder, samples.data(), uint32_t(samples.size() / 2));
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return out;
}

// One hunk compressed with a CD codec; empty when it doesn't shrink.
std::vector<uint8_t> compress_hunk(const std::string& codec, const uint8_t* hunk, uint32_t hunk_bytes) {
    const uint32_t frames = hunk_bytes / cd_frame_size;
    std::vector<uint8_t> sectors, subcode;
    std::vector<uint8_t> ecc((frames + 7) / 8);
    for (uint32_t f = 0; f < frames; ++f) {
        const uint8_t* frame = hunk + std::size_t(f) * cd_frame_size;
        std::vector<uint8_t> sector(frame, frame + cd_sector_size);
        if (codec != "cdfl") {
            std::vector<uint8_t> regenerated = sector;
            cd_regenerate_sector(regenerated.data());
            if (regenerated == sector) {
                ecc[f / 8] |= uint8_t(1 << (f % 8));
                std::memset(sector.data(), 0, 12);
                std::memset(sector.data() + 0x81c, 0, 0x8c8 - 0x81c + 104);
            }
        }
        sectors.insert(sectors.end(), sector.begin(), sector.end());
        subcode.insert(subcode.end(), frame + cd_sector_size, frame + cd_frame_size);
    }
    std::vector<uint8_t> out;
    if (codec == "cdfl") {
        out = flac_frames(sectors.data(), sectors.size());
        auto sub = deflate_raw(subcode.data(), subcode.size());
        out.insert(out.end(), sub.begin(), sub.end());
    } else {
        std::vector<uint8_t> base, sub;
        if (codec == "cdzl") base = deflate_raw(sectors.data(), sectors.size()), sub = deflate_raw(subcode.data(), subcode.size());
        if (codec == "cdlz") base = lzma_raw(sectors.data(), sectors.size()), sub = deflate_raw(subcode.data(), subcode.size());
        if (codec == "cdzs") base = zstd_bytes(sectors.data(), sectors.size()), sub = zstd_bytes(subcode.data(), subcode.size());
        out = ecc;
        put_be(out, base.size(), hunk_bytes < 65536 ? 2 : 3);
        out.insert(out.end(), base.begin(), base.end());
        out.insert(out.end(), sub.begin(), sub.end());
    }
    if (out.size() >= hunk_bytes) out.clear();
    return out;
}

uint32_t tag_of(const std::string& s) { return make_tag(s[0], s[1], s[2], s[3]); }

} // namespace

ChdBytes write_chd(const ChdSpec& spec) {
    ChdBytes result;
    std::vector<uint8_t>& out = result.bytes;
    const uint32_t hunk_bytes = spec.hunk_bytes;
    const uint64_t logical = spec.frames.size();
    const uint64_t hunks = (logical + hunk_bytes - 1) / hunk_bytes;
    std::vector<uint8_t> padded = spec.frames;
    padded.resize(hunks * hunk_bytes, 0);

    out.assign(124, 0);
    std::memcpy(out.data(), "MComprHD", 8);
    set_be(&out[8], 124, 4);
    set_be(&out[12], 5, 4);
    if (!spec.codec.empty()) set_be(&out[16], tag_of(spec.codec), 4);
    set_be(&out[32], logical, 8);
    set_be(&out[56], hunk_bytes, 4);
    set_be(&out[60], cd_frame_size, 4);

    struct Record { uint32_t code; uint64_t length, offset; uint16_t crc; };
    std::vector<Record> records;
    std::map<std::vector<uint8_t>, uint64_t> seen;
    for (uint64_t h = 0; h < hunks; ++h) {
        const uint8_t* hunk = &padded[h * hunk_bytes];
        std::vector<uint8_t> key(hunk, hunk + hunk_bytes);
        const uint16_t crc = crc16(hunk, hunk_bytes);
        if (spec.parent_reference && h + 1 == hunks && !spec.codec.empty()) {
            records.push_back({6, 0, h, 0});
            result.hunk_offsets.push_back(0);
            continue;
        }
        if (!spec.codec.empty()) {
            if (auto it = seen.find(key); it != seen.end()) {
                records.push_back({5, 0, it->second, 0});
                result.hunk_offsets.push_back(0);
                continue;
            }
            seen.emplace(key, h);
        }
        std::vector<uint8_t> data = spec.codec.empty() ? std::vector<uint8_t>{} : compress_hunk(spec.codec, hunk, hunk_bytes);
        const bool stored_raw = data.empty();
        if (stored_raw) data = key;
        if (spec.codec.empty()) {
            while (out.size() % hunk_bytes != 0) out.push_back(0); // the raw map counts in hunks
        }
        result.hunk_offsets.push_back(out.size());
        records.push_back({stored_raw ? 4u : 0u, data.size(), out.size(), crc});
        out.insert(out.end(), data.begin(), data.end());
    }

    result.map_offset = out.size();
    set_be(&out[40], result.map_offset, 8);
    if (spec.codec.empty()) {
        for (const Record& r : records) put_be(out, r.offset / hunk_bytes, 4);
    } else {
        // Every kind gets a 4-bit code: the lengths are all 4, coded without runs.
        BitWriter bits;
        for (int i = 0; i < 16; ++i) bits.write(4, 4);
        for (const Record& r : records) bits.write(r.code, 4);
        std::vector<uint8_t> raw;
        for (const Record& r : records) {
            if (r.code <= 4) {
                if (r.code < 4) bits.write(uint32_t(r.length), 24);
                bits.write(r.crc, 16);
            } else if (r.code == 5) {
                bits.write(uint32_t(r.offset), 32);
            } else {
                bits.write(uint32_t(r.offset), 32);
            }
            const uint64_t length = r.code == 4 ? hunk_bytes : r.length;
            const uint16_t crc = r.code <= 4 ? r.crc : 0;
            raw.push_back(uint8_t(r.code));
            put_be(raw, length, 3);
            put_be(raw, r.offset, 6);
            put_be(raw, crc, 2);
        }
        put_be(out, bits.bytes.size(), 4);
        put_be(out, 124, 6);
        put_be(out, crc16(raw.data(), raw.size()), 2);
        out.push_back(24);
        out.push_back(32);
        out.push_back(32);
        out.push_back(0);
        out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
    }

    result.meta_offset = spec.metadata.empty() ? 0 : out.size();
    set_be(&out[48], result.meta_offset, 8);
    for (std::size_t i = 0; i < spec.metadata.size(); ++i) {
        const auto& [tag, text] = spec.metadata[i];
        const uint64_t here = out.size();
        const uint64_t length = text.size() + 1;
        put_be(out, tag_of(tag), 4);
        out.push_back(0x01);
        put_be(out, length, 3);
        const uint64_t next = i + 1 < spec.metadata.size() ? here + 16 + length : 0;
        put_be(out, next, 8);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    return result;
}

std::vector<uint8_t> mode1_frames(uint32_t count, uint32_t first_lba, uint32_t seed) {
    std::vector<uint8_t> out(std::size_t(count) * cd_frame_size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t* frame = &out[std::size_t(f) * cd_frame_size];
        const uint32_t lba = first_lba + f + 150;
        auto bcd = [](uint32_t v) { return uint8_t((v / 10) << 4 | (v % 10)); };
        frame[12] = bcd(lba / 4500);
        frame[13] = bcd(lba / 75 % 60);
        frame[14] = bcd(lba % 75);
        frame[15] = 1;
        // Text-like user data compresses, the varied bytes keep every frame distinct.
        for (int i = 0; i < 2048; ++i) {
            state = state * 1103515245u + 12345u;
            frame[16 + i] = (i % 64 == 0) ? uint8_t(state >> 16) : uint8_t('A' + (i + f + seed) % 26);
        }
        cd_regenerate_sector(frame);
        for (uint32_t i = 0; i < 96; ++i) frame[cd_sector_size + i] = uint8_t(f + i);
    }
    return out;
}

std::vector<uint8_t> audio_frames(uint32_t count, uint32_t seed) {
    std::vector<uint8_t> out(std::size_t(count) * cd_frame_size);
    uint32_t state = seed + 7;
    for (uint32_t f = 0; f < count; ++f) {
        uint8_t* frame = &out[std::size_t(f) * cd_frame_size];
        for (uint32_t s = 0; s < cd_sector_size / 2; ++s) {
            state = state * 1103515245u + 12345u;
            int16_t v = int16_t(int((f * 588 + s) % 200) * 90 - 9000 + int(state >> 28));
            frame[2 * s] = uint8_t(uint16_t(v) >> 8); // stored big-endian
            frame[2 * s + 1] = uint8_t(v);
        }
    }
    return out;
}

} // namespace vessik::chd::testing
