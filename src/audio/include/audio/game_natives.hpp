#pragma once
// Natives of the program's sound (engine voices, announcer) and of the music and sound page that
// the translated game code calls at its hook points.
//
// Forms: game function void(rdram, context); result int32_t(rdram, context), non-zero "handled"
// making the calling routine return at once (at entry, before it has touched the stack); plain
// routines as given. Each line names the registers (and stack words as sp + offset) read; a
// native writes nothing unless its line says so. "Off" is what it does while the feature behind
// it is off (no engine voices of converted cars, no announcer, the game's own music), the only
// form built so far. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Engine voices of converted cars and the announcer --------------------------------------
// engine_params_store entry; a0 speed, a1 load, a2 player. Off: nothing.
void engine_player_update_hook(uint8_t* rdram, ozarur::GameContext* context);
// sound_effect_play entry; a0 = request code. Handled (v0 := 0) when the announcer speaks the
// cue instead. Off: 0.
int32_t play_announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context);
// The countdown's cue (3, 2, 1, or 0 at the race start: the caller passes it, from a0 where it
// has it there). Off: nothing.
void announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t cue);
// engine_sounds_stop first. Off: nothing.
void engine_voices_stop_hook(uint8_t* rdram, ozarur::GameContext* context);
// engine_sound_start_car; slot at the low half of sp + 0x34. Handled for a converted car's
// slots 0 and 1 (the game function's frame already given back). Off: 0.
int32_t engine_slot_assign_hook(uint8_t* rdram, ozarur::GameContext* context);
// player_engine_sound_set; t0 engine type, a3 slot. Off: nothing.
void engine_slot_toggle_hook(uint8_t* rdram, ozarur::GameContext* context);
// game_state_step / race_cars_setup entry. Off: nothing.
void engine_update_hook(uint8_t* rdram, ozarur::GameContext* context);
void engine_update_plain_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select; s7 player, a3 car, v0 engine value. Off: nothing (no preview).
void engine_preview_hook(uint8_t* rdram, ozarur::GameContext* context);
void mark_engine_sounds_restart(uint8_t* rdram, ozarur::GameContext* context);

// --- Music and sound page -------------------------------------------------------------------
// sequence_loader_thread after sequence_new. Off: nothing.
void music_bank_hook(uint8_t* rdram, ozarur::GameContext* context);
// music_start; a0 mode, a1 selector / v0 the song. Off: the game's song.
void music_choose_race_song(uint8_t* rdram, ozarur::GameContext* context);
void music_song_override_hook(uint8_t* rdram, ozarur::GameContext* context);
// audio_start; the music bank file at the word sp + 0x144. Off: nothing.
void music_banks_hook(uint8_t* rdram, ozarur::GameContext* context);
// Pause and resume. Off (pause_keeps_music unchanged): nothing.
void pause_music_begin(uint8_t* rdram, ozarur::GameContext* context);
void pause_music_flag_clear(uint8_t* rdram, ozarur::GameContext* context);
void pause_music_resume(uint8_t* rdram, ozarur::GameContext* context);
void pause_music_setting_watch(uint8_t* rdram, ozarur::GameContext* context);
// Handled (v0 := 1) when the added music's sound bank is used on track slot 2. Off: 0.
int32_t sound_source_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::music {
// audio_thread_main per message, after the sound command ring. Off: nothing.
void audio_frame_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::music
