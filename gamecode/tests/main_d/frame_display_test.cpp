// The frame preamble, the overlay list and the heap layout on small fixtures.
#include "gamecode/main_d/frame_display.hpp"
#include "gamecode/main_d/overlay_list_heap.hpp"
#include "gamecode/testing/display_list.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::display;

class OverlayListTest : public FlowTest {};

TEST_F(OverlayListTest, OpensTheOtherBufferOnceAndClosesItWithItsStart) {
    FakeRoutine& render_mode = fakes.at(routine::render_mode_select);
    FakeRoutine& geometry = fakes.at(routine::transform_helper_a);
    mem.put_u32(0x80119218, 5);

    run(overlay_list_open_800B3A20);
    // The index moves on before use: from 0 the first list is buffer 1, in the program's memory.
    EXPECT_EQ(mem.u32(overlay_buffer_index), 1u);
    const uint32_t buffer1 = 0x80AE0000 + 0x10000;
    EXPECT_EQ(mem.u32(overlay_list_ptr), buffer1 + 24);
    EXPECT_EQ(list_words(mem, buffer1, buffer1 + 24),
              (Words{{0xE7000000, 0}, {0xE3000C00, 0}, {0xD9000000, 0}}));
    EXPECT_EQ(mem.u32(0x80119218), 239u);
    EXPECT_EQ(mem.u32(0x80118FC0), 319u);
    EXPECT_EQ(mem.u8(0x800BD3C3), 255);
    EXPECT_EQ(mem.u32(0x80119884), 0xFFFFFFFFu);
    ASSERT_EQ(render_mode.count(), 1u);
    EXPECT_EQ(render_mode.last().a(0), 1u);
    EXPECT_EQ(geometry.last().a(0), 1u);

    // Open while open changes nothing.
    run(overlay_list_open_800B3A20);
    EXPECT_EQ(mem.u32(overlay_list_ptr), buffer1 + 24);
    EXPECT_EQ(render_mode.count(), 1u);

    EXPECT_EQ(run(overlay_list_close_800B39AC).v0(), buffer1);
    EXPECT_EQ(mem.u32(overlay_list_ptr), 0u);
    EXPECT_EQ(list_words(mem, buffer1 + 24, buffer1 + 32), (Words{{0xDF000000, 0}}));
    // With none open: 0, and no hook gives a buffer.
    EXPECT_EQ(run(overlay_list_close_800B39AC).v0(), 0u);

    run(overlay_list_open_800B3A20);
    EXPECT_EQ(mem.u32(overlay_list_ptr), 0x80AE0000u + 24);
}

TEST_F(OverlayListTest, TopAllocTakesSixteenByteBlocksAndTheResetGivesThemBack) {
    mem.put_u32(top_heap_last, 0x80600000);
    mem.put_u32(top_heap_current, 0x80600000);
    uint32_t top = 0x80600000;
    for (auto [size, taken] : {std::pair{1u, 16u}, {16u, 16u}, {17u, 32u}}) {
        CallResult r = run(top_alloc_800AF36C, size);
        top -= taken;
        EXPECT_EQ(r.v0(), top) << size;
        EXPECT_EQ(mem.u32(top_heap_current), top) << size;
    }
    EXPECT_EQ(run(top_alloc_reset_800AF358).v0(), 0x80600000u);
    EXPECT_EQ(mem.u32(top_heap_current), 0x80600000u);
}

TEST_F(OverlayListTest, LayoutSetsFramebuffersAndHeapBoundsAndClearsTheBankSlots) {
    mem.put_u32(model_bank_slots, 0x11111111);
    mem.put_u32(model_bank_slots + 356, 0x22222222);
    mem.put_u32(model_bank_slots + 360, 0x33333333);
    run(memory_layout_init_800AF3B0);
    EXPECT_EQ(mem.u32(framebuffer_0_word), 0x80125CC0u);
    EXPECT_EQ(mem.u32(framebuffer_1_word), 0x8014B4C0u);
    for (uint32_t word : {low_heap_free, low_heap_mark, low_heap_race_mark, low_heap_start}) {
        EXPECT_EQ(mem.u32(word), 0x80170CC0u);
    }
    EXPECT_EQ(mem.u32(top_heap_current), 0x80AA0000u);
    EXPECT_EQ(mem.u32(top_heap_last), 0x80AA0000u);
    EXPECT_EQ(mem.u32(model_bank_slots), 0u);
    EXPECT_EQ(mem.u32(model_bank_slots + 356), 0u);
    EXPECT_EQ(mem.u32(model_bank_slots + 360), 0x33333333u);

    mem.put_u32(low_heap_free, 0x80200000);
    run(low_heap_marks_set_800AF390);
    EXPECT_EQ(mem.u32(low_heap_mark), 0x80200000u);
    EXPECT_EQ(mem.u32(low_heap_race_mark), 0x80200000u);
}

class FrameDisplayTest : public FlowTest {
protected:
    static constexpr uint32_t record = gfx_task_records;
    static constexpr uint32_t area = 0x80250000;
    static constexpr uint32_t mode = video_mode_table + 80 * 2;

    void SetUp() override {
        FlowTest::SetUp();
        quiet({routine::render_mode_select, routine::transform_helper_a, routine::text_state_reset});
        viewport = &fakes.at(routine::viewport_setup).returns(0);
        // The start-up's settings (Part of the scheduler's start) and a frame's record.
        mem.put_words(texture_filter_mode, {0, 0, 1, 1, 3, 0, 0, 0, 0});
        mem.put_u16(border_x, 12);
        mem.put_u16(border_y, 10);
        mem.put_u32(clear_colour, 0x12345678);
        mem.put_u32(record + 0x58, area);
        mem.put_u32(record + 0x7C, 0x80125CC0);
        mem.put_u32(video_mode_ptr, mode);
        mem.put_u32(television, 1);
        mem.put_u32(frames_pending, 1);
    }

    Words preamble() {
        run(frame_display_begin_800B45B4, record);
        return list_words(mem, area + display_list_offset, mem.u32(display_list_ptr));
    }

    FakeRoutine* viewport = nullptr;
};

TEST_F(FrameDisplayTest, DefaultSettingsWriteThePreambleWithTheBordersZeroed) {
    Words words = preamble();
    const uint32_t depth = depth_buffer & 0x1FFFFFFF, framebuffer = 0x00125CC0;
    EXPECT_EQ(words, (Words{
                         {0xDB060000, 0},
                         {0xDE000000, static_list_a},
                         {0xDE000000, static_list_b},
                         {0xFE000000, depth},
                         {0xE7000000, 0},
                         {0xE3000A01, 0x00300000},
                         {0xFF10013F, depth},
                         {0xF7000000, 0xFFFCFFFC},
                         {0xF64FC3BC, 0},
                         {0xE7000000, 0},
                         {0xD9FFFFFF, 1},
                         {0xE7000000, 0},
                         {0xFF10013F, framebuffer},
                         {0xF7000000, 0x12345678},
                         // Screen clear over lines 0 to 239; no top or left border.
                         {0xF64FC000 | (239 << 2), 0},
                         {0xE7000000, 0},
                         {0xF7000000, 0x00010001},
                         {0xE7000000, 0},
                         {0xF64FC3BC, 240 << 2},
                         {0xE7000000, 0},
                         {0xF64FC3BC, 320 << 14},
                         {0xE7000000, 0},
                         // Bilinear filter, noise dither, back-face culling.
                         {0xE3001201, 0x2000},
                         {0xE3001801, 0x80},
                         {0xD9FFFFFF, 0x400},
                     }));
    // The borders are back; the pointers follow the record; the overlay list is open.
    EXPECT_EQ(mem.u16(border_x), 12);
    EXPECT_EQ(mem.u16(border_y), 10);
    EXPECT_EQ(mem.u32(frame_area), area);
    EXPECT_EQ(mem.u32(display_list_end), area + 0x18000);  // the program's larger frame
    EXPECT_NE(mem.u32(overlay_list_ptr), 0u);
    EXPECT_TRUE(check_addresses(decode_range(rdram, area + display_list_offset, mem.u32(display_list_ptr))).empty());
}

TEST_F(FrameDisplayTest, OffsetsSplitScreenAndSettingsShapeTheCommands) {
    // Positive offsets bring the top and left borders in; a split adds the divider.
    mem.put_u16(screen_offset_x, 4);
    mem.put_u16(screen_offset_y, 6);
    viewport->returns(1);
    Words words = preamble();
    Words tail(words.begin() + 14, words.end() - 3);
    EXPECT_EQ(tail, (Words{
                        {0xF64FC000 | (245 << 2), 6 << 2},
                        {0xE7000000, 0},
                        {0xF7000000, 0x00010001},
                        {0xF64FC000 | (5 << 2), 0},
                        {0xE7000000, 0},
                        {0xF64FC3BC, 246 << 2},
                        {0xE7000000, 0},
                        {0xF6000000 | (3 << 14) | 0x3BC, 0},
                        {0xE7000000, 0},
                        {0xF64FC3BC, 324u << 14},
                        {0xE7000000, 0},
                        {0xF64FC000 | (126 << 2), 125 << 2},
                        {0xE7000000, 0},
                    }));

    // Clear mode 2: the segment and the render modes only; other settings values write nothing.
    mem.put_u32(screen_clear_mode, 2);
    mem.put_words(texture_filter_mode, {2, 3});
    mem.put_u32(cull_mode, 0);
    mem.put_u32(overlay_list_ptr, 0);
    EXPECT_EQ(preamble(), (Words{{0xDB060000, 0}, {0xE3001201, 0}, {0xE3001801, 0xC0}}));
    EXPECT_NE(mem.u32(overlay_list_ptr), 0u);
}

TEST_F(FrameDisplayTest, TheVideoModeIsRestoredWithNoFramePendingAndScaledForPal) {
    mem.put_u32(saved_vstart, 0x111);
    mem.put_u32(saved_yscale, 0x222);
    mem.put_u32(pal_vstart, 0x333);
    mem.put_u32(pal_yscale, 0x444);
    auto mode_words = [&] { return mem.words(mode + 0x2C, 7); };

    preamble();  // NTSC with a frame pending: unchanged
    EXPECT_EQ(mode_words(), std::vector<uint32_t>(7, 0));
    mem.put_u32(television, 0);
    preamble();
    EXPECT_EQ(mode_words(), (std::vector<uint32_t>{0x444, 0x333, 0, 0, 0, 0x444, 0x333}));
    mem.put_u32(frames_pending, 0);
    preamble();
    EXPECT_EQ(mode_words(), (std::vector<uint32_t>{0x222, 0x111, 0, 0, 0, 0x222, 0x111}));
}

} // namespace
} // namespace gamecode::main_d::testing
