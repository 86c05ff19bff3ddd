#pragma once
// The game's audio microcode (RSP task type 2) as one native function.
//
// Called by the runtime's task runner on the "SP Task Thread" only, after the runner has filled
// DMEM (ozarur::rsp) with the task's microcode data at 0x000 and the task record at 0xFC0. It
// reads the task's command list from game memory in chunks, runs every command against DMEM and
// game memory, and returns:
//   1  the command list was used up (success);
//   3  a command's jump-table entry held an address that is no entry of the microcode (the
//      unhandled-jump message and a register dump are printed to standard output).
// The microcode address is not used: the code is this function.
#include <cstdint>

int aspMain(uint8_t* rdram, uint32_t ucode_address);
