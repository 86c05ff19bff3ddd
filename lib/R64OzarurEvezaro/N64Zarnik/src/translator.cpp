#include "N64Zarnik/translator.hpp"

#include <fmt/format.h>

#include <set>
#include <string>

#include "N64Zarnik/analysis.hpp"
#include "N64Zarnik/decoder.hpp"
#include "N64Zarnik/operation_tables.hpp"

namespace N64Zarnik {

namespace {

constexpr uint32_t no_symbol = 0xFFFF'FFFFu;

std::string target_label(uint32_t address) { return fmt::format("L_{:08X}", address); }

uint32_t byteswap(uint32_t word) { return __builtin_bswap32(word); }

bool has_delay_slot(const Instruction& instruction) {
    return instruction.is_branch() || instruction.is_jump() || instruction.id == InstrId::jr ||
           instruction.id == InstrId::jalr;
}

// What one instruction's translation tells the loop.
struct Flags {
    bool needs_link_branch = false;  // a call whose in-line delay slot copy is skipped on return
    bool is_branch_likely = false;
};

class FunctionTranslator {
public:
    FunctionTranslator(Generator& generator, const TranslationContext& context, std::size_t function_index,
                       std::vector<std::vector<uint32_t>>* static_functions, bool tag_reference_relocs)
        : g_(generator),
          context_(context),
          function_index_(function_index),
          function_(context.functions[function_index]),
          static_functions_(static_functions),
          tag_reference_relocs_(tag_reference_relocs) {
        if (function_.section_index < context.sections.size()) {
            relocations_ = &context.sections[function_.section_index].relocations;
        }
    }

    bool run() {
        g_.emit_function_begin(function_.name, function_index_);
        for (std::size_t i = 0; i < function_.words.size(); i++) {
            Instruction instruction = decode(byteswap(function_.words[i]), function_.vram + uint32_t(i) * 4);
            if (instruction.is_branch() || instruction.id == InstrId::j) labels_.insert(instruction.branch_target());
            instructions_.push_back(instruction);
        }
        if (!analyze_function(context_, function_, instructions_, tables_)) {
            fmt::print(stderr, "Failed to analyze {}\n", function_.name);
            return false;
        }
        for (const JumpTable& table : tables_) {
            labels_.insert(table.entries.begin(), table.entries.end());
            table_loads_.insert(table.lw_vram);
        }

        Flags previous;
        for (std::size_t i = 0; i < instructions_.size(); i++) {
            const uint32_t vram = instructions_[i].vram;
            if (previous.is_branch_likely) g_.emit_goto(fmt::format("skip_{}", skip_counter_));
            if (labels_.contains(vram)) g_.emit_label(target_label(vram));
            if (relocations_ != nullptr) {
                while (cursor_ + 1 < relocations_->size() && (*relocations_)[cursor_].address < vram) cursor_++;
            }
            if (i == 0 || !has_delay_slot(instructions_[i - 1])) g_.emit_instruction_start(vram);
            Flags flags;
            if (!translate(i, false, previous.needs_link_branch, flags)) {
                fmt::print(stderr, "Error in zarnikiling {}, clearing output file\n", function_.name);
                return false;
            }
            if (previous.is_branch_likely) {
                g_.emit_label(fmt::format("skip_{}", skip_counter_));
                skip_counter_++;
            }
            if (previous.needs_link_branch) after_counter_++;
            previous = flags;
        }
        g_.emit_function_end();
        return true;
    }

private:
    // The relocation of the instruction at `index`, if it has one: the one under the cursor, or
    // for a delay slot the one after it when the cursor's lies below the slot.
    const Relocation* relocation_at(std::size_t index, bool delay_slot) const {
        if (relocations_ == nullptr || relocations_->empty()) return nullptr;
        const uint32_t vram = instructions_[index].vram;
        std::size_t r = cursor_;
        if (delay_slot && (*relocations_)[r].address < vram && r + 1 < relocations_->size()) r++;
        const Relocation& relocation = (*relocations_)[r];
        return relocation.address == vram ? &relocation : nullptr;
    }

    bool delay_slot(std::size_t index) {
        if (index + 1 >= instructions_.size()) return true;
        Flags ignored;
        return translate(index + 1, true, false, ignored);
    }

    // The jump of jr and jalr reads its register before the delay slot runs, but the generator
    // reads it after: a delay slot that writes it is refused rather than jumping elsewhere.
    bool delay_slot_keeps(std::size_t index, uint32_t reg) const {
        if (index + 1 >= instructions_.size() || reg == 0) return true;
        const Instruction& slot = instructions_[index + 1];
        if ((slot.modifies_rt() && slot.rt() == reg) || (slot.modifies_rd() && slot.rd() == reg)) {
            fmt::print(stderr, "Delay slot of {} at 0x{:08X} in {} writes the jump register {}\n",
                       mnemonic(instructions_[index].id), instructions_[index].vram, function_.name, gpr_name(reg));
            return false;
        }
        return true;
    }

    void after_call(const Flags& flags) {
        if (flags.needs_link_branch) g_.emit_goto(fmt::format("after_{}", after_counter_));
    }

    bool function_starts_at(uint32_t address) const { return context_.functions_by_vram.contains(address); }
    bool inside_function(uint32_t address) const {
        return address >= function_.vram && uint64_t(address) < uint64_t(function_.vram) + function_.words.size() * 4;
    }

    bool translate(std::size_t index, bool in_delay_slot, bool emit_link_branch, Flags& flags) {
        flags = {};
        Instruction instruction = instructions_[index];
        const uint32_t vram = instruction.vram;

        std::string target_text;
        if (instruction.is_branch() || instruction.id == InstrId::j) {
            target_text = target_label(instruction.branch_target());
        } else if (instruction.id == InstrId::jal) {
            target_text = fmt::format("0x{:08X}", instruction.branch_target());
        }
        g_.emit_comment(fmt::format("0x{:08X}: {}", vram, instruction.disassemble(target_text)));

        // The load of a jump-table entry computes only its address: the jump goes through the
        // switch, not through the loaded word.
        if (table_loads_.contains(vram)) instruction.id = InstrId::addiu;

        InstructionContext ic;
        uint32_t symbol_index = no_symbol;
        const Relocation* relocation = relocation_at(index, in_delay_slot);
        if (relocation != nullptr) {
            ic.reloc_section_index = relocation->target_section;
            bool local_fixed = !relocation->is_reference && relocation->target_section < context_.sections.size() &&
                               !context_.sections[relocation->target_section].relocatable;
            bool dropped_reference = relocation->is_reference && !context_.keep_all_reference_relocs &&
                                     relocation->target_section != import_section &&
                                     relocation->target_section != event_section;
            if (!local_fixed && !dropped_reference) {
                ic.reloc_type = relocation->type;
                ic.reloc_target_section_offset = relocation->target_offset;
                if (relocation->is_reference &&
                    (relocation->type == reloc::mips_26 || relocation->type == reloc::mips_hi16 ||
                     relocation->type == reloc::mips_lo16)) {
                    symbol_index = relocation->symbol_index;
                }
            }
            ic.reloc_tag_as_reference = symbol_index != no_symbol && tag_reference_relocs_;
        }
        ic.rd = instruction.rd();
        ic.rs = instruction.rs();
        ic.rt = instruction.rt();
        ic.sa = instruction.sa();
        ic.fd = instruction.fd();
        ic.fs = instruction.fs();
        ic.ft = instruction.ft();
        ic.fpu_control = instruction.fpu_control_register();
        ic.imm16 = instruction.imm16();

        bool handled = false;
        if (!translate_special(index, instruction, relocation, symbol_index, ic, flags, handled)) return false;
        if (!handled && !translate_tables(index, instruction, relocation, symbol_index, ic, flags, handled)) return false;
        if (!handled) {
            fmt::print(stderr, "Unhandled instruction: {}\n", mnemonic(instruction.id));
            return false;
        }
        if (emit_link_branch) g_.emit_label(fmt::format("after_{}", after_counter_));
        return true;
    }

    // A call to `target` (jal, linking branches, tail calls).
    bool translate_call(std::size_t index, uint32_t target, bool tail, const Relocation* relocation,
                        uint32_t symbol_index, const InstructionContext& ic, Flags& flags) {
        if (relocation != nullptr && relocation->target_section == event_section) {
            flags.needs_link_branch = !tail;
            if (!delay_slot(index)) return false;
            g_.emit_trigger_event(symbol_index == no_symbol ? relocation->symbol_index : symbol_index);
            after_call(flags);
            return true;
        }
        enum class Kind { function, named, lookup, reference } kind;
        std::size_t callee = 0;
        std::string name;
        if (symbol_index == no_symbol) {
            uint16_t section = relocation != nullptr && relocation->target_section < first_special_section
                                   ? relocation->target_section
                                   : function_.section_index;
            switch (context_.find_call_target(section, target, callee)) {
            case CallTargetResult::found: kind = Kind::function; break;
            case CallTargetResult::in_section:
                kind = Kind::named;
                name = fmt::format("static_{}_{:08X}", function_.section_index, target);
                if (static_functions_ != nullptr && function_.section_index < static_functions_->size()) {
                    (*static_functions_)[function_.section_index].push_back(target);
                }
                break;
            case CallTargetResult::ambiguous:
                if (!context_.lookup_all_calls) {
                    fmt::print(stderr,
                               "[Info] Ambiguous jal target 0x{:08X} in function {}, falling back to function lookup\n",
                               target, function_.name);
                }
                kind = Kind::lookup;
                break;
            case CallTargetResult::not_found:
            default:
                fmt::print(stderr, "No function found for jal target: 0x{:08X}\n", target);
                return false;
            }
        } else {
            if (ic.reloc_type != reloc::mips_26) {
                fmt::print(stderr, "Unsupported reloc type {} on jal instruction in {}\n", ic.reloc_type, function_.name);
                return false;
            }
            kind = Kind::reference;
        }
        flags.needs_link_branch = !tail;
        if (!delay_slot(index)) return false;
        switch (kind) {
        case Kind::function: g_.emit_call_function(context_, callee); break;
        case Kind::named: g_.emit_call_named(name); break;
        case Kind::lookup: g_.emit_call_lookup(target); break;
        case Kind::reference:
            g_.emit_call_reference(context_, ic.reloc_section_index, symbol_index, ic.reloc_target_section_offset);
            break;
        }
        after_call(flags);
        return true;
    }

    // A tail call: a call, then the return.
    bool translate_tail_call(std::size_t index, uint32_t target, const Relocation* relocation, uint32_t symbol_index,
                             const InstructionContext& ic, Flags& flags) {
        if (!translate_call(index, target, true, relocation, symbol_index, ic, flags)) return false;
        g_.emit_return(context_, function_index_);
        return true;
    }

    bool translate_special(std::size_t index, const Instruction& in, const Relocation* relocation,
                           uint32_t symbol_index, const InstructionContext& ic, Flags& flags, bool& handled) {
        const uint32_t vram = in.vram;
        handled = true;
        switch (in.id) {
        case InstrId::j:
        case InstrId::b: {
            uint32_t target = in.branch_target();
            if (target == vram) {
                g_.emit_pause_self();
                return true;
            }
            if (!inside_function(target)) {
                if (function_starts_at(target)) {
                    fmt::print("[Info] Tail call in {} to 0x{:08X}\n", function_.name, target);
                    return translate_tail_call(index, target, relocation, symbol_index, ic, flags);
                }
                fmt::print(stderr, "Unhandled branch in {} at 0x{:08X} to 0x{:08X}\n", function_.name, vram, target);
                return false;
            }
            if (!delay_slot(index)) return false;
            g_.emit_goto(target_label(target));
            after_call(flags);
            return true;
        }
        case InstrId::jal: return translate_call(index, in.branch_target(), false, relocation, symbol_index, ic, flags);
        case InstrId::jr: {
            if (ic.rs == 31) {
                if (!delay_slot(index)) return false;
                g_.emit_return(context_, function_index_);
                after_call(flags);
                return true;
            }
            if (!delay_slot_keeps(index, ic.rs)) return false;
            for (const JumpTable& table : tables_) {
                if (table.jr_vram != vram) continue;
                if (!delay_slot(index)) return false;
                g_.emit_switch_begin(context_, table, ic.rs);
                for (std::size_t e = 0; e < table.entries.size(); e++) g_.emit_switch_case(e, target_label(table.entries[e]));
                g_.emit_switch_error(vram, table.vram);
                g_.emit_switch_end();
                return true;
            }
            fmt::print("[Info] Indirect tail call in {}\n", function_.name);
            if (!delay_slot(index)) return false;
            g_.emit_call_register(ic.rs);
            after_call(flags);
            g_.emit_return(context_, function_index_);
            return true;
        }
        case InstrId::jalr:
            if (ic.rd != 31) {
                fmt::print(stderr, "Invalid return address reg for jalr: f{}\n", ic.rd);
                return false;
            }
            if (!delay_slot_keeps(index, ic.rs)) return false;
            flags.needs_link_branch = true;
            if (!delay_slot(index)) return false;
            g_.emit_call_register(ic.rs);
            after_call(flags);
            return true;
        case InstrId::mult: case InstrId::multu: case InstrId::dmult: case InstrId::dmultu:
        case InstrId::div: case InstrId::divu: case InstrId::ddiv: case InstrId::ddivu:
            g_.emit_muldiv(in.id, ic.rs, ic.rt);
            return true;
        case InstrId::add:
        case InstrId::addu:
            for (const JumpTable& table : tables_) {
                if (table.addu_vram == vram) g_.emit_table_addend(table, table.addend_register);
            }
            handled = false;  // the tables do the addition
            return true;
        case InstrId::syscall:
            g_.emit_syscall(vram);
            g_.emit_return(context_, function_index_);
            return true;
        case InstrId::break_: g_.emit_do_break(vram); return true;
        case InstrId::nop: return true;
        case InstrId::mfc0:
        case InstrId::mtc0: {
            bool read = in.id == InstrId::mfc0;
            if (in.cop0_register() != 12) {
                fmt::print(stderr, "Unhandled cop0 register in {}: {}\n", read ? "mfc0" : "mtc0", in.cop0_register());
                return false;
            }
            read ? g_.emit_cop0_status_read(ic.rt) : g_.emit_cop0_status_write(ic.rt);
            return true;
        }
        case InstrId::cfc1:
        case InstrId::ctc1: {
            bool read = in.id == InstrId::cfc1;
            if (ic.fpu_control != 31) {
                fmt::print(stderr, "Invalid FP control register for {}: {}\n", read ? "cfc1" : "ctc1", ic.fpu_control);
                return false;
            }
            read ? g_.emit_fpu_control_read(ic.rt) : g_.emit_fpu_control_write(ic.rt);
            return true;
        }
        default:
            handled = false;
            return true;
        }
    }

    // The FPU register an operand kind names, if it names one.
    static bool fpu_register(OperandKind kind, const InstructionContext& ic, uint32_t& reg) {
        if (!is_fpu_kind(kind)) return false;
        switch ((uint8_t(kind) - uint8_t(OperandKind::Fd)) % 3) {
        case 0: reg = ic.fd; break;
        case 1: reg = ic.fs; break;
        default: reg = ic.ft; break;
        }
        return true;
    }

    bool translate_tables(std::size_t index, const Instruction& in, const Relocation* relocation,
                          uint32_t symbol_index, const InstructionContext& ic, Flags& flags, bool& handled) {
        const OperationTables& tables = operation_tables();
        handled = true;
        uint32_t reg = 0;
        if (auto it = tables.binary.find(in.id); it != tables.binary.end()) {
            const BinaryOp& op = it->second;
            if (op.check_float_mode) {
                for (OperandKind kind : {op.output, op.operands.operands[0], op.operands.operands[1]}) {
                    if (fpu_register(kind, ic, reg)) g_.emit_check_float_mode(reg);
                }
            }
            if (op.check_nan) {
                for (OperandKind kind : op.operands.operands) {
                    if (is_float_or_double_kind(kind) && fpu_register(kind, ic, reg)) {
                        g_.emit_check_nan(reg, is_double_kind(kind));
                    }
                }
            }
            g_.emit_binary_op(op, ic);
            return true;
        }
        if (auto it = tables.unary.find(in.id); it != tables.unary.end()) {
            const UnaryOp& op = it->second;
            if (op.check_float_mode) {
                for (OperandKind kind : {op.output, op.input}) {
                    if (fpu_register(kind, ic, reg)) g_.emit_check_float_mode(reg);
                }
            }
            if (op.check_nan && is_float_or_double_kind(op.input) && fpu_register(op.input, ic, reg)) {
                g_.emit_check_nan(reg, is_double_kind(op.input));
            }
            g_.emit_unary_op(op, ic);
            return true;
        }
        if (auto it = tables.branch.find(in.id); it != tables.branch.end()) {
            const ConditionalBranchOp& op = it->second;
            g_.emit_branch_begin(op, ic);
            if (op.link) {
                if (!translate_call(index, in.branch_target(), false, relocation, symbol_index, ic, flags)) return false;
            } else if (!translate_branch(index, in.branch_target(), relocation, symbol_index, ic, flags)) {
                return false;
            }
            g_.emit_branch_end();
            flags.is_branch_likely = op.likely;
            return true;
        }
        if (auto it = tables.store.find(in.id); it != tables.store.end()) {
            if (in.id == InstrId::sdc1) g_.emit_check_float_mode(ic.ft);
            g_.emit_store_op(it->second, ic);
            return true;
        }
        handled = false;
        return true;
    }

    // A conditional branch that does not link.
    bool translate_branch(std::size_t index, uint32_t target, const Relocation* relocation, uint32_t symbol_index,
                          const InstructionContext& ic, Flags& flags) {
        if (!inside_function(target)) {
            if (function_starts_at(target)) {
                fmt::print("Tail call in {} to 0x{:08X}\n", function_.name, target);
                return translate_tail_call(index, target, relocation, symbol_index, ic, flags);
            }
            fmt::print(stderr, "[Warn] Function {} is branching outside of the function (to 0x{:08X})\n",
                       function_.name, target);
        }
        if (!delay_slot(index)) return false;
        g_.emit_goto(target_label(target));
        return true;
    }

    Generator& g_;
    const TranslationContext& context_;
    const std::size_t function_index_;
    const Function& function_;
    std::vector<std::vector<uint32_t>>* static_functions_;
    const bool tag_reference_relocs_;
    const std::vector<Relocation>* relocations_ = nullptr;

    std::vector<Instruction> instructions_;
    std::set<uint32_t> labels_;
    std::vector<JumpTable> tables_;
    std::set<uint32_t> table_loads_;
    std::size_t cursor_ = 0;
    std::size_t skip_counter_ = 0;
    std::size_t after_counter_ = 0;
};

} // namespace

bool translate_function(Generator& generator, const TranslationContext& context, std::size_t function_index,
                        std::vector<std::vector<uint32_t>>* static_functions, bool tag_reference_relocs) {
    if (function_index >= context.functions.size()) return false;
    return FunctionTranslator(generator, context, function_index, static_functions, tag_reference_relocs).run();
}

} // namespace N64Zarnik
