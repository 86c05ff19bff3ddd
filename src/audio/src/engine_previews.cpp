// The car-select and unlock-screen engine previews: a rev sequence of 1.6 s on engine slot 0 or
// 1, played by the game's own engine, the sequel's engine or the warp-core voice.
#include <algorithm>
#include <chrono>

#include "audio/engine_hooks.hpp"
#include "audio/game_natives.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/cars/pellix_cars.hpp"
#include "zarnik/sections.hpp"

using ozarur::arg_u32;
using ozarur::game_float;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace vessik::audio {

namespace {

constexpr float idle_revs = 1500.0f;
constexpr float idle_load = 100.0f;
constexpr double preview_seconds = 1.6;

int64_t now_ns() {
    if (auto clock = engine_hook_state().now_ns) {
        return clock();
    }
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs a game routine with a0 and a1 set, the caller's record whole afterwards.
void call_game(uint8_t* rdram, GameContext* context, uint32_t routine, uint32_t a0, uint32_t a1) {
    ozarur::SavedContext saved(*context);
    ozarur::set_gpr32(*context, reg::a0, a0);
    ozarur::set_gpr32(*context, reg::a1, a1);
    zarnik::find_function_by_vram(routine)(rdram, context);
}

void stop_slot_preview(uint8_t* rdram, GameContext* context, uint32_t slot) {
    PreviewSlot& preview = engine_hook_state().previews[slot];
    preview.active = false;
    if (preview.warp) {
        set_warp_engine_voice(rdram, slot, false, 0.0f);
    } else if (preview.pellix) {
        stop_preview_pellix_engine(slot);
    } else {
        // The game's stop routine stops both slots: the other slot's word is hidden from it.
        uint32_t other = engine_slots::slot_words + 4 * (1 - slot);
        uint32_t kept = game_word(rdram, other);
        game_word(rdram, other) = 0;
        call_game(rdram, context, engine_slots::stop_all, 0, 0);
        game_word(rdram, other) = kept;
    }
}

// Where the rev sequence stands e seconds after the start: idle, up to 6500 by 0.6 s under load,
// held, down again by 1.35 s, idle.
void rev_sequence(double e, float& revs, float& load) {
    revs = idle_revs;
    load = idle_load;
    if (e >= 0.15 && e < 0.6) {
        auto t = float((e - 0.15) / 0.45);
        revs = 1500.0f + 5000.0f * t;
        load = 100.0f + 140.0f * t;
    } else if (e >= 0.6 && e < 0.75) {
        revs = 6500.0f;
        load = 240.0f;
    } else if (e >= 0.75 && e < 1.35) {
        revs = 6500.0f - 5000.0f * float((e - 0.75) / 0.6);
    }
}

void begin_preview(PreviewSlot& preview) {
    preview.active = true;
    preview.start_ns = now_ns();
}

} // namespace

void start_preview_pellix_engine(uint32_t slot, int32_t level) {
    if (slot > 1) return;
    std::lock_guard lock(engine_hook_mutex);
    PellixEngineVoice& voice = engine_hook_state().preview_voices[slot];
    stop_pellix_voice(voice);
    voice.active = true;
    voice.level = level;
}

void drive_preview_pellix_engine(uint8_t* rdram, uint32_t slot, float revs, float load) {
    if (slot > 1) return;
    std::lock_guard lock(engine_hook_mutex);
    PellixEngineVoice& voice = engine_hook_state().preview_voices[slot];
    if (!voice.active) {
        return;
    }
    float engine_load = load > 1.0f ? 700.0f : std::max(load, 0.0f) * 900.0f - 200.0f;
    update_pellix_engine_voices(rdram, voice, voice.level, revs * 0.9f, engine_load, 0.75f);
}

void stop_preview_pellix_engine(uint32_t slot) {
    if (slot > 1) return;
    std::lock_guard lock(engine_hook_mutex);
    PellixEngineVoice& voice = engine_hook_state().preview_voices[slot];
    stop_pellix_voice(voice);
    voice.active = false;
}

void stop_engine_previews(uint8_t* rdram, GameContext* context) {
    for (uint32_t slot = 0; slot < 2; slot++) {
        if (engine_hook_state().previews[slot].active) {
            stop_slot_preview(rdram, context, slot);
        }
    }
}

bool engine_preview_was_active() { return engine_hook_state().preview_active.load() != 0; }

void mark_engine_preview_frame_from_unlocks() { engine_hook_state().preview_frame = 1; }

void start_unlock_engine_preview(uint8_t* rdram, GameContext* context, int32_t level) {
    PreviewSlot& preview = engine_hook_state().previews[0];
    if (preview.active) {
        stop_slot_preview(rdram, context, 0);
    }
    start_preview_pellix_engine(0, level);
    preview.pellix = true;
    preview.warp = false;
    drive_preview_pellix_engine(rdram, 0, idle_revs, 0.0f);
    begin_preview(preview);
}

} // namespace vessik::audio

using namespace vessik::audio;

extern "C" {

void mark_engine_preview_frame(uint8_t*, GameContext*) { engine_hook_state().preview_frame = 1; }

void engine_preview_hook(uint8_t* rdram, GameContext* context) {
    uint32_t slot = arg_u32(*context, reg::s7);
    if (slot > 1) {
        return;
    }
    int32_t car = int8_t(arg_u32(*context, reg::a3));
    int32_t value = int8_t(arg_u32(*context, reg::v0));
    int32_t index = vessik::cars::engine_index_of_car(rdram, car, value);
    bool warp = index == 10 && vessik::fancy_ufo::is_ufo_car(car);
    if ((index < 0 || index > 9) && !warp) {
        return;
    }
    PreviewSlot& preview = engine_hook_state().previews[slot];
    if (preview.active) {
        stop_slot_preview(rdram, context, slot);
    }
    preview.warp = warp;
    preview.pellix = false;
    if (warp) {
        // The warp core is the program's own voice: no game engine starts for it.
        set_warp_engine_voice(rdram, slot, true, 0.0f);
    } else if (car >= 23 && car <= 56) {
        start_preview_pellix_engine(slot, value);
        preview.pellix = true;
        drive_preview_pellix_engine(rdram, slot, idle_revs, 0.0f);
    } else {
        game_float(rdram, engine_slots::revs + 4 * slot) = idle_revs;
        game_float(rdram, engine_slots::load + 4 * slot) = idle_load;
        game_word(rdram, engine_slots::values_a + 4 * slot) = 0;
        game_word(rdram, engine_slots::values_b + 4 * slot) = 0;
        engine_hook_state().preview_starting.exchange(1);
        call_game(rdram, context, engine_slots::start_car, uint32_t(index), slot);
        engine_hook_state().preview_starting.exchange(0);
    }
    begin_preview(preview);
}

void engine_preview_tick_hook(uint8_t* rdram, GameContext* context) {
    EngineHookState& state = engine_hook_state();
    uint8_t mark = state.preview_frame.exchange(0);
    state.preview_active = mark;
    if (mark != 1) {
        stop_engine_previews(rdram, context);  // the preview screen was left
        return;
    }
    for (uint32_t slot = 0; slot < 2; slot++) {
        PreviewSlot& preview = state.previews[slot];
        if (!preview.active) {
            continue;
        }
        double e = double(now_ns() - preview.start_ns) / 1e9;
        if (e >= preview_seconds) {
            stop_slot_preview(rdram, context, slot);
            continue;
        }
        float revs, load;
        rev_sequence(e, revs, load);
        if (preview.warp) {
            set_warp_engine_voice(rdram, slot, true, (revs - idle_revs) / 5000.0f);
        } else if (preview.pellix) {
            drive_preview_pellix_engine(rdram, slot, revs, (load - idle_load) / 140.0f);
        } else {
            // The game's own engine sound follows its engine parameters of the slot.
            game_float(rdram, engine_slots::revs + 4 * slot) = revs;
            game_float(rdram, engine_slots::load + 4 * slot) = load;
        }
    }
}

void engine_preview_stop_hook(uint8_t* rdram, GameContext* context) { stop_engine_previews(rdram, context); }

} // extern "C"
