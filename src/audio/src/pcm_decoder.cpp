// Raw PCM and WAV songs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/stream_decoder.hpp"

namespace vessik::audiopellix {
namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

float sample_value(const uint8_t* p, int bits, bool is_float) {
    switch (bits) {
    case 8: return float((int(p[0]) - 128) * 256);
    case 16: return float(int16_t(le16(p)));
    case 24: return float(int16_t(le16(p + 1)));  // the lowest byte is dropped
    default:
        if (is_float) {
            float f;
            std::memcpy(&f, p, 4);
            return f * 32768.0f;
        }
        return float(int32_t(le32(p)) >> 16);
    }
}

int16_t to_int16(float v) {
    if (std::isnan(v)) {
        return 0;
    }
    float r = std::round(v);  // halves away from zero
    return int16_t(std::clamp(r, -32768.0f, 32767.0f));
}

constexpr const char* wav_formats_error =
    "a WAV file this player can't read (it reads 8/16/24/32-bit PCM or 32-bit float, mono, stereo or 5.1)";

} // namespace

uint64_t PcmDecoder::read_frames(int16_t* out, uint64_t n) {
    uint64_t m = std::min(n, frame_count - std::min(position, frame_count));
    const uint64_t bytes = uint64_t(bits / 8);
    const uint64_t frame_bytes = bytes * uint64_t(channels);
    // A truncated stream is read up to its last whole frame.
    if (frame_bytes == 0 || cursor > data.size()) {
        m = 0;
    } else {
        m = std::min(m, (data.size() - cursor) / frame_bytes);
    }
    for (uint64_t f = 0; f < m; f++) {
        const uint8_t* p = data.data() + cursor;
        float left, right;
        if (channels == 1) {
            left = right = sample_value(p, bits, is_float);
        } else if (channels == 6) {
            float c[6];
            for (int i = 0; i < 6; i++) c[i] = sample_value(p + i * bytes, bits, is_float);
            left = (c[0] + 0.70710677f * c[2] + 0.70710677f * c[4]) * 0.41421354f;
            right = (c[1] + 0.70710677f * c[2] + 0.70710677f * c[5]) * 0.41421354f;
        } else {
            left = sample_value(p, bits, is_float);
            right = sample_value(p + bytes, bits, is_float);
        }
        out[2 * f] = to_int16(left);
        out[2 * f + 1] = to_int16(right);
        cursor += frame_bytes;
    }
    position += m;
    if (position >= frame_count && !data.empty()) {
        std::vector<uint8_t>().swap(data);
    }
    return m;
}

std::unique_ptr<PcmDecoder> read_wav(std::vector<uint8_t> bytes, std::string& error) {
    const uint64_t size = bytes.size();
    if (size <= 11 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    uint32_t tag = 0, channels = 0, rate = 0, bits = 0;
    bool have_data = false;
    uint64_t audio_start = 0, audio_length = 0;
    uint64_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t chunk_size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_size >= 16 && at + 24 <= size) {
                tag = le16(chunk + 8);
                channels = le16(chunk + 10);
                rate = le32(chunk + 12);
                bits = le16(chunk + 22);
                if (chunk_size >= 40 && tag == 0xFFFE && at + 34 <= size) {
                    tag = le16(chunk + 32);  // the sub-format's first two bytes
                }
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            have_data = true;
            audio_start = at + 8;
            audio_length = std::min<uint64_t>(chunk_size, size - audio_start);
            break;
        }
        at += 8 + uint64_t(chunk_size) + (chunk_size & 1);
    }
    bool format_ok = (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (tag == 3 && bits == 32);
    if (!format_ok || !(channels == 1 || channels == 2 || channels == 6) || rate == 0 || !have_data) {
        error = wav_formats_error;
        return nullptr;
    }
    auto decoder = std::make_unique<PcmDecoder>();
    decoder->channels = int32_t(channels);
    decoder->bits = int32_t(bits);
    decoder->is_float = tag == 3;
    decoder->cursor = audio_start;
    decoder->frame_count = std::min(size - audio_start, audio_length) / (channels * bits / 8);
    decoder->sample_rate = int32_t(std::min<uint32_t>(rate, 0x7FFF'FFFF));
    decoder->loop_start = 0;
    decoder->gain = channels == 6 ? 2.4142137f : 1.0f;
    decoder->data = std::move(bytes);
    return decoder;
}

} // namespace vessik::audiopellix
