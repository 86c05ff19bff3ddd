#pragma once
// The signal processor as the audio microcode sees it during one task: scalar and vector
// registers, DMEM access in the console's byte order, the 16-byte vector load/store rule, the
// DMA transfers and the fixed-point helpers every command shares.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace vessik::rsp {

// DMEM layout of an audio task.
namespace dmem {
inline constexpr uint32_t constants = 0x000;      // eight halfwords
inline constexpr uint32_t jump_table = 0x010;     // 16 handler addresses
inline constexpr uint32_t nibble_masks = 0x030;
inline constexpr uint32_t nibble_multipliers = 0x038;
inline constexpr uint32_t lane_constants = 0x040;  // eight vectors up to 0x0BF
inline constexpr uint32_t filter_table = 0x0C0;    // 64 rows of four taps
inline constexpr uint32_t segments = 0x320;
inline constexpr uint32_t in_buffer = 0x360;
inline constexpr uint32_t out_buffer = 0x362;
inline constexpr uint32_t count = 0x364;
inline constexpr uint32_t volume_left = 0x366;
inline constexpr uint32_t volume_right = 0x368;
inline constexpr uint32_t main_right_buffer = 0x36A;
inline constexpr uint32_t aux_left_buffer = 0x36C;
inline constexpr uint32_t aux_right_buffer = 0x36E;
inline constexpr uint32_t target_left = 0x370;
inline constexpr uint32_t loop_state = 0x370;     // shares its bytes with the left target and rate
inline constexpr uint32_t rate_left = 0x372;
inline constexpr uint32_t target_right = 0x376;
inline constexpr uint32_t rate_right = 0x378;
inline constexpr uint32_t dry_gain = 0x37C;
inline constexpr uint32_t wet_gain = 0x37E;
inline constexpr uint32_t commands = 0x380;
inline constexpr uint32_t command_chunk = 320;
inline constexpr uint32_t codebook = 0x4C0;
inline constexpr uint32_t buffers = 0x5C0;         // base of every buffer offset in a command
inline constexpr uint32_t state_scratch = 0xF90;
inline constexpr uint32_t resample_state_address = 0xFD0;
inline constexpr uint32_t discard = 0xFE0;         // the envelope mixer's aux target without aux
inline constexpr uint32_t task_data_ptr = 0xFF0;
inline constexpr uint32_t task_data_size = 0xFF4;
} // namespace dmem

// Scalar registers the frame keeps its values in; the register dump shows them.
namespace reg {
inline constexpr int at = 1;           // computed jump target
inline constexpr int command_ptr = 24;
inline constexpr int chunk_counter = 25;
inline constexpr int w0 = 26;
inline constexpr int w1 = 27;
inline constexpr int data_ptr = 28;
inline constexpr int remaining = 29;
inline constexpr int resume = 30;
inline constexpr int ra = 31;
} // namespace reg

// Eight signed lanes, lane 0 first (lane 0 is the halfword at the lowest DMEM address).
using Vec = std::array<int16_t, 8>;

struct AspState {
    uint8_t* rdram = nullptr;
    uint8_t* dmem = nullptr;  // 4096 bytes, byte A at host offset A ^ 3
    std::array<uint32_t, 32> r{};
    // Vector registers keep their lanes between commands: a load that stops at a 16-byte
    // boundary leaves the rest of its register as the last user left it.
    std::array<Vec, 32> v{};
    uint32_t w0 = 0;
    uint32_t w1 = 0;
};

inline int16_t clamp16(int64_t x) {
    return int16_t(std::clamp<int64_t>(x, -32768, 32767));
}

inline int16_t clamp16(int32_t x) {
    return int16_t(x < -32768 ? -32768 : (x > 32767 ? 32767 : x));
}

// Fractional multiply with rounding of one lane: clamp16((2ab + 0x8000) >> 16), formed as
// (ab + 0x4000) >> 15 so that it stays in 32 bits.
inline int16_t fmul_round(int16_t a, int16_t b) {
    return clamp16((int32_t(a) * b + 0x4000) >> 15);
}

// clamp16((2*a*b + 0x8000 + 2*c*d) >> 16) in 32-bit lanes: each product is split at bit 15 so
// the sum of two full-scale products cannot overflow.
inline int16_t fmac2_round(int16_t a, int16_t b, int16_t c, int16_t d) {
    int32_t p = int32_t(a) * b;
    int32_t q = int32_t(c) * d;
    return clamp16((p >> 15) + (q >> 15) + (((p & 0x7FFF) + (q & 0x7FFF) + 0x4000) >> 15));
}

// DMEM scalar access; every address wraps at 4096.
inline uint8_t& dbyte(AspState& s, uint32_t a) { return s.dmem[(a & 0xFFF) ^ 3]; }

inline uint16_t dhalf(AspState& s, uint32_t a) {
    a &= 0xFFF;
    if ((a & 1) == 0) {
        uint16_t h;
        std::memcpy(&h, s.dmem + (a ^ 2), 2);
        return h;
    }
    return uint16_t((dbyte(s, a) << 8) | dbyte(s, a + 1));
}

inline void set_dhalf(AspState& s, uint32_t a, uint16_t value) {
    a &= 0xFFF;
    if ((a & 1) == 0) {
        std::memcpy(s.dmem + (a ^ 2), &value, 2);
        return;
    }
    dbyte(s, a) = uint8_t(value >> 8);
    dbyte(s, a + 1) = uint8_t(value);
}

// A word at a multiple of 4 lies in host order as it stands.
inline uint32_t dword(AspState& s, uint32_t a) {
    a &= 0xFFF;
    if ((a & 3) == 0) {
        uint32_t w;
        std::memcpy(&w, s.dmem + a, 4);
        return w;
    }
    return (uint32_t(dhalf(s, a)) << 16) | dhalf(s, a + 2);
}

inline void set_dword(AspState& s, uint32_t a, uint32_t value) {
    a &= 0xFFF;
    if ((a & 3) == 0) {
        std::memcpy(s.dmem + a, &value, 4);
        return;
    }
    set_dhalf(s, a, uint16_t(value >> 16));
    set_dhalf(s, a + 2, uint16_t(value));
}

// Vector load and store (LQV/SQV): 16 bytes from a multiple of 16; from any other address the
// transfer stops at the next 16-byte boundary (the slow paths below).
void load_vec_partial(AspState& s, Vec& v, uint32_t address);
void store_vec_partial(AspState& s, const Vec& v, uint32_t address);

inline void load_vec(AspState& s, Vec& v, uint32_t address) {
    address &= 0xFFF;
    if ((address & 15) != 0) {
        load_vec_partial(s, v, address);
        return;
    }
    // A whole line: host order swaps the two halfwords of every word.
    __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dmem + address));
    line = _mm_shufflehi_epi16(_mm_shufflelo_epi16(line, 0xB1), 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v.data()), line);
}

inline void store_vec(AspState& s, const Vec& v, uint32_t address) {
    address &= 0xFFF;
    if ((address & 15) != 0) {
        store_vec_partial(s, v, address);
        return;
    }
    __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data()));
    line = _mm_shufflehi_epi16(_mm_shufflelo_epi16(line, 0xB1), 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.dmem + address), line);
}

// `count` big-endian halfwords from DMEM `address` onwards (wrapping at 4096) into host order.
void read_halfwords(AspState& s, uint32_t address, int16_t* out, uint32_t count);

// `count` bytes from DMEM `address` onwards (wrapping at 4096), in the console's order.
void read_bytes(AspState& s, uint32_t address, uint8_t* out, uint32_t count);

// DMA between game memory and DMEM. `length` is the length register: length + 1 bytes move,
// -1 (or less) moves nothing. The game address is taken AND 0xFFFFF8.
void dma_to_dmem(AspState& s, uint32_t dmem_address, uint32_t game_address, int32_t length);
void dma_to_game(AspState& s, uint32_t dmem_address, uint32_t game_address, int32_t length);

// A segmented address: w1's top byte selects the table word, its low 24 bits are the offset.
// Numbers past 15 read the DMEM words after the table, as the microcode does.
inline uint32_t segmented(AspState& s, uint32_t w1) {
    return dword(s, dmem::segments + 4 * (w1 >> 24)) + (w1 & 0xFF'FFFF);
}

// Count rounded up to a multiple of `unit`, as a number of units.
inline uint32_t blocks_of(uint32_t count, uint32_t unit) { return (count + unit - 1) / unit; }

} // namespace vessik::rsp
