#include "boot/audio/audio_fixture.hpp"
#include "ozarur/replacements.hpp"

namespace gamecode::audio::testing {
namespace {

namespace dma = gamecode::sample_dma;

struct Transfer {
    uint32_t message, direction, rom, destination, length, queue;
    bool operator==(const Transfer&) const = default;
};
std::vector<Transfer> transfers;
void record_transfer(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    transfers.push_back({a_u32(ctx, reg::a0), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3), ozarur::game_word(rdram, sp + 16),
                         ozarur::game_word(rdram, sp + 20), ozarur::game_word(rdram, sp + 24)});
}

class SampleDmaTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        transfers.clear();
        zarnik::register_function_at_vram(dma::pi_start_dma, record_transfer);
        zarnik::register_function_at_vram(0x800066A0, ozarur::osRecvMesg_zarnik);
        call(audio_heap_init_80009960, {dma::audio_heap, 0x80300000, 0x50000});
        ASSERT_EQ(call(sample_dma_init_80063CAC, {work}), dma::fetch_routine);
    }
    uint32_t fetch(uint32_t rom, uint32_t length) { return call(sample_dma_fetch_80061A88, {rom, length, dma::state}); }
    static uint32_t physical(uint32_t address) { return address & 0x1FFFFFFF; }
};

TEST_F(SampleDmaTest, SetUpBuildsThePoolOnce) {
    EXPECT_EQ(w(work), dma::state);
    EXPECT_EQ(b(dma::state), 1);
    std::vector<uint32_t> free_records = list_of(dma::state + 8);
    ASSERT_EQ(free_records.size(), 32u);
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(free_records[i], dma::records + 20 * i);
        EXPECT_EQ(w(free_records[i] + dma::rec::buffer), 0x80300000 + 0x800 * i);
    }
    uint32_t heap_current = w(dma::audio_heap + heap::current);
    EXPECT_EQ(call(sample_dma_init_80063CAC, {work + 4}), dma::fetch_routine);
    EXPECT_EQ(w(work + 4), dma::state);
    EXPECT_EQ(w(dma::audio_heap + heap::current), heap_current);
}

TEST_F(SampleDmaTest, MissesLoadAWindowAndHitsAreAnsweredFromIt) {
    const uint32_t buffer0 = 0x80300000;
    EXPECT_EQ(fetch(0x1001, 16), physical(buffer0) + 1);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0], (Transfer{dma::io_messages, 0, 0x1000, buffer0, 0x800, dma::completion_queue}));
    EXPECT_EQ(w(dma::dma_count), 1u);

    // Ending exactly at the window's end is a hit; one byte more is a new window from there.
    EXPECT_EQ(fetch(0x1700, 0x100), physical(buffer0 + 0x700));
    EXPECT_EQ(transfers.size(), 1u);
    EXPECT_EQ(fetch(0x1700, 0x101), physical(buffer0 + 0x800));
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[1].rom, 0x1700u);
    EXPECT_EQ(transfers[1].message, dma::io_messages + 24);

    // The used list stays in ascending address order.
    fetch(0x400, 8);
    std::vector<uint32_t> roms;
    for (uint32_t r : list_of(dma::state + 4)) {
        roms.push_back(w(r + dma::rec::rom));
    }
    EXPECT_EQ(roms, (std::vector<uint32_t>{0x400, 0x1000, 0x1700}));
}

TEST_F(SampleDmaTest, AnExhaustedPoolReusesTheLeastRecentlyUsedBuffer) {
    for (uint32_t i = 0; i < 32; ++i) {
        game_word(rdram, dma::frame_counter) = i;
        fetch(0x10000 * (i + 1), 16);
    }
    EXPECT_EQ(w(dma::state + 8), 0u);
    game_word(rdram, dma::frame_counter) = 40;
    uint32_t oldest_buffer = w(w(dma::state + 4) + dma::rec::buffer);   // window 0x10000, frame 0
    EXPECT_EQ(fetch(0x5000, 16), physical(oldest_buffer));
    EXPECT_EQ(list_of(dma::state + 4).size(), 32u);
    EXPECT_EQ(w(w(dma::state + 4) + dma::rec::rom), 0x5000u);
    // Transfers beyond 32 in one frame reuse the message records instead of overrunning them.
    EXPECT_EQ(transfers.back().message, dma::io_messages);
}

TEST_F(SampleDmaTest, TheFrameResetCollectsCompletionsAndFreesBuffersUnusedForTwoFrames) {
    uint32_t slots = 0x80320000;
    call(ozarur::osCreateMesgQueue_zarnik, {dma::completion_queue, slots, 32});
    for (uint32_t i = 0; i < 3; ++i) {
        call(ozarur::osSendMesg_zarnik, {dma::completion_queue, i, 0});
    }
    game_word(rdram, dma::frame_counter) = 7;
    fetch(0x1000, 16);
    game_word(rdram, dma::frame_counter) = 8;
    fetch(0x3000, 16);
    auto reset = [&] {
        ctx.gpr[reg::s4] = 2;
        call(sample_dma_frame_reset_800630D8, {});
    };
    reset();
    EXPECT_EQ(list_of(dma::state + 4).size(), 2u);   // frame 7's buffer is kept while the counter is 8
    EXPECT_EQ(call(ozarur::osRecvMesg_zarnik, {dma::completion_queue, 0, 0}), 0u);   // one of three left
    EXPECT_EQ(call(ozarur::osRecvMesg_zarnik, {dma::completion_queue, 0, 0}), uint32_t(-1));

    game_word(rdram, dma::frame_counter) = 9;
    uint32_t first = w(dma::state + 4);
    uint32_t second = w(first + link::next);
    reset();
    EXPECT_EQ(list_of(dma::state + 4), (std::vector<uint32_t>{second}));
    EXPECT_EQ(list_of(dma::state + 8).size(), 31u);
    EXPECT_EQ(w(w(dma::state + 8) + link::next), first);   // linked after the first free record

    // The freed window is loaded again on the next request for it.
    std::size_t transfers_before = transfers.size();
    fetch(0x1000, 16);
    EXPECT_EQ(transfers.size(), transfers_before + 1);
}

TEST_F(SampleDmaTest, HeapTakeIsTheHeapAllocationWithItsArgumentsMoved) {
    uint32_t before = w(dma::audio_heap + heap::current);
    EXPECT_EQ(call(audio_heap_take_80063C74, {dma::audio_heap, 3, 0x21}), before);
    EXPECT_EQ(w(dma::audio_heap + heap::current), before + 0x70);   // 3 x 0x21 taken up to a multiple of 16
}

} // namespace
} // namespace gamecode::audio::testing
