#pragma once
// Model instances and their transforms for fixtures: records laid out as the race core's
// creation leaves them (scale 1.0, every link -1, the override words clear), linked into trees
// and root lists, with `instance_count` and its peak kept up to date.
//
//   InstanceTree tree(mem);
//   int16_t car = tree.add(12);                   // a root instance of model 12, new identity transform
//   int16_t wheel = tree.add_child(car, 13);      // the last child of `car`
//   tree.add_root(0, car);                        // root list 0
//   mem.u32(instance_record::address(wheel))      // its flags
#include <array>
#include <cstdint>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing {

using Matrix3 = std::array<float, 9>;
using Vector3 = std::array<float, 3>;
inline constexpr Matrix3 identity_matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};

// A 48-byte transform record from the fixture heap.
uint32_t new_transform(GameMemory& mem, const Matrix3& matrix = identity_matrix, const Vector3& position = {});

class InstanceTree {
public:
    // Starts from `instance_count` as game memory holds it; when that is 0 (a fresh table) both
    // root lists are made empty.
    explicit InstanceTree(GameMemory& mem);

    // A new record at `instance_count`, which grows by one. A transform of 0 takes a new identity
    // transform from the fixture heap.
    int16_t add(int16_t model, uint32_t flags = 0, uint32_t transform = 0);
    // The same, linked as the last child of `parent` (its first child, or the end of that chain).
    int16_t add_child(int16_t parent, int16_t model, uint32_t flags = 0, uint32_t transform = 0);
    // Appends `instance` to root list 0 (linked through next_sibling) or 1 (next_in_second_list).
    void add_root(int list, int16_t instance);

    uint32_t record(int16_t instance) const { return instance_record::address(instance); }
    uint32_t transform(int16_t instance) const;

private:
    GameMemory& mem_;
};

} // namespace gamecode::testing
