#pragma once
// A validator of whole display lists as a frame hands them over: the commands from a list's
// start, through every G_DL call and branch (with the segment bases its G_MOVEWORDs set), to each
// list's G_ENDDL. It stops at the first bad word: a command the decoder does not know, an
// address outside game memory or in a segment without a base, a list without an end.
//
//   if (auto problem = first_bad_word(rdram, frame_list)) std::puts(problem->c_str());
#include <cstdint>
#include <optional>
#include <string>

#include "gamecode/testing/display_list.hpp"

namespace gamecode::testing {

// The problem at the first bad word, or nothing when every list reached is good. `limit` bounds
// the commands walked in all.
std::optional<std::string> first_bad_word(uint8_t* rdram, uint32_t start, const DlAddressRules& rules = {},
                                          std::size_t limit = 1 << 20);

} // namespace gamecode::testing
