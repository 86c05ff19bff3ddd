// The live generator's own rules: labels and their binding, jump tables at run time, hooks,
// events, the patchable call sites, the code's memory protection, and completion failures.
#include "N64Zarnik/live_generator.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "N64Zarnik/translator.hpp"
#include "support/mips_encoder.hpp"
#include "support/mod_fixture.hpp"
#include "support/recording_generator.hpp"

namespace N64Zarnik::test {
namespace {

using namespace mips;

constexpr uint32_t v0 = 2, v1 = 3, a0 = 4, a1 = 5, t0 = 8, t6 = 14, ra = 31;

std::vector<std::string> calls;
void hook_runner(uint8_t*, ozarur::GameContext* context, uint64_t slot) {
    calls.push_back("hook " + std::to_string(slot) + " v0=" + std::to_string(context->gpr[v0]));
}
void trigger_event(uint8_t*, ozarur::GameContext*, uint32_t event) { calls.push_back("event " + std::to_string(event)); }
void switch_error(const char* function, uint32_t jump, uint32_t table) {
    std::ostringstream s;
    s << "switch_error " << function << " " << std::hex << jump << " " << table;
    calls.push_back(s.str());
}
void native_import(uint8_t*, ozarur::GameContext* context) { context->gpr[v0] = 77; }

// Operations written by hand: v[reg] += imm, v[reg] == other.
const BinaryOp& addiu_row() { return operation_tables().binary.at(InstrId::addiu); }
const ConditionalBranchOp& beq_row() { return operation_tables().branch.at(InstrId::beq); }
InstructionContext add_immediate(uint32_t reg, uint16_t imm) {
    InstructionContext c;
    c.rt = reg;
    c.rs = reg;
    c.imm16 = imm;
    return c;
}
InstructionContext compare(uint32_t rs, uint32_t rt) {
    InstructionContext c;
    c.rs = rs;
    c.rt = rt;
    c.rd = v0;
    return c;
}

class LiveGeneratorTest : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        ozarur::reset_context(context_);
        setup_.hook_runner = hook_runner;
        setup_.trigger_event = trigger_event;
        setup_.switch_error = switch_error;
        setup_.mod_section_addresses = section_addresses_;
        setup_.reference_section_addresses = section_addresses_;
    }
    void call(const LiveTranslationResult& result, std::size_t index) {
        ASSERT_TRUE(result.success);
        result.function_entries.at(index)(memory_.get(), &context_);
    }

    GameMemory memory_;
    ozarur::GameContext context_{};
    LiveTranslationSetup setup_;
    int32_t section_addresses_[2] = {int32_t(0x8000'0000u), 0};
    TranslationContext empty_;
};

TEST_F(LiveGeneratorTest, GotosBindToLabelsPlacedLaterAndToTheFirstOfTwo) {
    LiveGenerator g(1, setup_);
    g.emit_function_begin("f", 0);
    g.emit_goto("second");  // placed later
    g.emit_label("L");
    g.emit_binary_op(addiu_row(), add_immediate(v0, 100));
    g.emit_return(empty_, 0);
    g.emit_label("second");
    g.emit_label("L");  // a second label of one name: gotos still go to the first
    g.emit_binary_op(addiu_row(), add_immediate(v1, 1));
    g.emit_branch_begin(beq_row(), compare(v1, a1));
    g.emit_goto("L");
    g.emit_branch_end();
    g.emit_return(empty_, 0);
    g.emit_function_end();
    LiveTranslationResult result = g.complete();
    context_.gpr[a1] = 1;
    call(result, 0);
    EXPECT_EQ(context_.gpr[v0], 100);
    EXPECT_EQ(context_.gpr[v1], 1);
}

TEST_F(LiveGeneratorTest, UnplacedLabelsAndUnbegunCallsFailTheWholeResult) {
    {
        LiveGenerator g(1, setup_);
        g.emit_function_begin("f", 0);
        g.emit_goto("nowhere");
        g.emit_return(empty_, 0);
        g.emit_function_end();
        EXPECT_FALSE(g.complete().success);
    }
    {
        LiveGenerator g(2, setup_);
        g.emit_function_begin("f", 0);
        g.emit_call_function(empty_, 1);  // function 1 is never begun
        g.emit_return(empty_, 0);
        g.emit_function_end();
        EXPECT_FALSE(g.complete().success);
    }
    {
        LiveGenerator g(1, setup_);
        g.emit_function_begin("f", 0);
        g.emit_call_named("static_0_80000000");
        g.emit_function_end();
        EXPECT_FALSE(g.complete().success);
    }
}

TEST_F(LiveGeneratorTest, HooksAtEntryAndBeforeEveryReturnAndEventsWithTheirBase) {
    setup_.entry_hooks = {{0, 5}};
    setup_.return_hooks = {{0, 6}};
    setup_.base_event_index = 40;
    LiveGenerator g(1, setup_);
    g.emit_function_begin("f", 0);
    g.emit_binary_op(addiu_row(), add_immediate(v0, 1));
    g.emit_trigger_event(3);
    g.emit_branch_begin(beq_row(), compare(a0, 0));
    g.emit_return(empty_, 0);
    g.emit_branch_end();
    g.emit_binary_op(addiu_row(), add_immediate(v0, 1));
    g.emit_return(empty_, 0);
    g.emit_function_end();
    LiveTranslationResult result = g.complete();
    call(result, 0);  // a0 = 0: the first return
    context_.gpr[v0] = 0;
    context_.gpr[a0] = 1;
    call(result, 0);  // the second
    EXPECT_EQ(calls, (std::vector<std::string>{"hook 5 v0=0", "event 43", "hook 6 v0=1", "hook 5 v0=0", "event 43",
                                               "hook 6 v0=2"}));
}

// A switch over a three-entry table, in a relocatable section at 0x80000000.
TranslationContext switch_context() {
    std::vector<uint32_t> words = {sll(t6, a0, 2), lui(t0, 0x8000), addu(t0, t0, t6), lw(t0, 0x24, t0), jr(t0), nop,
                                   addiu(v0, 0, 1), jr(ra), addiu(v0, v0, 10)};
    TranslationContext context = one_function_context(0x8000'0000u, words);
    for (uint32_t entry : {0x8000'0018u, 0x8000'001Cu, 0x8000'0018u}) {
        for (int shift = 24; shift >= 0; shift -= 8) context.binary.push_back(uint8_t(entry >> shift));
    }
    context.functions[0].name = "dispatch";
    return context;
}

TEST_F(LiveGeneratorTest, JumpTablesDispatchThroughTheSectionsRunTimeAddress) {
    TranslationContext context = switch_context();
    LiveGenerator g(1, setup_);
    ASSERT_TRUE(translate_function(g, context, 0, nullptr, true));
    LiveTranslationResult result = g.complete();
    const std::pair<int64_t, int64_t> cases[] = {{0, 11}, {1, 10}, {2, 11}};
    for (auto [index, v0_after] : cases) {
        context_.gpr[a0] = index;
        context_.gpr[v0] = 0;
        call(result, 0);
        EXPECT_EQ(context_.gpr[v0], v0_after) << index;
    }
    EXPECT_TRUE(calls.empty());
    // Out of range, below the table, and a moved section: each reports the jump and the table.
    for (int64_t index : {3, -1}) {
        context_.gpr[a0] = index;
        call(result, 0);
    }
    section_addresses_[0] = int32_t(0x8000'0100u);
    context_.gpr[a0] = 0;
    call(result, 0);
    EXPECT_EQ(calls, std::vector<std::string>(3, "switch_error dispatch 80000010 80000024"));
}

TEST_F(LiveGeneratorTest, SwitchErrorsNameTheirOwnFunctions) {
    TranslationContext context = switch_context();
    Function second = context.functions[0];
    second.name = "other";
    context.functions.push_back(second);  // the same code again under another name
    LiveGenerator g(2, setup_);
    ASSERT_TRUE(translate_function(g, context, 0, nullptr, true));
    ASSERT_TRUE(translate_function(g, context, 1, nullptr, true));
    LiveTranslationResult result = g.complete();
    context_.gpr[a0] = 9;
    call(result, 1);
    call(result, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"switch_error other 80000010 80000024",
                                               "switch_error dispatch 80000010 80000024"}));
}

TEST_F(LiveGeneratorTest, ImportCallsArePatchedThroughTheWritableView) {
    LiveGenerator g(1, setup_);
    g.emit_function_begin("f", 0);
    g.emit_call_reference(empty_, import_section, 2, 0);
    g.emit_call_reference(empty_, 7, 0, 0x40);
    g.emit_return(empty_, 0);
    g.emit_function_end();
    LiveTranslationResult result = g.complete();
    ASSERT_TRUE(result.success);
    ASSERT_EQ(result.import_calls.count(2), 1u);
    ASSERT_EQ(result.reference_call_count(), 1u);
    EXPECT_EQ(result.reference_call_key(0), (uint64_t(0x40) << 32) | 7);
    result.set_import_target(2, reinterpret_cast<const void*>(&native_import));
    result.set_reference_call_target(0, reinterpret_cast<const void*>(&hook_runner));  // harmless: no slot read
    call(result, 0);
    EXPECT_EQ(context_.gpr[v0], 77);

    // The executable view is never writable.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto code = reinterpret_cast<uintptr_t>(result.code);
    bool found = false;
    while (std::getline(maps, line)) {
        uintptr_t start = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) == 3 && code >= start && code < end) {
            found = true;
            EXPECT_EQ(std::string(perms).substr(0, 3), "r-x") << line;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_NE(result.executable_offset, 0);

    // A moved-from result owns nothing.
    LiveTranslationResult moved = std::move(result);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.code, nullptr);
    EXPECT_TRUE(moved.success);
}

TEST_F(LiveGeneratorTest, RelocatedHalvesAddUpToTheSectionsRunTimeAddress) {
    // lui (HI16) then addiu (LO16) of section 1 + 0x34, read when the code runs.
    InstructionContext high = add_immediate(v0, 0);
    high.reloc_type = reloc::mips_hi16;
    high.reloc_section_index = 1;
    high.reloc_target_section_offset = 0x34;
    InstructionContext low = high;
    low.reloc_type = reloc::mips_lo16;
    LiveGenerator g(2, setup_);
    g.emit_function_begin("upper", 0);
    g.emit_unary_op(operation_tables().unary.at(InstrId::lui), high);
    g.emit_return(empty_, 0);
    g.emit_function_end();
    g.emit_function_begin("whole", 1);
    g.emit_unary_op(operation_tables().unary.at(InstrId::lui), high);
    g.emit_binary_op(addiu_row(), low);
    g.emit_return(empty_, 1);
    g.emit_function_end();
    LiveTranslationResult result = g.complete();
    // A low half of 0x1234 keeps the upper half; 0x9234 (bit 15 set) takes one more.
    const std::pair<uint32_t, uint32_t> cases[] = {{0x8012'1200u, 0x8012'0000u}, {0x8012'9200u, 0x8013'0000u}};
    for (auto [section, upper] : cases) {
        section_addresses_[1] = int32_t(section);
        call(result, 0);
        EXPECT_EQ(context_.gpr[v0], int64_t(int32_t(upper))) << std::hex << section;
        call(result, 1);
        EXPECT_EQ(context_.gpr[v0], int64_t(int32_t(section + 0x34))) << std::hex << section;
    }
}

TEST_F(LiveGeneratorTest, BoundCallStubAddsItsValue) {
    BoundCallStub stub(hook_runner, 1234);
    ASSERT_NE(stub.entry(), nullptr);
    context_.gpr[v0] = 9;
    stub.entry()(memory_.get(), &context_);
    EXPECT_EQ(calls, std::vector<std::string>{"hook 1234 v0=9"});
}

TEST_F(LiveGeneratorTest, SyscallWithoutHandlerEndsTheProgram) {
    LiveGenerator g(1, setup_);
    g.emit_function_begin("f", 0);
    g.emit_syscall(0x8000'1234u);
    g.emit_return(empty_, 0);
    g.emit_function_end();
    LiveTranslationResult result = g.complete();
    ASSERT_TRUE(result.success);
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to standard output
            result.function_entries[0](memory_.get(), &context_);
        },
        testing::ExitedWithCode(1), "Encountered syscall at original vram 0x80001234");
}

TEST_F(LiveGeneratorTest, OperationsItCannotTranslateFailTheResult) {
    struct Case {
        const char* what;
        std::function<void(LiveGenerator&)> emit;
    };
    const Case cases[] = {
        {"a unary ToU64 row",
         [](LiveGenerator& g) {
             g.emit_unary_op({UnaryOpType::ToU64, OperandKind::Rd, OperandKind::Rs, false, false}, compare(a0, a1));
         }},
        {"a True comparison",
         [](LiveGenerator& g) {
             g.emit_binary_op({BinaryOpType::True, OperandKind::Rd, {{}, {OperandKind::Rs, OperandKind::Rt}}, false, false},
                              compare(a0, a1));
         }},
        {"a HI16 relocation on addiu",
         [](LiveGenerator& g) {
             InstructionContext c = add_immediate(v0, 0);
             c.reloc_type = reloc::mips_hi16;
             g.emit_binary_op(addiu_row(), c);
         }},
        {"a branch block left open", [](LiveGenerator& g) { g.emit_branch_begin(beq_row(), compare(a0, a1)); }},
        {"a branch end without a block", [](LiveGenerator& g) { g.emit_branch_end(); }},
    };
    for (const Case& c : cases) {
        LiveGenerator g(1, setup_);
        g.emit_function_begin("f", 0);
        c.emit(g);
        g.emit_return(empty_, 0);
        g.emit_function_end();
        EXPECT_FALSE(g.complete().success) << c.what;
    }
}

} // namespace
} // namespace N64Zarnik::test
