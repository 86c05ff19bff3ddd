#pragma once
// The RSP microcode registry: how a non-graphics RSP task reaches a native microcode.
#include <array>
#include <cstdint>

#include "ozarur/callbacks.hpp"

namespace ozarur::rsp {

inline constexpr uint32_t dmem_size = 0x1000;
inline constexpr uint32_t task_offset = 0xFC0;     // the task record fills DMEM's last 64 bytes
inline constexpr uint32_t data_copy_size = 0xF80;  // the microcode's data copied to DMEM offset 0

// DMEM holds bytes in the game-memory byte order (byte i at host index i ^ 3).
struct State {
    std::array<uint8_t, dmem_size> dmem{};
    std::array<uint16_t, 512> reciprocal{};
    std::array<uint16_t, 512> inverse_sqrt{};
};
State& state();

inline uint8_t& dmem_byte(uint32_t offset) { return state().dmem[(offset ^ 3) & (dmem_size - 1)]; }

// Builds the reciprocal and reciprocal-square-root tables. Called once by the Gfx Thread.
void init_rsp_tables();
// Runs one task on the host's microcode for its type; false (after one line on standard error)
// when there is none or it ends abnormally.
bool run_rsp_task(uint8_t* rdram, const OSTask* task);

} // namespace ozarur::rsp
