#pragma once
// Natives of the program's sound (engine slots and voices, previews, announcer) and of the music
// and sound page that the translated game code calls at its hook points.
//
// Forms: game function void(rdram, context); result int32_t(rdram, context), non-zero "handled"
// making the calling routine return at once; plain routines as given. Each line names the
// registers (and stack words as sp + offset) read; a native writes nothing unless its line says
// so. "Off" is what it does while the feature behind it is off (the music page's natives: the
// game's own music, the only form built so far). All run on the game thread that reached the
// hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Engine slots, engine voices of every car and previews ----------------------------------
// engine_params_store entry; a2 low half = local player (0 and 1 only), a0 and a1 the engine
// parameters. Player 0's call first updates every car's engine voice.
void engine_player_update_hook(uint8_t* rdram, ozarur::GameContext* context);
// engine_sounds_stop first: silences every engine voice and the players' sequel voices.
void engine_voices_stop_hook(uint8_t* rdram, ozarur::GameContext* context);
// engine_sound_start_car after the sound mutex message is taken; slot = the half at sp + 0x36.
// Handled for slot 0 or 1 of a Pellix car, a Brimlow car with a bank, or a warp-core slot: the
// mutex message is sent back (0x800D3E48) and sp += 48, the routine's frame given back.
int32_t engine_slot_assign_hook(uint8_t* rdram, ozarur::GameContext* context);
// player_engine_sound_set once the slot's engine index is in t0 (low half, signed), the slot in
// t8. An index of 10 or more is the warp core: remembered for the slot, and t0 := 0.
// (The hook lists name it engine_slot_toggle_hook.)
void engine_slot_warp_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select when the car shown changes: s7 slot, a3 low byte car id, v0 low byte the game's
// engine index (both signed). Starts the slot's preview.
void engine_preview_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select every frame: the preview mark. (The hook lists: mark_engine_sounds_restart.)
void mark_engine_preview_frame(uint8_t* rdram, ozarur::GameContext* context);
// game_state_step entry: takes the mark and runs the previews' rev sequence, or stops them on a
// frame without it. (The hook lists: engine_update_hook.)
void engine_preview_tick_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_cars_setup entry: stops every preview. (The hook lists: engine_update_plain_hook.)
void engine_preview_stop_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Announcer -------------------------------------------------------------------------------
// sound_effect_play entry; a0 = effect number. Handled (v0 := 0) when the announcer plays (or
// silences) the effect of the cue announced last; the cue is used up either way.
int32_t play_announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context);
// The countdown's cue (3, 2, 1, or 0 at the race start), passed by the caller.
void announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t cue);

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
