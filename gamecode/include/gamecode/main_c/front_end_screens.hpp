#pragma once
// Small services of the front end and the race screens: the table of screen object slots and
// the framed boxes built in it, a second player joining with START, the per-controller input
// flags, the two unlock flags worked out from the progress words, and the race options: the
// 27-byte options record copied into the race globals, and the options screen that shows and
// switches eleven of them.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Screen object slots, framed boxes, joining, flags.
GAMECODE_ROUTINE(screen_slots_release_80093A84);   // a0 low byte: release kept slots too
// a0, a1 and a2, a3 opposite corners; sp+16 alpha, sp+20 and sp+24 object words, sp+28 id.
GAMECODE_ROUTINE(hud_frame_box_create_80093B38);
GAMECODE_ROUTINE(controller_flag_set_80093DC0);    // a0 controller (-1 all), a1 value
GAMECODE_ROUTINE(second_player_join_80093E08);
GAMECODE_ROUTINE(menu_value_zero_80094A38);        // -> v0 0
GAMECODE_ROUTINE(unlock_flags_refresh_80094F1C);

// Race options and their screen.
GAMECODE_ROUTINE(options_row_draw_80093FF8);       // s0 row, s2 y word, s4 label, s5 x, s6 value
GAMECODE_ROUTINE(options_screen_draw_80094180);    // -> v0 1
GAMECODE_ROUTINE(race_options_apply_80094698);
GAMECODE_ROUTINE(options_screen_step_80099708);    // a0 low byte: run this frame (0: leave)

namespace gamecode::screen_slots {
// 20 slots of 32 bytes; a framed box is one slot whose five objects make its frame and fill.
inline constexpr uint32_t table = 0x802F'A000u;
inline constexpr uint32_t size = 32;
inline constexpr uint32_t count = 20;
constexpr uint32_t address(uint32_t slot) { return table + size * slot; }
inline constexpr uint32_t in_use = 0x00;       // u8
inline constexpr uint32_t keep = 0x01;         // u8: survives a release of unkept slots (a box's id)
inline constexpr uint32_t fill_colour = 0x02;  // RGB + alpha
inline constexpr uint32_t frame_colour = 0x06; // RGB + alpha
inline constexpr uint32_t objects = 0x0C;      // u32 x 5: top, left, fill, right, bottom
inline constexpr uint32_t object_count = 5;
inline constexpr uint8_t frame_grey = 140;
} // namespace gamecode::screen_slots

namespace gamecode::front_end {
// Player slot records (40 bytes) and the controllers' input.
inline constexpr uint32_t player_slots = 0x800C'2140u;
inline constexpr uint32_t player_slot_size = 40;
inline constexpr uint32_t slot_car = 0x00, slot_controller = 0x01;    // u8; controller 5 = none
inline constexpr uint32_t slot_pressed = 0x02, slot_held = 0x04, slot_repeated = 0x06;  // u16
inline constexpr uint32_t slot_pairs = 0x08;                          // 2 x 2 bytes
inline constexpr uint8_t no_controller = 5;
inline constexpr uint32_t pressed = 0x8010'C458u, held = 0x8010'C208u, repeated = 0x8010'C478u;  // u16 per controller
inline constexpr uint32_t byte_pairs_a = 0x8010'C3C8u, byte_pairs_b = 0x8010'C138u;            // 2 bytes per controller
inline constexpr uint32_t controller_flags = 0x8012'5AC4u;           // u8 per controller
inline constexpr uint32_t slot_count = 0x8010'C3E2u;                 // s16
inline constexpr uint32_t view_count = 0x8010'C3ECu;                 // s16
inline constexpr uint32_t joined_controller = 0x800B'F315u;          // u8
inline constexpr uint32_t race_cars = 0x800F'5470u;
inline constexpr uint32_t race_car_size = 2076;
inline constexpr uint16_t start_button = 0x1000;
inline constexpr uint32_t join_sound = 63;

// Unlock flags and the progress words they come from.
inline constexpr uint32_t unlock_flag_a = 0x800E'7D19u, unlock_flag_b = 0x800E'7D50u;  // u8
inline constexpr uint32_t progress_words = 0x800C'20D8u;             // u16 x 3
inline constexpr uint32_t progress_records = 0x800C'1DDEu;           // u16 at +10 of 32-byte records
inline constexpr uint32_t progress_records_b = 0x800C'1F5Eu;         // the same 12 records on
// Profiles are found through the save buffers' layout (save_data.hpp).
inline constexpr uint32_t profile_unlock_words = 0x4B4;              // u16 x 3
inline constexpr uint32_t profile_records = 0x1FA, profile_records_b = 0x35A;  // u16 per 32-byte record
inline constexpr uint32_t unlock_groups = 9;
} // namespace gamecode::front_end

namespace gamecode::race_options {
// The 27 option bytes O[0..26] (signed), mirrored in every save header.
inline constexpr uint32_t record = 0x800D'5760u;
inline constexpr uint32_t option_count = 27;
constexpr uint32_t option(uint32_t k) { return record + k; }

inline constexpr uint32_t race_mode = 0x8010'C3E8u;       // s32 M: 1 circuit race, 2 and 3 some forced off
inline constexpr uint32_t game_mode = 0x8010'C0D0u;       // s32 G
inline constexpr uint32_t screen_word = 0x800E'7BB4u;     // s32, 18 with G = 0 keeps the track rule
inline constexpr uint32_t track_number = 0x8010'C3F0u;    // u8 T
inline constexpr uint32_t fixed_settings = 0x800F'AE6Cu;  // u8
inline constexpr uint32_t circuit_race = 0x800D'3DF0u;    // s8 r
inline constexpr uint32_t circuit_settings = 0x800D'3A60u;  // 4 bytes per circuit race
inline constexpr uint32_t circuit_record = 0x800D'3E40u;  // u32 address
inline constexpr uint32_t text_set_index = 0x800C'4618u;  // s32 L

// Screen strings (words holding string addresses).
inline constexpr uint32_t titles = 0x800C'4BCCu;          // + 4 L
inline constexpr uint32_t first_row_values = 0x800C'4A9Cu;  // + 8 L + 4 v
inline constexpr uint32_t row_values = 0x800C'4A90u;      // + 8 L + 4 v
inline constexpr uint32_t first_row_label = 0x800C'C28Cu; // the string itself
inline constexpr uint32_t row_labels = 0x800C'4AD0u;      // + 4 k + 4 L, rows 1..8
inline constexpr uint32_t row9_labels = 0x800C'4AF4u, row10_labels = 0x800C'4AFCu;  // + 4 L
inline constexpr uint32_t value_widths = 0x800D'5730u;    // s16 per row
inline constexpr uint32_t selected_row = 0x800C'40B0u;    // s32
inline constexpr uint32_t measuring = 0x800D'5704u;       // u8
inline constexpr uint32_t row_count = 11;
inline constexpr int32_t first_row_y = 57, row_step = 12;
// The option byte each row shows and switches.
inline constexpr uint8_t row_options[row_count] = {18, 2, 3, 4, 5, 6, 7, 8, 9, 16, 24};

// The screen's state.
inline constexpr uint32_t built = 0x800C'4244u;           // u8
inline constexpr uint32_t preview_list = 0x800C'4248u;    // u32 object list, 0 none
inline constexpr uint32_t screen_list = 0x800C'424Cu;     // u32 object list, 0 none
inline constexpr uint32_t preview_descriptors = 0x800C'40B4u, screen_descriptors = 0x800C'417Cu;
inline constexpr uint32_t buttons_pressed = 0x8011'962Au;   // u16
inline constexpr uint32_t buttons_repeating = 0x8012'5A68u; // u16
inline constexpr uint32_t screen_depth = 0x8002'3066u;    // s16
inline constexpr uint32_t screen_stack = 0x8002'3068u;    // s16 per depth
inline constexpr uint32_t current_screen = 0x8002'3064u;  // s16
inline constexpr uint32_t left_screen_word = 5;           // into screen_word when the screen is left
inline constexpr uint16_t button_b = 0x4000, button_start = 0x1000, button_up = 0x0800, button_down = 0x0400,
                          buttons_left_right = 0x0300, buttons_direction = 0x0F00;
} // namespace gamecode::race_options
