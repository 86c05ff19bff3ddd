#pragma once
// Images handed over as bytes: decoding of image files (PNG; DDS with uncompressed pixels) into
// RGBA8 on the CPU. Used by the texture loader of the UI's images and by frames drawn on the CPU.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Prism {

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // R, G, B, A bytes, rows top first without padding
};

// Largest side accepted from a file: an image beyond it is refused before any pixel is decoded.
inline constexpr uint32_t kMaxDecodedImageSide = 16384;

// PNG (by its signature) or DDS (by "DDS "): the top mip level of a DDS whose pixels are 16, 24
// or 32 bits with channel masks, or DXGI R8G8B8A8 / B8G8R8A8 in a DX10 header. Anything else,
// compressed DDS formats, truncated or oversized files give nothing.
std::optional<DecodedImage> decodeImageBytes(const uint8_t* bytes, size_t size);

// Copies `rows` rows of `rowBytes` between two pitches: one block when both pitches are the row
// length, else row by row.
void copyRows(uint8_t* destination, uint64_t destinationPitch, const uint8_t* source, uint64_t sourcePitch,
              uint64_t rowBytes, uint32_t rows);

} // namespace Prism
