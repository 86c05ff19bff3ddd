// The model instance tree: nodes added under a parent or on the root lists, removed with or
// without their children and successors, found by model name; box vertices, model callbacks
// and the small accessors.
#include "gamecode/main_b/instance_tree.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace it = gamecode::instance_tree;
namespace ir = gamecode::instance_record;

namespace {

constexpr uint32_t string_compare_routine = 0x8005'8B94u;
constexpr uint32_t instance_parent_find_routine = 0x8005'E650u;

int32_t s16_arg(const GameContext* ctx, int r) { return int16_t(a_u32(ctx, r)); }
int32_t& count_at(uint8_t* rdram, uint32_t address) { return reinterpret_cast<int32_t&>(game_word(rdram, address)); }
int32_t instance_count(uint8_t* rdram) { return count_at(rdram, ir::instance_count); }

uint32_t field(int32_t node, uint32_t offset) { return ir::address(node) + offset; }
int32_t link_of(uint8_t* rdram, int32_t node, int link) { return s16_at(rdram, field(node, ir::next_sibling + 2 * uint32_t(link))); }
void set_link(uint8_t* rdram, int32_t node, int link, int32_t value) {
    game_half(rdram, field(node, ir::next_sibling + 2 * uint32_t(link))) = uint16_t(value);
}
int32_t first_child(uint8_t* rdram, int32_t node) { return s16_at(rdram, field(node, ir::first_child)); }
void set_first_child(uint8_t* rdram, int32_t node, int32_t value) { game_half(rdram, field(node, ir::first_child)) = uint16_t(value); }
uint32_t head_address(int link) { return ir::root_lists + 2 * uint32_t(link); }

int32_t chain_tail(uint8_t* rdram, int32_t start, int link) {
    int32_t node = start;
    for (;;) {
        int32_t next = link_of(rdram, node, link);
        if (next < 0 || next == start) {
            return node;
        }
        node = next;
    }
}

template <class Match>
int32_t lowest_matching(uint8_t* rdram, Match match) {
    for (int32_t i = 0; i < instance_count(rdram); ++i) {
        if (match(i)) {
            return i;
        }
    }
    return -1;
}

int32_t predecessor(uint8_t* rdram, int32_t node, int link) {
    return lowest_matching(rdram, [&](int32_t i) { return link_of(rdram, i, link) == node; });
}
int32_t first_child_owner(uint8_t* rdram, int32_t node) {
    return lowest_matching(rdram, [&](int32_t i) { return first_child(rdram, i) == node; });
}

void link_node(uint8_t* rdram, int32_t node, int32_t parent, int32_t mask) {
    if (parent >= 0) {
        int32_t child = first_child(rdram, parent);
        if (child == -1) {
            set_first_child(rdram, parent, node);
        } else {
            int32_t tail = chain_tail(rdram, child, 0);
            set_link(rdram, tail, 0, node);
            set_link(rdram, tail, 1, node);
        }
        return;
    }
    for (int link = 0; link < 2; ++link) {
        if (!(mask & (1 << link))) {
            continue;
        }
        int32_t head = s16_at(rdram, head_address(link));
        if (head < 0) {
            game_half(rdram, head_address(link)) = uint16_t(node);
        } else {
            set_link(rdram, chain_tail(rdram, head, link), link, node);
        }
    }
}

void remove_node(uint8_t* rdram, int32_t node, bool children, bool successors) {
    if (successors) {
        for (int link = 0; link < 2; ++link) {
            int32_t next = link_of(rdram, node, link);
            if (next >= 0) {
                remove_node(rdram, next, true, true);
                set_link(rdram, node, link, -1);
            }
        }
    }
    if (children) {
        int32_t child = first_child(rdram, node);
        if (child >= 0) {
            remove_node(rdram, child, true, true);
            set_first_child(rdram, node, -1);
        }
    }
    int32_t owner = first_child_owner(rdram, node);
    if (owner >= 0) {
        set_first_child(rdram, owner, link_of(rdram, node, 0));
    } else {
        for (int link = 0; link < 2; ++link) {
            if (s16_at(rdram, head_address(link)) == node) {
                game_half(rdram, head_address(link)) = uint16_t(link_of(rdram, node, link));
            } else if (int32_t before = predecessor(rdram, node, link); before >= 0) {
                set_link(rdram, before, link, link_of(rdram, node, link));
            }
        }
    }
    game_half(rdram, field(node, ir::model)) = 0xFFFF;
    set_first_child(rdram, node, -1);
    set_link(rdram, node, 0, -1);
    set_link(rdram, node, 1, -1);
    if (node == instance_count(rdram) - 1) {
        count_at(rdram, ir::instance_count) = node;
    }
}

// model_instance_add with its fifth argument (the flags) on a frame of its caller's.
int32_t add_instance(uint8_t* rdram, GameContext* ctx, uint32_t model, uint32_t transform, uint32_t mask, uint32_t parent,
                     uint32_t flags) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, flags);
    set_args(ctx, model, transform, mask, parent);
    model_instance_add_8007F6DC(rdram, ctx);
    return a_s32(ctx, reg::v0);
}

uint32_t model_entry(uint8_t* rdram, uint32_t model) {
    return game_word(rdram, it::model_banks + 8 * (model >> 10)) + it::model_entry_size * (model & 0x3FF);
}

void run_callback(uint8_t* rdram, GameContext* ctx, uint32_t model, uint32_t argument) {
    uint32_t table = game_word(rdram, it::callback_table);
    if (table == 0) {
        return;
    }
    int32_t c = s16_at(rdram, model_entry(rdram, model & 0xFFFF) + it::model_entry_callback);
    if (c >= 1 && c <= count_at(rdram, it::callback_count)) {
        GameStackFrame frame(ctx, 0x18);
        set_args(ctx, model, argument, argument);
        call_by_address(rdram, ctx, game_word(rdram, table + 4 * uint32_t(c - 1)));
    }
}

} // namespace

extern "C" void instance_word24_set_8007F118(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, field(s16_arg(ctx, reg::a0), 0x24)) = a_u32(ctx, reg::a1);
}

extern "C" void instance_word34_address_8007F144(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, field(s16_arg(ctx, reg::a0), 0x34));
}

extern "C" void instance_word30_address_8007F170(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, field(s16_arg(ctx, reg::a0), 0x30));
}

extern "C" void instance_predecessor_find_8007F19C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(predecessor(rdram, s16_arg(ctx, reg::a0), a_s32(ctx, reg::a1) & 1)));
}

extern "C" void instance_first_child_owner_8007F20C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(first_child_owner(rdram, s16_arg(ctx, reg::a0))));
}

extern "C" void instance_remove_ex_8007F268(uint8_t* rdram, GameContext* ctx) {
    remove_node(rdram, s16_arg(ctx, reg::a0), (a_u32(ctx, reg::a1) & 0xFF) != 0, (a_u32(ctx, reg::a2) & 0xFF) != 0);
}

extern "C" void model_instance_remove_branch_8007F49C(uint8_t* rdram, GameContext* ctx) {
    remove_node(rdram, s16_arg(ctx, reg::a0), (a_u32(ctx, reg::a1) & 0xFF) != 0, false);
}

extern "C" void model_instance_remove_8007F4D4(uint8_t* rdram, GameContext* ctx) {
    remove_node(rdram, s16_arg(ctx, reg::a0), false, false);
}

extern "C" void instance_chain_tail_8007F504(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(chain_tail(rdram, s16_arg(ctx, reg::a0), a_s32(ctx, reg::a1) & 1)));
}

extern "C" void instance_link_8007F570(uint8_t* rdram, GameContext* ctx) {
    link_node(rdram, s16_arg(ctx, reg::a0), s16_arg(ctx, reg::a1), s16_arg(ctx, reg::a2));
}

extern "C" void model_instance_add_8007F6DC(uint8_t* rdram, GameContext* ctx) {
    // The hook may widen the flags in the caller's fifth argument slot, read only afterwards.
    players4_instance_flags_hook(rdram, ctx);
    const int32_t model = a_s32(ctx, reg::a0);
    if (model < 0) {
        set_reg(ctx, reg::v0, uint32_t(-1));
        return;
    }
    const uint32_t flags = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    int32_t& count = count_at(rdram, ir::instance_count);
    int32_t node = lowest_matching(rdram, [&](int32_t i) { return game_half(rdram, field(i, ir::model)) == 0xFFFF; });
    if (node < 0) {
        node = count++;
        int32_t& peak = count_at(rdram, ir::instance_count_peak);
        if (count > peak) {
            peak = count;
        }
    }
    game_half(rdram, field(node, ir::model)) = uint16_t(model);
    game_word(rdram, field(node, ir::transform)) = a_u32(ctx, reg::a1);
    set_first_child(rdram, node, -1);
    for (uint32_t offset = ir::lod_images; offset < ir::env_color; offset += 4) {
        game_word(rdram, field(node, offset)) = 0;
    }
    game_word(rdram, field(node, ir::flags)) = flags;
    game_float(rdram, field(node, ir::scale)) = 1.0f;
    set_link(rdram, node, 0, -1);
    set_link(rdram, node, 1, -1);
    link_node(rdram, node, s16_arg(ctx, reg::a3), s16_arg(ctx, reg::a2));
    set_reg(ctx, reg::v0, uint32_t(node));
}

extern "C" void model_instance_find_by_name_8007F84C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t name = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    int32_t found = lowest_matching(rdram, [&](int32_t i) {
        uint32_t model = game_half(rdram, field(i, ir::model));
        if (model == 0xFFFF) {
            return false;
        }
        set_args(ctx, name, model_entry(rdram, model));
        call_by_address(rdram, ctx, string_compare_routine);
        return a_u32(ctx, reg::v0) == 0;
    });
    set_reg(ctx, reg::v0, uint32_t(found));
}

extern "C" void instance_bounds_set_8007FC80(uint8_t* rdram, GameContext* ctx) {
    const uint32_t low = a_u32(ctx, reg::a0), high = a_u32(ctx, reg::a1);
    const int32_t node = s16_arg(ctx, reg::a2);
    int32_t& count = count_at(rdram, it::box_vertex_count);
    const int32_t first = count;
    game_word(rdram, field(node, ir::flags)) |= uint32_t(first) << 22 | 0x38'0000u;
    count = first + 8;
    int32_t& peak = count_at(rdram, it::box_vertex_peak);
    if (count > peak) {
        peak = count;
    }
    for (uint32_t k = 0; k < 8; ++k) {
        uint32_t vertex = it::box_vertices + 16 * (uint32_t(first) + k);
        for (uint32_t axis = 0; axis < 3; ++axis) {
            uint32_t corner = (k >> (2 - axis)) & 1 ? high : low;
            game_half(rdram, vertex + 2 * axis) = uint16_t(trunc_to_s32(game_float(rdram, corner + 4 * axis) * 16.0f));
        }
    }
}

extern "C" void model_callback_call_8007FF44(uint8_t* rdram, GameContext* ctx) {
    const int32_t k = a_s32(ctx, reg::a0);
    const uint32_t table = game_word(rdram, it::callback_table);
    if (table != 0 && k >= 0 && k < count_at(rdram, it::callback_count)) {
        GameStackFrame frame(ctx, 0x18);
        set_args(ctx, uint32_t(-1), uint32_t(-1), uint32_t(k));
        call_by_address(rdram, ctx, game_word(rdram, table + 4 * uint32_t(k)));
    }
}

extern "C" void model_callback_run_8007FFA0(uint8_t* rdram, GameContext* ctx) {
    run_callback(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}

extern "C" void model_entry_value_get_80080030(uint8_t* rdram, GameContext* ctx) {
    const uint32_t model = a_u32(ctx, reg::a0) & 0xFFFF;
    const uint32_t bank = model >> 10, index = model & 0x3FF;
    float value = 0.0f;
    if (bank < ozarur::game_byte(rdram, it::model_bank_count) && index < game_word(rdram, it::model_banks + 8 * bank + 4)) {
        value = game_float(rdram, model_entry(rdram, model) + it::model_entry_value);
    }
    set_freg(ctx, 0, value);
}

extern "C" void instance_world_position_800800A4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t out = a_u32(ctx, reg::a0);
    int32_t node = s16_arg(ctx, reg::a1);
    auto position = [&](int32_t i) { return game_word(rdram, field(i, ir::transform)) + 0x24; };
    for (uint32_t k = 0; k < 3; ++k) {
        game_word(rdram, out + 4 * k) = game_word(rdram, position(node) + 4 * k);
    }
    GameStackFrame frame(ctx, 0x20);
    for (;;) {
        set_args(ctx, uint32_t(node));
        call_by_address(rdram, ctx, instance_parent_find_routine);
        node = a_s32(ctx, reg::v0);
        if (node == -1) {
            return;
        }
        for (uint32_t k = 0; k < 3; ++k) {
            game_float(rdram, out + 4 * k) += game_float(rdram, position(node) + 4 * k);
        }
    }
}

// Visits a subtree and changes nothing at any node: nothing to do.
extern "C" void instance_tree_walk_8008019C(uint8_t*, GameContext*) {}

extern "C" void transform_instance_add_800802C0(uint8_t* rdram, GameContext* ctx) {
    uint32_t transform = a_u32(ctx, reg::a0), parent = a_u32(ctx, reg::a1), flags = a_u32(ctx, reg::a2);
    set_reg(ctx, reg::v0, uint32_t(add_instance(rdram, ctx, 0, transform, 3, parent, flags | 0x300)));
}

extern "C" void model_instance_create_in_lists_80080308(uint8_t* rdram, GameContext* ctx) {
    uint32_t model = a_u32(ctx, reg::a0);
    int32_t node = add_instance(rdram, ctx, model, a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3),
                                game_word(rdram, a_u32(ctx, reg::sp) + 16));
    run_callback(rdram, ctx, model, uint32_t(node));
    set_reg(ctx, reg::v0, uint32_t(node));
}

extern "C" void model_instance_create_8008035C(uint8_t* rdram, GameContext* ctx) {
    uint32_t model = a_u32(ctx, reg::a0);
    int32_t node = add_instance(rdram, ctx, model, a_u32(ctx, reg::a1), 3, a_u32(ctx, reg::a2), a_u32(ctx, reg::a3));
    run_callback(rdram, ctx, model, uint32_t(node));
    set_reg(ctx, reg::v0, uint32_t(node));
}

extern "C" void matrix3_scale_rows_80080C1C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t from = a_u32(ctx, reg::a0), to = a_u32(ctx, reg::a1);
    const float scales[3] = {bits_float(a_u32(ctx, reg::a2)), bits_float(a_u32(ctx, reg::a3)),
                             bits_float(game_word(rdram, a_u32(ctx, reg::sp) + 16))};
    for (uint32_t i = 0; i < 9; ++i) {
        game_float(rdram, to + 4 * i) = game_float(rdram, from + 4 * i) * scales[i / 3];
    }
}
