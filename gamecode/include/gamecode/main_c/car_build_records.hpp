#pragma once
// The per-slot records of a car's build: which instances make up the car (car model record),
// which car and paint were chosen (car choice record) and which texture buffers hold its painted
// decals (car texture set record, with the shared texture buffer pool). Slot c is the car's index
// in the race (0..7) or, in the front end, a preview slot.
//
// Offsets only, through the game-memory accessors.
#include <cstdint>

namespace gamecode::car_build {

// Nonzero: the car loops handle car 0 only; zero: cars 0..7.
inline constexpr uint32_t single_car_flag = 0x800C'17DCu;  // u8

} // namespace gamecode::car_build

// 308 bytes per car from 0x8017E440. Each word holds an instance id in its low 16 bits (signed,
// -1 none); the halfwords at +2 and +6 are the low halves of the first two words. Every part but
// the root and the effect instances has the root as parent.
namespace gamecode::car_model_record {

inline constexpr uint32_t base = 0x8017'E440u;
inline constexpr uint32_t size = 308;
constexpr uint32_t address(uint32_t car) { return base + size * car; }

inline constexpr uint32_t root = 0x00;             // part 0, car transform 0, flags 0x6018
inline constexpr uint32_t upper_parts = 0x04;      // parts 31, 33, 35, 37 (+4 each)
inline constexpr uint32_t upper_part_count = 4;
inline constexpr uint32_t effect = 0x14;           // effect model 0x80178D6C (race only)
inline constexpr uint32_t wheels = 0x18;           // wheels 1..4: model 0x8010D1E8, car transforms 1..4
inline constexpr uint32_t wheel_count = 4;
inline constexpr uint32_t odd_parts = 0x28;        // parts 1, 3, ..., 29 (+4 each)
inline constexpr uint32_t odd_part_count = 15;
inline constexpr uint32_t effect_instances = 0x64; // 48 instances of model 0x80178D8C (race only)
inline constexpr uint32_t effect_instance_count = 48;
inline constexpr uint32_t built_byte = 0x124;      // u8, cleared by race_cars_load
inline constexpr uint32_t extra_parts = 0x128;     // extra parts 5, 6, 7: model 0x8010D20A or -1
inline constexpr uint32_t extra_part_count = 3;

// Halfwords naming the two instances the car colour setters address.
inline constexpr uint32_t root_instance_half = 0x02;
inline constexpr uint32_t first_upper_instance_half = 0x06;

// Flags and transforms the build gives its parts.
inline constexpr uint32_t root_flags = 0x6018;
inline constexpr uint32_t first_upper_flags = 0x6000;
inline constexpr uint32_t effect_flags = 0x300;
inline constexpr uint32_t effect_instance_flags = 0x10300;
inline constexpr uint32_t identity_part_flag = 0x80;   // added to a part built on the shared identity
inline constexpr uint32_t identity_transform = 0x800C'A27Cu;
inline constexpr uint32_t effect_model = 0x8017'8D6Cu;
inline constexpr uint32_t effect_instance_model = 0x8017'8D8Cu;
inline constexpr uint32_t wheel_model = 0x8010'D1E8u;
inline constexpr uint32_t extra_part_model = 0x8010'D20Au;

} // namespace gamecode::car_model_record

// 9 bytes per car from 0x800D9C10 (not aligned).
namespace gamecode::car_choice_record {

inline constexpr uint32_t base = 0x800D'9C10u;
inline constexpr uint32_t size = 9;
constexpr uint32_t address(uint32_t car) { return base + size * car; }

inline constexpr uint32_t car_id = 0x01;           // u8, the car id of the per-car tables
inline constexpr uint32_t paint = 0x02;            // 4 bytes, the paint choice
inline constexpr uint32_t paint_size = 4;
inline constexpr uint32_t mode = 0x08;             // u8
inline constexpr uint8_t alternative_rim_mode = 8; // alternative rim row and a paint-coloured shadow batch

} // namespace gamecode::car_choice_record

// 124 bytes per car from 0x80190770, and the pool of six texture buffers it takes one from.
namespace gamecode::car_texture_set_record {

inline constexpr uint32_t base = 0x8019'0770u;
inline constexpr uint32_t size = 124;
constexpr uint32_t address(uint32_t car) { return base + size * car; }

inline constexpr uint32_t pool_entry = 0x08;       // u32: address of the pool entry in use
inline constexpr uint32_t decal_buffers = 0x0C;    // u32[24]: address of decal texture buffer i
inline constexpr uint32_t decal_count = 24;

inline constexpr uint32_t pool = 0x8011'7498u;     // 6 entries of 12 bytes
inline constexpr uint32_t pool_entry_size = 12;
inline constexpr uint32_t pool_entry_count = 6;
inline constexpr uint32_t pool_in_use = 0x00;      // u8
inline constexpr uint32_t pool_buffer = 0x04;      // u32: 24 textures of 2048 bytes
inline constexpr uint32_t decal_texture_size = 2048;
constexpr uint32_t pool_entry_address(uint32_t i) { return pool + pool_entry_size * i; }

} // namespace gamecode::car_texture_set_record

// Model ids and texture handles: bank << 10 | entry.
namespace gamecode::bank_handle {
inline constexpr uint32_t bank_shift = 10;
inline constexpr uint32_t entry_mask = 0x3FF;
constexpr uint16_t make(uint32_t bank, uint32_t entry) { return uint16_t(bank << bank_shift | (entry & entry_mask)); }
// The texture records of the banks: 32 bytes each at (word 0x80119220 + 8 bank) + 32 entry.
inline constexpr uint32_t texture_bank_table = 0x8011'9220u;
inline constexpr uint32_t texture_record_size = 32;
} // namespace gamecode::bank_handle
