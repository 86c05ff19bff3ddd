#pragma once
// The boot segment's library routines that the whole game calls: memory and text, formatted
// output, number splitting, square root, sine and cosine, and the matrix builders.
//
// Every routine is a `GameFunction`: arguments in a0..a3, stack words from sp + 16, f12 (and
// f14) for leading float arguments; results in v0 or f0. They run on whichever game thread
// calls them and keep no state of their own between calls.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Memory and text.
GAMECODE_ROUTINE(memory_copy);                        // 0x80007610: a0 dst, a1 src, a2 count; v0 = a0
GAMECODE_ROUTINE(string_length);                      // 0x8000763C: a0 text; v0 = length
GAMECODE_ROUTINE(memory_set);                         // 0x800036C0: a0 dst, a1 value, a2 count; v0 = a0
GAMECODE_ROUTINE(memory_clear_800064F0);              // a0 dst, a1 count
GAMECODE_ROUTINE(memory_find_byte_80003660);          // a0 start, a1 value, a2 count; v0 = address or 0
GAMECODE_ROUTINE(memory_move_80011880);               // a0 src, a1 dst, a2 count; v0 = dst (overlap-safe)
GAMECODE_ROUTINE(string_find_char_80007664);          // a0 text, a1 byte; v0 = address or 0

// Splitting a number into integral part (stored) and fraction (f0).
GAMECODE_ROUTINE(double_split_800037D0);              // f12 double, a2 -> integral part
GAMECODE_ROUTINE(float_split_80003994);               // f12 float, a1 -> integral part

// Formatted output.
GAMECODE_ROUTINE(string_format);                      // 0x80003600: a0 buffer, a1 format, varargs
GAMECODE_ROUTINE(format_engine_80001940);             // a0 buffer, a1 format, a2 argument pointer
GAMECODE_ROUTINE(format_double_800028AC);
GAMECODE_ROUTINE(format_digits_round_800032E4);
GAMECODE_ROUTINE(format_exponent_800034E8);
GAMECODE_ROUTINE(double_is_nan_80001860);
GAMECODE_ROUTINE(double_is_inf_800018D0);

// Checksums and system data.
GAMECODE_ROUTINE(os_global_get_800114F0);
GAMECODE_ROUTINE(byte_sum_80015370);
GAMECODE_ROUTINE(id_block_checksum_800153CC);

// Math.
GAMECODE_ROUTINE(square_root_80011D50);               // f12 float; f0 float
GAMECODE_ROUTINE(sine);                               // 0x800076F0: f12 float; f0 float
GAMECODE_ROUTINE(cosine);                             // 0x800078B0
GAMECODE_ROUTINE(fpu_rounding_mode_set);              // 0x80003B20: a0 bits 0-1 = rounding mode

// Matrix builders: `FloatMatrix` (16 singles, row-major) and the microcode's `FixedMatrix`
// (integer halves in bytes 0-31, fraction halves in bytes 32-63).
GAMECODE_ROUTINE(matrix_ortho_float_80007A20);
GAMECODE_ROUTINE(matrix_ortho_80007B74);
GAMECODE_ROUTINE(matrix_perspective_float_80007BE0);
GAMECODE_ROUTINE(matrix_perspective_80007E10);
GAMECODE_ROUTINE(matrix_look_at_float_80007E70);
GAMECODE_ROUTINE(matrix_look_at_80008128);
GAMECODE_ROUTINE(matrix_float_to_fixed_800081A0);
GAMECODE_ROUTINE(matrix_identity_float_800082A0);
GAMECODE_ROUTINE(matrix_identity_80008328);
GAMECODE_ROUTINE(matrix_fixed_to_float_80008358);
