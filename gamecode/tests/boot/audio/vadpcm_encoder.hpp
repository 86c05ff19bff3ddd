#pragma once
// A small test-only encoder of order-2 vector ADPCM (9-byte frames of 16 samples) with one
// predictor. It decodes as it encodes, so `decoded` holds exactly what a decoder of the frames
// produces, and `frame_states` the 16 decoded samples of every frame (loop states).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gamecode::audio::testing {

struct VadpcmEncoding {
    int16_t book[2][8];                       // [0] applied to the older history sample
    std::vector<uint8_t> bytes;               // 9 bytes per frame
    std::vector<int16_t> decoded;             // 16 per frame
};

// The book of the predictor x[n] = a1 x[n-1] + a2 x[n-2]: each vector is the response over
// eight steps to one history sample, in 1/2048 units.
inline void predictor_book(double a1, double a2, int16_t book[2][8]) {
    for (int v = 0; v < 2; ++v) {
        double older = v == 0 ? 1.0 : 0.0, newer = v == 0 ? 0.0 : 1.0;
        for (int i = 0; i < 8; ++i) {
            double y = a1 * newer + a2 * older;
            book[v][i] = int16_t(std::lround(y * 2048.0));
            older = newer;
            newer = y;
        }
    }
}

inline VadpcmEncoding vadpcm_encode(const std::vector<int16_t>& samples, double a1, double a2) {
    VadpcmEncoding e;
    predictor_book(a1, a2, e.book);
    int32_t h1 = 0, h2 = 0;
    for (size_t start = 0; start + 16 <= samples.size(); start += 16) {
        int best_scale = 0;
        double best_error = -1;
        int32_t best_nibbles[16] = {};
        int32_t best_out[16] = {};
        for (int scale = 0; scale <= 11; ++scale) {
            int32_t nibbles[16], out[16];
            int32_t g1 = h1, g2 = h2;
            double error = 0;
            for (int half = 0; half < 2; ++half) {
                int32_t r[8];
                for (int i = 0; i < 8; ++i) {
                    int32_t acc = e.book[0][i] * g1 + e.book[1][i] * g2;
                    for (int j = 0; j < i; ++j) {
                        acc += e.book[1][i - 1 - j] * r[j];
                    }
                    double want = samples[start + 8 * half + i] - acc / 2048.0;
                    int32_t nibble = std::clamp(int32_t(std::lround(want / double(1 << scale))), -8, 7);
                    r[i] = nibble * (1 << scale);
                    nibbles[8 * half + i] = nibble;
                    out[8 * half + i] = std::clamp((acc + 2048 * r[i]) >> 11, -32768, 32767);
                    double d = out[8 * half + i] - samples[start + 8 * half + i];
                    error += d * d;
                }
                g1 = out[8 * half + 6];
                g2 = out[8 * half + 7];
            }
            if (best_error < 0 || error < best_error) {
                best_error = error;
                best_scale = scale;
                std::copy_n(nibbles, 16, best_nibbles);
                std::copy_n(out, 16, best_out);
            }
        }
        e.bytes.push_back(uint8_t(best_scale << 4));
        for (int i = 0; i < 16; i += 2) {
            e.bytes.push_back(uint8_t((best_nibbles[i] & 15) << 4 | (best_nibbles[i + 1] & 15)));
        }
        for (int i = 0; i < 16; ++i) {
            e.decoded.push_back(int16_t(best_out[i]));
        }
        h1 = best_out[14];
        h2 = best_out[15];
    }
    return e;
}

} // namespace gamecode::audio::testing
