// The sound natives while the engine voices, the announcer and the music page are off: the
// game's own sounds and songs play.
#include "audio/game_natives.hpp"

using ozarur::GameContext;

extern "C" {

void engine_player_update_hook(uint8_t*, GameContext*) {}
int32_t play_announcer_cue_hook(uint8_t*, GameContext*) { return 0; }
void announcer_cue_hook(uint8_t*, GameContext*, int32_t) {}
void engine_voices_stop_hook(uint8_t*, GameContext*) {}
int32_t engine_slot_assign_hook(uint8_t*, GameContext*) { return 0; }
void engine_slot_toggle_hook(uint8_t*, GameContext*) {}
void engine_update_hook(uint8_t*, GameContext*) {}
void engine_update_plain_hook(uint8_t*, GameContext*) {}
void engine_preview_hook(uint8_t*, GameContext*) {}
void mark_engine_sounds_restart(uint8_t*, GameContext*) {}
void music_bank_hook(uint8_t*, GameContext*) {}
void music_choose_race_song(uint8_t*, GameContext*) {}
void music_song_override_hook(uint8_t*, GameContext*) {}
void music_banks_hook(uint8_t*, GameContext*) {}
void pause_music_begin(uint8_t*, GameContext*) {}
void pause_music_flag_clear(uint8_t*, GameContext*) {}
void pause_music_resume(uint8_t*, GameContext*) {}
void pause_music_setting_watch(uint8_t*, GameContext*) {}
int32_t sound_source_hook(uint8_t*, GameContext*) { return 0; }

} // extern "C"

namespace vessik::music {
void audio_frame_hook(uint8_t*, GameContext*) {}
} // namespace vessik::music
