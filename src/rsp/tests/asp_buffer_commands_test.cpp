// Buffer and state commands on small DMEM and game-memory fixtures.
#include "asp_fixture.hpp"

namespace vessik::rsp::test {
namespace {

using AspBufferTest = AspTest;

TEST_F(AspBufferTest, ClearRoundsUpToSixteenBytes) {
    struct Case { uint16_t count; uint32_t cleared; };
    for (Case c : {Case{17, 32}, Case{0, 0}, Case{1, 16}}) {
        SetUp();
        // Clear runs after the fixture list is fetched, so fill DMEM through a load first.
        for (uint32_t i = 0; i < 64; i++) game8(samples_address + i) = 0xEE;
        add(w0_of(op_set_buffer, 0, 0x40), 0x00000040);
        add(w0_of(op_load, 0, 0), 0x00400000);
        add(w0_of(op_clear, 0, 0x40), c.count);
        EXPECT_EQ(run(), 1);
        for (uint32_t i = 0; i < 64; i++) {
            EXPECT_EQ(dmem8(0x600 + i), i < c.cleared ? 0 : 0xEE) << c.count << " byte " << i;
        }
    }
}

TEST_F(AspBufferTest, DmemMoveCopiesWholeBlocks) {
    for (uint32_t i = 0; i < 64; i++) game8(samples_address + i) = uint8_t(i);
    add(w0_of(op_set_buffer, 0, 0), 0x00000040);
    add(w0_of(op_load, 0, 0), 0x00400000);               // 0x5C0.. = 0, 1, 2, ...
    add(w0_of(op_dmem_move, 0, 0x00), 0x00800001);      // count 1 moves 16 bytes to 0x640
    add(w0_of(op_dmem_move, 0, 0x00), 0x00A00000);      // count 0 moves nothing to 0x660
    add(w0_of(op_dmem_move, 0, 0x00), 0x00080020);      // overlapping upwards by 8, 32 bytes
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem8(0x640), 0);
    EXPECT_EQ(dmem8(0x64F), 15);
    EXPECT_EQ(dmem8(0x650), 0);
    EXPECT_EQ(dmem8(0x660), 0);
    // Block 0 reads 0..15 and writes them at 8; block 1 then reads bytes 16..31, of which
    // 16..23 already hold the copy of 8..15.
    const uint8_t expect[40] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31};
    for (uint32_t i = 0; i < 40; i++) EXPECT_EQ(dmem8(0x5C0 + i), expect[i]) << i;
}

TEST_F(AspBufferTest, SetBufferAndSetVolumeFields) {
    add(w0_of(op_set_buffer, 0, 0x0010), 0x00200030);
    add(w0_of(op_set_buffer, 0x08, 0x0040), 0x00500060);
    add(w0_of(op_set_volume, 0x04 | 0x02, 0x1111), 0);           // left volume
    add(w0_of(op_set_volume, 0x04, 0x2222), 0);                  // right volume
    add(w0_of(op_set_volume, 0x02, 0x3333), 0x00012345);         // left target and rate
    add(w0_of(op_set_volume, 0x00, 0x4444), 0x00023456);         // right target and rate
    add(w0_of(op_set_volume, 0x08 | 0x02, 0x5555), 0x77776666);  // aux wins: dry and wet only
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem16(0x360), 0x5D0);
    EXPECT_EQ(dmem16(0x362), 0x5E0);
    EXPECT_EQ(dmem16(0x364), 0x30);
    EXPECT_EQ(dmem16(0x36A), 0x600);
    EXPECT_EQ(dmem16(0x36C), 0x610);
    EXPECT_EQ(dmem16(0x36E), 0x620);
    EXPECT_EQ(dmem16(0x366), 0x1111);
    EXPECT_EQ(dmem16(0x368), 0x2222);
    EXPECT_EQ(dmem16(0x370), 0x3333);
    EXPECT_EQ(dmem32(0x372), 0x00012345u);
    EXPECT_EQ(dmem16(0x376), 0x4444);
    EXPECT_EQ(dmem32(0x378), 0x00023456u);
    EXPECT_EQ(dmem16(0x37C), 0x5555);
    EXPECT_EQ(dmem16(0x37E), 0x6666);
}

TEST_F(AspBufferTest, SetLoopSharesBytesWithTheLeftTarget) {
    add(w0_of(op_segment, 0, 0), 0x05001000);
    add(w0_of(op_set_loop, 0, 0), 0x05000200);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x370), 0x1200u);

    SetUp();
    add(w0_of(op_set_loop, 0, 0), 0x00001200);
    add(w0_of(op_set_volume, 0x02, 0xABCD), 0x12345678);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x370), 0xABCD1234u);
    EXPECT_EQ(dmem16(0x374), 0x5678);
}

TEST_F(AspBufferTest, SegmentNumbersPastFifteenWriteTheBufferState) {
    add(w0_of(op_set_buffer, 0, 0x0010), 0x00200030);
    add(w0_of(op_segment, 0, 0), 0x10ABCDEF);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem32(0x360), 0x00ABCDEFu);
    EXPECT_EQ(dmem16(0x364), 0x30);
}

TEST_F(AspBufferTest, LoadAndSaveMoveExactlyTheCount) {
    for (uint32_t i = 0; i < 32; i++) game8(samples_address + i) = uint8_t(0x40 + i);
    add(w0_of(op_set_buffer, 0, 0x100), 0x01000000);    // count 0: no transfer at all
    add(w0_of(op_load, 0, 0), 0x00400000);
    add(w0_of(op_set_buffer, 0, 0x100), 0x01000013);    // count 19
    add(w0_of(op_load, 0, 0), 0x00400000);
    add(w0_of(op_save, 0, 0), 0x00400100);
    EXPECT_EQ(run(), 1);
    for (uint32_t i = 0; i < 19; i++) EXPECT_EQ(game8(samples_address + 0x100 + i), 0x40 + i);
    EXPECT_EQ(game8(samples_address + 0x100 + 19), 0);
    EXPECT_EQ(dmem8(0x6C0 + 19), 0);
}

TEST_F(AspBufferTest, LoadBookFillsTheCodebook) {
    for (uint32_t i = 0; i < 64; i++) game8(samples_address + i) = uint8_t(i + 1);
    add(w0_of(op_load_book, 0, 20), 0x00400000);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dmem8(0x4C0), 1);
    EXPECT_EQ(dmem8(0x4C0 + 19), 20);
    EXPECT_EQ(dmem8(0x4C0 + 20), 0);
}

TEST_F(AspBufferTest, InterleaveWritesTwiceTheCountRoundedUp) {
    for (uint32_t i = 0; i < 64; i++) set_game16(samples_address + 2 * i, uint16_t(i < 32 ? 0x100 + i : 0x200 + i - 32));
    add(w0_of(op_set_buffer, 0, 0), 0x00000080);
    add(w0_of(op_load, 0, 0), 0x00400000);              // left at 0x5C0, right at 0x600
    add(w0_of(op_set_buffer, 0, 0), 0x01000014);        // output 0x6C0, count 20
    add(w0_of(op_interleave, 0, 0), 0x00000040);
    EXPECT_EQ(run(), 1);
    for (uint32_t n = 0; n < 16; n++) {
        EXPECT_EQ(dmem16(0x6C0 + 4 * n), 0x100 + n);
        EXPECT_EQ(dmem16(0x6C2 + 4 * n), 0x200 + n);
    }
    EXPECT_EQ(dmem16(0x6C0 + 64), 0);
}

} // namespace
} // namespace vessik::rsp::test
