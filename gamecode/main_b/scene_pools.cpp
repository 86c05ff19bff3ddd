// The scene's pools around the instance tree: transform records, the reset with the two
// standard views, and the checkpoint that cuts back whatever a scene added after it.
#include "gamecode/main_b/instance_tree.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "main_a/float_calls.hpp"
#include "zarnik/game_heap.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace it = gamecode::instance_tree;
namespace ir = gamecode::instance_record;
namespace tr = gamecode::transform_record;
namespace vr = gamecode::view_record;

namespace {

constexpr uint32_t view_init_routine = 0x8005'4EF4u;

// The one overflow block of the transform pool, taken again only when the game-memory heap was
// set up anew (a new game start).
struct TransformOverflow {
    uint32_t block = 0;
    uint32_t heap_offset = 0;
};
TransformOverflow overflow;

uint32_t overflow_block(uint8_t* rdram) {
    uint32_t heap = zarnik::game_heap_offset();
    if (overflow.block == 0 || overflow.heap_offset != heap) {
        overflow = {zarnik::game_heap_alloc_address(rdram, it::transform_overflow_records * tr::size), heap};
    }
    return overflow.block;
}

// Record n of the pool. The game's pool ends at record 799 (the HUD widget count follows it);
// later records come from the overflow block, and when that is full or cannot be had the last
// record available is handed out again rather than anything written past it.
uint32_t transform_record_address(uint8_t* rdram, uint32_t n) {
    if (n < it::transform_pool_records) {
        return it::transform_pool + tr::size * n;
    }
    uint32_t block = overflow_block(rdram);
    if (block == 0) {
        return it::transform_pool + tr::size * (it::transform_pool_records - 1);
    }
    uint32_t k = n - it::transform_pool_records;
    return block + tr::size * (k < it::transform_overflow_records ? k : it::transform_overflow_records - 1);
}

int32_t& word_s32(uint8_t* rdram, uint32_t address) { return reinterpret_cast<int32_t&>(game_word(rdram, address)); }

void init_view(uint8_t* rdram, GameContext* ctx, uint32_t view, uint32_t viewport, uint32_t scissor, float height, float center_y) {
    GameStackFrame frame(ctx, 0x30);
    const float floats[5] = {0.0f, 320.0f, height, 160.0f, center_y};
    for (int k = 0; k < 5; ++k) {
        frame.set_stack_arg(rdram, 4 + k, float_bits(floats[k]));
    }
    set_args(ctx, view, viewport, scissor, game_word(rdram, vr::view_fov));
    call_by_address(rdram, ctx, view_init_routine);
}

// The counts a checkpoint keeps, each with its save slot.
struct SavedCount {
    uint32_t live, saved;
};
constexpr SavedCount saved_counts[] = {
    {ir::instance_count, it::saved_instance_count},     {it::box_vertex_count, it::saved_box_vertex_count},
    {it::hud_widget_count, it::saved_hud_widget_count}, {it::transform_counter, it::saved_transform_counter},
    {it::polygon_count, it::saved_polygon_count},
};

} // namespace

extern "C" void transform_alloc_8007F91C(uint8_t* rdram, GameContext* ctx) {
    int32_t n = word_s32(rdram, it::transform_counter) + 1;
    word_s32(rdram, it::transform_counter) = n;
    if (word_s32(rdram, it::transform_peak) < n) {
        word_s32(rdram, it::transform_peak) = n;
    }
    uint32_t record = transform_record_address(rdram, uint32_t(n));
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, record + tr::position + 4 * k) = 0.0f;
    }
    for (uint32_t k = 0; k < 9; ++k) {
        game_word(rdram, record + tr::matrix + 4 * k) = game_word(rdram, it::transform_template + 4 * k);
    }
    set_reg(ctx, reg::v0, record);
}

extern "C" void view_pair_setup_8007F9A0(uint8_t* rdram, GameContext* ctx) {
    game_byte(rdram, vr::view_count) = 1;
    game_byte(rdram, vr::view_split) = 0;
    init_view(rdram, ctx, 0, vr::viewport_full, vr::screen_rect_full, 240.0f, 120.0f);
    int32_t mx = s16_at(rdram, vr::screen_margin_x), my = s16_at(rdram, vr::screen_margin_y);
    const int32_t rect[4] = {mx, my, 320 - mx, 240 - my};
    for (uint32_t k = 0; k < 4; ++k) {
        game_half(rdram, vr::screen_rect_full + 2 * k) = uint16_t(rect[k]);
    }
    init_view(rdram, ctx, 1, vr::viewport_bottom, vr::screen_rect_bottom, 120.0f, 180.0f);
}

extern "C" void scene_reset_8007FAB4(uint8_t* rdram, GameContext* ctx) {
    for (const SavedCount& c : saved_counts) {
        game_word(rdram, c.live) = 0;
    }
    word_s32(rdram, lights::light_count) = -1;
    for (uint32_t k = 0; k < 4; ++k) {
        game_half(rdram, it::root_heads + 2 * k) = 0xFFFF;
    }
    view_pair_setup_8007F9A0(rdram, ctx);
    game_float(rdram, it::scene_scale) = 1.0f;
}

extern "C" void scene_reset_entry_8007FB30(uint8_t* rdram, GameContext* ctx) { scene_reset_8007FAB4(rdram, ctx); }

extern "C" void scene_checkpoint_restore_8007FB50(uint8_t* rdram, GameContext*) {
    for (const SavedCount& c : saved_counts) {
        game_word(rdram, c.live) = game_word(rdram, c.saved);
    }
    word_s32(rdram, lights::light_count) = -1;
    int32_t tail = word_s32(rdram, it::saved_list1_tail);
    if (tail >= 0) {
        game_half(rdram, ir::address(tail) + ir::next_in_second_list) = 0xFFFF;
    }
}

extern "C" void scene_checkpoint_save_8007FBD8(uint8_t* rdram, GameContext*) {
    for (const SavedCount& c : saved_counts) {
        game_word(rdram, c.saved) = game_word(rdram, c.live);
    }
    int32_t head = s16_at(rdram, it::root_heads + 2);
    int32_t tail = head;
    if (head >= 0) {
        for (;;) {
            int32_t next = s16_at(rdram, ir::address(tail) + ir::next_in_second_list);
            if (next < 0 || next == head) {
                break;
            }
            tail = next;
        }
    }
    word_s32(rdram, it::saved_list1_tail) = tail;
}
