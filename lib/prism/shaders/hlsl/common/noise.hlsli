// Per-pixel random values that change every frame: the Tiny Encryption Algorithm's round function
// used as a hash of (frame, pixel), followed by a linear congruential generator for more values.
// The rounds are written out: specialisable modules may hold no loops.
#ifndef NOISE_HLSLI
#define NOISE_HLSLI

#define TEA_ROUND(n) \
    v0 += ((v1 << 4) + 0xA341316Cu) ^ (v1 + 0x9E3779B9u * n) ^ ((v1 >> 5) + 0xC8013EA4u); \
    v1 += ((v0 << 4) + 0xAD90777Du) ^ (v0 + 0x9E3779B9u * n) ^ ((v0 >> 5) + 0x7E95761Eu);

// The second word of (v0, v1) after 16 rounds.
uint teaHash(uint v0, uint v1) {
    TEA_ROUND(1u) TEA_ROUND(2u) TEA_ROUND(3u) TEA_ROUND(4u) TEA_ROUND(5u) TEA_ROUND(6u) TEA_ROUND(7u)
    TEA_ROUND(8u) TEA_ROUND(9u) TEA_ROUND(10u) TEA_ROUND(11u) TEA_ROUND(12u) TEA_ROUND(13u) TEA_ROUND(14u)
    TEA_ROUND(15u) TEA_ROUND(16u)
    return v1;
}

uint lcgNext(inout uint state) {
    state = 1664525u * state + 1013904223u;
    return state;
}

#endif
