#pragma once
// The car build records of a car slot for fixtures: the car model record (the instance ids of
// the car's parts), the car choice record (car id, paint, mode) and the car texture set record
// with its entry of the texture buffer pool.
//
//   InstanceTree tree(mem);
//   CarModelInstances parts = add_car_instances(tree, 3, /*first_model=*/0x400, /*race=*/false);
//   write_car_model_record(mem, 3, parts);
//   write_car_choice(mem, 3, {.car_id = 7});
//   uint32_t buffers = give_car_texture_set(mem, 3, /*pool_entry=*/1);
#include <array>
#include <cstdint>

#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

namespace gamecode::testing {

// The instance id of every word of a car model record; -1 (none) unless set.
struct CarModelInstances {
    static constexpr int16_t none = -1;
    int16_t root = none;
    std::array<int16_t, 4> upper_parts = filled<4>();       // parts 31, 33, 35, 37
    int16_t effect = none;
    std::array<int16_t, 4> wheels = filled<4>();
    std::array<int16_t, 15> odd_parts = filled<15>();       // parts 1, 3, ..., 29
    std::array<int16_t, 48> effect_instances = filled<48>();
    std::array<int16_t, 3> extra_parts = filled<3>();
    uint8_t built_byte = 0;

    template <std::size_t N>
    static constexpr std::array<int16_t, N> filled() {
        std::array<int16_t, N> a{};
        a.fill(none);
        return a;
    }
};

// Each id as its sign-extended word.
void write_car_model_record(GameMemory& mem, uint32_t car, const CarModelInstances& parts);
CarModelInstances read_car_model_record(const GameMemory& mem, uint32_t car);

// The instances of a car as the build links them: the root (flags 0x6018, a new transform), the
// four upper parts, the four wheels and the fifteen odd parts, all children of the root, models
// first_model + 0, 1, 2, ... in that order. Outside a race the parts share the identity transform
// 0x800CA27C and get flag 0x80 added (wheels take car transforms of their own); in a race every
// part gets a new transform.
CarModelInstances add_car_instances(InstanceTree& tree, GameMemory& mem, int16_t first_model, bool race);

struct CarChoice {
    uint8_t car_id = 0;
    std::array<uint8_t, 4> paint{};
    uint8_t mode = 0;
};
void write_car_choice(GameMemory& mem, uint32_t car, const CarChoice& choice);

// Takes pool entry `pool_entry` (marked in use, given a 24 x 2048-byte buffer from the fixture
// heap) for car `car`: the texture set record points at the entry and at the 24 decal textures
// in its buffer. Returns the buffer.
uint32_t give_car_texture_set(GameMemory& mem, uint32_t car, uint32_t pool_entry);

} // namespace gamecode::testing
