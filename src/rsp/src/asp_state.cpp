#include "asp_state.hpp"

#include <emmintrin.h>

#include "ozarur/game_memory.hpp"

namespace vessik::rsp {

void load_vec_partial(AspState& s, Vec& v, uint32_t address) {
    uint32_t n = 16 - (address & 15);
    for (uint32_t b = 0; b < n; b++) {
        uint16_t lane = uint16_t(v[b / 2]);
        uint8_t byte = dbyte(s, address + b);
        lane = (b & 1) ? uint16_t((lane & 0xFF00) | byte) : uint16_t((lane & 0x00FF) | (byte << 8));
        v[b / 2] = int16_t(lane);
    }
}

void store_vec_partial(AspState& s, const Vec& v, uint32_t address) {
    uint32_t n = 16 - (address & 15);
    for (uint32_t b = 0; b < n; b++) {
        uint16_t lane = uint16_t(v[b / 2]);
        dbyte(s, address + b) = (b & 1) ? uint8_t(lane) : uint8_t(lane >> 8);
    }
}

void read_halfwords(AspState& s, uint32_t address, int16_t* out, uint32_t count) {
    address &= 0xFFF;
    uint32_t start = address & ~3u;
    uint32_t skip = (address - start) / 2;
    uint32_t bytes = (2 * (count + skip) + 15) & ~15u;
    if ((address & 1) != 0 || start + bytes > 0x1000 || count > 2048) {
        for (uint32_t i = 0; i < count; i++) {
            out[i] = int16_t(dhalf(s, address + 2 * i));
        }
        return;
    }
    // Whole words in host order hold their two halfwords swapped.
    alignas(16) int16_t swapped[2048 + 16];
    for (uint32_t b = 0; b < bytes; b += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dmem + start + b));
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
        _mm_store_si128(reinterpret_cast<__m128i*>(swapped + b / 2), v);
    }
    std::memcpy(out, swapped + skip, 2 * count);
}

void read_bytes(AspState& s, uint32_t address, uint8_t* out, uint32_t count) {
    address &= 0xFFF;
    uint32_t start = address & ~3u;
    uint32_t skip = address - start;
    uint32_t bytes = (count + skip + 15) & ~15u;
    if (start + bytes > 0x1000 || count > 2048) {
        for (uint32_t i = 0; i < count; i++) {
            out[i] = dbyte(s, address + i);
        }
        return;
    }
    // Reverse the bytes of each host word.
    alignas(16) uint8_t ordered[2048 + 32];
    const __m128i byte1 = _mm_set1_epi32(0x00FF0000), byte2 = _mm_set1_epi32(0x0000FF00);
    for (uint32_t b = 0; b < bytes; b += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dmem + start + b));
        __m128i r = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(v, 24), _mm_srli_epi32(v, 24)),
                                 _mm_or_si128(_mm_and_si128(_mm_slli_epi32(v, 8), byte1),
                                              _mm_and_si128(_mm_srli_epi32(v, 8), byte2)));
        _mm_store_si128(reinterpret_cast<__m128i*>(ordered + b), r);
    }
    std::memcpy(out, ordered + skip, count);
}

namespace {

// Both sides keep bytes at address ^ 3, so whole words copy straight across when the DMEM
// address is word-aligned (the game address always is, being a multiple of 8).
template <bool ToDmem>
void transfer(AspState& s, uint32_t dmem_address, uint32_t game_address, int32_t length) {
    if (length < 0) {
        return;
    }
    uint32_t size = uint32_t(length) + 1;
    uint8_t* game = s.rdram + ozarur::game_offset(ozarur::game_memory_base_address | (game_address & 0xFF'FFF8));
    uint32_t i = 0;
    while (i < size) {
        uint32_t d = (dmem_address + i) & 0xFFF;
        if ((d & 3) == 0 && size - i >= 4) {
            uint32_t words = std::min((size - i) / 4, (0x1000 - d) / 4);
            if (ToDmem) {
                std::memcpy(s.dmem + d, game + i, words * 4);
            } else {
                std::memcpy(game + i, s.dmem + d, words * 4);
            }
            i += words * 4;
            continue;
        }
        if (ToDmem) {
            s.dmem[d ^ 3] = game[i ^ 3];
        } else {
            game[i ^ 3] = s.dmem[d ^ 3];
        }
        i++;
    }
}

} // namespace

void dma_to_dmem(AspState& s, uint32_t dmem_address, uint32_t game_address, int32_t length) {
    transfer<true>(s, dmem_address, game_address, length);
}

void dma_to_game(AspState& s, uint32_t dmem_address, uint32_t game_address, int32_t length) {
    transfer<false>(s, dmem_address, game_address, length);
}

} // namespace vessik::rsp
