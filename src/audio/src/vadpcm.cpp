#include <algorithm>

#include "audio/bank_samples.hpp"

namespace vessik::audio {

bool decode_vadpcm(const uint8_t* data, std::size_t length, const std::vector<int16_t>& codebook, int predictors,
                   std::vector<int16_t>& out) {
    if (predictors < 0 || codebook.size() < std::size_t(predictors) * 16) {
        return false;
    }
    if (length < 9) {
        return true;
    }
    int64_t prev1 = 0;  // the last output
    int64_t prev2 = 0;  // the one before
    for (std::size_t f = 0; f + 9 <= length; f += 9) {
        int scale = data[f] >> 4;
        int predictor = data[f] & 15;
        if (predictor >= predictors) {
            predictor = 0;
        }
        const int16_t* book0 = codebook.data() + 16 * predictor;
        const int16_t* book1 = book0 + 8;
        for (int half = 0; half < 2; half++) {
            int64_t in[8];
            for (int j = 0; j < 8; j++) {
                uint8_t byte = data[f + 1 + 4 * half + j / 2];
                int code = (j & 1) ? (byte & 15) : (byte >> 4);
                in[j] = int64_t(code >= 8 ? code - 16 : code) * (int64_t(1) << scale);
            }
            for (int j = 0; j < 8; j++) {
                int64_t sum = in[j] * 2048 + book0[j] * prev2 + book1[j] * prev1;
                for (int k = 0; k < j; k++) {
                    sum += book1[j - 1 - k] * in[k];
                }
                out.push_back(int16_t(std::clamp<int64_t>(sum >> 11, -32768, 32767)));
            }
            prev2 = out[out.size() - 2];
            prev1 = out.back();
        }
    }
    return true;
}

} // namespace vessik::audio
