#pragma once
// Appending two-word display-list commands at a write pointer that game memory holds (the
// main list's `display_list_ptr` or the overlay list's `overlay_list_ptr`), as the game does:
// the pointer word is read for every command and advances by 8.
#include <cstdint>

#include "gamecode/frame_lists.hpp"

namespace gamecode::main_d {

class DisplayListWriter {
public:
    DisplayListWriter(uint8_t* rdram, uint32_t pointer_word) : rdram_(rdram), pointer_word_(pointer_word) {}

    // Returns the command's address.
    uint32_t append(uint32_t w0, uint32_t w1) const { return append_command(rdram_, pointer_word_, w0, w1); }

private:
    uint8_t* rdram_;
    uint32_t pointer_word_;
};

} // namespace gamecode::main_d
