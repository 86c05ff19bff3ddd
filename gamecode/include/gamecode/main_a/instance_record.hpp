#pragma once
// Model instances: the 56-byte instance records from 0x80400000, the 48-byte transform records
// they point to, the two root lists and the mark bits the tree draw reads per view.
//
// Matrix convention of every Part that uses these matrices: nine floats row by row, the rows
// being the local x axis, the local y axis (up) and the local z axis (forward) in world terms; a
// row vector is multiplied on the left (out[i] = v0 m[i] + v1 m[3 + i] + v2 m[6 + i]), so a local
// point p lands at p M + position.
//
// Offsets only, through the game-memory accessors.
#include <cstdint>

namespace gamecode::instance_record {

inline constexpr uint32_t table = 0x8040'0000u;          // instance_table
inline constexpr uint32_t size = 56;
inline constexpr uint32_t native_limit = 2340;           // the program's natives take 0..2339
constexpr uint32_t address(int32_t index) { return table + size * uint32_t(index); }
inline constexpr int16_t none = -1;

inline constexpr uint32_t flags = 0x00;                  // u32: mark and draw bits
inline constexpr uint32_t transform = 0x04;              // u32: the transform record
inline constexpr uint32_t scale = 0x08;                  // f32, 1.0 at creation
inline constexpr uint32_t model = 0x0C;                  // s16, -1 marks a free record
inline constexpr uint32_t first_child = 0x0E;            // s16
inline constexpr uint32_t next_sibling = 0x10;           // s16, also the link of root list 0
inline constexpr uint32_t next_in_second_list = 0x12;    // s16, the link of root list 1
inline constexpr uint32_t lod_images = 0x14;             // u32[4]: image overrides, levels 0..3
inline constexpr uint32_t lod_image_count = 4;
inline constexpr uint32_t texture_rect = 0x24;           // u32
inline constexpr uint32_t tile_rect = 0x28;              // u32
inline constexpr uint32_t palette_record = 0x2C;         // u32
inline constexpr uint32_t prim_color = 0x30;             // u32: bytes R, G, B, A
inline constexpr uint32_t env_color = 0x34;              // u32: bytes R, G, B, A

// Mark bits of `flags`: a set mark hides the instance in that view.
inline constexpr uint32_t mark_view0 = 0x100;
inline constexpr uint32_t mark_view1 = 0x200;
inline constexpr uint32_t mark_all_views = 0x400;        // the tree draw skips the instance
inline constexpr uint32_t mark_view3 = 0x800;            // also read as drawn without lighting
inline constexpr uint32_t mark_view2 = 0x20000;
inline constexpr uint32_t mark_shift = 8;                // a view mask m marks m << 8 (after the hook)

// Globals.
inline constexpr uint32_t instance_count = 0x800F'AE58u;       // s32: highest used index + 1
inline constexpr uint32_t instance_count_peak = 0x800F'AE74u;  // s32
inline constexpr uint32_t root_lists = 0x8024'06B0u;           // s16[2]: first of root list 0 and 1

} // namespace gamecode::instance_record

namespace gamecode::transform_record {
inline constexpr uint32_t size = 48;
inline constexpr uint32_t matrix = 0x00;                 // f32[9], row-major
inline constexpr uint32_t position = 0x24;               // f32[3]
} // namespace gamecode::transform_record
