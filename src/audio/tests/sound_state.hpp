#pragma once
// Tests: every process-wide state of the program's sounds back to how a run starts, so that no
// test leans on what another left.
#include <mutex>

#include "audio/bank_samples.hpp"
#include "audio/brimlow_engines.hpp"
#include "audio/effect_sounds.hpp"
#include "audio/engine_voices.hpp"
#include "audio/sample_mixer.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio::test {

inline void reset_sound_state() {
    {
        std::lock_guard lock(mixer_mutex);
        PcSampleMixer& m = pc_sample_mixer();
        for (auto& voice : m.engines) for (auto& layer : voice.layers) clear_layer(layer);
        for (auto& voice : m.warp) for (auto& layer : voice.layers) clear_layer(layer);
        clear_layer(m.one_shot);
        clear_layer(m.timed);
        m.timed_remaining = 0.0f;
        m.last_engine_update_memory = nullptr;
        m.last_engine_update_ms = 0;
        sound_caches().game.clear();
        effect_samples() = {};
        engine_voice_state() = {};
    }
    set_pc_engine_sounds(true);
    {
        std::lock_guard lock(brimlow_bank_mutex);
        sound_caches().brimlow.clear();
        brimlow_bank_state() = {};
    }
    brimlow::set_rom(nullptr);
    mixed_clock().frames = 0;
    mixed_clock().rate = 0;
}

} // namespace vessik::audio::test
