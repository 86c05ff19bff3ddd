#pragma once
// Seeded random MIPS programs for the step-by-step comparison of translated code with the
// interpreter: ordinary and likely branches with their delay slots, bounded loops, jump tables,
// direct and register calls, aligned and unaligned loads and stores, multiply and divide, and
// FPU arithmetic with compares and FPU branches. The same seed always gives the same program.
#include <cstdint>
#include <string>

#include "N64Zarnik/translation_context.hpp"

namespace N64Zarnik::test {

struct GeneratedProgram {
    TranslationContext context;  // one section: the functions (main first), then jump tables
    uint32_t data_address = 0;   // a buffer the code loads from and stores to (s7 points at it)
    uint32_t data_size = 0;
};

inline constexpr uint32_t generated_code_vram = 0x8100'0000u;
inline constexpr uint32_t generated_data_vram = 0x8102'0000u;

GeneratedProgram generate_program(uint32_t seed, int blocks = 48);

} // namespace N64Zarnik::test
