#pragma once
// Helpers of the frame-drawing code: commands appended at a write pointer (a host local stored
// back by its user, or the frame's display-list head in game memory, where hooks and the tree
// draw append too), and calls of other game routines with their o32 arguments.
#include <cstdint>

#include "gamecode/frame_lists.hpp"
#include "gamecode/game_calls.hpp"

namespace gamecode::draw_calls {

using frame_lists::display_list_head;

// Commands appended at a write pointer kept in a host local until it is stored back.
struct CommandWriter {
    uint8_t* rdram;
    uint32_t at;
    void put(uint32_t w0, uint32_t w1) {
        ozarur::game_word(rdram, at) = w0;
        ozarur::game_word(rdram, at + 4) = w1;
        at += 8;
    }
};

// One command at the display-list head, which advances by 8; the command's address.
inline uint32_t emit(uint8_t* rdram, uint32_t w0, uint32_t w1) {
    uint32_t& head = ozarur::game_word(rdram, display_list_head);
    CommandWriter out{rdram, head};
    out.put(w0, w1);
    head = out.at;
    return out.at - 8;
}

// The routine at a game address with a0..a3 (stack arguments go in the caller's frame first).
inline void call_with(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0,
                      uint32_t a3 = 0) {
    set_args(ctx, a0, a1, a2, a3);
    call_by_address(rdram, ctx, routine);
}

} // namespace gamecode::draw_calls
