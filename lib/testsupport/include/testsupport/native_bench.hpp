#pragma once
// A bench for the natives that translated game code calls: game memory and a context record
// filled with patterns, a native run on them, and a check that it changed exactly what was
// expected. Header only; the test links ozarur.
//
// A native table lists every entry point of an owner:
//     #define NATIVE(name) testsupport::native_entry(#name, &name),
//     #include "native_names.inc"
// The game-function and result forms are run by `check_natives`; the other forms (plain
// routines, natives with extra arguments, data) are named as "tested apart", and their own
// tests call them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ozarur/game_context.hpp"
#include "ozarur/game_memory.hpp"

namespace testsupport {

struct NativeEntry {
    const char* name;
    ozarur::GameFunction* game = nullptr;  // void(rdram, context)
    ozarur::HookFunction* hook = nullptr;  // int32_t(rdram, context)
};

inline NativeEntry native_entry(const char* name, ozarur::GameFunction* function) { return {name, function, nullptr}; }
inline NativeEntry native_entry(const char* name, ozarur::HookFunction* function) { return {name, nullptr, function}; }
// Any other form: the table only proves that it is defined.
template <class T>
NativeEntry native_entry(const char* name, T*) {
    return {name, nullptr, nullptr};
}

// The game memory the natives touch: 0x80000000 to 0x81000000.
inline constexpr uint32_t bench_memory_end = 0x81000000;
inline constexpr uint32_t bench_memory_size = bench_memory_end - ozarur::game_memory_base_address;

// Game memory for a test executable, reserved once and never released.
inline uint8_t* bench_memory() {
    static uint8_t* rdram = ozarur::reserve_game_memory();
    return rdram;
}

// Every general register a distinct game address inside the bench memory (so that a native
// that follows one reads memory), sp in the middle, the float registers distinct values.
inline ozarur::GameContext patterned_context() {
    ozarur::GameContext context{};
    ozarur::reset_context(context);
    for (int r = 1; r < 32; r++) {
        ozarur::set_gpr32(context, r, 0x80400000u + 0x1000u * uint32_t(r) + 0x10u * uint32_t(r));
    }
    ozarur::set_gpr32(context, ozarur::reg::sp, 0x80380000);
    for (int f = 0; f < 32; f++) {
        context.fpr[f].u64 = 0x4010'0000'0000'0000ull + (uint64_t(f) << 36) + uint64_t(f);
    }
    return context;
}

// Fills the bench memory with a pattern in which no word is zero and nearby words differ.
inline void fill_bench_memory(uint8_t* rdram) {
    uint32_t* words = reinterpret_cast<uint32_t*>(rdram);
    for (uint32_t i = 0; i < bench_memory_size / 4; i++) {
        uint32_t x = i * 0x9E3779B1u;
        words[i] = (x ^ (x >> 15)) | 0x01010101u;
    }
}

// What a native does to the patterned state: its result, and the changes (applied to copies of
// the context and of the memory from before the call).
struct NativeAnswer {
    int32_t result = 0;
    std::function<void(uint8_t* memory, ozarur::GameContext& context)> change;
};

// Which registers differ between two records, for failure messages.
inline std::string context_difference(const ozarur::GameContext& expected, const ozarur::GameContext& actual) {
    std::string out;
    for (int r = 0; r < 32; r++) {
        if (expected.gpr[r] != actual.gpr[r]) out += " r" + std::to_string(r);
    }
    for (int f = 0; f < 32; f++) {
        if (expected.fpr[f].u64 != actual.fpr[f].u64) out += " f" + std::to_string(f);
    }
    if (expected.status != actual.status) out += " status";
    return out;
}

inline std::string memory_difference(const uint8_t* expected, const uint8_t* actual) {
    for (uint32_t i = 0; i < bench_memory_size; i++) {
        if (expected[i] != actual[i]) {
            char text[64];
            std::snprintf(text, sizeof text, " first at 0x%08X", ozarur::game_memory_base_address + (i ^ 3));
            return text;
        }
    }
    return {};
}

// Runs each native of `table` (game-function and result forms) on the patterned state and
// checks it against `answers` (nothing changed and result 0 when it has none). Natives in
// `apart` are left to their own tests; a native of another form must be among them.
inline void check_natives(const std::vector<NativeEntry>& table, const std::map<std::string, NativeAnswer>& answers,
                          const std::set<std::string>& apart) {
    uint8_t* rdram = bench_memory();
    ASSERT_NE(rdram, nullptr);
    fill_bench_memory(rdram);
    std::vector<uint8_t> before(rdram, rdram + bench_memory_size);
    std::vector<uint8_t> expected_memory;
    std::set<std::string> seen;
    for (const NativeEntry& entry : table) {
        SCOPED_TRACE(entry.name);
        seen.insert(entry.name);
        if (apart.contains(entry.name)) {
            continue;
        }
        if (entry.game == nullptr && entry.hook == nullptr) {
            ADD_FAILURE() << entry.name << " has another form and no test of its own";
            continue;
        }
        ozarur::GameContext context = patterned_context();
        ozarur::GameContext expected = context;
        NativeAnswer answer;
        if (auto found = answers.find(entry.name); found != answers.end()) {
            answer = found->second;
        }
        int32_t result = 0;
        if (entry.game) {
            entry.game(rdram, &context);
        } else {
            result = entry.hook(rdram, &context);
        }
        const uint8_t* want = before.data();
        if (answer.change) {
            expected_memory = before;
            answer.change(expected_memory.data(), expected);
            want = expected_memory.data();
        }
        if (entry.hook) {
            EXPECT_EQ(result, answer.result);
        }
        EXPECT_EQ(std::memcmp(&expected, &context, sizeof context), 0) << "registers:" << context_difference(expected, context);
        if (std::memcmp(want, rdram, bench_memory_size) != 0) {
            ADD_FAILURE() << "game memory:" << memory_difference(want, rdram);
            std::memcpy(rdram, before.data(), bench_memory_size);
        } else if (want != before.data()) {
            std::memcpy(rdram, before.data(), bench_memory_size);
        }
    }
    for (const auto& [name, answer] : answers) {
        EXPECT_TRUE(seen.contains(name)) << name << " has an answer but is not in the table";
    }
    for (const std::string& name : apart) {
        EXPECT_TRUE(seen.contains(name)) << name << " is tested apart but is not in the table";
    }
}

} // namespace testsupport
