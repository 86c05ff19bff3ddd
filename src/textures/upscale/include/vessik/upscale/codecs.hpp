#pragma once
// PNG and DDS. Dumps are written as PNG; installed and derived replacements as uncompressed DDS
// (R8G8B8A8_UNORM, DXGI 28) with a full mip chain; replacements are read back from DDS or any
// format stb_image knows. The DDS header reader is shared with the renderer's DDS loading, so
// it knows legacy and DX10 headers and the block-compressed formats.
//
// No state: any thread. Failures are reported by the result alone.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "vessik/upscale/image.hpp"

namespace vessik::upscale {

// Pictures larger than this on a side are refused before they are decoded, so that a small file
// cannot make the decoder allocate gigabytes.
inline constexpr uint32_t kMaxDecodedSide = 16384;

// ---- PNG and other picture files ----

bool encode_png(const Image& image, std::vector<uint8_t>& out);
bool write_png(const std::filesystem::path& path, const Image& image);
// DDS (format 28) first, then anything stb_image reads; any input becomes RGBA8. On false the
// picture is left as it was.
bool decode_image(std::span<const uint8_t> bytes, Image& out);
bool load_image_file(const std::filesystem::path& path, Image& out);

// ---- DDS ----

struct DdsInfo {
    uint32_t format = 0;   // DXGI number; 0 when the header names none of the known formats
    uint8_t dimension = 1; // 0 1D, 1 2D, 2 3D, 3 cube
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mip_count = 1;
    uint32_t array_size = 1;
    uint32_t row_pitch = 0;   // bytes per row of pixels or blocks of the top level
    uint32_t slice_pitch = 0; // bytes per 2D slice of the top level
    uint32_t bits_per_pixel = 0; // per block for block formats
    uint32_t block_width = 1, block_height = 1;
    bool compressed = false;
    bool srgb = false;
    uint32_t data_offset = 128; // 148 with a DX10 header
};

inline constexpr size_t kDdsHeaderBytes = 148;

// The mip chain down to 1 x 1 behind a DX10 header; cannot fail.
std::vector<uint8_t> encode_dds(const Image& image);
// One mip step: alpha-weighted 2 x 2 averages, an odd last row or column dropped.
Image halve_image(const Image& src);
// The top level of a format-28 DDS.
bool decode_dds(std::span<const uint8_t> bytes, Image& out);
// False for input shorter than a DX10 header, a wrong magic or an incomplete cube map.
bool parse_dds_header(std::span<const uint8_t> bytes, DdsInfo& info);

uint32_t dxgi_bits_per_pixel(uint32_t format);
void dxgi_block_extent(uint32_t format, uint32_t& width, uint32_t& height);
bool dxgi_is_srgb(uint32_t format);

} // namespace vessik::upscale
