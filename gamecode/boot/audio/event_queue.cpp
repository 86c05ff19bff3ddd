// The players' event queues: 16-byte events in 28-byte items, each due a number of
// microseconds after the one before it. Every change runs between the two interrupt-mask calls.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

void copy_event(uint8_t* rdram, uint32_t from, uint32_t to) {
    for (uint32_t i = 0; i < 16; i += 4) {
        game_word(rdram, to + i) = game_word(rdram, from + i);
    }
}

} // namespace

extern "C" void event_queue_flush_type_80011FB0(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::a0);
    int16_t type = int16_t(a_u32(ctx, reg::a1));
    uint32_t mask = mask_interrupts(rdram, ctx);
    uint32_t item = game_word(rdram, queue + event_queue::event_head + link::next);
    while (item != 0) {
        uint32_t successor = game_word(rdram, item + link::next);
        if (game_s16(rdram, item + event_item::event) == type) {
            // The later events keep their absolute times.
            if (successor != 0) {
                game_word(rdram, successor + event_item::delta) += game_word(rdram, item + event_item::delta);
            }
            list_unlink(rdram, ctx, item);
            list_link(rdram, ctx, item, queue + event_queue::free_head);
        }
        item = successor;
    }
    restore_interrupts(rdram, ctx, mask);
}

extern "C" void event_queue_flush_8001205C(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::a0);
    uint32_t mask = mask_interrupts(rdram, ctx);
    uint32_t item = game_word(rdram, queue + event_queue::event_head + link::next);
    while (item != 0) {
        uint32_t successor = game_word(rdram, item + link::next);
        list_unlink(rdram, ctx, item);
        list_link(rdram, ctx, item, queue + event_queue::free_head);
        item = successor;
    }
    restore_interrupts(rdram, ctx, mask);
}

extern "C" void event_queue_post_800120CC(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::a0);
    uint32_t event = a_u32(ctx, reg::a1);
    int32_t delta = a_s32(ctx, reg::a2);
    uint32_t mask = mask_interrupts(rdram, ctx);

    uint32_t item = game_word(rdram, queue + event_queue::free_head + link::next);
    if (item != 0) {
        list_unlink(rdram, ctx, item);
        copy_event(rdram, event, item + event_item::event);
        bool at_end = delta == event_end_marker;
        uint32_t node = queue + event_queue::event_head;
        for (;;) {
            uint32_t n = game_word(rdram, node + link::next);
            if (n == 0) {
                game_word(rdram, item + event_item::delta) = at_end ? 0 : uint32_t(delta);
                list_link(rdram, ctx, item, node);
                break;
            }
            int32_t n_delta = game_s32(rdram, n + event_item::delta);
            if (delta < n_delta) {
                game_word(rdram, item + event_item::delta) = uint32_t(delta);
                game_word(rdram, n + event_item::delta) = uint32_t(n_delta) - uint32_t(delta);
                list_link(rdram, ctx, item, node);
                break;
            }
            delta = int32_t(uint32_t(delta) - uint32_t(n_delta)); // wraps as the game's subtraction does
            node = n;
        }
    }
    restore_interrupts(rdram, ctx, mask);
}

extern "C" void event_queue_next_800121F0(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::a0);
    uint32_t buffer = a_u32(ctx, reg::a1);
    uint32_t mask = mask_interrupts(rdram, ctx);
    uint32_t item = game_word(rdram, queue + event_queue::event_head + link::next);
    uint32_t result = 0;
    if (item != 0) {
        list_unlink(rdram, ctx, item);
        copy_event(rdram, item + event_item::event, buffer);
        list_link(rdram, ctx, item, queue + event_queue::free_head);
        result = game_word(rdram, item + event_item::delta);
    } else {
        game_half(rdram, buffer) = 0xFFFF;
    }
    restore_interrupts(rdram, ctx, mask);
    set_reg(ctx, reg::v0, result);
}

extern "C" void event_queue_init_8001227C(uint8_t* rdram, GameContext* ctx) {
    uint32_t queue = a_u32(ctx, reg::a0);
    uint32_t first = a_u32(ctx, reg::a1);
    int32_t count = a_s32(ctx, reg::a2);
    game_word(rdram, queue + event_queue::free_head + link::next) = 0;
    game_word(rdram, queue + event_queue::free_head + link::previous) = 0;
    game_word(rdram, queue + event_queue::event_head + link::next) = 0;
    game_word(rdram, queue + event_queue::event_head + link::previous) = 0;
    game_word(rdram, queue + event_queue::count) = 0;
    for (int32_t i = 0; i < count; ++i) {
        list_link(rdram, ctx, first + event_item::size * uint32_t(i), queue + event_queue::free_head);
    }
}

extern "C" void byte_copy_80017B10(uint8_t* rdram, GameContext* ctx) {
    uint32_t source = a_u32(ctx, reg::a0);
    uint32_t destination = a_u32(ctx, reg::a1);
    int32_t count = a_s32(ctx, reg::a2);
    for (int32_t i = 0; i < count; ++i) {
        game_byte(rdram, destination + uint32_t(i)) = game_byte(rdram, source + uint32_t(i));
    }
}
