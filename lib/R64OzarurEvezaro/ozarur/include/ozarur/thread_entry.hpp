#pragma once
// How a game thread's host thread runs the thread's entry function.
//
// Finding the entry needs the game registry and the function lookup, which live above this
// library; the runtime's start installs the runner before any game thread is created.
#include <cstdint>

namespace ozarur {

using ThreadEntryRunner = void(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument);

void set_thread_entry_runner(ThreadEntryRunner* runner);
// Runs the entry through the installed runner; with none installed this is a programmer's
// mistake and ends the program.
void run_thread_entry(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument);

} // namespace ozarur
