// The sound command ring, its lock and the music queue: what the producers write, and how the
// audio thread's pass runs, defers and puts back the commands.
#include "gamecode/main_a/sound.hpp"
#include "sound_fixture.hpp"

namespace gamecode::testing {
namespace {

class SoundCommandsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u32(snd::sound_effects_on, 1);
    }
    // The audio thread's messages, each a pass over the ring, with the ring's handlers faked;
    // `step(n)` runs as the thread takes message n, after the pass of message n - 1.
    void run_passes(std::size_t messages, std::function<void(std::size_t)> step) {
        AudioThreadDriver driver(fakes, mem);
        driver.on_message = std::move(step);
        driver.run(rdram, ctx, std::vector<uint32_t>(messages - 1, AudioThreadDriver::other));
    }
    // The handlers reached since the last look: address and the arguments each takes.
    std::vector<std::string> handled() {
        std::vector<std::string> out;
        const std::vector<uint32_t>& sequence = fakes.sequence();
        for (; seen_ < sequence.size(); ++seen_) {
            uint32_t vram = sequence[seen_];
            if (vram < 0x80060000) {
                continue;   // the thread's own system and library calls
            }
            const RecordedCall& c = fakes.at(vram).call(calls_[vram]++);
            char text[64];
            if (vram == 0x80062974) {
                std::snprintf(text, sizeof text, "%08X %X %X %X", vram, c.a(0), c.a(1), c.a(2));
            } else if (vram == 0x8006219C || vram == 0x800626FC) {
                std::snprintf(text, sizeof text, "%08X %X", vram, c.a(0));
            } else {
                std::snprintf(text, sizeof text, "%08X %X %X", vram, c.a(0), c.a(1));
            }
            out.emplace_back(text);
        }
        return out;
    }
    std::map<uint32_t, std::size_t> calls_;
    std::size_t seen_ = 0;
};

TEST_F(SoundCommandsTest, ProducersWriteTheirWords) {
    struct Case {
        const char* what;
        GameFunction* routine;
        uint32_t a0;
        std::vector<uint32_t> words;
    } cases[] = {
        {"push", sound_command_push_locked_8005E008, 0x12345, {0x2345}},
        {"stop", sound_command_stop_locked_8005E098, 0x45, {0x8045}},
        {"send play", sound_command_send_8005E130, 0x45, {0x45}},
        {"send stop", sound_command_send_8005E130, 0x4045, {0x8045}},
        {"request play", sound_effect_request_8005E250, 0x245, {0x245}},
        {"request stop", sound_effect_request_8005E250, 0x4045, {0x8045}},
        {"request bit 15", sound_effect_request_8005E250, 0x8045, {}},
        {"play stop", sound_effect_play_80064908, 0x4062, {0x8062}},
        {"play bit 15", sound_effect_play_80064908, 0x8061, {}},
    };
    for (const Case& c : cases) {
        mem.put_u16(snd::ring_read, 0);
        mem.put_u16(snd::ring_write, 0);
        CallResult r = run(c.routine, c.a0);
        EXPECT_EQ(ring_words(mem), c.words) << c.what;
        if (c.routine == sound_effect_request_8005E250) {
            EXPECT_EQ(r.v0(), 0u) << c.what;
        }
    }
}

TEST_F(SoundCommandsTest, AFullRingKeepsSixtyThreeWordsAndDropsWholeCommands) {
    for (uint32_t i = 0; i < 64; ++i) {
        run(sound_command_push_locked_8005E008, 0x100 + i);
    }
    std::vector<uint32_t> words = ring_words(mem);
    ASSERT_EQ(words.size(), 63u);
    EXPECT_EQ(words.back(), 0x13Eu);

    // With two places left a three-word command is dropped whole, not cut after two words.
    mem.put_u16(snd::ring_read, 2);
    mem.put_u16(snd::ring_write, 63);   // 61 words waiting
    run(modulated_sound_set_80065E10, 0x6A, 300, 700);
    EXPECT_EQ(ring_words(mem).size(), 61u);
    run(sound_command_push_locked_8005E008, 0x10);
    EXPECT_EQ(ring_words(mem).size(), 62u);
}

TEST_F(SoundCommandsTest, TheLockIsMadeOnceAndHandsItsTokenBack) {
    auto try_take = [&] { return call(ozarur::osRecvMesg_zarnik).args(snd::sound_lock, 0u, 0u).run().v0_s32(); };
    run(sound_command_lock_acquire_8005DF98);
    EXPECT_EQ(mem.u8(snd::sound_lock_created), 1);
    EXPECT_EQ(try_take(), -1);   // taken
    run(sound_command_lock_release_8005DF04);
    EXPECT_EQ(try_take(), 0);    // given back
    run(sound_command_lock_release_8005DF04);
    run(sound_command_push_locked_8005E008, 0x45);   // takes and gives the one token, makes no other
    EXPECT_EQ(try_take(), 0);
    EXPECT_EQ(try_take(), -1);
}

TEST_F(SoundCommandsTest, RandomRequestsPickFromTheirLists) {
    mem.put_halves(snd::random_codes_a, {0x21, 0x22, 0x23, 0x24});
    mem.put_halves(snd::random_codes_b, {0x31, 0x32});
    // A state of 0 steps to 12345: r = 0 picks the first candidate.
    mem.put_u32(snd::game_rand_state, 0);
    run(sound_effect_play_80064908, 0x8047);
    EXPECT_EQ(mem.u32(snd::game_rand_state), 12345u);
    EXPECT_EQ(mem.u16(snd::random_pick_a), 0x21);
    // 0x7FFFFFFF x 1103515245 + 12345 = 0x9E3779C6...: r = 0x1E37 of 0x8000 picks the second.
    mem.put_u32(snd::game_rand_state, 0x7FFFFFFF);
    run(sound_effect_play_80064908, 0x8041);
    uint32_t r = ((0x7FFFFFFFu * 1103515245u + 12345u) >> 16) & 0x7FFF;
    EXPECT_EQ(mem.u16(snd::random_pick_b), r * 2 / 32768 == 0 ? 0x31 : 0x32);
    EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x21, mem.u16(snd::random_pick_b)}));
}

TEST_F(SoundCommandsTest, StopEverythingRequestAndTheSwitch) {
    FakeRoutine& push = fakes.at(0x80062F50);
    for (uint32_t k = 0; k < 6; ++k) {
        mem.put_u16(snd::modulated_slots + 6 * k, 0x40);
        mem.put_u16(snd::modulated_slots + 6 * k + 2, 99);
        mem.put_u16(snd::modulated_slots + 6 * k + 4, 77);
        mem.put_u16(snd::looping_slots + 2 * k, 0x50);
    }
    mem.put_u32(snd::engine_kind, 2);
    mem.put_u32(snd::engine_started + 4, 1);
    run(sound_effect_play_80064908, 0x8000);
    ASSERT_EQ(push.count(), 1u);
    EXPECT_EQ(push.last().a(0), 0x40000000u);
    EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0xFFFF}));
    EXPECT_EQ(mem.u32(snd::engine_kind), 0u);
    EXPECT_EQ(mem.u32(snd::engine_started + 4), 0u);
    EXPECT_EQ(mem.s16(snd::modulated_slots + 30), -1);
    EXPECT_EQ(mem.u16(snd::modulated_slots + 32), 0);
    EXPECT_EQ(mem.u16(snd::modulated_slots + 34), 77);   // the pitch is left
    EXPECT_EQ(mem.s16(snd::looping_slots + 10), -1);

    // With the effects switched off nothing is requested, not even the music stop.
    mem.put_u32(snd::sound_effects_on, 0);
    EXPECT_EQ(run(sound_effect_play_80064908, 0x8000).v0(), 1u);
    EXPECT_EQ(push.count(), 1u);
}

TEST_F(SoundCommandsTest, AudioOffAndStoppingSilenceTheProducers) {
    mem.put_u8(snd::audio_stopping, 1);
    run(sound_command_push_locked_8005E008, 0x45);
    run(sound_command_send_8005E130, 0x4046);
    run(music_queue_push_80062F50, 0x00030000);
    run(music_queue_push_80062F50, 0x40000000);
    EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x8046}));
    EXPECT_EQ(music_commands(mem), (std::vector<uint32_t>{0x40000000}));
    mem.put_u32(snd::audio_off, 1);
    run(sound_command_stop_locked_8005E098, 0x47);
    run(music_queue_stop_80062FA4);
    EXPECT_EQ(ring_words(mem).size(), 1u);
    EXPECT_EQ(music_commands(mem).size(), 1u);
}

TEST_F(SoundCommandsTest, AFullMusicQueueDropsTheCommandAfterTheHookSawIt) {
    for (uint32_t i = 0; i < 16; ++i) {
        run(music_queue_push_80062F50, i << 16);
    }
    std::vector<uint32_t> queued = music_commands(mem);
    ASSERT_EQ(queued.size(), 15u);
    EXPECT_EQ(queued.back(), 14u << 16);
}

TEST_F(SoundCommandsTest, ThePassRunsEachCodeOncePerMessage) {
    const uint32_t stop = 0x8006219C, start = 0x80062264, volume = 0x80062848, pitch_volume = 0x80062974,
                   engine = 0x800626FC;
    for (uint32_t a : {stop, start, volume, pitch_volume, engine}) {
        fakes.at(a);
    }
    // Two plays of 0x45, a stop then a play of 0x46, an update of the played 0x45 with its two
    // words, a volume command of 0x47, two engine starts.
    run_passes(4, [&](std::size_t n) {
        if (n == 0) {
            put_ring_words(mem, {0x45, 0x45, 0x8046, 0x46, 0x4045, 0x300, 0x28, 0x2047, 0xFFF0, 0x1FFE, 0x1FFE});
        } else if (n == 1) {
            EXPECT_EQ(handled(), (std::vector<std::string>{"80062264 45 0", "8006219C 46", "80062848 47 FFFFFFF0",
                                                           "800626FC 0"}));
            // The deferred words wait in the ring, in order, extra words with their command.
            EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x45, 0x46, 0x4045, 0x300, 0x28, 0x1FFE}));
        } else if (n == 2) {
            EXPECT_EQ(handled(), (std::vector<std::string>{"80062264 45 0", "80062264 46 0", "800626FC 0"}));
            // The update waits once more: its code was played earlier in this pass.
            EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x4045, 0x300, 0x28}));
        } else if (n == 3) {
            EXPECT_EQ(handled(), (std::vector<std::string>{"80062974 45 300 28"}));
            EXPECT_TRUE(ring_words(mem).empty());
        }
    });
}

} // namespace
} // namespace gamecode::testing
