// The microcode's frame: chunked fetch, dispatch through the DMEM jump table, exit values.
#include "asp_fixture.hpp"

#include <algorithm>

namespace vessik::rsp::test {
namespace {

using AspFrameTest = AspTest;

TEST_F(AspFrameTest, FortyOneCommandsFetchInTwoChunks) {
    for (int i = 0; i < 40; i++) add(w0_of(op_noop, 0, 0), 0);
    add(w0_of(op_segment, 0, 0), 0x03123456);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x320 + 12), 0x123456u);
    // The second chunk (8 bytes) was fetched to the start of the command buffer.
    EXPECT_EQ(dmem32(0x380), w0_of(op_segment, 0, 0));
    EXPECT_EQ(dmem32(0x388), 0u);  // the first chunk's second command, left as it was
}

TEST_F(AspFrameTest, OneCommandListRunsAndSucceeds) {
    add(w0_of(op_segment, 0, 0), 0x01000010);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x324), 0x10u);
}

TEST_F(AspFrameTest, HighOpcodesActAsTheirLowSevenBits) {
    add(w0_of(0x80 | op_segment, 0, 0), 0x02000020);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x328), 0x20u);
}

TEST_F(AspFrameTest, UnknownJumpTargetDumpsRegistersAndReturns3) {
    // Opcode 0x10 reads the halfword after the table: the first nibble mask, 0xF000 -> 0x1000.
    add(w0_of(0x10, 0, 0), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RSP ucode 2 exited unexpectedly. exit_reason: 3\n");
    EXPECT_EQ(out.rfind("Unhandled jump target 0x1000 in microcode aspMain, coming from [asp_frame.cpp:", 0), 0u)
        << out;
    EXPECT_NE(out.find("\nRegister dump: r0  = 00000000 r1  = 00001000 r2  = 00000000"), std::string::npos) << out;
    EXPECT_NE(out.find("\n               r8  = 00000000 r9  = 00000000 r10 = 00000000"), std::string::npos) << out;
    EXPECT_NE(out.find(" r31 = 00001178\n"), std::string::npos) << out;
    // Four lines of eight registers after the message line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5);
}

TEST_F(AspFrameTest, SegmentZeroIsClearedAtTaskStart) {
    // The microcode data names segment 0 and segment 1 both 0x100; only segment 0 is reset.
    set_game16(ucode_data_address + 0x322, 0x0100);
    set_game16(ucode_data_address + 0x326, 0x0100);
    for (uint32_t i = 0; i < 16; i++) game8(samples_address + i) = uint8_t(0xA0 + i);
    add(w0_of(op_set_buffer, 0, 0), 0x00000010);                    // in = out = 0x5C0, count 16
    add(w0_of(op_load, 0, 0), 0x00400000);                           // segment 0 + 0x400000
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem8(0x5C0), 0xA0);
    EXPECT_EQ(dmem8(0x5CF), 0xAF);
    EXPECT_EQ(dmem32(0x324), 0x100u);
}

TEST_F(AspFrameTest, TransfersDropTheLowThreeAddressBits) {
    for (uint32_t i = 0; i < 16; i++) game8(samples_address + i) = uint8_t(i + 1);
    add(w0_of(op_set_buffer, 0, 0), 0x00000003);
    add(w0_of(op_load, 0, 0), 0x00400005);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem8(0x5C0), 1);
    EXPECT_EQ(dmem8(0x5C2), 3);
    EXPECT_EQ(dmem8(0x5C3), 0);  // exactly the count, not rounded to 8
}

TEST_F(AspFrameTest, ContinuationEntriesReturnToTheLoop) {
    // A table entry naming a command's after-transfer continuation does nothing more.
    set_ucode16(0x010, 0x1240);
    add(w0_of(op_noop, 0, 0), 0);
    add(w0_of(op_segment, 0, 0), 0x04000040);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x330), 0x40u);
}

} // namespace
} // namespace vessik::rsp::test
