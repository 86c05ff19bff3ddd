// Object lists: an array of 40-byte entries in game data turned into a chain of descriptors at
// a screen offset, each entry's update callback run once at creation.
#include "gamecode/hook_natives.hpp"
#include "main_a/hud_object_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace od = gamecode::object_desc;
namespace le = gamecode::object_list_entry;
namespace ho = gamecode::hud_objects;

namespace gamecode::hud_objects {

uint32_t object_list_create(uint8_t* rdram, GameContext* ctx, int32_t x, int32_t y, uint32_t list, int32_t count) {
    GameStackFrame frame(ctx, 0x38);
    uint32_t head = 0, previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = list + le::size * uint32_t(i);
        const uint32_t desc = object_create_b(rdram, ctx, game_word(rdram, entry + le::name),
                                              int16_t(int16_t(game_half(rdram, entry + le::x)) + x),
                                              int16_t(int16_t(game_half(rdram, entry + le::y)) + y));
        // The HUD layout reads the entry from s0; s0 is the caller's again afterwards.
        const uint64_t saved_s0 = ctx->gpr[reg::s0];
        set_reg(ctx, reg::v0, desc);
        set_reg(ctx, reg::s0, entry);
        hud_element_info_hook(rdram, ctx);
        ctx->gpr[reg::s0] = saved_s0;
        // The descriptor pool ran out in the middle of the list: the chain built so far stands.
        if (desc == 0) {
            break;
        }
        game_byte(rdram, desc + od::alpha) = uint8_t(game_word(rdram, entry + le::alpha));
        game_half(rdram, desc + od::depth) = uint16_t(game_word(rdram, entry + le::depth));
        game_half(rdram, desc + od::src_left) = game_half(rdram, entry + le::src_left);
        game_half(rdram, desc + od::src_top) = game_half(rdram, entry + le::src_top);
        game_half(rdram, desc + od::src_right) = game_half(rdram, entry + le::src_right);
        game_half(rdram, desc + od::src_bottom) = game_half(rdram, entry + le::src_bottom);
        if (int16_t(game_half(rdram, entry + le::width)) >= 0) {
            game_half(rdram, desc + od::width) = game_half(rdram, entry + le::width);
        }
        if (int16_t(game_half(rdram, entry + le::height)) >= 0) {
            game_half(rdram, desc + od::height) = game_half(rdram, entry + le::height);
        }
        object_create(rdram, desc);

        const uint32_t callback = game_word(rdram, entry + le::callback);
        if (callback != 0) {
            game_word(rdram, desc + od::update_arg) = game_word(rdram, entry + le::parameter);
            if (game_word(rdram, entry + le::name) == od::callback_element) {
                // The slot carries the draw routine and, as its colour word, the descriptor.
                game_word(rdram, desc + od::color_ptr) = desc;
                game_word(rdram, desc + od::image_ptr) = callback;
                object_create(rdram, desc);
            } else {
                game_word(rdram, desc + od::update_fn) = callback;
                set_args(ctx, desc);
                call_by_address(rdram, ctx, callback);
                if (v0_u32(ctx) == 0) {
                    object_find(rdram, desc);
                    return head;
                }
            }
        }
        if (head == 0) {
            head = desc;
        } else {
            game_word(rdram, previous + od::next_desc) = desc;
        }
        previous = desc;
    }
    return head;
}

} // namespace gamecode::hud_objects

extern "C" void object_list_create_800604FC(uint8_t* rdram, GameContext* ctx) {
    unlock_shop_list_hook(rdram, ctx);
    const int32_t count = int16_t(a_u32(ctx, reg::a3));
    uint32_t head = 0;
    if (count > 0) {
        head = ho::object_list_create(rdram, ctx, int16_t(a_u32(ctx, reg::a0)), int16_t(a_u32(ctx, reg::a1)),
                                      a_u32(ctx, reg::a2), count);
    }
    set_reg(ctx, reg::v0, head);
}
