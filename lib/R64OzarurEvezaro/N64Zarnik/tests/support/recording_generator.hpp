#pragma once
// A generator that writes down each operation the translator asks for, one short line each,
// and a helper that builds a one-function context from instruction words.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "N64Zarnik/decoder.hpp"
#include "N64Zarnik/generator.hpp"

namespace N64Zarnik::test {

class RecordingGenerator final : public Generator {
public:
    std::vector<std::string> calls;
    bool record_comments = false;

    void emit_binary_op(const BinaryOp& op, const InstructionContext& c) override {
        add(fmt::format("binary {} rd={} rs={} rt={} reloc={}", int(op.type), c.rd, c.rs, c.rt, c.reloc_type));
    }
    void emit_unary_op(const UnaryOp& op, const InstructionContext& c) override {
        add(fmt::format("unary {} reloc={}", int(op.operation), c.reloc_type));
    }
    void emit_store_op(const StoreOp& op, const InstructionContext& c) override {
        add(fmt::format("store {}", int(op.type)));
    }
    void emit_function_begin(const std::string& name, std::size_t index) override {
        add(fmt::format("begin {} {}", name, index));
    }
    void emit_function_end() override { add("end"); }
    void emit_call_lookup(uint32_t address) override { add(fmt::format("call_lookup {:08X}", address)); }
    void emit_call_register(uint32_t reg) override { add(fmt::format("call_register {}", reg)); }
    void emit_call_reference(const TranslationContext&, uint16_t section, std::size_t symbol, uint32_t offset) override {
        add(fmt::format("call_reference {:04X} {} {:X}", section, symbol, offset));
    }
    void emit_call_function(const TranslationContext&, std::size_t index) override {
        add(fmt::format("call_function {}", index));
    }
    void emit_call_named(const std::string& name) override { add("call_named " + name); }
    void emit_goto(const std::string& label) override { add("goto " + label); }
    void emit_label(const std::string& label) override { add("label " + label); }
    void emit_table_addend(const JumpTable& table, uint32_t reg) override {
        add(fmt::format("table_addend {:08X} {}", table.vram, reg));
    }
    void emit_branch_begin(const ConditionalBranchOp& op, const InstructionContext&) override {
        add(fmt::format("branch_begin {}", int(op.comparison)));
    }
    void emit_branch_end() override { add("branch_end"); }
    void emit_switch_begin(const TranslationContext&, const JumpTable& table, uint32_t reg) override {
        add(fmt::format("switch_begin {:08X} {}", table.vram, reg));
    }
    void emit_switch_case(std::size_t n, const std::string& label) override { add(fmt::format("case {} {}", n, label)); }
    void emit_switch_error(uint32_t vram, uint32_t table) override {
        add(fmt::format("switch_error {:08X} {:08X}", vram, table));
    }
    void emit_switch_end() override { add("switch_end"); }
    void emit_return(const TranslationContext&, std::size_t) override { add("return"); }
    void emit_check_float_mode(uint32_t fpr) override { add(fmt::format("check_float_mode {}", fpr)); }
    void emit_check_nan(uint32_t fpr, bool is_double) override { add(fmt::format("check_nan {} {}", fpr, is_double)); }
    void emit_cop0_status_read(uint32_t reg) override { add(fmt::format("status_read {}", reg)); }
    void emit_cop0_status_write(uint32_t reg) override { add(fmt::format("status_write {}", reg)); }
    void emit_fpu_control_read(uint32_t reg) override { add(fmt::format("fpu_control_read {}", reg)); }
    void emit_fpu_control_write(uint32_t reg) override { add(fmt::format("fpu_control_write {}", reg)); }
    void emit_muldiv(InstrId id, uint32_t rs, uint32_t rt) override {
        add(fmt::format("muldiv {} {} {}", mnemonic(id), rs, rt));
    }
    void emit_syscall(uint32_t vram) override { add(fmt::format("syscall {:08X}", vram)); }
    void emit_do_break(uint32_t vram) override { add(fmt::format("break {:08X}", vram)); }
    void emit_pause_self() override { add("pause_self"); }
    void emit_trigger_event(uint32_t event) override { add(fmt::format("trigger_event {}", event)); }
    void emit_comment(const std::string& comment) override {
        if (record_comments) add("// " + comment);
    }

private:
    void add(std::string call) { calls.push_back(std::move(call)); }
};

// One relocatable section at `vram` holding one function made of `words` (MIPS instruction
// values; stored in the context as the binary's bytes read in host order).
inline TranslationContext one_function_context(uint32_t vram, const std::vector<uint32_t>& words) {
    TranslationContext context;
    Section section;
    section.vram = vram;
    section.size = uint32_t(words.size() * 4);
    section.relocatable = true;
    section.name = "mod_section_0";
    context.sections.push_back(section);
    Function function;
    function.vram = vram;
    for (uint32_t word : words) {
        function.words.push_back(__builtin_bswap32(word));
        for (int shift = 24; shift >= 0; shift -= 8) context.binary.push_back(uint8_t(word >> shift));
    }
    function.name = "f";
    context.functions.push_back(function);
    context.functions_by_vram[vram].push_back(0);
    return context;
}

} // namespace N64Zarnik::test
