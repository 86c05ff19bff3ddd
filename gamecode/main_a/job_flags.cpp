// Periodic job flags: a phase that advances 0x100 a frame and wraps every 256 frames; a job
// fires in the frames in which the phase passes its accumulator.
#include "gamecode/main_a/job_flags.hpp"

#include "gamecode/game_calls.hpp"
#include "ozarur/game_memory.hpp"

using namespace gamecode;
using namespace gamecode::job_flags;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

namespace rec {
inline constexpr uint32_t fire = 0, accumulator = 4, step = 8;
}

uint32_t record_of(uint8_t* rdram, uint32_t d) {
    return records + record_size * game_byte(rdram, descriptors + record_size * d);
}
uint32_t rate_of(uint8_t* rdram, uint32_t d) {
    return game_word(rdram, descriptors + record_size * d + 8) * game_half(rdram, load_factor) / 100;
}

void reset(uint8_t* rdram) {
    game_word(rdram, load_measure) = 0;
    game_half(rdram, settle) = 0;
    game_half(rdram, phase) = 0;
    game_half(rdram, load_factor) = 64;
    for (uint32_t d = 0; d < count; ++d) {
        uint32_t r = record_of(rdram, d);
        game_byte(rdram, r + rec::fire) = 0;
        uint32_t q = rate_of(rdram, d);
        q = q == 0 ? 1 : q;
        game_word(rdram, r + rec::step) = 0x10000 / q;
        game_word(rdram, r + rec::accumulator) = 0x10000 / q;
    }
}

void frame(uint8_t* rdram) {
    uint32_t p = (game_half(rdram, phase) + 0x100u) & 0xFFFF;
    game_half(rdram, phase) = uint16_t(p);
    if (p == 0) {
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t r = records + record_size * k;
            game_word(rdram, r + rec::accumulator) = game_word(rdram, r + rec::step);
        }
    }
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t r = records + record_size * k;
        uint32_t accumulator = game_word(rdram, r + rec::accumulator);
        if (accumulator < p) {
            game_byte(rdram, r + rec::fire) = 1;
            game_word(rdram, r + rec::accumulator) = accumulator + game_word(rdram, r + rec::step);
        } else {
            game_byte(rdram, r + rec::fire) = 0;
        }
    }
}

void adapt(uint8_t* rdram) {
    uint32_t settled = game_half(rdram, settle);
    if (settled < 16) {
        game_half(rdram, settle) = uint16_t(++settled);
    } else {
        uint32_t m = game_word(rdram, load_measure);
        game_word(rdram, load_measure) = m - (m >> 4);
    }
    if (settled < 16) {
        return;
    }
    uint32_t m = game_word(rdram, load_measure);
    uint32_t factor = game_half(rdram, load_factor);
    if (m < 0x10000) {
        game_half(rdram, load_factor) = uint16_t(factor + 1 > 0x800 ? 0x800 : factor + 1);
        for (uint32_t d = 0; d < count; ++d) {
            uint32_t q = rate_of(rdram, d);
            q = q < 2 ? 2 : q > 256 ? 256 : q;
            game_word(rdram, record_of(rdram, d) + rec::step) = 0x10000 / q;
        }
    } else if (m > 0x30000) {
        factor -= factor >> 4;
        game_half(rdram, load_factor) = uint16_t(factor < 8 ? 8 : factor);
        for (uint32_t d = 0; d < count; ++d) {
            uint32_t q = rate_of(rdram, d);
            q = q == 0 ? 1 : q;
            game_word(rdram, record_of(rdram, d) + rec::step) = 0x10000 / q;
        }
    }
}

} // namespace

extern "C" void job_flags_schedule_800641C0(uint8_t* rdram, GameContext* ctx) {
    switch (int16_t(a_u32(ctx, reg::a0))) {
    case 0: reset(rdram); break;
    case 1: adapt(rdram); break;
    case 2: frame(rdram); break;
    default: break;
    }
}
