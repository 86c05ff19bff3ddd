#pragma once
// The front end's cars: the car select's preview cars, each stepped once a frame from its bank
// request to built, painted, placed, shown, hidden and thrown away; and the icon of a player's
// car, drawn in car slot 0 through camera 0 and view 0 into an off-screen frame whose top-left
// 32 x 20 pixels become the icon's texels.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 preview n, a1 scale row, a2 and a3 paint colours; sp+16 and sp+20 paint arguments 3 and 4,
// sp+24 position, sp+28 orientation, sp+32 hide request.
GAMECODE_ROUTINE(car_preview_update_8008813C);
// a0 car id, a1 bank directory, a2 and a3 paint colours; sp+16 and sp+20 paint arguments 3 and 4.
GAMECODE_ROUTINE(car_icon_model_build_80089738);
// a0 player, a1 car id, a2 and a3 paint colours; sp+16 and sp+20 paint arguments 3 and 4. Reached
// through game data only.
GAMECODE_ROUTINE(car_icon_render_80089C98);

namespace gamecode::car_previews {

// Preview n: 0..120 the first set (root mask 2), 121..241 the second (mask 1); car id n mod 121.
inline constexpr uint32_t ids_per_set = 121;
// Fields of the car texture set record (124 bytes at 0x80190770 + 124 n) that the steps keep.
inline constexpr uint32_t built = 0x00, hidden = 0x01, parts_attached = 0x02, bank_loaded = 0x03,
                          bank_requested = 0x04;                              // u8
inline constexpr uint32_t painted = 0x6C;      // s8 x 4: colours 1 and 2, paint arguments 3 and 4
inline constexpr uint32_t rim = 0x70;          // s32, -1 none
inline constexpr uint32_t front_scale = 0x74, rear_scale = 0x78;              // f32, -1.0 none

inline constexpr uint32_t height_stretch = 0x8010'C43Cu;       // s8: 0 none, else a factor index
inline constexpr uint32_t height_factors = 0x800B'FC80u;       // f32 per index
inline constexpr uint32_t alternate_parts = 0x8017'C9C0u;      // 28 bytes per car, callback at +0x18
inline constexpr uint32_t alternate_part_size = 28, alternate_callback = 0x18;
inline constexpr uint32_t single_view_preview = 0x8011'8D50u;  // s16, -1 none
inline constexpr uint32_t single_view_car_id = 0x8011'8FBCu;   // s16
inline constexpr uint32_t slot_count = 0x8010'C3E2u;           // s16
inline constexpr uint32_t shrunk_car_id = 20;                  // drawn at 0.85 of its size

// The icon.
inline constexpr uint32_t bank_count = 0x800D'5788u;           // u8
inline constexpr uint32_t transform_counter = 0x8011'1878u;    // s32
inline constexpr uint32_t arena_low = 0x8010'C438u;
inline constexpr uint32_t view_record0 = 0x8024'01F0u;
inline constexpr uint32_t view_record_size = 84;
inline constexpr uint32_t view_save = 0x8010'BBF0u;
inline constexpr uint32_t icon_rectangle = 0x8011'0048u;       // s16 x0, y0, x1, y1
inline constexpr uint32_t icon_viewport = 0x800C'6220u;
inline constexpr uint32_t icon_name_format = 0x800C'F12Cu;
inline constexpr uint32_t camera0 = 0x800E'79D0u;              // orientation +0x00, position +0x24
inline constexpr uint32_t frame_row_bytes = 640;               // 320 16-bit pixels
inline constexpr uint32_t icon_width = 32, icon_height = 20;
inline constexpr uint32_t icon_texels = 0x18;                  // u32 in the icon's texture record
inline constexpr uint32_t part_colour_a = 0x800C'5620u, part_colour_b = 0x800C'5628u;

} // namespace gamecode::car_previews
