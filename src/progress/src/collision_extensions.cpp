// Collision data of added tracks: the extension bits of node 0 that the converters set, read at
// the probes' hook points. The game's own tracks leave them 0.
#include <atomic>
#include <cmath>

#include "ozarur/game_memory.hpp"
#include "vessik/progress/game_natives.hpp"

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t collision_tree_nodes = 0x8010D390;
constexpr uint32_t collision_cell_lists = 0x8011187C;
constexpr uint32_t collision_vertex_lists = 0x80111930;
constexpr uint32_t track_section_header = 0x80112448;

constexpr uint8_t extended_track = 0x80;
constexpr uint8_t table_offsets = 0x40;
constexpr uint8_t plain_lists = 0x20;

uint32_t reg_u32(const GameContext* context, int r) { return uint32_t(context->gpr[r]); }
void set_reg(GameContext* context, int r, uint32_t value) { ozarur::set_gpr32(*context, r, value); }

// Set by the sequel's scenery collision self-test while it probes the unextended way.
std::atomic<bool> extension_switched_off{false};

// The extension bits of node 0; 0 while no collision tree is loaded.
uint8_t extension_flags(uint8_t* rdram) {
    uint32_t nodes = game_word(rdram, collision_tree_nodes);
    return nodes != 0 ? game_byte(rdram, nodes + 2) : 0;
}

// Big-endian values read byte by byte: the lists are not aligned.
uint32_t read_be16(uint8_t* rdram, uint32_t address) {
    return uint32_t(game_byte(rdram, address)) << 8 | game_byte(rdram, address + 1);
}
uint32_t read_be32(uint8_t* rdram, uint32_t address) {
    return read_be16(rdram, address) << 16 | read_be16(rdram, address + 2);
}

// The list offset of quadrant q of `node`, extended when the node marks it so.
uint32_t list_offset(uint8_t* rdram, uint32_t node, uint32_t quadrant, uint32_t offset) {
    uint8_t flags = extension_flags(rdram);
    if ((game_byte(rdram, node + 3) & (0x10u << (quadrant & 3))) == 0) {
        return offset;
    }
    uint32_t v = offset & 0xFFFF;
    uint32_t header = game_word(rdram, track_section_header);
    switch (flags & (extended_track | table_offsets)) {
    case extended_track | table_offsets: {
        uint32_t end = game_word(rdram, collision_cell_lists) + (uint32_t(flags & 0x1F) << 16) + read_be16(rdram, header + 8);
        return read_be32(rdram, end - 4 * v - 4);
    }
    case extended_track:
        return v + 0x10000;
    case table_offsets: {
        uint32_t table = (game_word(rdram, collision_vertex_lists) + read_be16(rdram, header + 10) - header + 3) & ~3u;
        return read_be32(rdram, header + 4 * v + table);
    }
    default:
        return offset;
    }
}

void extend_offset(uint8_t* rdram, GameContext* context, int offset_register) {
    uint32_t extended =
        list_offset(rdram, reg_u32(context, reg::v0), reg_u32(context, reg::t8), reg_u32(context, offset_register));
    set_reg(context, offset_register, extended);
}

int16_t floor_s16(float value) { return int16_t(int32_t(std::floor(value))); }

// Extended midpoints and cells: bit 7, unless the self-test has switched them off.
bool exact_cells(uint8_t* rdram) { return (extension_flags(rdram) & extended_track) != 0 && !extension_switched_off; }

} // namespace

namespace vessik::progress {
void collision_extension_off(bool off) { extension_switched_off = off; }
uint32_t collision_list_block(int32_t block) { return records_slot_address(block); }
uint32_t collision_child_index(uint8_t* rdram, uint32_t node, uint32_t entry) {
    return list_offset(rdram, node, entry, game_half(rdram, node + 12 + 2 * (entry & 3)));
}
bool collision_plain_lists(uint8_t* rdram) { return (extension_flags(rdram) & plain_lists) != 0; }
} // namespace vessik::progress

using vessik::progress::collision_plain_lists;

extern "C" {

int32_t collision_ext_list_expand(uint8_t* rdram, GameContext* context) {
    if (!collision_plain_lists(rdram)) {
        return 0;
    }
    uint32_t count = reg_u32(context, reg::a0);
    uint32_t front = reg_u32(context, reg::a1);
    uint32_t back = front + 2 * count - 2;
    uint32_t list = reg_u32(context, reg::a2);
    int32_t hint = int32_t(context->gpr[reg::t0]);
    for (uint32_t i = 0; i < count; i++, list += 2) {
        uint32_t index = read_be16(rdram, list);
        if (int32_t(index) == hint) {
            game_half(rdram, front) = uint16_t(index);
            front += 2;
        } else {
            game_half(rdram, back) = uint16_t(index);
            back -= 2;
        }
    }
    set_reg(context, reg::v0, back);
    set_reg(context, reg::a0, 0);
    set_reg(context, reg::a1, front);
    set_reg(context, reg::a2, list);
    return 1;
}

void collision_ext_midpoints(uint8_t* rdram, GameContext* context) {
    if (!exact_cells(rdram)) {
        return;
    }
    uint32_t node = reg_u32(context, reg::a0);
    auto half = [&](uint32_t min_field) {
        int32_t sum = int16_t(game_half(rdram, node + min_field)) + int16_t(game_half(rdram, node + min_field + 2));
        return uint32_t(sum / 2);
    };
    set_reg(context, reg::t4, half(4));
    set_reg(context, reg::t7, half(8));
}

void collision_ext_cell_coords(uint8_t* rdram, GameContext* context) {
    if (!exact_cells(rdram)) {
        return;
    }
    uint32_t point = reg_u32(context, reg::t0);
    set_reg(context, reg::a1, uint32_t(int32_t(floor_s16(game_float(rdram, point)))));
    set_reg(context, reg::a2, uint32_t(int32_t(floor_s16(game_float(rdram, point + 8)))));
}

void collision_ext_list_offset_probe(uint8_t* rdram, GameContext* context) { extend_offset(rdram, context, reg::v1); }
void collision_ext_list_offset_wheel(uint8_t* rdram, GameContext* context) { extend_offset(rdram, context, reg::a3); }
void collision_ext_list_offset_body(uint8_t* rdram, GameContext* context) { extend_offset(rdram, context, reg::v1); }

void extended_collision_coordinate_hook(uint8_t* rdram, GameContext* context) {
    if (!exact_cells(rdram)) {
        return;
    }
    uint32_t sp = reg_u32(context, reg::sp);
    set_reg(context, reg::a1, uint32_t(int32_t(floor_s16(game_float(rdram, sp + 0xCC)))));
    set_reg(context, reg::a2, uint32_t(int32_t(floor_s16(game_float(rdram, sp + 0xD4)))));
}

void extended_collision_list_hook(uint8_t* rdram, GameContext* context) { extend_offset(rdram, context, reg::v1); }

void track_section_size_hook(uint8_t* rdram, GameContext* context) {
    uint32_t second_section = game_word(rdram, collision_tree_nodes);
    if (second_section == 0) {
        return;
    }
    uint8_t flags = game_byte(rdram, second_section + 2);
    if (flags & 0x80) {
        set_reg(context, reg::t3, (uint32_t(flags & 0x1F) << 16) | (reg_u32(context, reg::t3) & 0xFFFF));
    }
}

} // extern "C"
