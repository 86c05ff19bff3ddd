#pragma once
// Game variables of the game's flow (main segment D) that several of its modules and their
// tests share: the frame handshake, the frame and display-list pointers, the heap bounds, the
// flow and screen state, the players' records and the game's other routines the flow reaches
// through the function lookup. Addresses are game addresses; bytes and halfwords are reached
// through the accessors (A XOR 3, A XOR 2).
#include <cstdint>

#include "gamecode/frame_lists.hpp"

namespace gamecode::main_d {

// --- Frame handshake and timing (bytes unless noted) ------------------------------------------
inline constexpr uint32_t menu_mode = 0x8002305C;
inline constexpr uint32_t frame_start_pending = 0x8002305D;
inline constexpr uint32_t game_busy = 0x8002305E;
inline constexpr uint32_t frame_done_pending = 0x8002305F;
inline constexpr uint32_t gfx_buffer_index = 0x8002302C;
inline constexpr uint32_t frames_pending = 0x800BCBC0;         // word
inline constexpr uint32_t framebuffer_index = 0x800BCBC4;      // word
inline constexpr uint32_t framebuffer_hold = 0x800BCBB0;
inline constexpr uint32_t frame_pipeline_flag = 0x80023094;    // word
inline constexpr uint32_t retrace_count = 0x8002331C;          // word
inline constexpr uint32_t retraces_at_frame = 0x80023024;      // word
inline constexpr uint32_t retraces_per_frame = 0x8002301C;     // word
inline constexpr uint32_t retraces_since_frame = 0x80023018;   // word
inline constexpr uint32_t frames_started = 0x80023020;         // word
inline constexpr uint32_t frame_start_time = 0x80022FF8;       // two words, high first
inline constexpr uint32_t task_time = 0x80022FF0;              // word
inline constexpr uint32_t frame_build_time = 0x800D4EF8;       // word
inline constexpr uint32_t frame_time = 0x80023028;             // float
inline constexpr uint32_t timer_game_time = 0x80117488;        // float
inline constexpr uint32_t frame_counter = 0x8011962C;          // word
inline constexpr uint32_t pal_flag = 0x800D4160;
inline constexpr uint32_t seconds_per_retrace = 0x800D0098;    // float, game data; PAL at + 4
inline constexpr uint32_t television = 0x80000300;             // word: 0 PAL, 1 NTSC, 2 MPAL
inline constexpr uint32_t no_audio = 0x8002309C;               // word: non-zero skips the audio start
inline constexpr uint32_t no_game_loop = 0x80023098;           // word: non-zero leaves thread 7 stopped

// --- Queues, threads and messages ------------------------------------------------------------
inline constexpr uint32_t scheduler_queue = 0x80022EC8;
inline constexpr uint32_t frame_start_queue = 0x80022E90;
inline constexpr uint32_t token_queue = 0x80023078;
inline constexpr uint32_t token_queue_array = 0x80023090;
inline constexpr uint32_t frame_start_msg = 0x800D4288;        // halfword type 2751
inline constexpr uint32_t manager_thread = 0x80023150;         // the boot scheduler's thread
inline constexpr uint32_t manager_task_queue = 0x80023118;
inline constexpr uint32_t manager_event_queue = 0x800230E0;
inline constexpr uint32_t gfx_tasks_in_flight = 0x8001AA9C;    // halfword
inline constexpr uint32_t game_loop_thread = 0x80022CE0;
inline constexpr uint16_t message_retrace = 1;
inline constexpr uint16_t message_task_done = 2;
inline constexpr uint16_t message_reset = 4;
inline constexpr uint16_t message_frame_done = 2750;
inline constexpr uint16_t message_frame_start = 2751;

// --- Frame areas, display lists and framebuffers ---------------------------------------------
inline constexpr uint32_t gfx_task_records = 0x800D4060;       // two records of 128 bytes
inline constexpr uint32_t gfx_task_record_size = 0x80;
inline constexpr uint32_t frame_area_0 = 0x80026EE0;
inline constexpr uint32_t frame_area_1 = 0x80033860;
inline constexpr uint32_t frame_area = 0x80022FE0;             // words from here on
inline constexpr uint32_t frame_area_data = 0x80022FE4;
inline constexpr uint32_t display_list_ptr = frame_lists::display_list_head;
inline constexpr uint32_t display_list_end = 0x80022FDC;
inline constexpr uint32_t display_list_offset = 0x5900;        // from the frame area
inline constexpr uint32_t display_list_end_offset = 0x9780;
inline constexpr uint32_t frame_area_data_offset = 0x180;
inline constexpr uint32_t framebuffer_0_word = 0x80022FD0;
inline constexpr uint32_t framebuffer_1_word = 0x80022FD4;
inline constexpr uint32_t screen_offset_x = 0x80022FEC;        // signed halfwords
inline constexpr uint32_t screen_offset_y = 0x80022FEE;
inline constexpr uint32_t overlay_list_ptr = 0x80125ABC;       // word; 0 while no list is open
inline constexpr uint32_t overlay_buffer_index = 0x80119850;   // word
inline constexpr uint32_t video_mode_ptr = 0x80023004;
inline constexpr uint32_t saved_vstart = 0x80023008;
inline constexpr uint32_t saved_yscale = 0x8002300C;
inline constexpr uint32_t pal_vstart = 0x80023010;
inline constexpr uint32_t pal_yscale = 0x80023014;
inline constexpr uint32_t video_mode_table = 0x8001AC60;       // 80-byte entries, game data
inline constexpr uint32_t border_x = 0x80023058;               // halfwords
inline constexpr uint32_t border_y = 0x8002305A;

// --- Game heap ---------------------------------------------------------------------------------
inline constexpr uint32_t low_heap_free = 0x8010C438;
inline constexpr uint32_t low_heap_mark = 0x8010C444;
inline constexpr uint32_t low_heap_race_mark = 0x8010C44C;
inline constexpr uint32_t low_heap_start = 0x8010D380;
inline constexpr uint32_t top_heap_current = 0x8010C454;
inline constexpr uint32_t top_heap_last = 0x8010C470;
inline constexpr uint32_t low_heap_base = 0x80170CC0;
inline constexpr uint32_t heap_top = 0x80AA0000;               // above the console's 8 MB
inline constexpr uint32_t model_bank_slots = 0x8010C258;       // 30 slots of 12 bytes

// --- Flow and screens --------------------------------------------------------------------------
inline constexpr uint32_t game_state = 0x8010C0D0;             // word
inline constexpr uint32_t current_screen = 0x800E7BC4;         // signed halfword
inline constexpr uint32_t next_screen = 0x800E7BB4;            // word
inline constexpr uint32_t previous_screen = 0x800E7BCC;        // halfword
inline constexpr uint32_t screen_left_code = 0x800C1024;
inline constexpr uint32_t demo_race = 0x800FAE6C;
inline constexpr uint32_t race_time_accum = 0x8010C034;        // float
inline constexpr uint32_t race_time_float = 0x8010C204;        // float
inline constexpr uint32_t pad_pressed_any = 0x8010C43E;        // halfword
inline constexpr uint32_t pad_pressed = 0x8010C458;            // four halfwords
inline constexpr uint32_t language_index = 0x800C4618;         // word
inline constexpr uint32_t music_level = 0x800BD150;            // float
inline constexpr uint32_t race_type = 0x8010C3E8;              // word
inline constexpr uint32_t race_track = 0x8010C3F0;
inline constexpr uint32_t track_file_variant = 0x80119848;
inline constexpr uint32_t records_kept = 0x800D5751;
inline constexpr uint32_t it_mode = 0x8010C169;

// --- Players -----------------------------------------------------------------------------------
inline constexpr uint32_t player_count = 0x8010C3E2;           // halfword
inline constexpr uint32_t view_count = 0x8010C3EC;             // halfword
inline constexpr uint32_t car_setups = 0x800C2140;             // 40-byte records
inline constexpr uint32_t car_setup_size = 40;
inline constexpr uint32_t car_body = 0x801124A0;               // 852-byte records
inline constexpr uint32_t car_body_size = 852;
inline constexpr uint32_t car_record = 0x800F5470;             // 2076-byte records
inline constexpr uint32_t car_record_size = 2076;
inline constexpr uint32_t port_profile_slot = 0x801174F0;      // four signed halfwords
inline constexpr uint32_t guest_profiles = 0x8010D740;         // 1728 bytes per port
inline constexpr uint32_t profile_size = 1728;
inline constexpr uint32_t pak_note_images = 0x8004B1E0;        // 8704 bytes per pak
inline constexpr uint32_t pak_note_image_size = 8704;

// Button bits of the pressed and held halfwords.
namespace button {
inline constexpr uint16_t a = 0x8000, b = 0x4000, z = 0x2000, start = 0x1000;
inline constexpr uint16_t up = 0x0800, down = 0x0400, left = 0x0200, right = 0x0100;
} // namespace button

// --- Routines of other groups, reached through the function lookup ----------------------------
namespace routine {
// Boot segment.
inline constexpr uint32_t rom_read = 0x80000770;
inline constexpr uint32_t memory_set = 0x800036C0;
inline constexpr uint32_t printf_engine = 0x80001940;
// Main segment A.
inline constexpr uint32_t render_mode_select = 0x80055944;
inline constexpr uint32_t transform_helper_a = 0x80055E50;
inline constexpr uint32_t transform_helper_pair = 0x800587D0;
inline constexpr uint32_t viewport_setup = 0x80054BB0;
inline constexpr uint32_t vertex_record_fill = 0x80054DCC;
inline constexpr uint32_t string_compare = 0x80058B94;
inline constexpr uint32_t string_copy = 0x800601C4;
inline constexpr uint32_t block_bitmap_mark = 0x8005F338;
inline constexpr uint32_t object_chain_release = 0x8005FED8;
inline constexpr uint32_t object_list_create = 0x800604FC;
inline constexpr uint32_t object_list_build = 0x800606A8;
inline constexpr uint32_t packed_fields_to_float = 0x8006005C;
inline constexpr uint32_t sound_queue_push = 0x80062F50;
inline constexpr uint32_t sound_request_wait = 0x80062FC4;
inline constexpr uint32_t sound_effect_play = 0x80064908;
inline constexpr uint32_t state_reset_by_index = 0x800641C0;
inline constexpr uint32_t rumble_thread = 0x800640F4;
inline constexpr uint32_t sound_thread = 0x800631A4;
inline constexpr uint32_t sample_read_setup = 0x80063CAC;
// Main segment B.
inline constexpr uint32_t controller_thread = 0x80076DE0;
inline constexpr uint32_t music_thread = 0x8007733C;
inline constexpr uint32_t file_loader_thread = 0x80077FE0;
inline constexpr uint32_t players_update_bd = 0x80076A00;
inline constexpr uint32_t players_update = 0x80080788;
inline constexpr uint32_t frame_time_reset = 0x80080488;
inline constexpr uint32_t model_instance_step = 0x8007FAB4;
inline constexpr uint32_t hud_draw = 0x8007D9DC;
inline constexpr uint32_t car_wreck = 0x8006E1A8;
inline constexpr uint32_t record_list_update = 0x80080D40;
inline constexpr uint32_t text_state_reset = 0x800729CC;
inline constexpr uint32_t text_draw = 0x800734E0;
inline constexpr uint32_t text_measure = 0x800732AC;
inline constexpr uint32_t text_span_draw = 0x80072A38;
inline constexpr uint32_t text_color_set = 0x800735A8;
inline constexpr uint32_t text_init_once = 0x80073728;
inline constexpr uint32_t text_style_set = 0x800737E4;
// Main segment C.
inline constexpr uint32_t active_objects_step = 0x80080F48;
inline constexpr uint32_t surface_effects_frame = 0x80083228;
inline constexpr uint32_t heap_alloc = 0x80083A0C;
inline constexpr uint32_t entry_table_scan = 0x80089564;
inline constexpr uint32_t buffer_half_select = 0x8008965C;
inline constexpr uint32_t instance_pool_reset = 0x80081008;
inline constexpr uint32_t player_finish_step = 0x80081074;
inline constexpr uint32_t frame_sync = 0x80088C64;
inline constexpr uint32_t menu_screen_set = 0x80088C24;
inline constexpr uint32_t model_bank_load = 0x80086A60;
inline constexpr uint32_t track_prop_anim_update = 0x8008A9C8;
inline constexpr uint32_t car_slot_step_c = 0x8008BA68;
inline constexpr uint32_t id_table_fill_b = 0x8008C2F4;
inline constexpr uint32_t music_start = 0x8008C370;
inline constexpr uint32_t engine_sound_start_car = 0x8008C61C;
inline constexpr uint32_t car_on_track_test = 0x8008CC48;
inline constexpr uint32_t cars_shown_step = 0x8008D3F8;
inline constexpr uint32_t menu_screen_step = 0x80093A84;
inline constexpr uint32_t player_views_setup = 0x80093B38;
inline constexpr uint32_t port_active_set = 0x80093DC0;
inline constexpr uint32_t race_events_update = 0x80094698;
inline constexpr uint32_t packed_time_store = 0x80094A40;
inline constexpr uint32_t cheat_state_apply = 0x80094F1C;
inline constexpr uint32_t text_append = 0x80095DF0;
inline constexpr uint32_t text_copy = 0x80095F98;
inline constexpr uint32_t profile_defaults = 0x80097AA0;
inline constexpr uint32_t block_bitmap_mark_b = 0x80097F48;
inline constexpr uint32_t drone_block_mark = 0x80097F8C;
inline constexpr uint32_t controller_pak_manager = 0x80098D14;
inline constexpr uint32_t panel_mode2_step = 0x80099708;
inline constexpr uint32_t id_table_fill_a = 0x80099B64;
inline constexpr uint32_t race_cars_settled = 0x8009A19C;
// Main segment D, built by other changes.
inline constexpr uint32_t race_views_step = 0x8009E0C4;
inline constexpr uint32_t laps_done_clear = 0x800A0DFC;
inline constexpr uint32_t finish_place_panels_update = 0x800A0FB4;
inline constexpr uint32_t race_frame_update = 0x800A3050;
inline constexpr uint32_t finished_cars_step = 0x800A3328;
inline constexpr uint32_t race_grid_setup = 0x800A580C;
inline constexpr uint32_t race_start_step = 0x800A5ADC;
inline constexpr uint32_t demo_race_run = 0x800A63A0;
inline constexpr uint32_t front_end_overlay_load = 0x800A62C0;
inline constexpr uint32_t pak_files_save_all = 0x800A7768;
inline constexpr uint32_t race_results_step = 0x800A952C;
inline constexpr uint32_t rumble_stop_all = 0x800AAB24;
inline constexpr uint32_t race_end_step = 0x800AAC64;
inline constexpr uint32_t race_over_begin = 0x800AAE20;
inline constexpr uint32_t player_wreck_request_step = 0x800AAFB8;
inline constexpr uint32_t checkpoint_time_compute = 0x800AB1B4;
inline constexpr uint32_t track_review_screen = 0x800ABE7C;
inline constexpr uint32_t sound_options_screen = 0x800AD07C;
inline constexpr uint32_t controller_layout_screen = 0x800AD7E4;
// Main segment D, the flow's own routines (reached through the lookup, so tests can fake them).
inline constexpr uint32_t screen_timer_start = 0x8009FA14;
inline constexpr uint32_t low_heap_rewind = 0x8009FA4C;
inline constexpr uint32_t token_wait = 0x8009FAC4;
inline constexpr uint32_t screen_memory_reset = 0x8009FB40;
inline constexpr uint32_t front_end_banks_load = 0x8009FD04;
inline constexpr uint32_t front_end_return = 0x8009FD68;
inline constexpr uint32_t player_buffers_select = 0x8009FE58;
inline constexpr uint32_t controller_layouts_apply = 0x8009FEE8;
inline constexpr uint32_t game_defaults_init = 0x800A00DC;
inline constexpr uint32_t game_state_init = 0x800A057C;
inline constexpr uint32_t record_name_register = 0x800A663C;
inline constexpr uint32_t name_word_filter = 0x800A6978;
inline constexpr uint32_t player_ports_assign = 0x800A6B58;
inline constexpr uint32_t record_stat_max_update = 0x800A9164;
inline constexpr uint32_t players_swap_if_unordered = 0x800AB360;
inline constexpr uint32_t menu_screen_dispatch = 0x800AE0D4;
inline constexpr uint32_t screen_flow_step = 0x800AE288;
inline constexpr uint32_t game_state_step = 0x800AE670;
inline constexpr uint32_t pause_menu_update = 0x800AFB50;
inline constexpr uint32_t pause_menu_close = 0x800AFCC4;
inline constexpr uint32_t game_flow_step = 0x800AFD44;
inline constexpr uint32_t game_loop = 0x800B0228;
inline constexpr uint32_t text_script_play = 0x800B1E44;
inline constexpr uint32_t text_script_reset = 0x800B2134;
inline constexpr uint32_t overlay_list_close = 0x800B39AC;
inline constexpr uint32_t overlay_list_open = 0x800B3A20;
inline constexpr uint32_t audio_start = 0x800B3B78;
inline constexpr uint32_t graphics_task_submit = 0x800B4214;
inline constexpr uint32_t frame_display_begin = 0x800B45B4;
// Front-end overlay.
inline constexpr uint32_t track_select_step = 0x803ABE0C;
inline constexpr uint32_t car_select_step = 0x803B9478;
} // namespace routine

} // namespace gamecode::main_d
