#pragma once
// Announcer cues, the sound-effect sweep and the pause-extras switch: small pieces between the
// translated game code and the program's own sound sources.
//
// The announcer: the game code announces the cue it is about to play (announcer_cue_hook); when
// it then asks for the cue's effect, another game's announcer speaks it instead
// (play_announcer_cue_hook, both in game_natives.hpp). The sweep is a diagnostic switched on by
// VESSIK_TEST_SFX_SWEEP that plays every sound of the game or of the sequel one after another.
#include <atomic>
#include <cstdint>
#include <set>

#include "ozarur/game_context.hpp"

namespace vessik::audio {

// Written by the settings code, read on the game thread (atomics).
struct AnnouncerState {
    std::atomic<int32_t> choice{0};  // 0 the game's own announcer, 2 Brimlow's
    std::atomic<int32_t> cue{-1};    // announced and not yet used; -1 none
    std::atomic<uint8_t> pause_extras{1};
    void reset();
};
AnnouncerState& announcer_state();

// The music page's "race_announcer" option: 0 or 2.
void set_announcer(int32_t choice);
// The game options' switch of the pause menu's extras, and its reading.
void set_pause_extras_flag(uint8_t on);
uint8_t pause_extras_flag();

// One step of the sweep, at the start of the music module's per-frame hook; nothing unless
// VESSIK_TEST_SFX_SWEEP is "vessik" (the game's sounds) or "pellix" (the sequel's). Game routines
// are called on a copy of `context`.
void sfx_sweep_tick(uint8_t* rdram, ozarur::GameContext* context);

// The sweep's state, on the calling game thread only (tests reset it).
struct SweepState {
    bool configured = false;  // the environment has been read
    int mode = 0;             // 0 off, 1 the game's sounds, 2 the sequel's
    double delay = 14.0;      // seconds of mixed audio before the start
    bool started = false;
    bool counted = false;     // the last number has been read
    int last = 0;
    long current = -1;
    uint64_t due = 0;         // mixed frame of the next sound
    int32_t handle = -1;      // the sequel's voice last started
    std::set<int32_t> engine_sounds;
};
SweepState& sweep_state();

// The sweep's last number for VESSIK_TEST_SFX_SWEEP_COUNT's text (decimal; unset, unparsable,
// 0 or not below the mode's limit give the limit: 116 for the game, 119 for the sequel).
int sweep_last_number(int mode, const char* count);

} // namespace vessik::audio
