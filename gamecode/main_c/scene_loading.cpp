// Scenes as trees of named nodes: a scene found by name in the sorted scene table, every node
// turned into a model instance (nodes whose names mark them as callbacks, single-player-only or
// variant models handled apart), and the sections of the track data block laid out.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t scene_table = 0x800E'7C30u;       // u32: the sorted 20-byte scene entries
constexpr uint32_t scene_count_address = 0x800E'7C1Cu;
constexpr uint32_t scene_nodes = 0x8010'C15Cu;       // u32: node 0 of the current scene
constexpr uint32_t current_node = 0x800D'5790u;
constexpr uint32_t current_position = 0x800D'0178u;
constexpr uint32_t last_model_prefix = 0x8012'5C54u;
constexpr uint32_t first_scene_instance = 0x8010'C164u;
constexpr uint32_t variant_switch = 0x8011'9848u;
constexpr uint32_t first_root_list_only = 0x800E'7BB0u;
constexpr uint32_t player_count = 0x8010'C3E2u;
constexpr uint32_t model_bank_count = 0x800D'5788u;
constexpr uint32_t track_data_block = 0x800D'5754u;

constexpr uint32_t exact_names = 0x800C'5330u, exact_name_count = 23;
constexpr uint32_t prefixes = 0x800C'53E8u, prefix_count = 3;
constexpr uint32_t model_prefixes = 0x800C'5400u, model_prefixes_end = 0x800C'55F8u;
constexpr uint32_t variant_a_substring = 0x800C'E10Cu, variant_b_substring = 0x800C'E110u;

constexpr uint32_t node_size = 100;
constexpr uint32_t node_transform = 0x10, node_position = 0x34, node_flags = 0x40;
constexpr uint32_t node_next = 0x44, node_first_child = 0x46, node_box_a = 0x4C, node_box_b = 0x58;
constexpr uint32_t scene_name_length = 16;

enum NodeKind : int32_t { plain = 0, single_player = 1, variant_b = 2, variant_a = 3, model_only = 4, callback = 5 };

constexpr uint32_t model_attach_routine = 0x8005'BE3Cu;
constexpr uint32_t sorted_search_routine = 0x8005'BCB4u;
constexpr uint32_t scene_name_compare_routine = 0x8005'8CA0u;
constexpr uint32_t model_instance_add_routine = 0x8007'F6DCu;
constexpr uint32_t instance_bounds_set_routine = 0x8007'FC80u;
constexpr uint32_t model_callback_call_routine = 0x8007'FF44u;
constexpr uint32_t model_callback_run_routine = 0x8007'FFA0u;
constexpr uint32_t transform_alloc_routine = 0x8007'F91Cu;

// The section tables the track data layout fills.
constexpr uint32_t data_block_copy = 0x8011'2448u;
constexpr uint32_t section_a = 0x8011'0BD8u, section_b = 0x8010'D390u, section_c = 0x8011'001Cu;
constexpr uint32_t section_d = 0x8011'0050u, section_e = 0x8011'187Cu, sections_end = 0x8011'1930u;

// Where `pattern` first lies in `text`, 0 when nowhere; an empty pattern lies at the text.
uint32_t find(uint8_t* rdram, uint32_t text, uint32_t pattern) {
    for (uint32_t at = text;; ++at) {
        uint32_t i = 0;
        while (game_byte(rdram, pattern + i) != 0 && game_byte(rdram, at + i) == game_byte(rdram, pattern + i)) ++i;
        if (game_byte(rdram, pattern + i) == 0) return at;
        if (game_byte(rdram, at) == 0) return 0;
    }
}

bool starts_with(uint8_t* rdram, uint32_t text, uint32_t prefix) {
    for (uint32_t i = 0;; ++i) {
        const uint8_t p = game_byte(rdram, prefix + i);
        if (p == 0) return true;
        if (game_byte(rdram, text + i) != p) return false;
    }
}

bool equal(uint8_t* rdram, uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        const uint8_t x = game_byte(rdram, a + i);
        if (x != game_byte(rdram, b + i)) return false;
        if (x == 0) return true;
    }
}

int32_t last_bank(uint8_t* rdram) { return int8_t(uint8_t(game_byte(rdram, model_bank_count) - 1)); }

bool hidden(uint8_t* rdram, int32_t kind) {
    switch (kind) {
    case single_player: return s16_at(rdram, player_count) >= 2;
    case variant_a: return game_byte(rdram, variant_switch) == 0;
    case variant_b: return game_byte(rdram, variant_switch) != 0;
    default: return false;
    }
}

// The box of a root node is recorded unless its corners agree in x and y.
bool box_differs(uint8_t* rdram, uint32_t node) {
    const float ax = f32(rdram, node + node_box_a), ay = f32(rdram, node + node_box_a + 4);
    const float bx = f32(rdram, node + node_box_b), by = f32(rdram, node + node_box_b + 4);
    return !(ax == bx) || !(ay == by);
}

uint32_t node_address(uint8_t* rdram, int32_t k) { return game_word(rdram, scene_nodes) + node_size * uint32_t(k); }

// First pass over a chain: the node's instance, or -1.
int32_t instantiate(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t node, int32_t parent) {
    game_word(rdram, current_node) = node;
    set_args(ctx, node, frame.address(0x20), frame.address(0x24));
    scene_node_classify_800815DC(rdram, ctx);
    const uint32_t replacement = v0_u32(ctx);
    const int32_t kind = int32_t(game_word(rdram, frame.address(0x20)));
    copy_words(rdram, current_position, node + node_position, 3);
    if (kind == callback) {
        set_args(ctx, game_word(rdram, frame.address(0x24)));
        call_by_address(rdram, ctx, model_callback_call_routine);
        return -1;
    }
    if (kind < plain || kind > model_only) {
        return -1;
    }
    if (kind != plain && parent != -1) {
        const uint32_t transform = game_word(rdram, instance_record::address(parent) + instance_record::transform);
        for (uint32_t k = 0; k < 3; ++k) {
            game_float(rdram, node + node_position + 4 * k) -= f32(rdram, transform + transform_record::position + 4 * k);
        }
    }
    if (hidden(rdram, kind)) {
        return -1;
    }
    set_args(ctx, replacement != 0 ? replacement : node, 0, uint32_t(last_bank(rdram)), 1);
    game_word(rdram, current_node) = node;
    model_name_replace_hook(rdram, ctx);
    collectible_key_hook(rdram, ctx);
    set_args(ctx, a_u32(ctx, reg::a0), 0, uint32_t(last_bank(rdram)), 1);
    call_by_address(rdram, ctx, model_attach_routine);
    const int32_t model = int16_t(uint16_t(v0_u32(ctx)));
    if (model == -1) {
        return -1;
    }
    const uint32_t mask = game_byte(rdram, first_root_list_only) != 0 ? 1 : 3;
    frame.set_stack_arg(rdram, 4, game_word(rdram, node + node_flags));
    set_args(ctx, uint32_t(model), node + node_transform, mask, uint32_t(parent));
    call_by_address(rdram, ctx, model_instance_add_routine);
    const int32_t index = int16_t(uint16_t(v0_u32(ctx)));
    set_args(ctx, uint32_t(model), uint32_t(index));
    call_by_address(rdram, ctx, model_callback_run_routine);
    if (parent == -1 && box_differs(rdram, node)) {
        set_args(ctx, node + node_box_a, node + node_box_b, uint32_t(index));
        call_by_address(rdram, ctx, instance_bounds_set_routine);
    }
    return index;
}

} // namespace

extern "C" void scene_tables_clear_8008149C(uint8_t* rdram, GameContext*) {
    game_word(rdram, scene_table) = 0;
    game_word(rdram, scene_nodes) = 0;
}

extern "C" void track_data_layout_800814B0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t p = game_word(rdram, track_data_block);
    game_word(rdram, data_block_copy) = p;
    const uint32_t a = p + 12;
    const uint32_t b = a + 132 * game_half(rdram, p);
    const uint32_t c = b + 20 * game_half(rdram, p + 2);
    const uint32_t d = c + 24 * game_half(rdram, p + 4);
    const uint32_t e = d + 8 * game_half(rdram, p + 6);
    game_word(rdram, section_a) = a;
    game_word(rdram, section_b) = b;
    game_word(rdram, section_c) = c;
    game_word(rdram, section_d) = d;
    game_word(rdram, section_e) = e;
    set_reg(ctx, reg::t3, game_half(rdram, p + 8));
    track_section_size_hook(rdram, ctx);
    game_word(rdram, sections_end) = e + a_u32(ctx, reg::t3);
}

extern "C" void string_find_8008155C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, find(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1)));
}

extern "C" void scene_node_classify_800815DC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t name = a_u32(ctx, reg::a0), kind = a_u32(ctx, reg::a1), value = a_u32(ctx, reg::a2);
    game_half(rdram, last_model_prefix) = 0xFFFF;
    auto answer = [&](int32_t k, uint32_t result) {
        game_word(rdram, kind) = uint32_t(k);
        set_reg(ctx, reg::v0, result);
    };
    for (uint32_t e = exact_names; e < exact_names + 8 * exact_name_count; e += 8) {
        if (equal(rdram, name, game_word(rdram, e))) {
            game_word(rdram, value) = game_word(rdram, e + 4);
            return answer(callback, 0);
        }
    }
    for (uint32_t e = prefixes; e < prefixes + 8 * prefix_count; e += 8) {
        if (starts_with(rdram, name, game_word(rdram, e))) {
            game_word(rdram, value) = game_word(rdram, e + 4);
            return answer(callback, 0);
        }
    }
    for (uint32_t e = model_prefixes; e < model_prefixes_end; e += 12) {
        if (!starts_with(rdram, name, game_word(rdram, e))) continue;
        game_half(rdram, last_model_prefix) = game_half(rdram, e + 10);
        const uint16_t flags = game_half(rdram, e + 8);
        int32_t k = single_player;
        if (flags & 2) k = model_only;
        if (flags & 1) {
            if (find(rdram, name, variant_a_substring) != 0) k = variant_a;
            if (find(rdram, name, variant_b_substring) != 0) k = variant_b;
        }
        return answer(k, game_word(rdram, e + 4));
    }
    answer(plain, 0);
}

extern "C" void scene_tree_build_80081790(uint8_t* rdram, GameContext* ctx) {
    const uint32_t first = a_u32(ctx, reg::a0);
    const int32_t parent = s16_reg(ctx, reg::a1);
    if (first == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x30);
    int32_t chain_first = -1;
    for (uint32_t node = first;;) {
        const int32_t index = instantiate(rdram, ctx, frame, node, parent);
        if (index != -1) {
            if (s16_at(rdram, first_scene_instance) == -1) game_half(rdram, first_scene_instance) = uint16_t(index);
            if (chain_first == -1) chain_first = index;
        }
        const int32_t next = s16_at(rdram, node + node_next);
        if (next < 0) break;
        node = node_address(rdram, next);
    }
    int32_t j = 0;
    for (uint32_t node = first;; ++j) {
        const int32_t child = s16_at(rdram, node + node_first_child);
        if (child >= 0) {
            set_args(ctx, node_address(rdram, child), uint32_t(int16_t(chain_first + j)));
            scene_tree_build_80081790(rdram, ctx);
        }
        const int32_t next = s16_at(rdram, node + node_next);
        if (next < 0) break;
        node = node_address(rdram, next);
    }
}

extern "C" void scene_loader_noop_80081B50(uint8_t*, GameContext*) {}

extern "C" void scene_load_80081B58(uint8_t* rdram, GameContext* ctx) {
    const uint32_t name = a_u32(ctx, reg::a0);
    const int32_t parent = s16_reg(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x38);
    // The key is a scene entry: the name at +4, as the compare reads it; a longer name than an
    // entry holds cannot match, so it is cut there.
    const uint32_t key = frame.address(0x18);
    uint32_t i = 0;
    for (; i < scene_name_length && game_byte(rdram, name + i) != 0; ++i) game_byte(rdram, key + 4 + i) = game_byte(rdram, name + i);
    game_byte(rdram, key + 4 + i) = 0;
    const uint32_t table = game_word(rdram, scene_table);
    const uint32_t count = table == 0 ? 0 : game_word(rdram, game_word(rdram, scene_count_address));
    uint32_t entry = 0;
    if (count != 0) {
        frame.set_stack_arg(rdram, 4, scene_name_compare_routine);
        set_args(ctx, key, table, count, 20);
        call_by_address(rdram, ctx, sorted_search_routine);
        entry = v0_u32(ctx);
    }
    // A scene missing from the table loads nothing and says so.
    if (entry == 0) {
        set_reg(ctx, reg::v0, 0xFFFF'FFFFu);
        return;
    }
    game_half(rdram, first_scene_instance) = 0xFFFF;
    game_word(rdram, scene_nodes) = game_word(rdram, entry);
    set_args(ctx, game_word(rdram, entry), uint32_t(parent));
    scene_tree_build_80081790(rdram, ctx);
    track_data_layout_800814B0(rdram, ctx);
    set_reg(ctx, reg::v0, uint32_t(s16_at(rdram, first_scene_instance)));
}

extern "C" void model_instance_create_at_origin_80083454(uint8_t* rdram, GameContext* ctx) {
    const uint32_t model = a_u32(ctx, reg::s1), mask = a_u32(ctx, reg::s2), parent = a_u32(ctx, reg::s3);
    const uint32_t flags = a_u32(ctx, reg::s4);
    GameStackFrame frame(ctx, 0x20);
    call_by_address(rdram, ctx, transform_alloc_routine);
    frame.set_stack_arg(rdram, 4, flags);
    set_args(ctx, model, v0_u32(ctx), mask, parent);
    call_by_address(rdram, ctx, model_instance_add_routine);
    const uint32_t index = v0_u32(ctx);
    set_args(ctx, model, index);
    call_by_address(rdram, ctx, model_callback_run_routine);
    set_reg(ctx, reg::v0, index);
}
