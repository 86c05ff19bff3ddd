#pragma once
// The MIPS decoder of the translator: one 32-bit instruction word at a vram turned into an
// instruction id, its register fields, its branch target and a one-line disassembly.
//
// The word is the instruction as the processor reads it (big-endian in the binary, so callers
// reverse the byte order of words read in host order). Decoding is pure and thread-safe.
#include <cstdint>
#include <string>
#include <string_view>

#include "N64Zarnik/instruction_ids.hpp"

namespace N64Zarnik {

struct Instruction {
    uint32_t word = 0;
    uint32_t vram = 0;
    InstrId id = InstrId::invalid;

    // Fields as the encodings place them.
    uint32_t rs() const { return (word >> 21) & 31; }
    uint32_t rt() const { return (word >> 16) & 31; }
    uint32_t rd() const { return (word >> 11) & 31; }
    uint32_t sa() const { return (word >> 6) & 31; }
    uint32_t fs() const { return rd(); }
    uint32_t ft() const { return rt(); }
    uint32_t fd() const { return sa(); }
    uint32_t cop0_register() const { return rd(); }
    uint32_t fpu_control_register() const { return rd(); }
    uint16_t imm16() const { return uint16_t(word); }

    bool valid() const { return id != InstrId::invalid; }
    // Conditional branches (likely or not, linking or not) and b; not j, jal, jr or jalr.
    bool is_branch() const;
    bool is_jump() const { return id == InstrId::j || id == InstrId::jal; }
    // The target of a branch (vram + 4 + offset * 4) or of j and jal (the 256 MiB region of
    // the delay slot); 0 for anything else.
    uint32_t branch_target() const;
    // Whether the instruction writes the general register in its rt or rd field.
    bool modifies_rt() const;
    bool modifies_rd() const;

    // "mnemonic\toperands", in the GNU disassembler's spelling with register names by ABI
    // ("a0", "$f12"). A branch or jump target is written as "0x" and its address in lower-case
    // hexadecimal unless `target_text` is given.
    std::string disassemble(std::string_view target_text = {}) const;
};

Instruction decode(uint32_t word, uint32_t vram);

const char* mnemonic(InstrId id);

// The runtime's set-up of the decoder, called once before any translation. The pseudo-
// instruction set above is fixed; this builds the operation tables ahead of their first use.
void configure_mips_decoder();

// ABI names of the general registers ("zero", "at", "v0", ... "ra").
const char* gpr_name(uint32_t n);

} // namespace N64Zarnik
