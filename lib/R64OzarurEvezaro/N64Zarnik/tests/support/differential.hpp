#pragma once
// Runs a translation context's code twice, translated by the live generator and on the
// reference interpreter, each over its own game memory and context record, and compares them.
//
// In checked mode the generated code calls a checker between instructions (a branch with its
// delay slot is one step): the interpreter steps to the same place, and the whole context
// record, hi, lo, the FPU condition flag, the rounding mode and every byte the interpreter
// stored must match. The first difference names the address, the disassembly and the field,
// and ends the run (the translated code is left through longjmp).
//
// Registers the translated code does not keep in the record are brought over where the design
// says they are undefined: hi, lo and the condition flag at a function's entry and after a
// call returns (callers keep their own), the return address a call writes (calls return on
// the host stack, so ra in the record is only what the code itself stores there), and the
// register a jump-table load writes (the translated code jumps through the table itself and
// leaves the entry's address there instead): not compared from the load to its jump, then
// brought over.
//
// Unchecked runs compare only what a caller sees kept at the end: the saved registers, sp, the
// saved FPU registers and the watched memory; results are the test's to compare.
#include <csetjmp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "N64Zarnik/live_generator.hpp"
#include "support/mips_interpreter.hpp"
#include "support/mod_fixture.hpp"

namespace N64Zarnik::test {

class Differential {
public:
    // Translates every function (checked or not) and loads the code into both memories, each
    // section at its vram.
    Differential(const TranslationContext& context, bool checked);
    ~Differential();
    Differential(const Differential&) = delete;
    Differential& operator=(const Differential&) = delete;

    // Translation succeeded; the message says why not.
    bool translated() const { return result_.success; }
    const std::string& translation_output() const { return translation_output_; }

    // Natives that calls of the code reach (imports by name; runtime functions by address).
    void bind_import(const std::string& name, ozarur::GameFunction* native);
    void bind_address(uint32_t vram, ozarur::GameFunction* native);

    // Both sides' state, to set before a run (set both alike: `for (auto* c : contexts())`).
    ozarur::GameContext native_context{}, interpreter_context{};
    uint8_t* native_memory() const { return native_memory_.get(); }
    uint8_t* interpreter_memory() const { return interpreter_memory_.get(); }
    std::vector<ozarur::GameContext*> contexts() { return {&native_context, &interpreter_context}; }
    std::vector<uint8_t*> memories() const { return {native_memory_.get(), interpreter_memory_.get()}; }

    // Runs function `index` on both; empty when they agree, else the first difference. Also
    // compares `watched` ranges of memory byte by byte at the end (native-only stores).
    std::string run(std::size_t index, uint64_t max_steps = 2'000'000);
    void watch(uint32_t address, uint32_t size) { watched_.push_back({address, size}); }

    ozarur::GameFunction* native_entry(std::size_t index) const { return result_.function_entries.at(index); }
    MipsInterpreter& interpreter() { return interpreter_; }
    const LiveTranslationResult& result() const { return result_; }

    // What the runtime functions of the code recorded.
    std::vector<std::string> events;

    // The checker's entry from generated code.
    void check(uint32_t vram, uint64_t hi, uint64_t lo, uint64_t condition);

private:
    std::string compare_state(uint64_t hi, uint64_t lo, bool condition) const;
    std::string compare_results() const;
    void fail(std::string message);

    const TranslationContext& context_;
    GameMemory native_memory_, interpreter_memory_;
    std::vector<int32_t> section_addresses_;
    LiveTranslationResult result_;
    std::string translation_output_;
    MipsInterpreter interpreter_;
    std::map<std::string, ozarur::GameFunction*> imports_;
    std::map<uint32_t, ozarur::GameFunction*> natives_by_address_;
    std::vector<std::pair<uint32_t, uint32_t>> watched_;
    std::map<uint32_t, uint32_t> table_loads_;  // jump-table load -> its jump
    std::map<uint32_t, uint32_t> masked_;       // register -> the jump that ends its masking

    // One run.
    bool first_check_ = true;
    std::string failure_;
    uint64_t max_steps_ = 0;
    std::jmp_buf escape_;
    uint32_t last_step_vram_ = 0;
};

} // namespace N64Zarnik::test
