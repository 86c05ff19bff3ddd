// The Controller Pak repair on arbitrary images: it must not crash, and what it leaves must be
// consistent: valid identity blocks, a sealed page table, every remaining file on a good chain of
// its own, every other data page free, and nothing left for a second repair to do.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <vector>

#include "zarnik/pak_image.hpp"

using namespace zarnik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    PakImage image{};
    std::memcpy(image.data(), data, std::min(size, image.size()));
    uint32_t seed = 1;
    PakRandom random = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // Messages about removed files are expected; keep the fuzzer's output readable.
    std::FILE* saved_stderr = stderr;
    static std::FILE* null_sink = std::fopen("/dev/null", "w");
    stderr = null_sink;
    pak_check_page_chains(image, random);
    PakImage again = image;
    bool changed = pak_check_page_chains(again, random);
    stderr = saved_stderr;

    bool ok = !changed;
    for (uint32_t offset : pak_id_block_offsets) ok = ok && pak_id_block_valid(image, offset);
    ok = ok && std::equal(image.begin() + 0x100, image.begin() + 0x200, image.begin() + 0x200);
    std::bitset<pak_page_count> used;
    std::vector<uint8_t> pages;
    for (uint32_t note = 0; note < pak_note_count; note++) {
        if (!pak_note_in_use(image, note)) continue;
        ok = ok && pak_follow_chain(image, note, used, pages);
        for (uint8_t page : pages) used.set(page);
    }
    for (uint32_t page = pak_first_data_page; page < pak_page_count; page++) {
        ok = ok && (used.test(page) || pak_entry(image, page) == pak_entry_free);
    }
    if (!ok) {
        std::abort();
    }
    return 0;
}
