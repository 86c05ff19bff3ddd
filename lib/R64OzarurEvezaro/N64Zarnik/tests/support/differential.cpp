#include "support/differential.hpp"

#include <fmt/format.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <set>

#include "N64Zarnik/analysis.hpp"
#include "N64Zarnik/translator.hpp"
#include "ozarur/game_memory.hpp"

namespace N64Zarnik::test {

namespace {

thread_local Differential* current = nullptr;
std::set<uint32_t> all_touched;

void status_write(ozarur::GameContext* context, uint32_t value) { ozarur::write_status_register(*context, value); }
int64_t status_read(ozarur::GameContext* context) { return ozarur::read_status_register(*context); }
void switch_error(const char* function, uint32_t jump, uint32_t table) {
    current->events.push_back(fmt::format("switch_error {} {:08X} {:08X}", function, jump, table));
}
void do_break(uint32_t vram) { current->events.push_back(fmt::format("break {:08X}", vram)); }
void pause_self(uint8_t*) { current->events.push_back("pause_self"); }
void trigger_event(uint8_t*, ozarur::GameContext*, uint32_t event) {
    current->events.push_back(fmt::format("trigger_event {}", event));
}
void missing_function(uint8_t*, ozarur::GameContext*) { current->events.push_back("missing function"); }
void checker(uint8_t*, ozarur::GameContext*, uint32_t vram, uint64_t hi, uint64_t lo, uint64_t condition) {
    current->check(vram, hi, lo, condition);
}

int host_rounding_field() {
    switch (std::fegetround()) {
    case FE_TOWARDZERO: return 1;
    case FE_UPWARD: return 2;
    case FE_DOWNWARD: return 3;
    default: return 0;
    }
}

bool is_nan32(uint32_t bits) { return (bits & 0x7F80'0000u) == 0x7F80'0000u && (bits & 0x007F'FFFFu) != 0; }
bool is_nan64(uint64_t bits) {
    return (bits & 0x7FF0'0000'0000'0000ull) == 0x7FF0'0000'0000'0000ull && (bits & 0x000F'FFFF'FFFF'FFFFull) != 0;
}
// NaN payloads are not compared: the R4300 traps on NaN operands, so no payload is defined.
bool same_fpr(uint64_t a, uint64_t b) {
    if (a == b) return true;
    if (is_nan64(a) && is_nan64(b)) return true;
    bool low_nan = is_nan32(uint32_t(a)) && is_nan32(uint32_t(b));
    bool high_nan = is_nan32(uint32_t(a >> 32)) && is_nan32(uint32_t(b >> 32));
    return (uint32_t(a) == uint32_t(b) || low_nan) && ((a >> 32) == (b >> 32) || high_nan);
}

bool is_link(const Instruction& in) {
    switch (in.id) {
    case InstrId::jal: case InstrId::jalr: case InstrId::bgezal: case InstrId::bltzal: case InstrId::bgezall:
    case InstrId::bltzall:
        return true;
    default:
        return false;
    }
}

} // namespace

Differential::Differential(const TranslationContext& context, bool checked)
    : context_(context), interpreter_(interpreter_memory_.get(), interpreter_context) {
    for (const Section& section : context.sections) section_addresses_.push_back(int32_t(section.vram));
    LiveTranslationSetup setup;
    setup.cop0_status_write = status_write;
    setup.cop0_status_read = status_read;
    setup.switch_error = switch_error;
    setup.do_break = do_break;
    setup.pause_self = pause_self;
    setup.trigger_event = trigger_event;
    setup.base_event_index = 0;
    setup.mod_section_addresses = section_addresses_.data();
    setup.reference_section_addresses = section_addresses_.data();
    setup.get_function = [](uint32_t vram) -> ozarur::GameFunction* {
        Differential& d = *current;
        if (auto it = d.natives_by_address_.find(vram); it != d.natives_by_address_.end()) return it->second;
        if (auto it = d.context_.functions_by_vram.find(vram); it != d.context_.functions_by_vram.end()) {
            return d.result_.function_entries.at(it->second.front());
        }
        return missing_function;
    };
    if (checked) setup.instruction_checker = checker;
    LiveGenerator generator(context.functions.size(), setup);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = true;
    for (std::size_t i = 0; i < context.functions.size() && ok; i++) {
        ok = translate_function(generator, context, i, nullptr, true);
    }
    // The jump-table loads, whose registers the translated code leaves elsewhere.
    for (const Function& function : context.functions) {
        std::vector<Instruction> instructions;
        for (std::size_t i = 0; i < function.words.size(); i++) {
            instructions.push_back(decode(__builtin_bswap32(function.words[i]), function.vram + uint32_t(i) * 4));
        }
        std::vector<JumpTable> tables;
        if (analyze_function(context, function, instructions, tables)) {
            for (const JumpTable& table : tables) table_loads_[table.lw_vram] = table.jr_vram;
        }
    }
    translation_output_ = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    if (ok) result_ = generator.complete();

    ozarur::reset_context(native_context);
    ozarur::reset_context(interpreter_context);
    for (uint8_t* memory : memories()) {
        if (memory == nullptr) continue;
        for (const Section& section : context.sections) {
            ozarur::copy_to_game(memory, section.vram, context.binary.data() + section.rom_offset, section.size);
        }
    }
    interpreter_.set_native_call([this](uint32_t call_vram, uint32_t target) -> ozarur::GameFunction* {
        for (const Section& section : context_.sections) {
            for (const Relocation& r : section.relocations) {
                if (r.address == call_vram && r.target_section == import_section &&
                    r.symbol_index < context_.import_symbols.size()) {
                    auto it = imports_.find(context_.import_symbols[r.symbol_index].name);
                    return it == imports_.end() ? missing_function : it->second;
                }
            }
        }
        auto it = natives_by_address_.find(target);
        return it == natives_by_address_.end() ? nullptr : it->second;
    });
}

Differential::~Differential() {
    if (current == this) current = nullptr;
}

void Differential::bind_import(const std::string& name, ozarur::GameFunction* native) {
    imports_[name] = native;
    for (std::size_t i = 0; i < context_.import_symbols.size(); i++) {
        if (context_.import_symbols[i].name == name) result_.set_import_target(i, reinterpret_cast<const void*>(native));
    }
}

void Differential::bind_address(uint32_t vram, ozarur::GameFunction* native) { natives_by_address_[vram] = native; }

std::string Differential::compare_state(uint64_t hi, uint64_t lo, bool condition) const {
    const ozarur::GameContext& n = native_context;
    const ozarur::GameContext& i = interpreter_context;
    for (int r = 0; r < 32; r++) {
        if (n.gpr[r] != i.gpr[r] && !masked_.contains(uint32_t(r))) {
            return fmt::format("{}: native {:X}, interpreter {:X}", gpr_name(r), n.gpr[r], i.gpr[r]);
        }
    }
    for (int r = 0; r < 32; r++) {
        if (!same_fpr(n.fpr[r].u64, i.fpr[r].u64)) {
            return fmt::format("fpr slot {}: native {:016X}, interpreter {:016X}", r, n.fpr[r].u64, i.fpr[r].u64);
        }
    }
    if (n.status != i.status || n.fr_mode != i.fr_mode) {
        return fmt::format("status: native {:X}, interpreter {:X}", n.status, i.status);
    }
    auto odd = [](const ozarur::GameContext& c) {
        return reinterpret_cast<const uint8_t*>(c.odd_single_base) - reinterpret_cast<const uint8_t*>(&c);
    };
    if (odd(n) != odd(i)) return fmt::format("odd-register pointer: native +{}, interpreter +{}", odd(n), odd(i));
    if (hi != interpreter_.hi) return fmt::format("hi: native {:X}, interpreter {:X}", hi, interpreter_.hi);
    if (lo != interpreter_.lo) return fmt::format("lo: native {:X}, interpreter {:X}", lo, interpreter_.lo);
    if (condition != interpreter_.condition) {
        return fmt::format("condition: native {}, interpreter {}", condition, interpreter_.condition);
    }
    if (host_rounding_field() != int(interpreter_.rounding_mode)) {
        return fmt::format("rounding mode: native {}, interpreter {}", host_rounding_field(), interpreter_.rounding_mode);
    }
    for (uint32_t address : interpreter_.touched) {
        uint8_t a = ozarur::game_byte(native_memory_.get(), address);
        uint8_t b = ozarur::game_byte(interpreter_memory_.get(), address);
        if (a != b) return fmt::format("memory at 0x{:08X}: native {:02X}, interpreter {:02X}", address, a, b);
    }
    return {};
}

std::string Differential::compare_results() const {
    const ozarur::GameContext& n = native_context;
    const ozarur::GameContext& i = interpreter_context;
    for (int r : {16, 17, 18, 19, 20, 21, 22, 23, 28, 29, 30}) {
        if (n.gpr[r] != i.gpr[r]) return fmt::format("{}: native {:X}, interpreter {:X}", gpr_name(r), n.gpr[r], i.gpr[r]);
    }
    for (int r : {20, 22, 24, 26, 28, 30}) {
        if (!same_fpr(n.fpr[r].u64, i.fpr[r].u64)) {
            return fmt::format("fpr slot {}: native {:016X}, interpreter {:016X}", r, n.fpr[r].u64, i.fpr[r].u64);
        }
    }
    return {};
}

void Differential::fail(std::string message) {
    Instruction in = decode(ozarur::game_word(interpreter_memory_.get(), last_step_vram_), last_step_vram_);
    failure_ = fmt::format("after 0x{:08X} ({}): {}", last_step_vram_, in.disassemble(), message);
}

void Differential::check(uint32_t vram, uint64_t hi, uint64_t lo, uint64_t condition) {
    [&] {
        if (first_check_) {
            first_check_ = false;
            last_step_vram_ = vram;
            if (interpreter_.pc != vram) {
                return fail(fmt::format("entered at 0x{:08X}, interpreter at 0x{:08X}", vram, interpreter_.pc));
            }
            // hi, lo and the condition flag are undefined at entry: take the native ones.
            interpreter_.hi = hi;
            interpreter_.lo = lo;
            interpreter_.condition = condition != 0;
        } else {
            bool linked = false, returned = false;
            for (int step = 0; step < 2 && (step == 0 || interpreter_.pc != vram); step++) {
                last_step_vram_ = interpreter_.pc;
                Instruction in = decode(ozarur::game_word(interpreter_memory_.get(), interpreter_.pc), interpreter_.pc);
                linked |= is_link(in);
                returned |= in.id == InstrId::jr && in.rs() == 31;
                if (auto load = table_loads_.find(in.vram); load != table_loads_.end()) masked_[in.rt()] = load->second;
                for (auto it = masked_.begin(); it != masked_.end();) {
                    if (it->second == in.vram) {
                        native_context.gpr[it->first] = interpreter_context.gpr[it->first];
                        it = masked_.erase(it);
                    } else {
                        ++it;
                    }
                }
                MipsInterpreter::Stop stop = interpreter_.step();
                if (stop != MipsInterpreter::Stop::none) return fail(fmt::format("interpreter stopped: {}", stop_name(stop)));
            }
            if (interpreter_.steps > max_steps_) return fail("step limit");
            if (interpreter_.pc != vram) {
                return fail(fmt::format("native code went to 0x{:08X}, interpreter to 0x{:08X}", vram, interpreter_.pc));
            }
            if (linked) native_context.gpr[31] = interpreter_context.gpr[31];
            if (returned) {
                // The caller's hi, lo and condition flag: the callee's are gone on the host.
                interpreter_.hi = hi;
                interpreter_.lo = lo;
                interpreter_.condition = condition != 0;
            }
        }
        std::string difference = compare_state(hi, lo, condition != 0);
        all_touched.insert(interpreter_.touched.begin(), interpreter_.touched.end());
        interpreter_.touched.clear();
        if (!difference.empty()) fail(difference);
    }();
    if (!failure_.empty()) std::longjmp(escape_, 1);
}

std::string Differential::run(std::size_t index, uint64_t max_steps) {
    if (!result_.success) return "not translated: " + translation_output_;
    current = this;
    events.clear();
    failure_.clear();
    first_check_ = true;
    masked_.clear();
    max_steps_ = max_steps;
    all_touched.clear();
    interpreter_.touched.clear();
    interpreter_.steps = 0;
    interpreter_.rounding_mode = 0;
    std::fesetround(FE_TONEAREST);
    const uint32_t entry = context_.functions.at(index).vram;
    for (ozarur::GameContext* c : contexts()) c->gpr[31] = int32_t(MipsInterpreter::return_sentinel);
    interpreter_.pc = entry;

    ozarur::GameFunction* native = result_.function_entries.at(index);
    if (setjmp(escape_) == 0) {
        native(native_memory_.get(), &native_context);
    }
    std::fesetround(FE_TONEAREST);
    if (!failure_.empty()) return failure_;
    if (first_check_) {
        // Unchecked code: run the interpreter now, then compare the end states.
        MipsInterpreter::Stop stop = interpreter_.call(entry, max_steps);
        if (stop != MipsInterpreter::Stop::returned) return fmt::format("interpreter stopped: {}", stop_name(stop));
    } else {
        // The last step, back to the caller.
        for (int step = 0; step < 2 && interpreter_.pc != MipsInterpreter::return_sentinel; step++) {
            last_step_vram_ = interpreter_.pc;
            MipsInterpreter::Stop stop = interpreter_.step();
            if (stop != MipsInterpreter::Stop::none) return fmt::format("interpreter stopped: {}", stop_name(stop));
        }
        if (interpreter_.pc != MipsInterpreter::return_sentinel) return "native code returned, interpreter did not";
    }
    std::fesetround(FE_TONEAREST);
    interpreter_.rounding_mode = 0;
    // hi, lo and the condition flag are not compared after the return.
    const bool checked = !first_check_;
    std::string difference =
        checked ? compare_state(interpreter_.hi, interpreter_.lo, interpreter_.condition) : compare_results();
    all_touched.insert(interpreter_.touched.begin(), interpreter_.touched.end());
    if (difference.empty() && checked) {
        for (uint32_t address : all_touched) {
            if (ozarur::game_byte(native_memory_.get(), address) != ozarur::game_byte(interpreter_memory_.get(), address)) {
                difference = fmt::format("memory at 0x{:08X}", address);
                break;
            }
        }
    }
    for (auto [address, size] : watched_) {
        for (uint32_t i = 0; i < size && difference.empty(); i++) {
            if (ozarur::game_byte(native_memory_.get(), address + i) !=
                ozarur::game_byte(interpreter_memory_.get(), address + i)) {
                difference = fmt::format("memory at 0x{:08X} (written by the native code only)", address + i);
            }
        }
    }
    return difference.empty() ? std::string() : "at the end: " + difference;
}

} // namespace N64Zarnik::test
