#pragma once
// The live generator's working state and the register plan its two sources share.
#include <asmjit/x86.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace N64Zarnik {

namespace x86 = asmjit::x86;

// Registers held for a whole generated function (all callee-saved in the host ABI, so calls
// keep them): the memory base, the context record, and the registers outside the record.
inline const x86::Gp memory_base = x86::r12;
inline const x86::Gp context_reg = x86::r13;
inline const x86::Gp condition_reg = x86::r14;
inline const x86::Gp hi_reg = x86::r15;
inline const x86::Gp lo_reg = x86::rbx;

// Context record layout.
inline constexpr int32_t gpr_offset(uint32_t n) { return int32_t(8 * n); }
inline constexpr int32_t fpr_offset(uint32_t n) { return int32_t(256 + 8 * n); }
inline constexpr int32_t odd_single_pointer_offset = 528;

// asmjit reports a malformed instruction here; the generation then fails as a whole.
class ErrorRecorder : public asmjit::ErrorHandler {
public:
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
    bool failed = false;
};

struct SwitchError {
    uint32_t jump_vram;
    uint32_t table_vram;
    asmjit::Label stub;
    asmjit::Label name;  // the holding function's name, kept in the block
};

struct JumpTableCode {
    std::vector<std::string> names;      // labels of the entries, resolved at the function's end
    std::vector<asmjit::Label> targets;  // once resolved
    asmjit::Label array;                 // the table of native addresses, in the block
};

struct LiveEmitState {
    asmjit::CodeHolder code;
    ErrorRecorder errors;
    std::optional<x86::Assembler> as;

    std::string function_name;
    asmjit::Label function_name_label;  // the current function's name text in the block
    std::unordered_map<std::string, asmjit::Label> labels;
    std::unordered_map<std::string, asmjit::Label> pending_gotos;  // one label per name not yet placed
    std::vector<asmjit::Label> function_labels;
    std::vector<bool> function_begun;
    std::vector<std::size_t> called_functions;
    std::vector<JumpTableCode> pending_tables;  // of the current function
    std::vector<JumpTableCode> jump_tables;
    std::vector<std::pair<asmjit::Label, std::string>> names;  // texts kept in the block
    std::vector<std::pair<uint64_t, asmjit::Label>> reference_calls;  // label just past the 64-bit target
    std::multimap<std::size_t, asmjit::Label> import_calls;
    std::vector<SwitchError> switch_errors;
    std::optional<asmjit::Label> open_branch;
};

// The one executable-memory allocator (dual-mapped), shared by every generator and stub.
asmjit::JitAllocator& jit_allocator();

// Copies the assembled code into a fresh block; null on failure. `rw` gets the writable view.
void* place_code(asmjit::CodeHolder& code, void*& rw, std::size_t& size);

} // namespace N64Zarnik
