// Compiled C (CRC-32, sorting, single and double precision maths, a switch, a call across
// sections and a native import) gives the same results translated, interpreted and compiled
// for the host; the translated run is also checked step by step against the interpreter.
#include <gtest/gtest.h>

#include <cstring>

#define N64ZARNIK_HOST
#include "fixtures/workloads.h"
#include "support/differential.hpp"

extern "C" int native_offset(int value) { return value + 3; }

namespace N64Zarnik::test {
namespace {

constexpr uint32_t stack_top = 0x8080'0000u;

void native_offset_import(uint8_t*, ozarur::GameContext* context) {
    ozarur::set_result(*context, uint32_t(native_offset(ozarur::arg_s32(*context, ozarur::reg::a0))));
}

class CompiledWorkloadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { mod_ = new ModFixture("workloads"); }
    static void TearDownTestSuite() { delete mod_; }

    // A fresh pair of runs over the mod's code, checked or not.
    std::unique_ptr<Differential> prepare(bool checked) {
        auto d = std::make_unique<Differential>(mod_->context, checked);
        EXPECT_TRUE(d->translated()) << d->translation_output();
        for (const Section& section : mod_->context.sections) d->watch(section.vram, section.size + section.bss_size);
        d->bind_import("native_offset", native_offset_import);
        for (ozarur::GameContext* c : d->contexts()) c->gpr[29] = int32_t(stack_top);
        return d;
    }

    static ModFixture* mod_;
};

ModFixture* CompiledWorkloadTest::mod_ = nullptr;

struct Inputs {
    const char* function;
    uint32_t seed_or_bits;  // a0, or the single in f12
    double x;               // the double in f12, for double_workload
    int count;              // a1 (a2 after a double)
};

void set_inputs(Differential& d, const Inputs& in) {
    for (ozarur::GameContext* c : d.contexts()) {
        if (std::strcmp(in.function, "double_workload") == 0) {
            c->fpr[12].d = in.x;
            c->gpr[6] = in.count;
        } else if (std::strcmp(in.function, "float_workload") == 0) {
            c->fpr[12].u32[0] = in.seed_or_bits;
            c->gpr[5] = in.count;
        } else {
            c->gpr[4] = int32_t(in.seed_or_bits);
            c->gpr[5] = in.count;
        }
    }
}

uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The host's result as the translated code leaves it: v0, or the bits of f0.
uint64_t host_result(const Inputs& in) {
    std::string name = in.function;
    if (name == "crc32_workload") return uint32_t(host_crc32_workload(in.seed_or_bits, in.count));
    if (name == "sort_workload") return uint32_t(host_sort_workload(in.seed_or_bits, in.count));
    if (name == "float_workload") {
        float x;
        std::memcpy(&x, &in.seed_or_bits, 4);
        return float_bits(host_float_workload(x, in.count));
    }
    double value = host_double_workload(in.x, in.count);
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
}

uint64_t translated_result(const Differential& d, const Inputs& in) {
    std::string name = in.function;
    if (name == "float_workload") return d.native_context.fpr[0].u32[0];
    if (name == "double_workload") return d.native_context.fpr[0].u64;
    return uint32_t(d.native_context.gpr[2]);
}

uint64_t interpreted_result(const Differential& d, const Inputs& in) {
    std::string name = in.function;
    if (name == "float_workload") return d.interpreter_context.fpr[0].u32[0];
    if (name == "double_workload") return d.interpreter_context.fpr[0].u64;
    return uint32_t(d.interpreter_context.gpr[2]);
}

TEST_F(CompiledWorkloadTest, StepByStepAgainstTheInterpreter) {
    const Inputs inputs[] = {
        {"crc32_workload", 1, 0, 64},
        {"sort_workload", 7, 0, 40},
        {"float_workload", float_bits(1.75f), 0, 12},
        {"double_workload", 0, -2.25, 30},
    };
    std::unique_ptr<Differential> d = prepare(true);
    for (const Inputs& in : inputs) {
        set_inputs(*d, in);
        EXPECT_EQ(d->run(mod_->function(in.function)), "") << in.function;
        EXPECT_EQ(translated_result(*d, in), host_result(in)) << in.function;
        EXPECT_TRUE(d->events.empty()) << in.function << ": " << d->events.front();
    }
}

TEST_F(CompiledWorkloadTest, TranslatedInterpretedAndHostAgree) {
    const Inputs inputs[] = {
        {"crc32_workload", 0, 0, 0},          {"crc32_workload", 12345, 0, 4096},
        {"sort_workload", 3, 0, 1},           {"sort_workload", 99, 0, 1024},
        {"float_workload", float_bits(0.3f), 0, 300}, {"float_workload", float_bits(-7.5f), 0, 50},
        {"double_workload", 0, 0.1, 700},     {"double_workload", 0, 1e6, 100},
    };
    std::unique_ptr<Differential> d = prepare(false);
    for (const Inputs& in : inputs) {
        set_inputs(*d, in);
        EXPECT_EQ(d->run(mod_->function(in.function), 50'000'000), "") << in.function << " " << in.count;
        EXPECT_EQ(translated_result(*d, in), host_result(in)) << in.function << " " << in.count;
        EXPECT_EQ(translated_result(*d, in), interpreted_result(*d, in)) << in.function << " " << in.count;
    }
}

} // namespace
} // namespace N64Zarnik::test
