#pragma once
// Test fixtures: Ogg Vorbis files made with the reference encoder.
#include <cstdint>
#include <string>
#include <vector>

namespace vessik::audiopellix::test {

std::vector<uint8_t> encode_ogg(const std::vector<float>& interleaved, int channels, int rate,
                                const std::vector<std::string>& comments);

} // namespace vessik::audiopellix::test
