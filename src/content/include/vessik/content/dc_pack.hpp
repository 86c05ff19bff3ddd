#pragma once
// "pellix_dc.pak": everything the program takes from the sequel's Dreamcast disc, written once by
// the disc import and read by every later use of the Dreamcast content. Little-endian, no padding:
// "QX9DCPAK", u32 version 1, u32 file count, u32 text length (at most 4096), the text (the picked
// image's path in UTF-8), the table (u8 name length, name, u64 offset, u64 size, u32 flags) and the
// files' data. Flags 1 marks a ".STR" music stream stored converted: its 2048-byte header, then
// per 32768-byte block of the disc file the IMA ADPCM blocks of its left and right channel.
//
// Contract: `load_pack` on any thread; a loaded pack never changes, and any thread may read
// through it (its reads share one descriptor under the pack's mutex).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vessik::rompellix::dc {

constexpr uint32_t max_pack_text = 4096;

// The Dreamcast content's files, read by name.
class Files {
public:
    virtual ~Files() = default;
    // The stored bytes of an unconverted file, the name compared without regard to case.
    virtual bool read(const std::string& name, std::vector<uint8_t>& out) = 0;
    // The same, with a ".LZS" file's compression undone.
    bool read_lzs(const std::string& name, std::vector<uint8_t>& out);
};

struct PackEntry {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0; // 0 as on the disc, 1 a converted stream
};

class PackFiles : public Files {
public:
    ~PackFiles() override;
    bool read(const std::string& name, std::vector<uint8_t>& out) override;
    // Stored bytes at a position of the pack; the caller holds `mutex`. An entry reaching past the
    // pack's end is refused before `out` is sized.
    bool read_at(uint64_t offset, uint64_t size, std::vector<uint8_t>& out);

    std::string text;
    std::map<std::string, PackEntry> entries;
    std::mutex mutex;

private:
    friend std::shared_ptr<PackFiles> load_pack(const std::filesystem::path& path);
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The header and table of a pack; null when the file isn't a pack this version reads.
std::shared_ptr<PackFiles> load_pack(const std::filesystem::path& path);

// IMA ADPCM blocks of one channel: 8192 samples in 4100 bytes (s16 predictor, u8 step index, 0,
// then two 4-bit codes a byte, low nibble first).
constexpr std::size_t adpcm_samples = 8192;
constexpr std::size_t adpcm_block_bytes = 4100;
std::array<uint8_t, adpcm_block_bytes> encode_adpcm_block(const int16_t* samples);
// Decodes the first `count` samples (a count of 0 or less does nothing).
void decode_adpcm_block(const uint8_t* block, int count, int16_t* out);

} // namespace vessik::rompellix::dc
