#pragma once
// The program's natives that the game's flow calls at its hook points. They are defined by the
// program's subsystems (src/*), which the game code links through `vessik_game_natives`; these
// declarations repeat theirs (gamecode's tests compile both together, so a signature that
// drifts fails to build). Each runs on the calling game thread with the registers and game
// memory live at its call site; the comment names what the flow hands it and reads back.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// Start-up and host shell.
// The screen 13 redirect: a0 = current screen, a1 = the address of next_screen.
void game_state_request_filter(uint8_t* rdram, ozarur::GameContext* context);

// Race rules.
void boot_patches(uint8_t* rdram, ozarur::GameContext* context);
void four_player_memory_setup(uint8_t* rdram, ozarur::GameContext* context);
void four_player_frame_setup(uint8_t* rdram, ozarur::GameContext* context);
void border_zero_hook(uint8_t* rdram, ozarur::GameContext* context);
void border_restore_hook(uint8_t* rdram, ozarur::GameContext* context);
void four_player_divider_hook(uint8_t* rdram, ozarur::GameContext* context);   // v0 split flag, v1 last command
void test_race(uint8_t* rdram, ozarur::GameContext* context);
void results_player_count_hook(uint8_t* rdram, ozarur::GameContext* context);
void four_player_counts_restore(uint8_t* rdram, ozarur::GameContext* context);
void four_player_finish_check(uint8_t* rdram, ozarur::GameContext* context);   // -> v0
void checkpoint_difficulty_hook(uint8_t* rdram, ozarur::GameContext* context, int target);
void time_over_clear_hook(uint8_t* rdram, ozarur::GameContext* context);
void players4_test_finish(uint8_t* rdram, ozarur::GameContext* context);
void pause_player_record(uint8_t* rdram, ozarur::GameContext* context);        // s6 = player
void players4_start_on_port(uint8_t* rdram, ozarur::GameContext* context);     // s0 port, s1 = 2 x port

// HUD layout and pause extras.
void overlay_list_open_hook(uint8_t* rdram, ozarur::GameContext* context);
void overlay_list_close_hook(uint8_t* rdram, ozarur::GameContext* context);    // -> v0
void pause_extras_input(uint8_t* rdram, ozarur::GameContext* context);         // a0 buttons, v0 leave -> a0
void pause_item_positions_hook(uint8_t* rdram, ozarur::GameContext* context);

// Online play.
void online_frame_time_override(uint8_t* rdram, ozarur::GameContext* context);
void online_race_active(uint8_t* rdram, ozarur::GameContext* context);         // -> v0
void online_start_buttons(uint8_t* rdram, ozarur::GameContext* context);       // a0 -> v0
void online_player_records_swap_in(uint8_t* rdram, ozarur::GameContext* context);
void online_player_records_swap_back(uint8_t* rdram, ozarur::GameContext* context);

// Audio and music.
void engine_preview_tick_hook(uint8_t* rdram, ozarur::GameContext* context);  // the engine previews
void announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t cue);
void music_banks_hook(uint8_t* rdram, ozarur::GameContext* context);           // frame word sp + 0x144
void pause_music_begin(uint8_t* rdram, ozarur::GameContext* context);
void pause_music_flag_clear(uint8_t* rdram, ozarur::GameContext* context);
void pause_music_resume(uint8_t* rdram, ozarur::GameContext* context);
void pause_music_setting_watch(uint8_t* rdram, ozarur::GameContext* context);

// Options, input, progress, tracks and other games' content.
void cheats_apply_hook(uint8_t* rdram, ozarur::GameContext* context);
void button_layout_update(uint8_t* rdram, ozarur::GameContext* context);
void layout_close_request_take(uint8_t* rdram, ozarur::GameContext* context);  // -> v0
void records_slot_hook(uint8_t* rdram, ozarur::GameContext* context);          // t3 record -> t3
void added_track_number_hook(uint8_t* rdram, ozarur::GameContext* context);    // t7 track -> t7
void race_time_limit_hook(uint8_t* rdram, ozarur::GameContext* context);
void menu_art_frame_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::online {
void frame(uint8_t* rdram, ozarur::GameContext* context);
}
namespace vessik::collectibles {
void coin_hook(uint8_t* rdram, ozarur::GameContext* context);
}
