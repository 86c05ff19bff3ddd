// The CD codecs of CHD hunks. Each hunk of N frames holds the N sectors' 2352 bytes and the N
// subcodes' 96 bytes compressed apart; "cdlz", "cdzl" and "cdzs" start with a bitmap of the
// frames whose sync and parity were removed and the compressed length of the sector part,
// "cdfl" holds the sectors as 16-bit stereo FLAC frames followed by the deflated subcode.
#include "chd/chd_file.hpp"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vessik::chd {
namespace {

constexpr uint32_t tag_cdlz = make_tag('c', 'd', 'l', 'z');
constexpr uint32_t tag_cdzl = make_tag('c', 'd', 'z', 'l');
constexpr uint32_t tag_cdfl = make_tag('c', 'd', 'f', 'l');
constexpr uint32_t tag_cdzs = make_tag('c', 'd', 'z', 's');

bool inflate_exact(const uint8_t* src, std::size_t size, uint8_t* dest, std::size_t dest_size) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = uInt(size);
    z.next_out = dest;
    z.avail_out = uInt(dest_size);
    int ret = inflate(&z, Z_FINISH);
    bool ok = (ret == Z_STREAM_END || ret == Z_OK || ret == Z_BUF_ERROR) && z.total_out == dest_size;
    inflateEnd(&z);
    return ok;
}

bool lzma_exact(const uint8_t* src, std::size_t size, uint8_t* dest, std::size_t dest_size, uint32_t dictionary) {
    // Raw LZMA without an end marker, with the properties the compressor always uses.
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 9)) return false;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.dict_size = std::max<uint32_t>(dictionary, LZMA_DICT_SIZE_MIN);
    options.ext_flags = 0;
    options.ext_size_low = uint32_t(dest_size);
    options.ext_size_high = uint32_t(uint64_t(dest_size) >> 32);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::size_t in_pos = 0, out_pos = 0;
    lzma_ret ret = lzma_raw_buffer_decode(filters, nullptr, src, &in_pos, size, dest, &out_pos, dest_size);
    return (ret == LZMA_OK || ret == LZMA_STREAM_END) && out_pos == dest_size;
}

bool zstd_exact(const uint8_t* src, std::size_t size, uint8_t* dest, std::size_t dest_size) {
    std::size_t got = ZSTD_decompress(dest, dest_size, src, size);
    return !ZSTD_isError(got) && got == dest_size;
}

// FLAC frames without a stream header: a made-up STREAMINFO (44.1 kHz, stereo, 16-bit) goes
// first, and the decode position after the last needed sample tells where the subcode starts.
struct FlacInput {
    std::vector<uint8_t> bytes; // header + the hunk's bytes
    std::size_t position = 0;
    uint8_t* out = nullptr;     // big-endian samples, interleaved
    std::size_t samples_wanted = 0;
    std::size_t samples_done = 0;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus flac_read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    auto* in = static_cast<FlacInput*>(data);
    std::size_t n = std::min(*bytes, in->bytes.size() - in->position);
    std::memcpy(buffer, in->bytes.data() + in->position, n);
    in->position += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderTellStatus flac_tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
    *offset = static_cast<FlacInput*>(data)->position;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus flac_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
    auto* in = static_cast<FlacInput*>(data);
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16) {
        in->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
        if (in->samples_done == in->samples_wanted) {
            in->failed = true; // more samples than the hunk holds
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        uint8_t* p = in->out + in->samples_done * 4;
        for (int c = 0; c < 2; ++c) {
            auto s = uint16_t(int16_t(buffer[c][i]));
            p[c * 2] = uint8_t(s >> 8);
            p[c * 2 + 1] = uint8_t(s);
        }
        ++in->samples_done;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flac_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    static_cast<FlacInput*>(data)->failed = true;
}

std::vector<uint8_t> flac_stream_header() {
    std::vector<uint8_t> h = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
    const uint32_t min_block = 16, max_block = 65535, rate = 44100, channels = 2, bits = 16;
    h.push_back(uint8_t(min_block >> 8)); h.push_back(uint8_t(min_block));
    h.push_back(uint8_t(max_block >> 8)); h.push_back(uint8_t(max_block));
    for (int i = 0; i < 6; ++i) h.push_back(0); // frame sizes unknown
    // 20 bits rate, 3 bits channels - 1, 5 bits bits - 1, 36 bits sample count (unknown).
    uint64_t packed = uint64_t(rate) << 44 | uint64_t(channels - 1) << 41 | uint64_t(bits - 1) << 36;
    for (int i = 7; i >= 0; --i) h.push_back(uint8_t(packed >> (8 * i)));
    for (int i = 0; i < 16; ++i) h.push_back(0); // no MD5
    return h;
}

bool flac_decode(const uint8_t* src, std::size_t size, uint8_t* out, std::size_t out_bytes, std::size_t& consumed) {
    static const std::vector<uint8_t> header = flac_stream_header();
    FlacInput in;
    in.bytes.reserve(header.size() + size);
    in.bytes.insert(in.bytes.end(), header.begin(), header.end());
    in.bytes.insert(in.bytes.end(), src, src + size);
    in.out = out;
    in.samples_wanted = out_bytes / 4;
    std::unique_ptr<FLAC__StreamDecoder, void (*)(FLAC__StreamDecoder*)> decoder(FLAC__stream_decoder_new(),
                                                                                  FLAC__stream_decoder_delete);
    if (!decoder) return false;
    if (FLAC__stream_decoder_init_stream(decoder.get(), flac_read, nullptr, flac_tell, nullptr, nullptr, flac_write,
                                         nullptr, flac_error, &in) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;
    while (in.samples_done < in.samples_wanted && !in.failed) {
        if (!FLAC__stream_decoder_process_single(decoder.get())) break;
        auto state = FLAC__stream_decoder_get_state(decoder.get());
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED) break;
    }
    FLAC__uint64 position = 0;
    bool ok = !in.failed && in.samples_done == in.samples_wanted &&
              FLAC__stream_decoder_get_decode_position(decoder.get(), &position) && position >= header.size() &&
              position - header.size() <= size;
    FLAC__stream_decoder_finish(decoder.get());
    consumed = ok ? std::size_t(position - header.size()) : 0;
    return ok;
}

// Interleaves the sectors and subcodes back into frames and restores removed sync and parity.
void reassemble(const std::vector<uint8_t>& buffer, const uint8_t* ecc_bitmap, uint8_t* dest, uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
        uint8_t* frame = dest + std::size_t(f) * cd_frame_size;
        std::memcpy(frame, &buffer[std::size_t(f) * cd_sector_size], cd_sector_size);
        std::memcpy(frame + cd_sector_size, &buffer[std::size_t(frames) * cd_sector_size + std::size_t(f) * cd_subcode_size],
                    cd_subcode_size);
        if (ecc_bitmap && (ecc_bitmap[f / 8] & (1u << (f % 8)))) cd_regenerate_sector(frame);
    }
}

} // namespace

bool is_cd_codec(uint32_t codec) {
    return codec == tag_cdlz || codec == tag_cdzl || codec == tag_cdfl || codec == tag_cdzs;
}

bool cd_decompress(uint32_t codec, const uint8_t* src, std::size_t src_size, uint8_t* dest, uint32_t dest_size) {
    const uint32_t frames = dest_size / cd_frame_size;
    const std::size_t sector_bytes = std::size_t(frames) * cd_sector_size;
    const std::size_t subcode_bytes = std::size_t(frames) * cd_subcode_size;
    // Reused between hunks (hunks are read one at a time under their image's lock).
    thread_local std::vector<uint8_t> buffer;
    buffer.resize(sector_bytes + subcode_bytes);

    if (codec == tag_cdfl) {
        std::size_t consumed = 0;
        if (!flac_decode(src, src_size, buffer.data(), sector_bytes, consumed)) return false;
        if (!inflate_exact(src + consumed, src_size - consumed, buffer.data() + sector_bytes, subcode_bytes)) return false;
        reassemble(buffer, nullptr, dest, frames);
        return true;
    }

    const std::size_t ecc_bytes = (frames + 7) / 8;
    const std::size_t length_bytes = dest_size < 65536 ? 2 : 3;
    const std::size_t header_bytes = ecc_bytes + length_bytes;
    if (src_size < header_bytes) return false;
    std::size_t base_size = std::size_t(src[ecc_bytes]) << 8 | src[ecc_bytes + 1];
    if (length_bytes == 3) base_size = base_size << 8 | src[ecc_bytes + 2];
    if (base_size > src_size - header_bytes) return false;
    const uint8_t* base = src + header_bytes;
    const uint8_t* subcode = base + base_size;
    const std::size_t subcode_size = src_size - header_bytes - base_size;

    bool ok = false;
    if (codec == tag_cdlz)
        ok = lzma_exact(base, base_size, buffer.data(), sector_bytes, dest_size) &&
             inflate_exact(subcode, subcode_size, buffer.data() + sector_bytes, subcode_bytes);
    else if (codec == tag_cdzl)
        ok = inflate_exact(base, base_size, buffer.data(), sector_bytes) &&
             inflate_exact(subcode, subcode_size, buffer.data() + sector_bytes, subcode_bytes);
    else if (codec == tag_cdzs)
        ok = zstd_exact(base, base_size, buffer.data(), sector_bytes) &&
             zstd_exact(subcode, subcode_size, buffer.data() + sector_bytes, subcode_bytes);
    if (!ok) return false;
    reassemble(buffer, src, dest, frames);
    return true;
}

} // namespace vessik::chd
