#pragma once
// Effect slots and track props for fixtures: a pool of free slots linked as the race set-up
// leaves it, readers of a slot list, and prop records with their node lists.
//
//   std::vector<uint32_t> pool = write_effect_pool(mem, 4);   // free list 0 -> 1 -> 2 -> 3
//   uint32_t prop = new_prop(mem, {.instance = lamp, .step = 0x8005EC14, .first_model = 1814});
//   set_node_props(mem, nodes, 7, {prop, other});             // node 7's list
//   slot_list(mem, mem.u32(effect_pool::active_list))         // the active slots, head first
//   write_marking_frame(mem, 0, frame, 10.0f);                // car 0 driving on, wheel 0 marking
#include <cstdint>
#include <vector>

#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/track_props.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

namespace gamecode::testing {

// n cleared slots from the fixture heap on the free list in order, the active list empty and both
// counts 0.
std::vector<uint32_t> write_effect_pool(GameMemory& mem, uint32_t n);
// The slots of a list from `head`, following next_slot (at most 64, so a cycle shows as 64).
std::vector<uint32_t> slot_list(const GameMemory& mem, uint32_t head);

struct PropSpec {
    int16_t instance = -1;
    Matrix3 matrix = identity_matrix;
    Vector3 position{};
    Vector3 velocity{};
    Vector3 turn{};
    uint32_t trigger = 0;
    uint32_t step = 0;
    bool armed = true;
    int16_t first_model = 0;
    int16_t current_model = 0;
    int16_t frame_count = 0;   // or steps left
    int16_t node = 0;          // or item state
    int16_t item_number = 0;
};
// A prop record (0x6C bytes) from the fixture heap.
uint32_t new_prop(GameMemory& mem, const PropSpec& spec);
// Node `node` of the 52-byte node records at `nodes` heads a list of `props` (linked in order).
void set_node_props(GameMemory& mem, uint32_t nodes, uint32_t node, const std::vector<uint32_t>& props);

// Frame `frame` of car `car` driving straight along z, 0.5 a frame at 30 frames a second from the
// game clock `start`: the clock, the car at (0, 2, z), its wheels' contact points on the ground
// (x -2 and 2; z + 4 for wheels 0 and 1, z - 5 for 2 and 3) over surface 0, and only wheel 0's mark
// bit (0x4 of the state bits) set, for the first 30 frames.
void write_marking_frame(GameMemory& mem, uint32_t car, int frame, float start);

} // namespace gamecode::testing
