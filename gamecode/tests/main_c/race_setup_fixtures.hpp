#pragma once
// Car tables and a car type data block for the handling set-up, in round figures a test can
// reason about (not the game's data): one car id whose row 0 and one player row differ in every
// nine-row table the set-up reads.
#include <cstdint>
#include <utility>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing::race_setup {

inline constexpr uint32_t car_tables = 0x8020'0000u;
inline constexpr uint32_t ids_per_row = 121;

inline uint32_t table_entry(uint32_t offset, uint32_t entry_size, uint32_t row, uint32_t id) {
    return car_tables + offset + entry_size * (ids_per_row * row + id);
}

struct HandlingRow {
    float weight_setting;   // table +0x0DD8
    int8_t car_class;       // +0x5210
    int8_t yaw_setting;     // +0x4DC8
    int8_t rim;             // +0x5658
    int8_t drive_split;     // +0x4980
    int8_t curve;           // +0x4538
};

struct HandlingSpec {
    uint32_t id = 5;
    uint32_t player_row = 3;   // the row of car number 2 driven by a player
    HandlingRow row0{1.0f, 9, 0, 4, 3, 1};
    HandlingRow player{1.5f, 10, -1, 7, 2, 2};
    float base_weight = 100, mass_scale = 2, setting_weight = 10, cheat_divisor = 1000;
    float gravity = 32;
    float class_base_a = 1, class_base_b = 2;
    float offset_a[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, -3};
    float offset_b[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    float axle_front = 6, axle_rear = 6, half_track = 3, height = 1;
    float wheel_radius = 2;
};

struct Handling {
    uint32_t car_type_data;   // the 236-byte block the car's type names
    uint32_t wheel_params[4];
};

// Fills the tables and constants of `spec`'s car id; car type 2 with its wheel body points
// (+-2, -1, 4) in front and (+-2, -1, -5) behind, whose z values are the axle positions the set-up
// reads (wheelbase 9); every wheel's parameters (radius, 0, 0, q 20, p 1.5, 0.8).
inline Handling write_handling(GameMemory& mem, const HandlingSpec& spec = {}) {
    Handling h{};
    const uint32_t id = spec.id;
    mem.put_u8(table_entry(0x05B8, 1, 0, id), 2);
    h.car_type_data = mem.alloc(236);
    mem.put_u32(0x8021'9200u + 8, h.car_type_data);
    mem.put_floats(h.car_type_data + 0x50, {2.0f, 3.0f});
    for (uint32_t w = 0; w < 4; ++w) {
        h.wheel_params[w] = mem.new_floats({spec.wheel_radius, 0, 0, 20, 1.5f, 0.8f});
        mem.put_u32(h.car_type_data + 0x68 + 4 * w, h.wheel_params[w]);
    }
    for (uint32_t w = 0; w < 4; ++w) mem.put_floats(h.car_type_data + 0x7C + 12 * w, {w & 1 ? 2.0f : -2.0f, -1.0f, w < 2 ? 4.0f : -5.0f});

    mem.put_f32(table_entry(0x0000, 4, 0, id), spec.class_base_a);
    mem.put_f32(table_entry(0x01E8, 4, 0, id), spec.class_base_b);
    mem.put_f32(table_entry(0x0638, 4, 0, id), 0.5f);
    mem.put_f32(table_entry(0x0820, 4, 0, id), spec.base_weight);
    mem.put_f32(table_entry(0x0A08, 4, 0, id), 7);
    mem.put_f32(table_entry(0x0BF0, 4, 0, id), 11);
    for (auto [row, r] : {std::pair{0u, spec.row0}, std::pair{spec.player_row, spec.player}}) {
        mem.put_f32(table_entry(0x0DD8, 4, row, id), r.weight_setting);
        mem.put_u8(table_entry(0x5210, 1, row, id), uint8_t(r.car_class));
        mem.put_u8(table_entry(0x4DC8, 1, row, id), uint8_t(r.yaw_setting));
        mem.put_u8(table_entry(0x5658, 1, row, id), uint8_t(r.rim));
        mem.put_u8(table_entry(0x4980, 1, row, id), uint8_t(r.drive_split));
        mem.put_u8(table_entry(0x4538, 1, row, id), uint8_t(r.curve));
    }
    for (uint32_t k = 0; k < 11; ++k) {
        mem.put_f32(0x800C'0DF0u + 4 * k, spec.offset_a[k]);
        mem.put_f32(0x800C'0E1Cu + 4 * k, spec.offset_b[k]);
    }
    for (uint32_t k = 0; k < 4; ++k) mem.put_u32(0x800C'0CC0u + 4 * k, 0x8070'0000u + k);
    mem.put_f32(0x8011'0018u, spec.gravity);
    mem.put_f32(0x800C'0FE0u, spec.mass_scale);
    mem.put_f32(0x800C'FBCCu, spec.setting_weight);
    mem.put_f32(0x800C'FBD0u, spec.cheat_divisor);
    mem.put_floats(0x800C'FBB8u, {0.5f, 1.0f, 2.0f, 3.0f, 4.0f});
    mem.put_f32(0x800C'FBD4u, 100);
    mem.put_floats(0x800C'FBD8u, {1.0f / 60, 1.25f, 9.0f, 1.5f});   // step time, reset scale, force, super speed
    mem.put_floats(0x8021'A000u + 16 * id, {spec.axle_front, spec.axle_rear, spec.half_track, spec.height});
    mem.put_floats(0x800C'A27Cu, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    return h;
}

} // namespace gamecode::testing::race_setup
