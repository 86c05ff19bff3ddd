#pragma once
// A test-only model of the audio microcode's data commands: enough of DMEM and the buffer,
// load, clear, move, codebook, loop and ADPCM decode commands to turn the load filter's
// commands into samples. Addresses in w1 are physical; game address = physical | 0x80000000.
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "ozarur/game_memory.hpp"

namespace gamecode::audio::testing {

class CommandRunner {
public:
    explicit CommandRunner(uint8_t* rdram) : rdram_(rdram) {}

    // Runs the commands from `list` up to `end`.
    void run(uint32_t list, uint32_t end) {
        for (uint32_t c = list; c < end; c += 8) {
            step(ozarur::game_word(rdram_, c), ozarur::game_word(rdram_, c + 4));
        }
    }

    int16_t sample(uint32_t offset) const { return int16_t(dmem_.at(offset) << 8 | dmem_.at(offset + 1)); }
    void set_sample(uint32_t offset, int16_t v) {
        dmem_.at(offset) = uint8_t(uint16_t(v) >> 8);
        dmem_.at(offset + 1) = uint8_t(v);
    }
    void fill(uint8_t value) { dmem_.fill(value); }

private:
    uint8_t game(uint32_t physical) const { return ozarur::game_byte(rdram_, physical | 0x80000000u); }
    void set_game(uint32_t physical, uint8_t v) { ozarur::game_byte(rdram_, physical | 0x80000000u) = v; }

    void step(uint32_t w0, uint32_t w1) {
        uint32_t op = w0 >> 24;
        uint32_t flags = (w0 >> 16) & 0xFF;
        switch (op) {
        case 0x01: decode(flags, w1); break;
        case 0x02: std::fill_n(&dmem_.at(w0 & 0xFFFFFF), w1, uint8_t(0)); break;
        case 0x04: transfer_in(input_, w1 & ~7u, count_); break;
        case 0x08:
            if (flags != 0) {
                throw std::runtime_error("aux set buffer is not modelled");
            }
            input_ = w0 & 0xFFFF;
            output_ = w1 >> 16;
            count_ = w1 & 0xFFFF;
            break;
        case 0x0A: {
            uint32_t from = w0 & 0xFFFFFF, to = w1 >> 16, n = w1 & 0xFFFF;
            std::array<uint8_t, 4096> copy = dmem_;
            std::copy_n(&copy.at(from), n, &dmem_.at(to));
            break;
        }
        case 0x0B: transfer_in(0x4C0, w1 & ~7u, w0 & 0xFFFFFF); break;
        case 0x0F: loop_state_ = w1; break;
        default: throw std::runtime_error("command not modelled");
        }
    }

    void transfer_in(uint32_t target, uint32_t physical, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            dmem_.at(target + i) = game(physical + i);
        }
    }

    int16_t book(uint32_t predictor, uint32_t vector, uint32_t i) const {
        return sample(0x4C0 + 32 * predictor + 16 * vector + 2 * i);
    }

    // Order-2 vector ADPCM: the history first, then 16 samples per 9-byte frame.
    void decode(uint32_t flags, uint32_t state) {
        uint32_t out = output_;
        std::fill_n(&dmem_.at(out), 32, uint8_t(0));
        if (!(flags & 1)) {
            uint32_t from = (flags & 2) ? loop_state_ : state;
            for (uint32_t i = 0; i < 32; ++i) {
                dmem_.at(out + i) = game(from + i);
            }
        }
        int32_t h1 = sample(out + 28), h2 = sample(out + 30);
        uint32_t frames = ((count_ + 31) & ~31u) / 32;
        uint32_t in = input_;
        uint32_t o = out + 32;
        for (uint32_t f = 0; f < frames; ++f, in += 9) {
            uint32_t header = dmem_.at(in);
            uint32_t scale = header >> 4, predictor = header & 15;
            int32_t r[16];
            for (int i = 0; i < 16; ++i) {
                uint8_t byte = dmem_.at(in + 1 + i / 2);
                int32_t nibble = (i & 1) ? (byte & 15) : (byte >> 4);
                nibble = nibble >= 8 ? nibble - 16 : nibble;
                r[i] = nibble * (1 << std::min(scale, 12u));
            }
            for (int half = 0; half < 2; ++half) {
                int32_t out_half[8];
                for (int i = 0; i < 8; ++i) {
                    int32_t acc = 2048 * r[8 * half + i] + book(predictor, 0, i) * h1 + book(predictor, 1, i) * h2;
                    for (int j = 0; j < i; ++j) {
                        acc += book(predictor, 1, i - 1 - j) * r[8 * half + j];
                    }
                    out_half[i] = std::clamp(acc >> 11, -32768, 32767);
                    set_sample(o, int16_t(out_half[i]));
                    o += 2;
                }
                h1 = out_half[6];
                h2 = out_half[7];
            }
        }
        for (uint32_t i = 0; i < 32; ++i) {
            set_game(state + i, dmem_.at(o - 32 + i));
        }
    }

    uint8_t* rdram_;
    std::array<uint8_t, 4096> dmem_{};
    uint32_t input_ = 0, output_ = 0, count_ = 0, loop_state_ = 0;
};

} // namespace gamecode::audio::testing
