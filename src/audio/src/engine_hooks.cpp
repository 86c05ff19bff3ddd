// The game's engine slots taken over for the cars it cannot voice, and the players' engines
// played through the sequel's engine.
#include "audio/engine_hooks.hpp"

#include <algorithm>
#include <cstdio>

#include "audio/engine_voices.hpp"
#include "audio/game_natives.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/cars/pellix_cars.hpp"
#include "vessik/content/audiopellix.hpp"
#include "vessik/online/race_players.hpp"
#include "zarnik/sections.hpp"

using ozarur::arg_u32;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace vessik::audio {

std::mutex engine_hook_mutex;

void EngineHookState::reset() {
    for (auto& p : previews) p = {};
    for (auto& v : players) v = {};
    for (auto& v : preview_voices) v = {};
    preview_frame = 0;
    preview_active = 0;
    preview_starting = 0;
    now_ns = nullptr;
}

EngineHookState& engine_hook_state() {
    static EngineHookState state;
    return state;
}

void stop_pellix_voice(PellixEngineVoice& voice) {
    for (int32_t& handle : voice.handles) {
        if (handle >= 0) {
            audiopellix::stop_effect(handle);
        }
        handle = -1;
    }
}

namespace {

// The car of local slot s: online its race player (8 when it has none), offline the view's car.
int32_t slot_car(uint8_t* rdram, uint32_t slot) {
    int32_t car = 0;
    if (online::local_race_player(int32_t(slot), car)) {
        return car < 0 ? 8 : car;
    }
    return game_byte(rdram, race::view_cars + 40 * slot);
}

} // namespace

void set_warp_engine_voice(uint8_t* rdram, uint32_t slot, bool on, float level) {
    if (slot > 1) {
        return;
    }
    std::lock_guard lock(mixer_mutex);
    EngineVoice& voice = pc_sample_mixer().warp[slot];
    if (!on) {
        clear_layer(voice.layers[0]);
        clear_layer(voice.layers[1]);
        return;
    }
    float levels[4];
    fancy_ufo::engine_levels(level, levels);
    float g = std::clamp(float(int8_t(game_byte(rdram, race::engine_volume))) / 40.0f, 0.0f, 1.0f);
    for (int k = 0; k < 2; k++) {
        VoiceLayer& layer = voice.layers[k];
        assign_layer(layer, ufo_layer_sample(k));  // not built yet: the layer empties
        layer.rate_scale = levels[2 * k];
        layer.target_left = layer.target_right = levels[2 * k + 1] * 0.85f * g * 0.70710677f;
    }
}

void update_pellix_engine_voices(uint8_t* rdram, PellixEngineVoice& voice, int32_t level, float revs, float load,
                                 float volume) {
    if (level != voice.level) {
        stop_pellix_voice(voice);
        voice.level = level;
    }
    PellixLayers layers;
    if (!audiopellix::ensure_loaded() || !pellix_engine_layers(level, revs, load, layers)) {
        return;
    }
    for (int k = 0; k < 2; k++) {
        const PellixLayers::Layer& layer = layers.layers[k];
        if (layer.sound < 0) {
            continue;  // keeps whatever it had
        }
        float v = std::clamp(layer.volume * volume, 0.0f, 1.0f);
        int32_t& handle = voice.handles[k];
        if (handle >= 0 && audiopellix::effect_playing(handle)) {
            audiopellix::set_effect(handle, v, 0.0f, layer.pitch, -1.0f);
            continue;
        }
        handle = audiopellix::play_effect(layer.sound, v, 0.0f, layer.pitch, -1.0f);
        if (handle >= 0) {
            audiopellix::track_voice(handle);
        }
        std::fprintf(stderr, "[Pellix] Engine level %d layer %d: sound 0x%02X (handle %d)\n", level + 1, k, layer.sound,
                     handle);
    }
    audiopellix::update_from_game(rdram);
}

} // namespace vessik::audio

using namespace vessik::audio;

extern "C" {

void engine_slot_warp_hook(uint8_t*, GameContext* context) {
    bool warp = int16_t(arg_u32(*context, reg::t0)) >= 10;
    set_warp_core_slot(arg_u32(*context, reg::t8), warp);
    if (warp) {
        ozarur::set_gpr32(*context, reg::t0, 0);  // the game prepares its engine 0 for the slot
    }
}

int32_t engine_slot_assign_hook(uint8_t* rdram, GameContext* context) {
    uint32_t slot = game_half(rdram, arg_u32(*context, reg::sp) + 0x36);
    if (engine_hook_state().preview_starting.load() != 0 || slot > 1) {
        return 0;
    }
    int32_t car = slot_car(rdram, slot);
    bool warp = warp_core_slot(slot);  // before engine_hook_mutex: never with mixer_mutex
    {
        std::lock_guard lock(engine_hook_mutex);
        PellixEngineVoice& voice = engine_hook_state().players[slot];
        bool pellix = car <= 7 && vessik::cars::pellix_engine_level(rdram, race::car_record(uint32_t(car))) >= 0;
        voice.active = pellix;
        if (!pellix) {
            stop_pellix_voice(voice);
            if (car > 7) {
                if (!warp) {
                    return 0;
                }
                std::fprintf(stderr, "[engines] Slot %u: WARP CORE\n", slot);
            } else {
                int engine = brimlow_engine_of_car(rdram, race::car_record(uint32_t(car)));
                if (warp) {
                    std::fprintf(stderr, "[engines] Slot %u: WARP CORE\n", slot);
                } else if (engine < 0) {
                    return 0;  // no Brimlow bank: the game plays one of its own engines
                } else {
                    std::fprintf(stderr, "[engines] Slot %u: Brimlow engine %d\n", slot, engine);
                }
            }
        }
        // A Pellix car's sound comes from the per-player engine update.
    }
    {
        ozarur::SavedContext saved(*context);
        ozarur::set_gpr32(*context, reg::a0, engine_slots::sound_mutex_queue);
        ozarur::set_gpr32(*context, reg::a1, 0);
        ozarur::set_gpr32(*context, reg::a2, 0);  // do not block
        zarnik::find_function_by_vram(engine_slots::send_message)(rdram, context);
    }
    ozarur::set_gpr32(*context, reg::sp, arg_u32(*context, reg::sp) + 48);
    return 1;
}

void engine_voices_stop_hook(uint8_t*, GameContext*) {
    stop_all_engine_voices();
    std::lock_guard lock(engine_hook_mutex);
    for (PellixEngineVoice& voice : engine_hook_state().players) {
        stop_pellix_voice(voice);  // armed and at its level still: the next drive restarts it
    }
}

void engine_player_update_hook(uint8_t* rdram, GameContext* context) {
    uint32_t player = uint16_t(arg_u32(*context, reg::a2));
    if (player == 0) {
        update_car_engine_voices(rdram);  // takes and releases mixer_mutex first
    }
    if (player > 1) {
        return;
    }
    std::lock_guard lock(engine_hook_mutex);
    PellixEngineVoice& voice = engine_hook_state().players[player];
    if (!voice.active) {
        return;
    }
    int32_t car = slot_car(rdram, player);
    if (car > 7) {
        stop_pellix_voice(voice);
        return;
    }
    uint32_t address = race::car_record(uint32_t(car));
    int32_t level = vessik::cars::pellix_engine_level(rdram, address);
    if (level < 0) {
        stop_pellix_voice(voice);
        return;
    }
    float revs = 0.0f, load = 0.0f;
    bool running = (arg_u32(*context, reg::a0) & 0x7FFF) != 0 || (arg_u32(*context, reg::a1) & 0x7FFF) != 0;
    uint32_t extras = race::car_extras + race::car_extras_stride * uint32_t(car);
    if (running && int8_t(game_byte(rdram, extras + 0x263)) <= 0) {
        revs = float(int16_t(game_half(rdram, address + 0x7F0)));
        load = game_float(rdram, address + 0x3F4);
    }
    update_pellix_engine_voices(rdram, voice, level, revs, load, 0.8f - 0.05f * float(local_view_count(rdram)));
}

} // extern "C"
