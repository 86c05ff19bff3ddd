// Seeded random programs, translated and interpreted side by side, compared after every step.
// VESSIK_TRANSLATOR_SEED runs one seed alone (the one a failure names).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "support/differential.hpp"
#include "support/program_generator.hpp"

namespace N64Zarnik::test {
namespace {

constexpr uint32_t stack_top = 0x8080'0000u;

std::string run_seed(uint32_t seed) {
    GeneratedProgram program = generate_program(seed);
    Differential d(program.context, true);
    if (!d.translated()) return "not translated: " + d.translation_output();
    std::mt19937_64 rng(seed);
    uint64_t gprs[32], fprs[32];
    for (uint64_t& value : gprs) {
        value = rng();
        if (rng() % 2) value = uint64_t(int64_t(int32_t(value)));  // mostly sign-extended words
    }
    for (uint64_t& value : fprs) value = rng();
    std::vector<uint8_t> data(program.data_size);
    for (uint8_t& byte : data) byte = uint8_t(rng());
    for (ozarur::GameContext* c : d.contexts()) {
        for (int r = 1; r < 32; r++) c->gpr[r] = int64_t(gprs[r]);
        c->gpr[29] = int32_t(stack_top);
        for (int r = 0; r < 32; r++) c->fpr[r].u64 = fprs[r];
    }
    for (uint8_t* memory : d.memories()) ozarur::copy_to_game(memory, program.data_address, data.data(), program.data_size);
    d.watch(program.data_address, program.data_size);
    d.watch(stack_top - 64, 64);
    std::string failure = d.run(0, 200'000);
    if (failure.empty() && !d.events.empty()) failure = "runtime call: " + d.events.front();
    return failure;
}

TEST(GeneratedProgramTest, TranslatedMatchesInterpretedStepByStep) {
    if (const char* one = std::getenv("VESSIK_TRANSLATOR_SEED")) {
        uint32_t seed = uint32_t(std::strtoul(one, nullptr, 0));
        EXPECT_EQ(run_seed(seed), "") << "seed " << seed;
        return;
    }
    int failures = 0;
    for (uint32_t seed = 1; seed <= 300 && failures < 5; seed++) {
        std::string failure = run_seed(seed);
        if (!failure.empty()) {
            failures++;
            ADD_FAILURE() << "seed " << seed << " (VESSIK_TRANSLATOR_SEED=" << seed << "): " << failure;
        }
    }
}

} // namespace
} // namespace N64Zarnik::test
