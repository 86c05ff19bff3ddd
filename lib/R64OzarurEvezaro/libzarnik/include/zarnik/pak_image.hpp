#pragma once
// The Controller Pak's 32 KiB image and its small file system, in console byte order exactly as
// the ".mpk" file stores it:
//   page 0      identity page: id block at 0x20, copies at 0x60, 0x80, 0xC0; label at 0xE0
//   page 1      page table: 128 big-endian 16-bit entries (1 last page, 3 free, 5..127 next);
//               byte 0x101 holds the checksum of bytes 0x10A..0x1FF
//   page 2      copy of the page table (checksum at 0x201)
//   pages 3, 4  directory: 16 notes of 32 bytes
//   pages 5+    file data
// These functions hold no lock; the pak natives call them under the pak lock.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

namespace zarnik {

inline constexpr uint32_t pak_image_size = 32768;
inline constexpr uint32_t pak_page_size = 256;
inline constexpr uint32_t pak_page_count = 128;
inline constexpr uint32_t pak_first_data_page = 5;
inline constexpr uint32_t pak_note_count = 16;
inline constexpr uint32_t pak_id_block_offsets[4] = {0x20, 0x60, 0x80, 0xC0};
inline constexpr uint32_t pak_label_offset = 0xE0;
inline constexpr uint32_t pak_table_offset = 0x100;
inline constexpr uint32_t pak_table_copy_offset = 0x200;
inline constexpr uint32_t pak_directory_offset = 0x300;
inline constexpr uint32_t pak_note_size = 32;
inline constexpr uint16_t pak_entry_last = 1;
inline constexpr uint16_t pak_entry_free = 3;

using PakImage = std::array<uint8_t, pak_image_size>;
// 32-bit random values for a new identity block.
using PakRandom = std::function<uint32_t()>;

// Over the 14 big-endian halfwords at `offset`: their 16-bit sum and the 16-bit sum of their
// complements (0xFFF2 - sum), the standard id-block checksum pair.
void pak_id_checksum(const PakImage& image, uint32_t offset, uint16_t& sum, uint16_t& complement);
bool pak_id_block_valid(const PakImage& image, uint32_t offset);

uint16_t pak_entry(const PakImage& image, uint32_t page);
void set_pak_entry(PakImage& image, uint32_t page, uint16_t value);
// Writes the table's checksum and copies the table over its copy.
void pak_seal_page_table(PakImage& image);

// A note's fields.
uint32_t pak_note_offset(uint32_t note);
uint32_t pak_note_game_code(const PakImage& image, uint32_t note);
uint16_t pak_note_company(const PakImage& image, uint32_t note);
uint16_t pak_note_first_page(const PakImage& image, uint32_t note);
bool pak_note_in_use(const PakImage& image, uint32_t note);

// Follows a note's chain from its first page. Broken when a page lies outside 5..127 or is met
// twice (or is already in `taken`); the pages in order otherwise.
bool pak_follow_chain(const PakImage& image, uint32_t note, const std::bitset<pak_page_count>& taken,
                      std::vector<uint8_t>& pages);

uint32_t pak_free_pages(const PakImage& image);

// Repairs the identity block, the page table and the directory (removing notes whose chain is
// broken, with a message on standard error) and marks every page no note uses free. True when
// the image changed.
bool pak_check_page_chains(PakImage& image, const PakRandom& random);

} // namespace zarnik
