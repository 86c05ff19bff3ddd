#pragma once
// The frame's display list as every group's drawing code reaches it: the word that holds where
// the next command goes (the word after it holds the end of the list's space).
#include <cstdint>

namespace gamecode::frame_lists {
inline constexpr uint32_t display_list_head = 0x8002'2FD8u;   // u32
} // namespace gamecode::frame_lists
