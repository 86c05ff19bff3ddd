#pragma once
// Shared set-up of the sound-library tests: game memory, a context record with a stack, the
// library's routines registered at their game addresses, the game data they read, and helpers
// that call a routine with its arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gamecode/boot/audio.hpp"
#include "gamecode/boot/audio_records.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/sample_dma.hpp"
#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace gamecode::audio::testing {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

inline uint8_t* shared_rdram() {
    static uint8_t* rdram = ozarur::reserve_game_memory();
    return rdram;
}

inline uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

class AudioTest : public ::testing::Test {
protected:
    static constexpr uint32_t stack_top = 0x80700000;
    static constexpr uint32_t work = 0x80200000;   // records built by the tests

    void SetUp() override {
        rdram = shared_rdram();
        ASSERT_NE(rdram, nullptr);
        std::memset(rdram, 0, 0x800000);
        ozarur::reset_context(ctx);
        set_reg(&ctx, reg::sp, stack_top);
        for (const RoutineEntry& entry : boot_audio_routines()) {
            zarnik::register_function_at_vram(entry.vram, entry.function);
        }
        zarnik::register_function_at_vram(0x80063CAC, sample_dma_init_80063CAC);
        zarnik::register_function_at_vram(0x80061A88, sample_dma_fetch_80061A88);
        // The game data the routines read: plain, easily checked values.
        ozarur::game_double(rdram, time_to_samples_divisor, 1000000.0);
        ozarur::game_double(rdram, handler_time_divisor, 1000000.0);
        ozarur::game_double(rdram, ticks_per_second_k, 1000000.0);
        ozarur::game_double(rdram, seconds_per_tick_k, 1000000.0);
        game_float(rdram, cent_up_ratio) = std::pow(2.0f, 1.0f / 1200.0f);
        game_float(rdram, cent_down_ratio) = 1.0f / std::pow(2.0f, 1.0f / 1200.0f);
    }

    // Calls a routine with up to four register arguments and stack words from sp + 16.
    uint32_t call(GameFunction* f, std::vector<uint32_t> args = {}) {
        GameStackFrame frame(&ctx, 0x40);
        for (size_t i = 0; i < args.size(); ++i) {
            if (i < 4) {
                set_reg(&ctx, reg::a0 + int(i), args[i]);
            } else {
                frame.set_stack_arg(rdram, int(i), args[i]);
            }
        }
        f(rdram, &ctx);
        return v0_u32(&ctx);
    }

    uint32_t w(uint32_t address) { return game_word(rdram, address); }
    int16_t h(uint32_t address) { return int16_t(game_half(rdram, address)); }
    uint8_t b(uint32_t address) { return game_byte(rdram, address); }

    // Walks a list from its head link; returns the elements in order.
    std::vector<uint32_t> list_of(uint32_t head) {
        std::vector<uint32_t> out;
        for (uint32_t e = w(head); e != 0 && out.size() < 1000; e = w(e)) {
            out.push_back(e);
        }
        return out;
    }

    uint8_t* rdram = nullptr;
    GameContext ctx{};
};

} // namespace gamecode::audio::testing

namespace gamecode::audio::testing {

// An open synthesizer on the game's audio heap (the record the sample DMA cache also uses).
class SynthTest : public AudioTest {
protected:
    static constexpr uint32_t heap_record = 0x800D50D0;
    static constexpr uint32_t config = work + 0x1000;
    static constexpr uint32_t globals = work + 0x2000;
    static constexpr int32_t output_rate = 32000;

    void open_synth(int32_t voices, int32_t parameters, uint8_t effect_type = 0) {
        call(audio_heap_init_80009960, {heap_record, 0x80300000, 0x50000});
        game_word(rdram, config + synth_config::voice_count) = uint32_t(voices);
        game_word(rdram, config + synth_config::parameter_count) = uint32_t(parameters);
        game_word(rdram, config + synth_config::dma_routine) = 0x80063CAC;
        game_word(rdram, config + synth_config::heap) = heap_record;
        game_word(rdram, config + synth_config::output_rate) = uint32_t(output_rate);
        game_byte(rdram, config + synth_config::effect_type) = effect_type;
        call(audio_init_80009DDC, {globals, config});
    }

    uint32_t voice_array() {
        // The free list holds the voices in reverse array order.
        return list_of(globals + synth::free_voices).back();
    }
    uint32_t physical_voice(int32_t i) { return voice_array() + pvoice::size * uint32_t(i); }
    size_t free_parameters() {
        size_t n = 0;
        for (uint32_t r = w(globals + synth::free_parameters); r != 0; r = w(r)) {
            ++n;
        }
        return n;
    }
};

} // namespace gamecode::audio::testing
