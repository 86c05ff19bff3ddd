// The sound-effect sweep: every sound of the game (or of the sequel) played one after another,
// one every 1.5 s of mixed audio, each logged, so that sounds can be told apart by ear.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/announcer.hpp"
#include "audio/engine_voices.hpp"
#include "audio/sample_mixer.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/content/audiopellix.hpp"
#include "vessik/content/rompellix.hpp"
#include "zarnik/sections.hpp"

using ozarur::GameContext;

namespace vessik::audio {

namespace {

constexpr int game_sounds = 1;
constexpr int pellix_sounds = 2;

// The game's sound routines the sweep drives.
constexpr uint32_t effect_voices_stop = 0x800620EC;  // stops every effect voice
constexpr uint32_t music_stop = 0x80061E10;          // stops the music sequence
constexpr uint32_t effect_voice_start = 0x80062264;  // a0 = effect

// A game routine on a copy of the caller's record, so its registers stay untouched.
void call_on_copy(uint8_t* rdram, const GameContext* context, uint32_t routine, int a0 = -1) {
    GameContext copy = *context;
    if (a0 >= 0) {
        ozarur::set_gpr32(copy, ozarur::reg::a0, uint32_t(a0));
        ozarur::set_gpr32(copy, ozarur::reg::a1, 0);
    }
    zarnik::find_function_by_vram(routine)(rdram, &copy);
}

void configure(SweepState& s) {
    s.configured = true;
    const char* mode = std::getenv("VESSIK_TEST_SFX_SWEEP");
    if (mode != nullptr && std::strcmp(mode, "vessik") == 0) {
        s.mode = game_sounds;
    } else if (mode != nullptr && std::strcmp(mode, "pellix") == 0) {
        s.mode = pellix_sounds;
    }
    if (s.mode != 0) {
        const char* delay = std::getenv("VESSIK_TEST_SFX_SWEEP_DELAY");
        s.delay = delay != nullptr ? std::strtod(delay, nullptr) : 14.0;
    }
}

void start(uint8_t* rdram, SweepState& s, uint64_t e) {
    const char* first = std::getenv("VESSIK_TEST_SFX_SWEEP_FIRST");
    s.current = first != nullptr ? std::strtol(first, nullptr, 0) : 0;
    s.due = e;
    s.started = true;
    if (s.mode == game_sounds) {
        for (uint32_t address = 0x800BD1FC; address <= 0x800BD248; address += 4) {
            uint32_t word = ozarur::game_word(rdram, address);
            if (int32_t(word) >= 0) {
                std::printf("[sweep] vessik engine 0x%02X\n", word & 0x7FFFFDFF);
            }
        }
    } else {
        for (int32_t level = 0; level < 16; level++) {
            for (float revs : {1000.0f, 4000.0f, 8000.0f}) {
                PellixLayers layers;
                if (pellix_engine_layers(level, revs, 0.0f, layers)) {
                    for (const auto& layer : layers.layers) {
                        if (layer.sound >= 0) s.engine_sounds.insert(layer.sound);
                    }
                }
            }
        }
        for (int32_t sound : s.engine_sounds) {
            std::printf("[sweep] pellix engine 0x%02X\n", sound);
        }
        auto source = rompellix::current_source();
        std::vector<int16_t> pcm;
        uint32_t rate = 0;
        std::printf("[sweep] pellix source %s, effects from the %s player\n", source && source->kind() == 1 ? "disc" : "N64",
                    audiopellix::sample_pcm(61, pcm, rate) ? "disc" : "N64");
    }
    std::fflush(stdout);
}

} // namespace

SweepState& sweep_state() {
    static SweepState state;
    return state;
}

int sweep_last_number(int mode, const char* count) {
    int limit = mode == pellix_sounds ? 119 : 116;
    // Decimal only, as the C conversion reads it: "0x20" reads as 0 (kept on purpose).
    long n = count != nullptr ? std::strtol(count, nullptr, 10) : 0;
    return n > 0 && n < limit ? int(n) : limit;
}

void sfx_sweep_tick(uint8_t* rdram, GameContext* context) {
    SweepState& s = sweep_state();
    if (!s.configured) {
        configure(s);
    }
    if (s.mode == 0) {
        return;
    }
    uint64_t e = mixed_frame_count();
    uint32_t rate = mixed_frame_rate();
    if (s.mode == pellix_sounds) {
        audiopellix::update_from_game(rdram);
    }
    if (!s.started) {
        if (e == 0 || double(e) < double(rate) * s.delay) {
            return;
        }
        if (s.mode == pellix_sounds && (!audiopellix::ensure_loaded() || !audiopellix::banks_loaded())) {
            return;
        }
        start(rdram, s, e);
    }
    if (!s.counted) {
        s.counted = true;
        s.last = sweep_last_number(s.mode, std::getenv("VESSIK_TEST_SFX_SWEEP_COUNT"));
    }
    if (s.current > s.last || e < s.due) {
        return;
    }
    if (s.mode == game_sounds) {
        call_on_copy(rdram, context, effect_voices_stop);
    }
    call_on_copy(rdram, context, music_stop);
    audiopellix::stop_music();
    if (s.handle >= 0) {
        audiopellix::stop_effect(s.handle);
    }
    s.handle = -1;
    if (s.current == s.last) {
        std::printf("[sweep] done frame %llu\n", static_cast<unsigned long long>(e));
        std::fflush(stdout);
        s.current++;
        return;
    }
    const char* name = "vessik";
    if (s.mode == game_sounds) {
        call_on_copy(rdram, context, effect_voice_start, int(s.current));
    } else {
        name = "pellix";
        s.handle = audiopellix::play_effect(int32_t(s.current), 1.0f, 0.0f, 1.0f, -1.0f);
        if (s.handle >= 0 && s.engine_sounds.contains(int32_t(s.current))) {
            audiopellix::track_voice(s.handle);
        }
    }
    std::printf("[sweep] %s 0x%02lX frame %llu\n", name, s.current, static_cast<unsigned long long>(e));
    std::fflush(stdout);
    s.current++;
    s.due = e + uint64_t(double(rate) * 1.5);
}

} // namespace vessik::audio
