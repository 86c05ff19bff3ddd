#pragma once
// Pictures and the helpers every texture feature rests on: whole-file reading and crash-safe
// writing, the 16-digit key form, the content hashes that name textures in dump folders, packs
// and name lists, the TMEM decoder, the "worth upscaling" test and the two resamplers.
//
// No state: every function may be called from any thread at the same time.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vessik::upscale {

// A picture: rows top to bottom, each pixel R, G, B, A (straight alpha). Every function that
// makes one gives it exactly width * height * 4 bytes (none when either size is 0).
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// ---- Files ----

// Larger files are not read: no picture, pack or list of the texture tools comes near it.
inline constexpr std::size_t kMaxReadBytes = 512u << 20;

// The whole file, or nothing when it is not a regular file, cannot be read, is empty or is
// larger than the bound.
std::vector<uint8_t> read_file(const std::filesystem::path& path);
// Writes "<path>.part", flushes it to disk and renames it over the path, so a reader never sees
// a half-written file; false (and the old file untouched) when any step fails.
bool write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// ---- Keys ----

// "%016llx": sixteen lower-case digits, leading zeros kept.
std::string hex16(uint64_t value);
// Reads the first 16 characters as hexadecimal; false for shorter text or a non-digit among
// them (out then holds the digits read so far).
bool parse_hex16(std::string_view text, uint64_t& out);

// XXH3-64 of width and height (4 bytes each, little-endian) and the pixels.
uint64_t image_hash(const Image& image);
// The key of raw RGBA16 texels in the console's byte layout: image_hash of the picture they
// decode to when laid into TMEM as the console would (see the source for the exact procedure).
uint64_t rgba16_hash(std::span<const uint8_t> bytes, uint32_t width, uint32_t height);
// XXH3-64 of a, b, c (little-endian) and the bytes, with its lowest bit set so that it is never
// 0. Palette textures pass their texel indices with width, height and texel size.
uint64_t bytes_hash(std::span<const uint8_t> bytes, uint32_t a, uint32_t b, uint32_t c);

// ---- TMEM ----

// The texture a tile describes, decoded from a 4096-byte TMEM image into RGBA. fmt: 0 RGBA,
// 1 YUV, 2 CI, 3 IA, 4 I; siz: 0 4-bit to 3 32-bit; tmem_address and line in 64-bit words;
// tlut: 0, 0x8000 (RGBA16 palette), 0xC000 (IA16 palette) or another palette mode whose
// colours are not decoded. When `indices` is given it receives each texel's palette index (0
// without a palette). Every address is masked into the image, so it cannot fail.
Image decode_tmem(const uint8_t* tmem, uint32_t fmt, uint32_t siz, uint32_t tmem_address, uint32_t line,
                  uint32_t palette, uint32_t tlut, uint32_t width, uint32_t height,
                  std::vector<uint8_t>* indices = nullptr);

// ---- Pictures ----

// At least 4 x 4 and 64 pixels, and not all one colour.
bool has_detail(const Image& image);
// Box average when shrinking; repeats the lower source pixel when enlarging.
Image resize_area(const Image& src, uint32_t width, uint32_t height);
// Bilinear with clamped edges; the source must not be empty.
Image resize_bilinear(const Image& src, uint32_t width, uint32_t height);

} // namespace vessik::upscale
