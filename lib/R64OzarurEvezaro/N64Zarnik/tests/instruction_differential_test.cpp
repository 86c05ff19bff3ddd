// Every instruction form the translator handles, translated and interpreted side by side on
// edge operands (0, -1, the lowest and highest words, values that are not sign-extended words,
// NaN, signed zeros, denormals, infinities), in both FPU register modes. The fixture has one
// small function per form (fixtures/instructions.S).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>

#include "support/differential.hpp"

namespace N64Zarnik::test {
namespace {

constexpr uint32_t data_address = 0x8010'0010u;
constexpr uint32_t stack_top = 0x8080'0000u;

const int64_t integers[] = {0,
                            1,
                            -1,
                            int32_t(0x8000'0000u),
                            0x7FFF'FFFF,
                            0x1234'5678,
                            int64_t(0x0000'0001'8000'0000ull),  // not a sign-extended word
                            INT64_MIN,
                            INT64_MAX,
                            31,
                            -7};

uint64_t double_bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
}
uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Each pair of slots: a single in the low word (and another single above it), or a double.
std::vector<uint64_t> fpu_values() {
    std::vector<uint64_t> out;
    const float singles[] = {0.0f, -0.0f, 1.0f, -1.5f, 2.5f, 0.5f, 1e-40f /* denormal */,
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), 3e9f, std::numeric_limits<float>::max()};
    const double doubles[] = {0.0, -0.0, 1.0, -2.5, 3.5, 5e-324 /* denormal */,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              1e300, -3e9};
    for (float f : singles) out.push_back(uint64_t(float_bits(-f * 0.75f)) << 32 | float_bits(f));
    for (double d : doubles) out.push_back(double_bits(d));
    return out;
}

enum class Kind { integer, memory, fpu, status };

Kind kind_of(const std::string& name) {
    static const std::regex memory(R"(^op_(lb|lbu|lh|lhu|lw|lwu|ld|lwl|lwr|ldl|ldr|sb|sh|sw|sd|swl|swr|sdl|sdr|lwc1|swc1|ldc1|sdc1)_.*)");
    if (std::regex_match(name, memory)) return Kind::memory;
    if (name == "op_mtc0_status") return Kind::status;
    if (name.find('.') != std::string::npos || name.starts_with("op_c_") || name.starts_with("op_bc1") ||
        name.find("c1") != std::string::npos) {
        return Kind::fpu;
    }
    return Kind::integer;
}

class InstructionDifferentialTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        mod_ = new ModFixture("instructions");
        differential_ = new Differential(mod_->context, true);
    }
    static void TearDownTestSuite() {
        delete differential_;
        delete mod_;
    }

    // Both sides from one starting state.
    void reset(bool fr) {
        Differential& d = *differential_;
        for (ozarur::GameContext* c : d.contexts()) {
            ozarur::reset_context(*c);
            ozarur::set_fr_mode(*c, fr);
            if (fr) c->status = ozarur::status_fr_bit;
            c->gpr[29] = int32_t(stack_top);
            for (int r = 1; r < 32; r++) {
                if (r != 29) c->gpr[r] = int64_t(0x0101'0101'0101'0101ull * uint64_t(r));
            }
            for (int r = 0; r < 32; r++) c->fpr[r].u64 = 0x4000'0000'3F80'0000ull + uint64_t(r);
        }
        for (uint8_t* memory : d.memories()) {
            for (uint32_t i = 0; i < 64; i++) ozarur::game_byte(memory, data_address - 16 + i) = uint8_t(0xA0 + i * 7);
        }
    }

    std::string run(std::size_t index, const std::string& what) {
        std::string failure = differential_->run(index);
        return failure.empty() ? failure : what + ": " + failure;
    }

    static ModFixture* mod_;
    static Differential* differential_;
};

ModFixture* InstructionDifferentialTest::mod_ = nullptr;
Differential* InstructionDifferentialTest::differential_ = nullptr;

TEST_F(InstructionDifferentialTest, EveryFormOnEdgeOperands) {
    Differential& d = *differential_;
    ASSERT_TRUE(d.translated()) << d.translation_output();
    d.watch(data_address - 16, 64);
    const std::vector<uint64_t> fpus = fpu_values();
    std::size_t runs = 0, failures = 0;
    auto record = [&](const std::string& failure) {
        runs++;
        if (!failure.empty() && ++failures <= 10) ADD_FAILURE() << failure;
    };
    for (std::size_t f = 0; f < mod_->context.functions.size(); f++) {
        const std::string& name = mod_->context.functions[f].name;
        if (name.empty()) continue;
        switch (kind_of(name)) {
        case Kind::integer:
            for (int64_t a : integers) {
                for (int64_t b : integers) {
                    reset(false);
                    for (auto* c : d.contexts()) {
                        c->gpr[4] = a;
                        c->gpr[5] = b;
                    }
                    record(run(f, fmt::format("{} a0={:X} a1={:X}", name, a, b)));
                }
            }
            break;
        case Kind::memory: {
            // The base's upper bits do not matter: addresses are 32-bit.
            const int64_t bases[] = {int32_t(data_address), int32_t(data_address + 8),
                                     int64_t(uint64_t(data_address)), int64_t(0x7EAD'0000'0000'0000ull | data_address)};
            for (bool fr : {false, true}) {
                for (int64_t base : bases) {
                    for (int64_t value : integers) {
                        reset(fr);
                        for (auto* c : d.contexts()) {
                            c->gpr[4] = base;
                            c->gpr[5] = value;
                            c->fpr[2].u64 = uint64_t(value);
                            c->fpr[3].u64 = ~uint64_t(value);
                        }
                        record(run(f, fmt::format("{} FR={} a0={:X} a1={:X}", name, fr, base, value)));
                    }
                }
            }
            break;
        }
        case Kind::fpu:
            for (bool fr : {false, true}) {
                // Odd singles on their own exist in the FR = 1 mode only.
                if (!fr && name.starts_with("op_odd_")) continue;
                for (uint64_t x : fpus) {
                    for (uint64_t y : fpus) {
                        reset(fr);
                        for (auto* c : d.contexts()) {
                            c->fpr[2].u64 = x;
                            c->fpr[4].u64 = y;
                            c->fpr[3].u64 = y;
                            c->fpr[5].u64 = x;
                            c->gpr[4] = int64_t(x);
                        }
                        record(run(f, fmt::format("{} FR={} x={:016X} y={:016X}", name, fr, x, y)));
                    }
                }
                // The rounding modes, through ctc1.
                if (name == "op_ctc1_cfc1") {
                    for (int64_t mode : {0, 1, 2, 3, 5, -1}) {
                        for (uint64_t x : fpus) {
                            reset(fr);
                            for (auto* c : d.contexts()) {
                                c->gpr[4] = mode;
                                c->fpr[2].u64 = x;
                            }
                            record(run(f, fmt::format("{} mode={} x={:016X}", name, mode, x)));
                        }
                    }
                }
            }
            break;
        case Kind::status:
            for (int64_t value : {int64_t(0), int64_t(ozarur::status_fr_bit)}) {
                for (bool fr : {false, true}) {
                    reset(fr);
                    for (auto* c : d.contexts()) c->gpr[4] = value;
                    record(run(f, fmt::format("{} FR={} a0={:X}", name, fr, value)));
                }
            }
            break;
        }
    }
    EXPECT_EQ(failures, 0u) << "of " << runs << " runs";
    EXPECT_GT(runs, 10000u);
}

} // namespace
} // namespace N64Zarnik::test
