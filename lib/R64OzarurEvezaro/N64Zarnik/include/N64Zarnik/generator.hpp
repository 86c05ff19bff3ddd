#pragma once
// The code generator the translator drives. The translator never produces code itself: every
// piece of output is one call of an operation below, in the order the translator gives.
// LiveGenerator (live_generator.hpp) emits x86-64 code; tests record the calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "N64Zarnik/analysis.hpp"
#include "N64Zarnik/instruction_ids.hpp"
#include "N64Zarnik/operation_tables.hpp"
#include "N64Zarnik/translation_context.hpp"

namespace N64Zarnik {

// One instruction's fields and relocation, built anew for each instruction.
struct InstructionContext {
    uint32_t rd = 0, rs = 0, rt = 0, sa = 0;
    uint32_t fd = 0, fs = 0, ft = 0;
    uint32_t fpu_control = 0;
    uint16_t imm16 = 0;
    bool reloc_tag_as_reference = false;
    uint8_t reloc_type = reloc::none;  // none, R_MIPS_26, R_MIPS_HI16 or R_MIPS_LO16
    uint16_t reloc_section_index = 0;
    uint32_t reloc_target_section_offset = 0;
};

class Generator {
public:
    // Table-driven operations (operation_tables.hpp).
    virtual void emit_binary_op(const BinaryOp& op, const InstructionContext& context) = 0;
    virtual void emit_unary_op(const UnaryOp& op, const InstructionContext& context) = 0;
    virtual void emit_store_op(const StoreOp& op, const InstructionContext& context) = 0;
    // Functions. The name is the export name and may be empty.
    virtual void emit_function_begin(const std::string& name, std::size_t function_index) = 0;
    virtual void emit_function_end() = 0;
    // Calls: through the run-time lookup of a constant address or of a register's value; of an
    // import (section import_section, by import index) or a game function (a game section, by
    // offset); of another function of the same context; of a function known only by name.
    virtual void emit_call_lookup(uint32_t address) = 0;
    virtual void emit_call_register(uint32_t reg) = 0;
    virtual void emit_call_reference(const TranslationContext& context, uint16_t section_index,
                                     std::size_t symbol_index, uint32_t section_offset) = 0;
    virtual void emit_call_function(const TranslationContext& context, std::size_t function_index) = 0;
    virtual void emit_call_named(const std::string& name) = 0;
    // Labels of the current function, and blocks taken when a condition holds.
    virtual void emit_goto(const std::string& label) = 0;
    virtual void emit_label(const std::string& label) = 0;
    virtual void emit_table_addend(const JumpTable& table, uint32_t reg) = 0;
    virtual void emit_branch_begin(const ConditionalBranchOp& op, const InstructionContext& context) = 0;
    virtual void emit_branch_end() = 0;
    // A multi-way jump on a jump table's entry selected by the index noted at its addu.
    virtual void emit_switch_begin(const TranslationContext& context, const JumpTable& table, uint32_t reg) = 0;
    virtual void emit_switch_case(std::size_t case_number, const std::string& label) = 0;
    virtual void emit_switch_error(uint32_t instruction_vram, uint32_t table_vram) = 0;
    virtual void emit_switch_end() = 0;
    virtual void emit_return(const TranslationContext& context, std::size_t function_index) = 0;
    // Checks before an FPU register is used.
    virtual void emit_check_float_mode(uint32_t fpr) = 0;
    virtual void emit_check_nan(uint32_t fpr, bool is_double) = 0;
    // Status and control registers, hi and lo.
    virtual void emit_cop0_status_read(uint32_t reg) = 0;
    virtual void emit_cop0_status_write(uint32_t reg) = 0;
    virtual void emit_fpu_control_read(uint32_t reg) = 0;
    virtual void emit_fpu_control_write(uint32_t reg) = 0;
    virtual void emit_muldiv(InstrId instruction, uint32_t rs, uint32_t rt) = 0;
    // Hand-offs to the runtime.
    virtual void emit_syscall(uint32_t instruction_vram) = 0;
    virtual void emit_do_break(uint32_t instruction_vram) = 0;
    virtual void emit_pause_self() = 0;
    virtual void emit_trigger_event(uint32_t event_index) = 0;
    virtual void emit_comment(const std::string& comment) = 0;

    // Where an instruction that no branch owns as its delay slot begins, after its label: the
    // points where the code's state is that of the program between two instructions. The
    // translated code needs nothing here; the tests' checker runs the reference interpreter
    // at these points.
    virtual void emit_instruction_start(uint32_t vram) {}

protected:
    ~Generator() = default;
};

} // namespace N64Zarnik
