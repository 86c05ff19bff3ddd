#pragma once
// Function analysis: one forward pass over a function's instructions, before it is translated,
// that finds its jump tables (a computed jump through a table of code addresses, as compilers
// emit for switch statements). Per general register and per stack slot it tracks how the
// register's value was built (lui, addiu, an addu of an index, a lw of a table entry). It does
// not follow branches: the state flows from one instruction to the next in address order.
#include <cstdint>
#include <vector>

#include "N64Zarnik/decoder.hpp"
#include "N64Zarnik/translation_context.hpp"

namespace N64Zarnik {

struct RegisterState {
    uint32_t lui_value = 0;        // the lui's immediate, shifted left by 16
    int32_t addiu_offset = 0;      // an addiu's sign-extended immediate
    uint32_t addu_vram = 0;        // the addu that added an index
    uint8_t addend_register = 0;   // that addu's other register
    bool has_lui = false;
    bool has_addiu = false;
    bool has_addend = false;
    uint32_t load_vram = 0;        // the lw that loaded a table entry
    uint32_t load_addu_vram = 0;   // the addu_vram of the register loaded through
    uint32_t loaded_table = 0;     // the table address loaded from
    uint8_t loaded_addend_register = 0;
    bool has_loaded_table = false;
};

struct JumpTable {
    uint32_t vram = 0;             // address of the table
    uint8_t addend_register = 0;   // the register holding the index, scaled by 4
    uint32_t rom = 0;              // offset of the table in the code binary
    uint32_t lw_vram = 0;
    uint32_t addu_vram = 0;
    uint32_t jr_vram = 0;
    uint16_t section_index = 0;
    std::vector<uint32_t> entries;  // target addresses, in table order
};

// The per-instruction step. False when a stack offset is misaligned or negative (with a line
// on standard error).
bool analyze_instruction(const Instruction& instruction, std::vector<JumpTable>& jump_tables,
                         RegisterState (&registers)[32], std::vector<RegisterState>& stack);

// The whole pass, then each table's entries read from the context's code binary. False when
// the pass failed or a table has no entry that points into the function.
bool analyze_function(const TranslationContext& context, const Function& function,
                      const std::vector<Instruction>& instructions, std::vector<JumpTable>& jump_tables);

} // namespace N64Zarnik
