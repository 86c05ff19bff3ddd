// The audio thread's messages: frames built per retrace with their sizes and tasks, the reset
// warning, the music fade and the music queue, on a driver that answers its queues at once.
#include <optional>

#include "sound_fixture.hpp"

namespace gamecode::testing {
namespace {

using Driver = AudioThreadDriver;
namespace reg = ozarur::reg;

class AudioThreadTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        driver_.emplace(fakes, mem);
    }
    Driver& driver() { return *driver_; }
    std::optional<Driver> driver_;
};

TEST_F(AudioThreadTest, EachRetraceBuildsAFrameSizedByWhatIsStillQueued) {
    FakeRoutine& dma_reset = fakes.at(0x800630D8);
    FakeRoutine& next_buffer = fakes.at(0x8000BEA0);
    struct Case {
        uint32_t queued_samples;
        int32_t asked;
    } cases[] = {
        {0, (368 + 96) & ~15},          // 464
        {50, (368 - 50 + 96) & ~15},    // 400
        {368 + 96 + 1, 352},            // more than frame + 96 left: the smallest frame
        {368 + 200, 352},
    };
    driver().on_message = [&](std::size_t n) {
        if (n < std::size(cases)) {
            driver().queued_bytes = 4 * cases[n].queued_samples;
            mem.put_u32(gamecode::sample_dma::dma_count, uint32_t(3 + n));
        }
    };
    driver().run(rdram, ctx, std::vector<uint32_t>(std::size(cases), Driver::retrace));
    ASSERT_EQ(driver().built_samples.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(driver().built_samples[i], cases[i].asked) << i;
        EXPECT_EQ(dma_reset.call(i).gpr(reg::s4), 3 + i) << "DMAs started before frame " << i;
    }
    EXPECT_EQ(mem.u32(gamecode::sample_dma::dma_count), 0u);
    EXPECT_EQ(mem.u32(gamecode::sample_dma::frame_counter), 4u);
    EXPECT_EQ(mem.u32(snd::list_selector), 0u);

    // Tasks rotate over the three records and alternate the two lists; each frame queues the
    // output of the frame before it.
    ASSERT_EQ(driver().tasks.size(), 4u);
    EXPECT_EQ(driver().tasks[0], driver().tasks[3]);
    for (uint32_t i = 1; i < 4; ++i) {   // frames 1 to 3 wrote the three records last
        uint32_t info = mem.u32(snd::info_records + 4 * (i % 3));
        EXPECT_EQ(driver().tasks[i], info + 8);
        EXPECT_EQ(mem.u32(info + 0x48), mem.u32(snd::command_lists + 4 * (i % 2)));
        EXPECT_EQ(mem.u32(info + 0x4C), 32u);
        EXPECT_EQ(mem.u32(info + 0x18), 2u);
        EXPECT_EQ(mem.u32(info + 0x58), snd::reply_queue);
        EXPECT_EQ(mem.u32(info + 0x5C), info + 0x60);
    }
    ASSERT_EQ(next_buffer.count(), 3u);
    uint32_t first = mem.u32(snd::info_records);
    EXPECT_EQ(next_buffer.call(0).a(0), mem.u32(first));
    EXPECT_EQ(next_buffer.call(0).a(1), 4u * 464);
}

TEST_F(AudioThreadTest, EmptyFramesSendNoTaskAndStopAfterThree) {
    driver().commands = 0;
    driver().run(rdram, ctx, std::vector<uint32_t>(5, Driver::retrace));
    EXPECT_EQ(driver().built_samples.size(), 3u);
    EXPECT_TRUE(driver().tasks.empty());
}

TEST_F(AudioThreadTest, NothingIsDoneBeforeTheSetUpIsComplete) {
    mem.put_u8(snd::audio_ready, 0);
    // Even a quit message is ignored then: the set-up completes before the closing one.
    driver().on_message = [&](std::size_t n) { mem.put_u8(snd::audio_ready, n == 3 ? 1 : 0); };
    driver().run(rdram, ctx, {Driver::retrace, Driver::reset_warning, Driver::quit});
    EXPECT_TRUE(driver().built_samples.empty());
    EXPECT_EQ(mem.u8(snd::audio_stopping), 0);
}

TEST_F(AudioThreadTest, TwoResetWarningsStopEverythingOnce) {
    FakeRoutine& stop_all = fakes.at(0x80062FC4);
    FakeRoutine& music_stop = fakes.at(0x80061E10);
    driver().run(rdram, ctx, {Driver::reset_warning, Driver::retrace, Driver::reset_warning});
    EXPECT_EQ(stop_all.count(), 1u);
    EXPECT_EQ(music_stop.count(), 1u);   // the queued stop, handled in the same message
    EXPECT_EQ(mem.u8(snd::audio_stopping), 1);
    EXPECT_EQ(driver().built_samples.size(), 1u);   // frames are still built
}

TEST_F(AudioThreadTest, TheMusicFadeStopsAtZero) {
    FakeRoutine& volume = fakes.at(0x800091F0);
    mem.put_u32(snd::sequence_player, 0x80FB1000);
    mem.put_u8(snd::sequence_loaded, 2);
    driver().on_message = [&](std::size_t n) {
        if (n == 0) {
            mem.put_u16(snd::fade_active, 1);
            mem.put_u16(snd::fade_volume, 350);
        }
    };
    driver().run(rdram, ctx, {Driver::other, Driver::other});
    ASSERT_EQ(volume.count(), 3u);
    EXPECT_EQ(volume.call(0).a(0), 0x80FB1000u);
    EXPECT_EQ(int32_t(volume.call(0).a(1)), 150);
    EXPECT_EQ(int32_t(volume.call(1).a(1)), 0);
    EXPECT_EQ(int32_t(volume.call(2).a(1)), 0);
}

TEST_F(AudioThreadTest, AMusicCommandLeavesTheQueueOnlyWhenHandled) {
    std::vector<uint32_t> answers = {0, 0, 1, 1};
    std::size_t asked = 0;
    FakeRoutine& play = fakes.at(0x80061E68).does([&](uint8_t*, GameContext* c) {
        ozarur::set_gpr32(*c, reg::v0, answers[std::min(asked++, answers.size() - 1)]);
    });
    FakeRoutine& volume = fakes.at(0x800091F0);
    mem.put_f32(snd::music_fade, 0.5f);
    mem.put_f32(snd::music_command_scale, 32000.0f);
    mem.put_u8(snd::music_volume_setting, 30);
    driver().on_message = [&](std::size_t n) {
        if (n == 0) {
            for (uint32_t e : {0x0003FFFFu, 0x80000004u, 0xC0000000u}) {
                mem.put_u32(snd::music_entries + 4 * mem.u16(snd::music_write), e);
                mem.put_u16(snd::music_write, uint16_t(mem.u16(snd::music_write) + 1));
            }
        }
    };
    driver().run(rdram, ctx, std::vector<uint32_t>(5, Driver::other));
    ASSERT_EQ(play.count(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(play.call(i).a(0), 3u);
        EXPECT_EQ(int32_t(play.call(i).a(1)), -1);
    }
    EXPECT_EQ(play.call(3).a(0), 4u);
    EXPECT_EQ(play.call(3).a(1), 0u);
    ASSERT_EQ(volume.count(), 1u);
    EXPECT_EQ(int32_t(volume.last().a(1)), int32_t(0.5f * (32000.0f * (30 / 40.0f))));
    EXPECT_TRUE(music_commands(mem).empty());
}

} // namespace
} // namespace gamecode::testing
