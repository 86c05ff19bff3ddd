// Any byte string given to the WAV reader is refused with a message or read to its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/stream_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto decoder = vessik::audiopellix::read_wav(std::vector<uint8_t>(data, data + size), error);
    if (decoder) {
        int16_t frames[2 * 256];
        while (decoder->read_frames(frames, 256) == 256) {
        }
    }
    return 0;
}
