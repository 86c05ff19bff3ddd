// The save data's dirty bitmap.
#include "gamecode/main_a/save_dirty_blocks.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"

using namespace gamecode;
using ozarur::game_byte;
namespace k = gamecode::save_dirty_blocks;

extern "C" void block_bitmap_mark_8005F338(uint8_t* rdram, GameContext* ctx) {
    if (car_store_save_hook(rdram, ctx) != 0) {
        return;
    }
    uint32_t start = a_u32(ctx, reg::a0);
    uint32_t length = a_u32(ctx, reg::a1);
    bool clear = (a_u32(ctx, reg::t1) & 0xFF) != 0;
    // The whole range must lie in the save area.
    uint64_t end = uint64_t(start) + length;
    if (start < k::save_area || start >= k::save_area_end || end > k::save_area_end) {
        return;
    }
    int64_t first = (start - k::save_area) / k::block_size;
    // floor: a range of length 0 that starts on a block boundary ends in the block before (kept:
    // it marks nothing), one that starts inside a block marks that block.
    int64_t last = (int64_t(end) - 1 - k::save_area) >> 5;
    for (int64_t b = first; b <= last; ++b) {
        uint8_t& byte = game_byte(rdram, k::save_dirty_bitmap + uint32_t(b >> 3));
        uint8_t bit = uint8_t(1u << (b & 7));
        byte = clear ? uint8_t(byte & ~bit) : uint8_t(byte | bit);
    }
}

extern "C" void front_end_object_setup_8005F3F8(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::t1, 0);
    block_bitmap_mark_8005F338(rdram, ctx);
}
