#pragma once
// The game's save data: one 8704-byte save buffer per player mirroring its Controller Pak note
// (a header and five profiles, each area under an 8-bit sum), the car settings and best times
// of a profile, the write-back of changed 32-byte blocks, the Controller Pak manager that ties
// each buffer to a note, the modal message boxes it shows, and the record code's bit packing.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Record code.
GAMECODE_ROUTINE(code_checksum_80093484);          // -> v0 check value of the data bits
GAMECODE_ROUTINE(code_bits_write_80093510);        // a0 value, a1 bit count -> v0 1 / 0
GAMECODE_ROUTINE(code_text_decode_800935AC);       // a0 text -> v0 1 valid
GAMECODE_ROUTINE(code_text_encode_8009375C);       // a0 output text
GAMECODE_ROUTINE(code_bits_read_800938E0);         // a0 word address, a1 bit count -> v0 1 / 0
GAMECODE_ROUTINE(code_begin_8009398C);             // a0 data bits, a1 check bits -> v0 1 / 0

// Best times.
GAMECODE_ROUTINE(best_time_store_80094A40);        // a0 halfword, a1 minutes, a2 seconds, a3 hundredths
GAMECODE_ROUTINE(best_time_insert_80094A98);       // s3 list, s4 owners or 0, s5 place, s6..fp time; owner at sp + 28
GAMECODE_ROUTINE(best_time_rank_80094B2C);         // a0..a2 time, a3 list -> v0 place or -1
GAMECODE_ROUTINE(best_times_rebuild_80094BFC);

// Message boxes.
GAMECODE_ROUTINE(message_box_choice_draw_80095844);   // s3 box, s4 message, s5 answer, s6 second label; sp + 8 first
GAMECODE_ROUTINE(message_box_text_draw_80095B10);     // s2 box, s3 message
GAMECODE_ROUTINE(message_box_title_draw_80095C08);    // s1 box
GAMECODE_ROUTINE(menu_button_sound_play_80095CD8);    // a0 buttons
GAMECODE_ROUTINE(message_box_yes_no_input_80095D3C);  // a0 box
GAMECODE_ROUTINE(message_box_ok_input_80096054);      // a0 box
GAMECODE_ROUTINE(message_box_question_draw_8009611C); // s5 box, t0 game mode
GAMECODE_ROUTINE(message_box_step_80096490);          // a0 box, a1 done byte, a2 answer byte -> v0 1 when open
GAMECODE_ROUTINE(message_box_open_80096BE0);          // a0 box, a1 controller, a2 player, a3 kind; x, y, w, h on the stack
GAMECODE_ROUTINE(pak_error_message_id_80096C50);      // a0 player, a1 clear -> v0 kind
GAMECODE_ROUTINE(empty_routine_80095CD0);
GAMECODE_ROUTINE(empty_routine_80095DE8);
GAMECODE_ROUTINE(empty_routine_8009603C);
GAMECODE_ROUTINE(empty_routine_80096044);
GAMECODE_ROUTINE(empty_routine_8009604C);
GAMECODE_ROUTINE(empty_routine_800960D4);
GAMECODE_ROUTINE(empty_routine_800960DC);
GAMECODE_ROUTINE(empty_routine_800960E4);
GAMECODE_ROUTINE(empty_routine_800960EC);
GAMECODE_ROUTINE(empty_routine_800960F4);
GAMECODE_ROUTINE(empty_routine_800960FC);
GAMECODE_ROUTINE(empty_routine_80096104);
GAMECODE_ROUTINE(empty_routine_8009610C);
GAMECODE_ROUTINE(empty_routine_80096114);
GAMECODE_ROUTINE(empty_routine_80096478);
GAMECODE_ROUTINE(empty_routine_80096480);
GAMECODE_ROUTINE(empty_routine_80096488);

// Write-back.
GAMECODE_ROUTINE(save_dirty_run_find_80096D3C);    // t1 player; a0 length, t4 start, t5 offset words -> v0 found
GAMECODE_ROUTINE(save_buffer_write_800971A8);      // s0 player

// Save buffers and profiles.
GAMECODE_ROUTINE(save_bytes_mark_clean_80096E48);  // a0 address, a1 length
GAMECODE_ROUTINE(byte_sum_80096E68);               // a0 count, a1 address -> v0 8-bit sum
GAMECODE_ROUTINE(save_block_checksum_update_80096EE0); // a0 count, a3 checksum byte
GAMECODE_ROUTINE(save_header_option_set_80096F20); // a0 player, a1 option, a2 value
GAMECODE_ROUTINE(save_header_sync_80096F78);       // s0 player
GAMECODE_ROUTINE(profile_init_80097FCC);           // a0 profile, a1 player of the working profile
GAMECODE_ROUTINE(save_buffer_reset_800980BC);      // s2 player
GAMECODE_ROUTINE(save_buffer_check_80098190);      // s7 player, s5 repair -> v0 1 when damaged

// Car settings entries (a0 profile, a1 car, a2 value) and their packers (a0 first paint byte, a1 value).
GAMECODE_ROUTINE(car_setting_set_e12_800975BC);
GAMECODE_ROUTINE(car_setting_set_e11_80097608);
GAMECODE_ROUTINE(car_setting_set_e10_80097654);
GAMECODE_ROUTINE(car_setting_set_e9_800976A0);
GAMECODE_ROUTINE(car_setting_set_e8_800976EC);
GAMECODE_ROUTINE(car_setting_set_e7_80097738);
GAMECODE_ROUTINE(car_setting_set_e6_80097784);
GAMECODE_ROUTINE(car_setting_set_e5_800977D0);
GAMECODE_ROUTINE(car_setting_set_e4_8009781C);
GAMECODE_ROUTINE(paint_component2_pack_80097868);
GAMECODE_ROUTINE(car_paint_set_2_800978AC);
GAMECODE_ROUTINE(paint_style_pack_800978F0);
GAMECODE_ROUTINE(car_paint_style_set_80097934);
GAMECODE_ROUTINE(paint_component1_pack_80097978);
GAMECODE_ROUTINE(car_paint_set_1_800979C0);
GAMECODE_ROUTINE(paint_component0_pack_80097A04);
GAMECODE_ROUTINE(car_paint_set_0_80097A5C);
GAMECODE_ROUTINE(car_settings_defaults_80097AA0);  // a0 profile
GAMECODE_ROUTINE(profile_flag_bit7_set_80097F48);  // a0 address, a1 value
GAMECODE_ROUTINE(profile_car_set_80097F8C);        // a0 chosen-car byte, a1 car

// Controller Pak manager.
GAMECODE_ROUTINE(pak_save_note_create_800984C4);   // a0 player -> v0 pak error
GAMECODE_ROUTINE(pak_note_delete_800986B0);        // a0 player, a1 note -> v0 pak error
GAMECODE_ROUTINE(pak_save_note_load_800987DC);     // s7 player, a1 note -> v0 pak error
GAMECODE_ROUTINE(memory_compare_80098B8C);         // a0, a1, a2 length -> v0 first difference
GAMECODE_ROUTINE(pak_save_forget_80098CB8);        // s5 player
GAMECODE_ROUTINE(controller_pak_manager_80098D14); // a0 re-check ids -> v0 changed players

namespace gamecode::save_data {

// Save buffers: header, then five profiles.
inline constexpr uint32_t buffers = 0x8004'B1E0u;
inline constexpr uint32_t buffer_size = 0x2200;
inline constexpr uint32_t buffers_end = buffers + 4 * buffer_size;
inline constexpr uint32_t version = 6;
inline constexpr uint32_t header_size = 0x40;
inline constexpr uint32_t header_options = 0x0A;        // 27 bytes
inline constexpr uint32_t header_settings = 0x25;       // two bytes
inline constexpr uint32_t profile_size = 0x6C0;
inline constexpr uint32_t profile_count = 5;
inline constexpr uint32_t best_times = 0x038;           // 440 bytes, sum at 0x037
inline constexpr uint32_t records = 0x1F0;              // 22 records of 32 bytes; 0..11 summed
inline constexpr uint32_t stats = 0x4B0;                // sum, 19 bytes
inline constexpr uint32_t blocks = 0x4C4;               // two areas of sum + 95 bytes
inline constexpr uint32_t car_settings = 0x584;         // 22 entries of 13 bytes
inline constexpr uint32_t car_entry_size = 13;
inline constexpr uint32_t car_count = 22;
inline constexpr uint32_t chosen_car = 0x031;
inline constexpr uint32_t change_bitmap = 0x800D'5670u; // 136 bytes, a bit per 32-byte block
inline constexpr uint32_t blocks_per_buffer = buffer_size / 32;
inline constexpr uint32_t race_options = 0x800D'5760u;  // 27 bytes
inline constexpr uint32_t race_option_count = 27;
inline constexpr uint32_t settings_words[2] = {0x8002'2FECu, 0x8002'2FEEu};
inline constexpr uint32_t buffer_loaded = 0x800D'3688u; // u8 per player
inline constexpr uint32_t working_profiles = 0x8010'D740u;
inline constexpr uint32_t signature_new = 0x800C'A618u;
inline constexpr uint32_t signature_repaired = 0x800C'A624u;
inline constexpr uint32_t identity_copy = 0x00F;        // nine bytes from the working profile

inline constexpr uint32_t buffer(uint32_t player) { return buffers + buffer_size * player; }
inline constexpr uint32_t profile(uint32_t player, uint32_t j) { return buffer(player) + header_size + profile_size * j; }
inline constexpr uint32_t car_entry(uint32_t profile_address, uint32_t car) {
    return profile_address + car_settings + car_entry_size * car;
}
inline constexpr uint32_t profile_time(uint32_t profile_address, uint32_t direction, uint32_t track, uint32_t place) {
    return profile_address + best_times + 220 * direction + 10 * track + 2 * place;
}

// Default car settings (game data, by car).
namespace car_defaults {
inline constexpr uint32_t paint[4] = {0x8020'5EE8u, 0x8020'6330u, 0x8020'6778u, 0x8020'6BC0u}; // component 0, 1, style, 2
inline constexpr uint32_t bytes[6] = {0x8020'5658u, 0x8020'5AA0u, 0x8020'40F0u, 0x8020'4538u, 0x8020'4DC8u, 0x8020'5210u};
inline constexpr uint32_t floats[3] = {0x8020'0DD8u, 0x8020'1EE0u, 0x8020'2FE8u};
} // namespace car_defaults

// Best times: a packed time is m:3 s:6 h:7; the merged table of 2 x 22 records of 18 bytes.
inline constexpr uint16_t slowest_time = 0xFDE3;        // 7:59.99
inline constexpr uint32_t best_times_table = 0x800D'2160u;
inline constexpr uint32_t best_times_record(uint32_t direction, uint32_t track) {
    return best_times_table + 396 * direction + 18 * track;
}
inline constexpr uint32_t table_times = 0x06;
inline constexpr uint32_t first_kept_owner = 20;
inline constexpr uint32_t track_count = 22;

// Write-back and the pak lock.
inline constexpr uint32_t note_numbers = 0x800D'543Cu;  // s8 per player, -1 none
inline constexpr uint32_t pak_records = 0x800D'50F8u;   // 104 bytes per player
inline constexpr uint32_t pak_record_size = 104;
inline constexpr uint32_t pak_errors = 0x800D'3984u;    // s8 per player
inline constexpr uint32_t write_lock = 0x800D'3988u;
inline constexpr uint32_t write_lock_buffer = 0x800D'39B4u;
inline constexpr uint32_t write_lock_created = 0x800B'CBB4u;
inline constexpr uint32_t write_box_on_absent = 0x800D'3F7Au;
inline constexpr uint32_t message_box_depth = 0x800B'D408u;
inline constexpr uint32_t game_mode = 0x8010'C0D0u;
inline constexpr uint32_t player_count = 0x8010'C3E2u;
inline constexpr uint32_t view_count = 0x8010'C3ECu;
inline constexpr uint32_t clear_colours = 0x800C'1D7Cu;
inline constexpr uint32_t clear_colour_index = 0x8010'C440u;

// Message boxes.
inline constexpr uint32_t boxes = 0x800D'9DC0u;         // 20 bytes each, by depth
inline constexpr uint32_t box_size = 20;
namespace box {
inline constexpr uint32_t done = 0, answer = 1, player = 2, controller = 3, rumble = 4, kind = 5;
inline constexpr uint32_t x = 6, y = 8, width = 10, height = 12;
inline constexpr uint32_t pressed = 14, held = 16, repeated = 18;
} // namespace box
inline constexpr uint32_t box_initial_answers = 0x800C'A558u; // word per kind
inline constexpr uint32_t rumble_present = 0x800D'35F4u;      // u8 per player
inline constexpr uint32_t pressed_buttons = 0x8010'C458u, held_buttons = 0x8010'C208u, repeat_buttons = 0x8010'C478u;
inline constexpr uint32_t pressed_any = 0x8010'C43Eu, held_any = 0x8010'C448u, repeat_any = 0x8010'C450u;
inline constexpr uint32_t front_end_screen = 0x800E'7BB4u;
inline constexpr uint32_t first_init_pass = 0x800D'3F1Cu;
inline constexpr uint32_t message_parts = 0x800C'4CB0u;       // word per part (+ 4 x text set)
inline constexpr uint32_t title_format = 0x800C'A630u;
inline constexpr uint32_t joining_strings = 0x800C'A640u;     // 4 bytes each
namespace button {
inline constexpr uint16_t a = 0x8000, b = 0x4000, start = 0x1000, left = 0x0200, right = 0x0100;
} // namespace button

// Controller Pak manager.
inline constexpr uint32_t rumble_records = 0x800D'5298u;
inline constexpr uint32_t note_states = 0x800D'5448u;         // 32 bytes per note
inline constexpr uint32_t identified_mask = 0x800D'5440u;
inline constexpr uint32_t identified = 0x800D'2944u;          // u8 per player
inline constexpr uint32_t gave_up = 0x800D'3960u;             // u8 per player
inline constexpr uint32_t answers = 0x800D'393Cu;             // u8 per player
inline constexpr uint32_t none_answer = 0x800D'3E93u;
inline constexpr uint32_t found_note = 0x800D'39ACu;          // s32
inline constexpr uint32_t manager_counter = 0x800B'D420u;
inline constexpr uint32_t inserted_mask = 0x800B'D424u;
inline constexpr uint32_t answer_mask = 0x800B'D428u;
inline constexpr uint32_t manager_enabled = 0x800D'4B40u;
inline constexpr uint32_t rumble_mask = 0x800D'4E75u;
inline constexpr uint32_t rumble_state = 0x800D'50F0u;        // u16 per player
inline constexpr uint32_t rumble_bytes[3] = {0x800D'50ECu, 0x800D'50E8u, 0x800D'50C8u};
inline constexpr uint32_t controller_status = 0x8002'3030u;   // 4 bytes per controller
inline constexpr uint32_t status_request = 0x8002'3060u;
inline constexpr uint32_t init_failed = 0x8002'3061u;
inline constexpr uint32_t pak_queue = 0x800D'2928u;
inline constexpr uint32_t note_name = 0x800B'D40Cu;           // 16 bytes
inline constexpr uint32_t note_extension = 0x800B'D41Cu;      // 4 bytes
inline constexpr uint32_t company_code = 0x374B;
inline constexpr uint32_t game_code = 0x4E51'3445u;           // "NQ4E"

} // namespace gamecode::save_data
