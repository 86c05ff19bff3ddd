#include "ozarur/rsp.hpp"

#include <gtest/gtest.h>

#include "ozarur/game_memory.hpp"

namespace ozarur::rsp {
namespace {

TEST(RspTablesTest, ReciprocalAndInverseSquareRootTables) {
    init_rsp_tables();
    const auto& s = state();
    EXPECT_EQ(s.reciprocal[0], 0xFFFF);
    EXPECT_EQ(s.reciprocal[1], uint16_t((((1ull << 34) / 513) + 1) >> 8));
    EXPECT_EQ(s.reciprocal[511], uint16_t((((1ull << 34) / 1023) + 1) >> 8));
    // Each entry is the smallest b >= 0x20000 with a * (b + 1)^2 >= 2^44, halved; b lies in
    // 0x20000..0x3FFFF, so the entry keeps the low 16 bits and the leading one is implied.
    for (uint64_t i : {0ull, 1ull, 2ull, 255ull, 510ull, 511ull}) {
        uint64_t a = (i | 0x200) >> (i & 1);
        uint64_t b = (0x10000ull | s.inverse_sqrt[i]) << 1;
        bool found = false;
        for (uint64_t c : {b, b + 1}) {
            bool ok = a * (c + 1) * (c + 1) >= (1ull << 44);
            bool prev_ok = c > 0x20000 && a * c * c >= (1ull << 44);
            if (ok && !prev_ok) found = true;
        }
        EXPECT_TRUE(found) << i;
    }
}

int g_seen_ucode = 0;
uint32_t g_seen_dmem_word = 0;

int audio_ucode(uint8_t*, uint32_t ucode) {
    g_seen_ucode = int(ucode);
    g_seen_dmem_word = (uint32_t(dmem_byte(4)) << 24) | (uint32_t(dmem_byte(5)) << 16) |
                       (uint32_t(dmem_byte(6)) << 8) | dmem_byte(7);
    return 1;
}
int failing_ucode(uint8_t*, uint32_t) { return 3; }

TEST(RspTaskTest, TaskReachesItsMicrocodeWithDmemFilled) {
    uint8_t* rdram = reserve_game_memory();
    ASSERT_NE(rdram, nullptr);
    game_word(rdram, 0x80001004) = 0xCAFEF00D;
    OSTask task{};
    task.type = task_type_audio;
    task.ucode = 0x80002000;
    task.ucode_data = 0x00001003;  // low bits cleared: data from 0x80001000

    set_rsp_callbacks({[](const OSTask* t) -> RspUcodeFunction* {
        return t->type == task_type_audio ? audio_ucode : (t->type == 7 ? failing_ucode : nullptr);
    }});
    EXPECT_TRUE(run_rsp_task(rdram, &task));
    EXPECT_EQ(g_seen_ucode, 0x80002000);
    EXPECT_EQ(g_seen_dmem_word, 0xCAFEF00Du);
    uint32_t type_in_dmem;
    std::memcpy(&type_in_dmem, state().dmem.data() + task_offset, 4);
    EXPECT_EQ(type_in_dmem, task_type_audio);

    task.type = 9;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_rsp_task(rdram, &task));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No registered RSP ucode for 9 (returned `nullptr`)\n");

    task.type = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_rsp_task(rdram, &task));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RSP ucode 7 exited unexpectedly. exit_reason: 3\n");
    set_rsp_callbacks({});
    release_game_memory(rdram);
}

} // namespace
} // namespace ozarur::rsp
