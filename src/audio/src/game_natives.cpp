// The music and sound page's natives while the page is off: the game's own songs play.
#include "audio/game_natives.hpp"

#include "audio/announcer.hpp"

using ozarur::GameContext;

extern "C" {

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
// The sweep runs first; the page's song changes and previews are off.
void audio_frame_hook(uint8_t* rdram, GameContext* context) { audio::sfx_sweep_tick(rdram, context); }
} // namespace vessik::music
