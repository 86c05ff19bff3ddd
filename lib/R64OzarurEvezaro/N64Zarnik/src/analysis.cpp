#include "N64Zarnik/analysis.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace N64Zarnik {

namespace {

constexpr uint32_t stack_pointer = 29;
constexpr uint32_t return_address = 31;

// A stack slot from a sw or lw through sp; a misaligned or negative offset fails the analysis.
bool stack_slot(int32_t offset, const char* access, std::vector<RegisterState>& stack, std::size_t& slot) {
    if (offset % 4 != 0) {
        fmt::print(stderr, "Invalid alignment on offset for {}: {}\n", access, offset);
        return false;
    }
    if (offset < 0) {
        fmt::print(stderr, "Negative offset for {}: {}\n", access, offset);
        return false;
    }
    slot = std::size_t(offset / 4);
    if (slot >= stack.size()) stack.resize(slot + 1);
    return true;
}

// A register copied through an operation with register 0 keeps its state; anything else is a
// new value.
void move_or_clear(RegisterState (&registers)[32], uint32_t rd, uint32_t rs, uint32_t rt) {
    if (rs == 0) {
        registers[rd] = registers[rt];
    } else if (rt == 0) {
        registers[rd] = registers[rs];
    } else {
        registers[rd] = {};
    }
}

} // namespace

bool analyze_instruction(const Instruction& instruction, std::vector<JumpTable>& jump_tables,
                         RegisterState (&registers)[32], std::vector<RegisterState>& stack) {
    const uint32_t rs = instruction.rs(), rt = instruction.rt(), rd = instruction.rd();
    const int32_t imm = int16_t(instruction.imm16());
    switch (instruction.id) {
    case InstrId::lui:
        registers[rt] = {};
        registers[rt].lui_value = uint32_t(instruction.imm16()) << 16;
        registers[rt].has_lui = true;
        break;
    case InstrId::addiu: {
        RegisterState state = registers[rs];
        if (state.has_addiu) {
            state = {};
        } else {
            state.addiu_offset = imm;
            state.has_addiu = true;
        }
        registers[rt] = state;
        break;
    }
    case InstrId::addu: {
        const RegisterState& a = registers[rs];
        const RegisterState& b = registers[rt];
        if (a.has_lui != b.has_lui) {
            // The lui side is the table's base, the other the (scaled) index.
            RegisterState state = a.has_lui ? a : b;
            state.addu_vram = instruction.vram;
            state.addend_register = uint8_t(a.has_lui ? rt : rs);
            state.has_addend = true;
            registers[rd] = state;
        } else {
            move_or_clear(registers, rd, rs, rt);
        }
        break;
    }
    case InstrId::or_:
    case InstrId::daddu:
        move_or_clear(registers, rd, rs, rt);
        break;
    case InstrId::sw:
        if (rs == stack_pointer) {
            std::size_t slot = 0;
            if (!stack_slot(imm, "sw to stack", stack, slot)) return false;
            stack[slot] = registers[rt];
        }
        break;
    case InstrId::lw: {
        if (rs == stack_pointer) {
            std::size_t slot = 0;
            if (!stack_slot(imm, "lw from stack", stack, slot)) return false;
            registers[rt] = stack[slot];
            break;
        }
        const RegisterState base = registers[rs];
        registers[rt] = {};
        if (base.has_lui && base.has_addend && (imm == 0 || !base.has_addiu)) {
            RegisterState& state = registers[rt];
            state.loaded_table = imm == 0 ? base.lui_value + uint32_t(base.addiu_offset) : base.lui_value + uint32_t(imm);
            state.load_vram = instruction.vram;
            state.load_addu_vram = base.addu_vram;
            state.loaded_addend_register = base.addend_register;
            state.has_loaded_table = true;
        }
        break;
    }
    case InstrId::jr:
        if (rs != return_address && registers[rs].has_loaded_table) {
            const RegisterState& state = registers[rs];
            JumpTable table;
            table.vram = state.loaded_table;
            table.addend_register = state.loaded_addend_register;
            table.lw_vram = state.load_vram;
            table.addu_vram = state.load_addu_vram;
            table.jr_vram = instruction.vram;
            jump_tables.push_back(std::move(table));
        }
        break;
    default:
        if (instruction.modifies_rd()) registers[rd] = {};
        if (instruction.modifies_rt()) registers[rt] = {};
        break;
    }
    return true;
}

bool analyze_function(const TranslationContext& context, const Function& function,
                      const std::vector<Instruction>& instructions, std::vector<JumpTable>& jump_tables) {
    RegisterState registers[32] = {};
    std::vector<RegisterState> stack;
    for (const Instruction& instruction : instructions) {
        if (!analyze_instruction(instruction, jump_tables, registers, stack)) return false;
    }
    std::sort(jump_tables.begin(), jump_tables.end(), [](const JumpTable& a, const JumpTable& b) { return a.vram < b.vram; });

    const uint64_t function_end = uint64_t(function.vram) + uint64_t(function.words.size()) * 4;
    for (std::size_t t = 0; t < jump_tables.size(); t++) {
        JumpTable& table = jump_tables[t];
        // The table is taken to lie in the function's own section, as far from the function in
        // the binary as in memory.
        table.rom = table.vram + function.rom_offset - function.vram;
        table.section_index = function.section_index;
        const uint64_t bound = t + 1 < jump_tables.size() ? jump_tables[t + 1].vram : UINT64_MAX;
        for (uint64_t address = table.vram; address < bound; address += 4) {
            // A word outside the binary ends the table, as does an entry outside the function.
            uint64_t offset = uint32_t(uint32_t(address) + function.rom_offset - function.vram);
            if (address > UINT32_MAX || offset + 4 > context.binary.size()) break;
            const uint8_t* p = context.binary.data() + offset;
            uint32_t entry = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            if (entry < function.vram || entry >= function_end) break;
            table.entries.push_back(entry);
        }
        if (table.entries.empty()) {
            std::printf("Failed to determine size of jump table at 0x%08X for instruction at 0x%08X\n", table.vram,
                        table.jr_vram);
            return false;
        }
    }
    return true;
}

} // namespace N64Zarnik
