#pragma once
// The frame's display list as every group's drawing code reaches it: the word that holds where
// the next command goes (the word after it holds the end of the list's space), and the one way
// a command is appended at such a head.
#include <cstdint>

#include "ozarur/game_memory.hpp"

namespace gamecode::frame_lists {
inline constexpr uint32_t display_list_head = 0x8002'2FD8u;   // u32
} // namespace gamecode::frame_lists

namespace gamecode {

// One command (two words) appended to the list whose next free command the word at `head`
// points to, which advances by 8; the command's address.
inline uint32_t append_command(uint8_t* rdram, uint32_t head, uint32_t w0, uint32_t w1) {
    uint32_t& at = ozarur::game_word(rdram, head);
    const uint32_t command = at;
    ozarur::game_word(rdram, command) = w0;
    ozarur::game_word(rdram, command + 4) = w1;
    at = command + 8;
    return command;
}

} // namespace gamecode
