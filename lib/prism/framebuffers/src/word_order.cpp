#include "prism/framebuffers/word_order.hpp"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Prism {

namespace {

#if defined(__x86_64__)
// SSE2 (the x86-64 baseline): swaps the 16-bit halves of each word, then the bytes of each half.
inline __m128i reverseWords(__m128i v) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

size_t swapSse2(uint8_t* destination, const uint8_t* source, size_t bytes) {
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), reverseWords(a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i + 16), reverseWords(b));
    }
    return i;
}

// AVX2: one byte shuffle per 32 bytes.
__attribute__((target("avx2"))) size_t swapAvx2(uint8_t* destination, const uint8_t* source, size_t bytes) {
    const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5,
                                           4, 11, 10, 9, 8, 15, 14, 13, 12);
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), _mm256_shuffle_epi8(a, order));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i + 32), _mm256_shuffle_epi8(b, order));
    }
    for (; i + 32 <= bytes; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), _mm256_shuffle_epi8(v, order));
    }
    return i;
}

// Picked once, on first use (not by the loader, so sanitizer runtimes are up by then).
using SwapPath = size_t (*)(uint8_t*, const uint8_t*, size_t);
SwapPath swapPath() {
    static const SwapPath path = __builtin_cpu_supports("avx2") ? swapAvx2 : swapSse2;
    return path;
}
#endif

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

namespace plain {

void swapWordOrder(uint8_t* destination, const uint8_t* source, size_t bytes) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        store32(destination + i, __builtin_bswap32(load32(source + i)));
    }
}

} // namespace plain

void swapWordOrder(uint8_t* destination, const uint8_t* source, size_t bytes) {
    size_t i = 0;
#if defined(__x86_64__)
    i = swapPath()(destination, source, bytes);
#endif
    plain::swapWordOrder(destination + i, source + i, bytes - i);
}

void writeConsoleBytes(uint8_t* rdram, uint32_t rdramSize, uint32_t address, const uint8_t* source, uint32_t bytes) {
    const uint64_t end = uint64_t(address) + bytes;
    const uint32_t inside = address >= rdramSize ? 0 : uint32_t(std::min<uint64_t>(end, rdramSize) - address);
    uint32_t i = 0;
    for (; i < inside && ((address + i) & 3) != 0; i++) {
        rdram[(address + i) ^ 3] = source[i];
    }
    const uint32_t words = (inside - i) & ~3u;
    swapWordOrder(rdram + address + i, source + i, words);
    i += words;
    for (; i < inside; i++) {
        rdram[(address + i) ^ 3] = source[i];
    }
}

} // namespace Prism
