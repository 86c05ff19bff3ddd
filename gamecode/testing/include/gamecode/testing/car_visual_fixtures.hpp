#pragma once
// The per-car visual steps for fixtures: stand-ins for the game data they read (part model rows,
// model and texture id tables, wheel textures and scales, damage masks, cameras, marker corners,
// light palettes), and a race car's instances, shadow and marker polygons and its 18 player-record
// effect slots registered as the race core does.
//
//   CarVisualData data = write_car_visual_data(mem);
//   Car car = write_car(mem, 0, {.player = true});
//   InstanceTree tree(mem);
//   CarVisuals visuals = add_car_visuals(mem, tree, 0);
//   // each frame, the race core's slot runner: for each slot k with a callback,
//   //   routine(slot_address(0, k), 1)
//
// The values are chosen for tests, not the game's data.
#include <array>
#include <cstdint>

#include "gamecode/main_a/car_visuals.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/testing/car_build_fixtures.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

namespace gamecode::testing {

namespace car_visual_data {
// Damage zone k: bits 16 + 2 k and 17 + 2 k of the player's state bits.
constexpr uint32_t damage_mask(uint32_t k) { return 3u << (16 + 2 * k); }
constexpr uint32_t damage_bits(uint32_t k, uint32_t level) { return level << (16 + 2 * k); }
// Tables by number.
constexpr int16_t part_model(uint32_t row, uint32_t column) { return int16_t(2000 + 40 * row + column); }
constexpr int16_t model_id(uint32_t number) { return int16_t(10000 + number); }         // numbers below 2048
constexpr int16_t texture_id(uint32_t number) { return int16_t(1u << 10 | number); }    // bank 1, numbers below 64
// Texture numbers stay below 32: the game's texture address table ends where the cameras begin.
constexpr uint8_t wheel_texture(uint32_t row) { return uint8_t(2 + row); }              // any car model
constexpr uint8_t fast_wheel_texture(uint32_t texture) { return uint8_t(texture + 16); }
constexpr uint32_t texture_address(uint32_t texture) { return 0xB000'0000u | texture; }  // a tag, never read
constexpr int16_t animation_model(uint32_t frame) { return int16_t(3000 + frame); }
inline constexpr int16_t substitute_model_id = 1999;
inline constexpr float animation_interval = 1.0f / 30;
inline constexpr float shadow_lift_factor = 0.1f;
inline constexpr double model17_lift = 0.5;
inline constexpr float bump_limit = 0.25f, bump_factor = 0.01f, shake_factor = 0.001f;
inline constexpr double fast_spin_step = 0.5;
inline constexpr float side_offset = 0.5f;                 // both side sprites
inline constexpr uint16_t normal_light(uint32_t k) { return uint16_t(0x0842 + k); }
inline constexpr uint32_t shadow_rgb = 0x2020'2000u;
inline constexpr std::array<float, 5> paint_constants{1.0f, 0.0f, 1.0f, 651.8986f, 651.8986f};  // K53C..K54C
inline constexpr std::array<uint32_t, 5> paint_colours{0x1010'10FFu, 0x2020'20FFu, 0x3030'30FFu, 0x4040'40FFu, 0x5050'50FFu};
inline constexpr int8_t scroll_speed = 2;
// Cameras: view v stands at camera_position[v] with an identity matrix.
inline constexpr std::array<std::array<float, 3>, 2> camera_position{{{0, 10, -40}, {30, 10, 0}}};
inline constexpr std::array<std::array<float, 3>, 4> marker_corners{{{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}}};
} // namespace car_visual_data

struct CarVisualData {
    uint32_t texture_images;                  // bank 1's records: texture id (1 << 10 | n) at + 32 n
    std::array<uint32_t, 8> light_palettes;   // the palette of car c's colour record
};
CarVisualData write_car_visual_data(GameMemory& mem);

struct CarVisuals {
    CarModelInstances parts;   // with the effect instance (+0x14) and the three sprites (+0x128..)
    uint32_t shadow;           // polygon records
    uint32_t marker;
};
// The slot k of car c's player record.
constexpr uint32_t slot_address(uint32_t car, uint32_t k) { return player_record::address(car) + player_record::effect_slot(k); }

// Car `car`'s instances as a race builds them (models 100 + 50 car on), its model record, two
// polygon records and its 18 slots: 0 the frame animation (+0x14), 1 the brake lights, 2..4 the
// sprites (second side, first side, centre), 5..8 the wheels, 9 the shadow, 10 the marker, 11..15
// the first-set panels, 16 the paint parts, 17 the body; wheel and animation slots start at
// `clock`, and the panel, paint and body instances are shown.
CarVisuals add_car_visuals(GameMemory& mem, InstanceTree& tree, uint32_t car, float clock = 0.0f);

} // namespace gamecode::testing
