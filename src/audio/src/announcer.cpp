// Announcer cues spoken by Brimlow's announcer, and the pause-extras switch.
#include "audio/announcer.hpp"

#include <cstdio>

#include "audio/effect_sounds.hpp"
#include "audio/game_natives.hpp"
#include "audio/sample_mixer.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/content/brimlow_rom.hpp"

using ozarur::GameContext;

namespace vessik::audio {

namespace {

constexpr int32_t brimlow_announcer = 2;
constexpr uint32_t effects_enabled = 0x800D5700;  // the game's effect routine tests it too

// Cue -> the game's effect it stands for -> Brimlow's sound (-1: the effect is silenced).
struct Cue {
    int32_t effect;
    int brimlow_sound;
};
constexpr Cue cues[4] = {{108, 93}, {105, 92}, {114, 91}, {113, -1}};

} // namespace

void AnnouncerState::reset() {
    choice = 0;
    cue = -1;
    pause_extras = 1;
}

AnnouncerState& announcer_state() {
    static AnnouncerState state;
    return state;
}

void set_announcer(int32_t choice) { announcer_state().choice = choice; }
void set_pause_extras_flag(uint8_t on) { announcer_state().pause_extras = on; }
uint8_t pause_extras_flag() { return announcer_state().pause_extras.load(); }

} // namespace vessik::audio

using namespace vessik::audio;

extern "C" {

void announcer_cue_hook(uint8_t*, GameContext*, int32_t cue) {
    AnnouncerState& state = announcer_state();
    uint32_t choice = uint32_t(state.choice.load());
    state.cue = choice != 0 ? cue : -1;
    std::fprintf(stderr, "[announcer] cue %d, announcer %u, stream frame %llu\n", cue, choice,
                 static_cast<unsigned long long>(mixed_frame_count()));
}

int32_t play_announcer_cue_hook(uint8_t* rdram, GameContext* context) {
    AnnouncerState& state = announcer_state();
    // Taken by the next effect request whether it is used or not (kept on purpose).
    int32_t cue = state.cue.exchange(-1);
    if (cue < 0 || cue > 3 || ozarur::arg_s32(*context, ozarur::reg::a0) != cues[cue].effect ||
        ozarur::game_word(rdram, effects_enabled) == 0 || state.choice.load() != brimlow_announcer) {
        return 0;
    }
    vessik::brimlow::RomImage image = vessik::brimlow::rom();
    if (!image || image->empty()) {
        return 0;
    }
    if (cues[cue].brimlow_sound >= 0 && !play_brimlow_sound(rdram, cues[cue].brimlow_sound, 0.5f)) {
        return 0;  // the game's own effect plays
    }
    std::fprintf(stderr, "[announcer] cue %d played by announcer %u\n", cue, unsigned(brimlow_announcer));
    ozarur::set_result(*context, 0);
    return 1;
}

} // extern "C"
