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
#include <string>
#include <vector>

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

// --- Model banks --------------------------------------------------------------------------------
// A node record's entry as the model loader leaves it: an image handle, its flags (bit 0
// textured, bit 1 reload the default palette after drawing, bit 2 primitive colour, bit 15 the
// handle is valid), the level-of-detail distance limit (0: none) and the display list.
struct NodeEntry {
    int16_t value = 0;
    uint16_t flags = 0;
    float limit = 0;
    uint32_t display_list = 0;
};
// 52-byte node records (count, then four entries; unused entries stay zero) at a fresh address,
// entered in the node bank table as bank `bank`. Returns the records' address.
uint32_t write_node_bank(GameMemory& mem, uint32_t bank, const std::vector<std::vector<NodeEntry>>& nodes);

// 24-byte model entries of the model name banks (name, value at 0x10, 1-based callback number at
// 0x14, 0 none) at a fresh address, entered as bank `bank` with its count; the bank count byte is
// raised to bank + 1 when lower. Names go in the order given (the game's banks are sorted).
struct ModelEntry {
    std::string name;
    float value = 0;
    int16_t callback = 0;
};
uint32_t write_model_names(GameMemory& mem, uint32_t bank, const std::vector<ModelEntry>& models);

// --- Views ------------------------------------------------------------------------------------------
// A view record as a scene's set-up leaves it for drawing: an orthographic projection over the
// given size and centre, near 2.5 and far 2000, a viewport template of that size and a scissor
// rectangle (both fresh), fog from `fog_near` to `fog_far` in `fog_color`.
struct ViewSpec {
    float width = 320, height = 240, center_x = 160, center_y = 120;
    std::array<uint16_t, 4> scissor{20, 20, 300, 220};
    uint16_t fog_near = 990, fog_far = 1000;
    uint32_t fog_color = 0;
};
void write_view(GameMemory& mem, uint32_t view, const ViewSpec& spec);

} // namespace gamecode::testing
