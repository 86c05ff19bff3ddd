#include "zarnik/pak_image.hpp"

#include <cstdio>
#include <cstring>

namespace zarnik {

namespace {

uint16_t be16(const PakImage& image, uint32_t offset) { return uint16_t((image[offset] << 8) | image[offset + 1]); }
void put_be16(PakImage& image, uint32_t offset, uint16_t value) {
    image[offset] = uint8_t(value >> 8);
    image[offset + 1] = uint8_t(value);
}

uint8_t table_checksum(const PakImage& image, uint32_t table) {
    uint32_t sum = 0;
    for (uint32_t i = table + 2 * pak_first_data_page; i < table + pak_page_size; i++) {
        sum += image[i];
    }
    return uint8_t(sum);
}

void build_id_block(PakImage& image, const PakRandom& random) {
    uint32_t base = pak_id_block_offsets[0];
    std::memset(&image[base], 0xFF, 4);
    for (int i = 0; i < 5; i++) {
        uint32_t value = random();
        for (int b = 0; b < 4; b++) {
            image[base + 4 + 4 * i + b] = uint8_t(value >> (24 - 8 * b));
        }
    }
    const uint8_t tail[4] = {0x00, 0x01, 0x01, 0x00};
    std::memcpy(&image[base + 24], tail, 4);
    uint16_t sum, complement;
    pak_id_checksum(image, base, sum, complement);
    put_be16(image, base + 28, sum);
    put_be16(image, base + 30, complement);
}

} // namespace

void pak_id_checksum(const PakImage& image, uint32_t offset, uint16_t& sum, uint16_t& complement) {
    uint16_t s = 0, c = 0;
    for (uint32_t i = 0; i < 14; i++) {
        uint16_t word = be16(image, offset + 2 * i);
        s = uint16_t(s + word);
        c = uint16_t(c + uint16_t(~word));
    }
    sum = s;
    complement = c;
}

bool pak_id_block_valid(const PakImage& image, uint32_t offset) {
    uint16_t sum, complement;
    pak_id_checksum(image, offset, sum, complement);
    return be16(image, offset + 28) == sum && be16(image, offset + 30) == complement;
}

uint16_t pak_entry(const PakImage& image, uint32_t page) { return be16(image, pak_table_offset + 2 * page); }
void set_pak_entry(PakImage& image, uint32_t page, uint16_t value) { put_be16(image, pak_table_offset + 2 * page, value); }

void pak_seal_page_table(PakImage& image) {
    image[pak_table_offset + 1] = table_checksum(image, pak_table_offset);
    std::memcpy(&image[pak_table_copy_offset], &image[pak_table_offset], pak_page_size);
}

uint32_t pak_note_offset(uint32_t note) { return pak_directory_offset + note * pak_note_size; }

uint32_t pak_note_game_code(const PakImage& image, uint32_t note) {
    uint32_t o = pak_note_offset(note);
    return (uint32_t(be16(image, o)) << 16) | be16(image, o + 2);
}
uint16_t pak_note_company(const PakImage& image, uint32_t note) { return be16(image, pak_note_offset(note) + 4); }
uint16_t pak_note_first_page(const PakImage& image, uint32_t note) { return be16(image, pak_note_offset(note) + 6); }
bool pak_note_in_use(const PakImage& image, uint32_t note) {
    return pak_note_game_code(image, note) != 0 && pak_note_company(image, note) != 0;
}

bool pak_follow_chain(const PakImage& image, uint32_t note, const std::bitset<pak_page_count>& taken,
                      std::vector<uint8_t>& pages) {
    pages.clear();
    std::bitset<pak_page_count> seen = taken;
    uint32_t page = pak_note_first_page(image, note);
    for (;;) {
        if (page < pak_first_data_page || page >= pak_page_count || seen.test(page)) {
            return false;
        }
        seen.set(page);
        pages.push_back(uint8_t(page));
        uint16_t next = pak_entry(image, page);
        if (next == pak_entry_last) {
            return true;
        }
        page = next;
    }
}

uint32_t pak_free_pages(const PakImage& image) {
    uint32_t count = 0;
    for (uint32_t page = pak_first_data_page; page < pak_page_count; page++) {
        count += pak_entry(image, page) == pak_entry_free;
    }
    return count;
}

bool pak_check_page_chains(PakImage& image, const PakRandom& random) {
    const PakImage before = image;

    if (!pak_id_block_valid(image, pak_id_block_offsets[0])) {
        bool restored = false;
        for (int copy = 1; copy < 4 && !restored; copy++) {
            if (pak_id_block_valid(image, pak_id_block_offsets[copy])) {
                std::memcpy(&image[pak_id_block_offsets[0]], &image[pak_id_block_offsets[copy]], 32);
                restored = true;
            }
        }
        if (!restored) {
            build_id_block(image, random);
        }
    }
    for (int copy = 1; copy < 4; copy++) {
        std::memcpy(&image[pak_id_block_offsets[copy]], &image[pak_id_block_offsets[0]], 32);
    }

    if (image[pak_table_offset + 1] != table_checksum(image, pak_table_offset) &&
        image[pak_table_copy_offset + 1] == table_checksum(image, pak_table_copy_offset)) {
        std::memcpy(&image[pak_table_offset], &image[pak_table_copy_offset], pak_page_size);
    }

    std::bitset<pak_page_count> used;
    std::vector<uint8_t> pages;
    for (uint32_t note = 0; note < pak_note_count; note++) {
        if (!pak_note_in_use(image, note)) {
            continue;
        }
        if (pak_follow_chain(image, note, used, pages)) {
            for (uint8_t page : pages) used.set(page);
        } else {
            std::fprintf(stderr, "[Controller Pak] Removing file %d with a broken page chain\n", int(note));
            std::memset(&image[pak_note_offset(note)], 0, pak_note_size);
        }
    }
    for (uint32_t page = pak_first_data_page; page < pak_page_count; page++) {
        if (!used.test(page)) {
            set_pak_entry(image, page, pak_entry_free);
        }
    }
    pak_seal_page_table(image);
    return image != before;
}

} // namespace zarnik
