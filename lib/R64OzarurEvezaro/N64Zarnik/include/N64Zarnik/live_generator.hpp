#pragma once
// The live code generator: the Generator that emits x86-64 machine code in memory (through
// asmjit). A code handle creates one per mod, lets the translator drive it over every function
// of the mod in function order, then calls `complete` once, which generates all functions into
// one executable block and hands back their entries and the call sites the linker patches.
//
// Generated functions have the game-function signature. Each keeps, for its whole body, the
// memory base (memory pointer + 0x80000000) and the context pointer in callee-saved registers,
// and the FPU condition flag, hi and lo in three more: those three are not part of the context
// record and are undefined at a function's entry (callees preserve the caller's).
//
// Game memory as the code reads it: a 32-bit word is a host word at base + A, a byte at
// A ^ 3, a halfword at A ^ 2, a doubleword is two words, high word first. A is the computed
// address's low 32 bits, sign-extended: the console's 32-bit addressing, which keeps every
// access inside the 4 GiB game-memory reservation whatever 64-bit value a register holds.
//
// The code block is mapped twice: executable and read-only, and writable but not executable.
// Call sites are patched through the writable view; no page is writable and executable at once.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "N64Zarnik/generator.hpp"
#include "ozarur/game_context.hpp"

namespace N64Zarnik {

// What the generated code calls and reads at run time. Copied into the generator.
struct LiveTranslationSetup {
    uint32_t base_event_index = 0;  // added to every event index the code raises
    void (*cop0_status_write)(ozarur::GameContext* context, uint32_t value) = nullptr;
    int64_t (*cop0_status_read)(ozarur::GameContext* context) = nullptr;
    void (*switch_error)(const char* function, uint32_t jump_vram, uint32_t table_vram) = nullptr;
    void (*do_break)(uint32_t vram) = nullptr;
    ozarur::GameFunction* (*get_function)(uint32_t vram) = nullptr;
    // Absent: a syscall ends the program ("Encountered syscall at original vram 0x%08X").
    void (*syscall_handler)(uint8_t* rdram, ozarur::GameContext* context, uint32_t vram) = nullptr;
    void (*pause_self)(uint8_t* rdram) = nullptr;
    void (*trigger_event)(uint8_t* rdram, ozarur::GameContext* context, uint32_t event_index) = nullptr;
    // Load addresses by section index, read by the code each time it runs (so they must outlive
    // the code, and may be filled after generation): the game's sections, and the sections of
    // the code being translated.
    const int32_t* reference_section_addresses = nullptr;
    const int32_t* mod_section_addresses = nullptr;
    void (*hook_runner)(uint8_t* rdram, ozarur::GameContext* context, uint64_t slot) = nullptr;
    std::unordered_map<std::size_t, uint64_t> entry_hooks;   // function index -> hook slot
    std::unordered_map<std::size_t, uint64_t> return_hooks;  // function index -> hook slot
    // Runtime section index of each context section; empty for a mod.
    std::vector<uint32_t> runtime_section_indices;

    // Tests only: called between instructions (see Generator::emit_instruction_start) with
    // the instruction's vram and the registers outside the context record.
    void (*instruction_checker)(uint8_t* rdram, ozarur::GameContext* context, uint32_t vram, uint64_t hi,
                                uint64_t lo, uint64_t condition) = nullptr;
};

// The generated code and what the linker needs of it. Move-only; owns the code block.
class LiveTranslationResult {
public:
    LiveTranslationResult() = default;
    LiveTranslationResult(LiveTranslationResult&& other) noexcept;
    LiveTranslationResult& operator=(LiveTranslationResult&& other) noexcept;
    LiveTranslationResult(const LiveTranslationResult&) = delete;
    LiveTranslationResult& operator=(const LiveTranslationResult&) = delete;
    ~LiveTranslationResult();

    bool success = false;
    void* code = nullptr;  // the executable view
    std::size_t code_size = 0;
    std::vector<ozarur::GameFunction*> function_entries;  // by function index
    // Patchable call sites: where each call's 64-bit target is stored (executable view).
    // Base-game calls are keyed by section index (bits 0-15) and section offset (bits 32-63).
    std::vector<std::pair<uint64_t, void*>> reference_calls;
    std::multimap<std::size_t, void*> import_calls;  // import index -> call site
    std::ptrdiff_t executable_offset = 0;  // writable view minus executable view

    // Linking: each writes the new 64-bit target of the call sites, through the writable view.
    void set_import_target(std::size_t import_index, const void* address);
    std::size_t reference_call_count() const { return reference_calls.size(); }
    uint64_t reference_call_key(std::size_t i) const { return reference_calls[i].first; }
    void set_reference_call_target(std::size_t i, const void* address);

private:
    void release();
};

struct LiveEmitState;

class LiveGenerator final : public Generator {
public:
    LiveGenerator(std::size_t function_count, const LiveTranslationSetup& setup);
    ~LiveGenerator();
    LiveGenerator(const LiveGenerator&) = delete;
    LiveGenerator& operator=(const LiveGenerator&) = delete;

    // Generates every function into one executable block. Called once, after the last function;
    // the generator is not used again. Unsuccessful when any operation could not be translated.
    LiveTranslationResult complete();

    bool failed() const { return failed_; }

    void emit_binary_op(const BinaryOp& op, const InstructionContext& context) override;
    void emit_unary_op(const UnaryOp& op, const InstructionContext& context) override;
    void emit_store_op(const StoreOp& op, const InstructionContext& context) override;
    void emit_function_begin(const std::string& name, std::size_t function_index) override;
    void emit_function_end() override;
    void emit_call_lookup(uint32_t address) override;
    void emit_call_register(uint32_t reg) override;
    void emit_call_reference(const TranslationContext& context, uint16_t section_index, std::size_t symbol_index,
                             uint32_t section_offset) override;
    void emit_call_function(const TranslationContext& context, std::size_t function_index) override;
    void emit_call_named(const std::string& name) override;
    void emit_goto(const std::string& label) override;
    void emit_label(const std::string& label) override;
    void emit_table_addend(const JumpTable& table, uint32_t reg) override {}
    void emit_branch_begin(const ConditionalBranchOp& op, const InstructionContext& context) override;
    void emit_branch_end() override;
    void emit_switch_begin(const TranslationContext& context, const JumpTable& table, uint32_t reg) override;
    void emit_switch_case(std::size_t case_number, const std::string& label) override {}
    void emit_switch_error(uint32_t instruction_vram, uint32_t table_vram) override {}
    void emit_switch_end() override {}
    void emit_return(const TranslationContext& context, std::size_t function_index) override;
    void emit_check_float_mode(uint32_t fpr) override {}
    void emit_check_nan(uint32_t fpr, bool is_double) override {}
    void emit_cop0_status_read(uint32_t reg) override;
    void emit_cop0_status_write(uint32_t reg) override;
    void emit_fpu_control_read(uint32_t reg) override;
    void emit_fpu_control_write(uint32_t reg) override;
    void emit_muldiv(InstrId instruction, uint32_t rs, uint32_t rt) override;
    void emit_syscall(uint32_t instruction_vram) override;
    void emit_do_break(uint32_t instruction_vram) override;
    void emit_pause_self() override;
    void emit_trigger_event(uint32_t event_index) override;
    void emit_comment(const std::string& comment) override {}
    void emit_instruction_start(uint32_t vram) override;

private:
    void fail() { failed_ = true; }

    LiveTranslationSetup setup_;
    std::unique_ptr<LiveEmitState> state_;
    bool failed_ = false;
};

// A generated function with the game-function signature that calls `target` with a fixed
// third argument (a mod index, an event index, a hook slot). Freed with the stub.
class BoundCallStub {
public:
    using Target = void (*)(uint8_t* rdram, ozarur::GameContext* context, uint64_t value);
    BoundCallStub(Target target, uint64_t value);
    ~BoundCallStub();
    BoundCallStub(const BoundCallStub&) = delete;
    BoundCallStub& operator=(const BoundCallStub&) = delete;
    // Null when the code could not be generated.
    ozarur::GameFunction* entry() const { return entry_; }

private:
    void* code_ = nullptr;
    ozarur::GameFunction* entry_ = nullptr;
};

} // namespace N64Zarnik
