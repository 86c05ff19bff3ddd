#pragma once
// The translated code as a test meets it: every routine of the three code sections at its game
// address, and a runner that starts a game thread at a translated routine.
#include <cstdint>

#include "ozarur/thread_entry.hpp"

namespace gamecode::testing {

// Registers every routine of the boot segment, the main segment and the front-end overlay at
// its default game address: the built natives, the runtime's replacements and the pending
// stubs (which stop the program when called; a test fakes those its routines reach).
void register_game_sections();

// A thread entry runner for entries that are translated routines: a fresh context with sp and
// a0 set, then the routine registered at the entry address.
void run_translated_entry(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument);

} // namespace gamecode::testing
