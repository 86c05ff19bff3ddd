// The live generator's frame, control flow, calls, jump tables, completion and result. The
// emission of the table-driven operations is in live_emit.cpp.
#include "N64Zarnik/live_generator.hpp"

#include <cstdio>
#include <cstring>

#include "live_state.hpp"
#include "ozarur/platform/process.hpp"

namespace N64Zarnik {

using asmjit::Label;

namespace {

// What a syscall does when the code is given no handler: mod code has no system to call.
[[noreturn]] void syscall_without_handler(uint32_t vram) {
    std::printf("Encountered syscall at original vram 0x%08X\n", vram);
    std::fflush(stdout);
    ozarur::platform::quick_exit(1);
}

// The callee-saved registers every generated function keeps, in push order. Five pushes after
// the return address leave the stack 16-byte aligned for calls.
const x86::Gp saved_registers[] = {lo_reg, memory_base, context_reg, condition_reg, hi_reg};

void emit_epilogue(x86::Assembler& as) {
    for (int i = 4; i >= 0; i--) as.pop(saved_registers[i]);
    as.ret();
}

// The two arguments of every game function: the memory pointer (base - 0x80000000) and the
// context.
void load_game_arguments(x86::Assembler& as) {
    as.lea(x86::rdi, x86::ptr(memory_base, -0x8000'0000));
    as.mov(x86::rsi, context_reg);
}

void call_absolute(x86::Assembler& as, const void* function) {
    as.mov(x86::rax, reinterpret_cast<uint64_t>(function));
    as.call(x86::rax);
}

} // namespace

asmjit::JitAllocator& jit_allocator() {
    static asmjit::JitAllocator allocator([] {
        static asmjit::JitAllocator::CreateParams params;
        params.options = asmjit::JitAllocatorOptions::kUseDualMapping;
        return &params;
    }());
    return allocator;
}

void* place_code(asmjit::CodeHolder& code, void*& rw, std::size_t& size) {
    if (code.flatten() != asmjit::kErrorOk || code.resolveUnresolvedLinks() != asmjit::kErrorOk) return nullptr;
    size = code.codeSize();
    void* rx = nullptr;
    rw = nullptr;
    if (size == 0 || jit_allocator().alloc(&rx, &rw, size) != asmjit::kErrorOk) return nullptr;
    if (code.relocateToBase(reinterpret_cast<uint64_t>(rx)) != asmjit::kErrorOk ||
        code.copyFlattenedData(rw, size, asmjit::CopySectionFlags::kPadTargetBuffer) != asmjit::kErrorOk) {
        jit_allocator().release(rx);
        return nullptr;
    }
    asmjit::VirtMem::flushInstructionCache(rx, size);
    return rx;
}

// Result.

LiveTranslationResult::LiveTranslationResult(LiveTranslationResult&& other) noexcept { *this = std::move(other); }

LiveTranslationResult& LiveTranslationResult::operator=(LiveTranslationResult&& other) noexcept {
    if (this != &other) {
        release();
        success = std::exchange(other.success, false);
        code = std::exchange(other.code, nullptr);
        code_size = std::exchange(other.code_size, 0);
        function_entries = std::move(other.function_entries);
        reference_calls = std::move(other.reference_calls);
        import_calls = std::move(other.import_calls);
        executable_offset = std::exchange(other.executable_offset, 0);
        other.function_entries.clear();
        other.reference_calls.clear();
        other.import_calls.clear();
    }
    return *this;
}

LiveTranslationResult::~LiveTranslationResult() { release(); }

void LiveTranslationResult::release() {
    if (code != nullptr) jit_allocator().release(code);
    code = nullptr;
}

namespace {
void write_target(void* site, std::ptrdiff_t executable_offset, const void* address) {
    uint64_t value = reinterpret_cast<uint64_t>(address);
    std::memcpy(static_cast<uint8_t*>(site) + executable_offset, &value, sizeof value);
}
} // namespace

void LiveTranslationResult::set_import_target(std::size_t import_index, const void* address) {
    auto [first, last] = import_calls.equal_range(import_index);
    for (auto it = first; it != last; ++it) write_target(it->second, executable_offset, address);
}

void LiveTranslationResult::set_reference_call_target(std::size_t i, const void* address) {
    if (i < reference_calls.size()) write_target(reference_calls[i].second, executable_offset, address);
}

// Generator.

LiveGenerator::LiveGenerator(std::size_t function_count, const LiveTranslationSetup& setup)
    : setup_(setup), state_(std::make_unique<LiveEmitState>()) {
    LiveEmitState& s = *state_;
    s.code.init(asmjit::Environment::host());
    s.code.setErrorHandler(&s.errors);
    s.as.emplace(&s.code);
    for (std::size_t i = 0; i < function_count; i++) s.function_labels.push_back(s.as->newLabel());
    s.function_begun.assign(function_count, false);
}

LiveGenerator::~LiveGenerator() = default;

void LiveGenerator::emit_function_begin(const std::string& name, std::size_t function_index) {
    LiveEmitState& s = *state_;
    x86::Assembler& as = *s.as;
    if (function_index >= s.function_labels.size() || s.function_begun[function_index]) {
        fail();
        return;
    }
    s.function_name = name;
    s.function_name_label = as.newLabel();
    s.names.push_back({s.function_name_label, name});
    s.function_begun[function_index] = true;
    as.bind(s.function_labels[function_index]);
    for (const x86::Gp& reg : saved_registers) as.push(reg);
    as.mov(memory_base, x86::rdi);
    as.sub(memory_base, INT32_MIN);  // + 0x80000000
    as.mov(context_reg, x86::rsi);
    if (auto hook = setup_.entry_hooks.find(function_index); hook != setup_.entry_hooks.end()) {
        load_game_arguments(as);
        as.mov(x86::rdx, hook->second);
        call_absolute(as, reinterpret_cast<const void*>(setup_.hook_runner));
    }
}

void LiveGenerator::emit_function_end() {
    LiveEmitState& s = *state_;
    if (!s.pending_gotos.empty() || s.open_branch) fail();
    for (JumpTableCode& table : s.pending_tables) {
        for (const std::string& name : table.names) {
            auto it = s.labels.find(name);
            if (it == s.labels.end()) {
                fail();
                break;
            }
            table.targets.push_back(it->second);
        }
        s.jump_tables.push_back(std::move(table));
    }
    s.pending_tables.clear();
    s.pending_gotos.clear();
    s.labels.clear();
    s.open_branch.reset();
}

void LiveGenerator::emit_return(const TranslationContext&, std::size_t function_index) {
    x86::Assembler& as = *state_->as;
    if (auto hook = setup_.return_hooks.find(function_index); hook != setup_.return_hooks.end()) {
        load_game_arguments(as);
        as.mov(x86::rdx, hook->second);
        call_absolute(as, reinterpret_cast<const void*>(setup_.hook_runner));
    }
    emit_epilogue(as);
}

void LiveGenerator::emit_goto(const std::string& name) {
    LiveEmitState& s = *state_;
    if (auto it = s.labels.find(name); it != s.labels.end()) {
        s.as->jmp(it->second);
        return;
    }
    auto [pending, added] = s.pending_gotos.try_emplace(name);
    if (added) pending->second = s.as->newLabel();
    s.as->jmp(pending->second);
}

void LiveGenerator::emit_label(const std::string& name) {
    LiveEmitState& s = *state_;
    Label here;
    if (auto pending = s.pending_gotos.find(name); pending != s.pending_gotos.end()) {
        here = pending->second;
        s.pending_gotos.erase(pending);
    } else {
        here = s.as->newLabel();
    }
    s.as->bind(here);
    // A second label of one name is placed, but gotos still go to the first.
    s.labels.try_emplace(name, here);
}

void LiveGenerator::emit_branch_end() {
    LiveEmitState& s = *state_;
    if (!s.open_branch) {
        fail();
        return;
    }
    s.as->bind(*s.open_branch);
    s.open_branch.reset();
}

// Calls.

void LiveGenerator::emit_call_lookup(uint32_t address) {
    x86::Assembler& as = *state_->as;
    as.mov(x86::edi, address);
    call_absolute(as, reinterpret_cast<const void*>(setup_.get_function));
    as.mov(x86::r11, x86::rax);
    load_game_arguments(as);
    as.call(x86::r11);
}

void LiveGenerator::emit_call_register(uint32_t reg) {
    x86::Assembler& as = *state_->as;
    if (reg == 0) {
        as.xor_(x86::edi, x86::edi);
    } else {
        as.mov(x86::edi, x86::dword_ptr(context_reg, gpr_offset(reg)));
    }
    call_absolute(as, reinterpret_cast<const void*>(setup_.get_function));
    as.mov(x86::r11, x86::rax);
    load_game_arguments(as);
    as.call(x86::r11);
}

void LiveGenerator::emit_call_reference(const TranslationContext&, uint16_t section_index, std::size_t symbol_index,
                                        uint32_t section_offset) {
    LiveEmitState& s = *state_;
    x86::Assembler& as = *s.as;
    load_game_arguments(as);
    // mov rax, imm64 with a placeholder target; the linker writes the real one in place.
    bool import = section_index == import_section;
    as.long_().mov(x86::rax, import ? uint64_t(-1) : uint64_t(-2));
    Label after = as.newLabel();
    as.bind(after);
    as.call(x86::rax);
    if (import) {
        s.import_calls.emplace(symbol_index, after);
    } else {
        s.reference_calls.push_back({(uint64_t(section_offset) << 32) | section_index, after});
    }
}

void LiveGenerator::emit_call_function(const TranslationContext&, std::size_t function_index) {
    LiveEmitState& s = *state_;
    if (function_index >= s.function_labels.size()) {
        fail();
        return;
    }
    load_game_arguments(*s.as);
    s.as->call(s.function_labels[function_index]);
    s.called_functions.push_back(function_index);
}

void LiveGenerator::emit_call_named(const std::string&) { fail(); }

void LiveGenerator::emit_syscall(uint32_t instruction_vram) {
    x86::Assembler& as = *state_->as;
    if (setup_.syscall_handler != nullptr) {
        load_game_arguments(as);
        as.mov(x86::edx, instruction_vram);
        call_absolute(as, reinterpret_cast<const void*>(setup_.syscall_handler));
    } else {
        as.mov(x86::edi, instruction_vram);
        call_absolute(as, reinterpret_cast<const void*>(&syscall_without_handler));
    }
}

void LiveGenerator::emit_do_break(uint32_t instruction_vram) {
    x86::Assembler& as = *state_->as;
    as.mov(x86::edi, instruction_vram);
    call_absolute(as, reinterpret_cast<const void*>(setup_.do_break));
}

void LiveGenerator::emit_pause_self() {
    x86::Assembler& as = *state_->as;
    as.lea(x86::rdi, x86::ptr(memory_base, -0x8000'0000));
    call_absolute(as, reinterpret_cast<const void*>(setup_.pause_self));
}

void LiveGenerator::emit_trigger_event(uint32_t event_index) {
    x86::Assembler& as = *state_->as;
    load_game_arguments(as);
    as.mov(x86::edx, event_index + setup_.base_event_index);
    call_absolute(as, reinterpret_cast<const void*>(setup_.trigger_event));
}

void LiveGenerator::emit_instruction_start(uint32_t vram) {
    if (setup_.instruction_checker == nullptr) return;
    x86::Assembler& as = *state_->as;
    load_game_arguments(as);
    as.mov(x86::edx, vram);
    as.mov(x86::rcx, hi_reg);
    as.mov(x86::r8, lo_reg);
    as.mov(x86::r9, condition_reg);
    call_absolute(as, reinterpret_cast<const void*>(setup_.instruction_checker));
}

// Jump tables: the register's value less the table's run-time address indexes an array of
// native addresses kept in the block.
void LiveGenerator::emit_switch_begin(const TranslationContext& context, const JumpTable& table, uint32_t reg) {
    LiveEmitState& s = *state_;
    x86::Assembler& as = *s.as;
    if (table.section_index >= context.sections.size()) {
        fail();
        return;
    }
    JumpTableCode code;
    for (uint32_t entry : table.entries) {
        char name[16];
        std::snprintf(name, sizeof name, "L_%08X", entry);
        code.names.push_back(name);
    }
    code.array = as.newLabel();

    if (reg == 0) {
        as.xor_(x86::eax, x86::eax);
    } else {
        as.mov(x86::rax, x86::qword_ptr(context_reg, gpr_offset(reg)));
    }
    const Section& section = context.sections[table.section_index];
    if (section.relocatable) {
        uint32_t index = table.section_index;
        if (!setup_.runtime_section_indices.empty()) {
            if (index >= setup_.runtime_section_indices.size()) {
                fail();
                return;
            }
            index = setup_.runtime_section_indices[index];
        }
        as.mov(x86::rdx, reinterpret_cast<uint64_t>(setup_.mod_section_addresses + index));
        as.movsxd(x86::rcx, x86::dword_ptr(x86::rdx));
        if (table.vram != section.vram) as.add(x86::rcx, int32_t(table.vram - section.vram));
    } else {
        as.mov(x86::rcx, int64_t(int32_t(table.vram)));
    }
    as.sub(x86::rax, x86::rcx);
    SwitchError error{0, table.vram, as.newLabel(), s.function_name_label};
    error.jump_vram = table.jr_vram;
    as.cmp(x86::rax, int32_t(table.entries.size() * 4));
    as.jae(error.stub);
    // A value between the entries is refused too: it would read half of one native address.
    as.test(x86::al, 3);
    as.jnz(error.stub);
    s.switch_errors.push_back(error);
    as.lea(x86::rcx, x86::ptr(code.array));
    as.mov(x86::rax, x86::qword_ptr(x86::rcx, x86::rax, 1));  // 4-byte entries to 8-byte ones
    as.jmp(x86::rax);
    s.pending_tables.push_back(std::move(code));
}

LiveTranslationResult LiveGenerator::complete() {
    LiveTranslationResult result;
    LiveEmitState& s = *state_;
    x86::Assembler& as = *s.as;
    if (failed_ || s.errors.failed) return result;
    for (std::size_t index : s.called_functions) {
        if (!s.function_begun[index]) return result;
    }
    // One stub per jump table reports an index out of range, then all return through one tail,
    // which fits every function since all share one frame.
    if (!s.switch_errors.empty()) {
        Label tail = as.newLabel();
        for (const SwitchError& error : s.switch_errors) {
            as.bind(error.stub);
            as.lea(x86::rdi, x86::ptr(error.name));
            as.mov(x86::esi, error.jump_vram);
            as.mov(x86::edx, error.table_vram);
            call_absolute(as, reinterpret_cast<const void*>(setup_.switch_error));
            as.jmp(tail);
        }
        as.bind(tail);
        emit_epilogue(as);
    }
    // Data kept in the block: the jump tables' native addresses and the names the stubs pass.
    as.align(asmjit::AlignMode::kData, 8);
    for (const JumpTableCode& table : s.jump_tables) {
        as.bind(table.array);
        for (const Label& target : table.targets) as.embedLabel(target, 8);
    }
    for (const auto& [label, text] : s.names) {
        as.bind(label);
        as.embed(text.c_str(), text.size() + 1);
    }
    if (s.errors.failed) return result;

    void* rw = nullptr;
    std::size_t size = 0;
    void* rx = place_code(s.code, rw, size);
    if (rx == nullptr) return result;
    auto address = [&](const Label& label) { return static_cast<uint8_t*>(rx) + s.code.labelOffsetFromBase(label); };
    for (std::size_t i = 0; i < s.function_labels.size(); i++) {
        result.function_entries.push_back(
            s.function_begun[i] ? reinterpret_cast<ozarur::GameFunction*>(address(s.function_labels[i])) : nullptr);
    }
    for (const auto& [key, after] : s.reference_calls) result.reference_calls.push_back({key, address(after) - 8});
    for (const auto& [index, after] : s.import_calls) result.import_calls.emplace(index, address(after) - 8);
    result.code = rx;
    result.code_size = size;
    result.executable_offset = static_cast<uint8_t*>(rw) - static_cast<uint8_t*>(rx);
    result.success = true;
    state_.reset();
    return result;
}

// Bound call stubs.

BoundCallStub::BoundCallStub(Target target, uint64_t value) {
    asmjit::CodeHolder code;
    ErrorRecorder errors;
    code.init(asmjit::Environment::host());
    code.setErrorHandler(&errors);
    x86::Assembler as(&code);
    // rdi and rsi (memory, context) pass through; the value becomes the third argument.
    as.mov(x86::rdx, value);
    as.mov(x86::rax, reinterpret_cast<uint64_t>(target));
    as.jmp(x86::rax);
    if (errors.failed) return;
    void* rw = nullptr;
    std::size_t size = 0;
    code_ = place_code(code, rw, size);
    entry_ = reinterpret_cast<ozarur::GameFunction*>(code_);
}

BoundCallStub::~BoundCallStub() {
    if (code_ != nullptr) jit_allocator().release(code_);
}

} // namespace N64Zarnik
