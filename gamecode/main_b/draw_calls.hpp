#pragma once
// Helpers of the frame-drawing code: commands appended at a write pointer (a host local stored
// back by its user, or the frame's display-list head in game memory, where hooks and the tree
// draw append too).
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

// One command at the frame's display-list head; the command's address.
inline uint32_t emit(uint8_t* rdram, uint32_t w0, uint32_t w1) { return append_command(rdram, display_list_head, w0, w1); }

} // namespace gamecode::draw_calls
