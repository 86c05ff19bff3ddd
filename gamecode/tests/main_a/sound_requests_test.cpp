// Looping, modulated and tyre sound requests, positional emitters and music control: the ring
// words and calls they make on small fixtures.
#include "gamecode/main_b/player_record.hpp"
#include "sound_fixture.hpp"

namespace gamecode::testing {
namespace {

class SoundRequestsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        for (uint32_t k = 0; k < 6; ++k) {
            mem.put_u16(snd::modulated_slots + 6 * k, 0xFFFF);
            mem.put_u16(snd::looping_slots + 2 * k, 0xFFFF);
        }
        mem.put_u8(snd::effects_volume_setting, 20);
        mem.put_f32(snd::loop_volume_scale, 1000.0f);
    }
    std::vector<uint32_t> take_ring() {
        std::vector<uint32_t> words = ring_words(mem);
        mem.put_u16(snd::ring_read, mem.u16(snd::ring_write));
        return words;
    }
};

TEST_F(SoundRequestsTest, ModulatedSoundsWriteOnlyChanges) {
    EXPECT_EQ(run(modulated_sound_set_80065E10, 0x6A, 150, 702).v0(), 5u);   // the last free slot
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x406A, 150, 702}));
    EXPECT_EQ(run(modulated_sound_set_80065E10, 0x6A, 150, 702).v0(), 5u);
    EXPECT_TRUE(take_ring().empty());
    run(modulated_sound_set_80065E10, 0x6A, 151, 702);
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x406A, 151, 702}));

    run(modulated_sound_stop_80065FAC, 0x6A);
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x806A}));
    EXPECT_EQ(mem.s16(snd::modulated_slots + 30), -1);

    // A slot whose last volume is 0 is neither stopped nor freed.
    run(modulated_sound_set_80065E10, 0x70, 1, 0);
    take_ring();
    run(modulated_sound_stop_80065FAC, 0x70);
    EXPECT_TRUE(take_ring().empty());
    EXPECT_EQ(mem.s16(snd::modulated_slots + 30), 0x70);

    // Six other codes fill the table: a new request writes nothing and gives 0.
    for (uint32_t k = 0; k < 5; ++k) {
        run(modulated_sound_set_80065E10, 0x10 + k, 1, 1);
    }
    take_ring();
    EXPECT_EQ(run(modulated_sound_set_80065E10, 0x20, 1, 1).v0(), 0u);
    EXPECT_TRUE(take_ring().empty());
}

TEST_F(SoundRequestsTest, LoopingSoundsScaleTheirVolumeAndStopTheirSlots) {
    run(loop_sound_set_8006472C, 0x33, float_bits(0.5f));
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x2033, 250}));   // 1000 x 20/40 x 0.5
    run(loop_sound_set_a_80064890, 0x8033, float_bits(1.0f));       // bit 15: nothing
    EXPECT_TRUE(take_ring().empty());
    run(loop_sound_set_b_800648CC, 0x33, float_bits(1.0f));
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x2033, 500}));
    EXPECT_EQ(mem.s16(snd::looping_slots + 10), 0x33);
    run(loop_sound_stop_80064704, 0x33);
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x8033}));
    EXPECT_EQ(mem.s16(snd::looping_slots + 10), -1);

    for (uint32_t k = 0; k < 6; ++k) {
        mem.put_u16(snd::looping_slots + 2 * k, uint16_t(0x40 + k));
    }
    run(loop_sound_set_8006472C, 0x50, float_bits(1.0f));           // table full: dropped
    EXPECT_TRUE(take_ring().empty());
}

TEST_F(SoundRequestsTest, TyreChannelsCombineIntoOnePlayerSound) {
    mem.put_u8(car_setup_record::address(0), 2);
    struct Channel {
        int16_t tone, level;
    } channels[] = {{100, 5}, {80, 9}, {300, 2}, {0, 0}};
    for (uint32_t ch = 0; ch < 4; ++ch) {
        CallResult r = run(tyre_channel_combine_800660CC, ch, channels[ch].tone, channels[ch].level, 0);
        if (ch < 3) {
            EXPECT_EQ(r.v0(), 1u);
        }
    }
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x406A, 150, 702}));

    // A finished player's car sends level 0, which stops its tyre sound.
    mem.put_u8(player_record::address(2) + player_record::finish_state, 1);
    mem.put_u32(snd::tyre_stopped_word, 7);
    for (uint32_t ch = 0; ch < 4; ++ch) {
        run(tyre_channel_combine_800660CC, ch, 100, 9, 0);
    }
    EXPECT_EQ(take_ring(), (std::vector<uint32_t>{0x806A}));
    EXPECT_EQ(mem.u32(snd::tyre_stopped_word), 0u);
}

TEST_F(SoundRequestsTest, SilencingACarClearsItsChannelsAndItsPlayersSound) {
    FakeRoutine& combine = fakes.at(0x800660CC);
    mem.put_u8(car_setup_record::address(0), 4);
    mem.put_u8(car_setup_record::address(1), 6);
    uint32_t record = snd::tyre_channel(6, 2);
    mem.put_u16(record, 9);
    mem.put_u8(record + 6, 1);
    run(car_sound_channels_silence_80066298, 6);      // player 1's car, one player
    EXPECT_EQ(mem.u16(record), 0);
    EXPECT_EQ(mem.u8(record + 6), 0);
    EXPECT_EQ(combine.count(), 0u);
    mem.put_u16(snd::player_count, 2);
    run(car_sound_channels_silence_80066298, 6);
    ASSERT_EQ(combine.count(), 4u);
    EXPECT_EQ(combine.call(3).a(0), 3u);
    EXPECT_EQ(combine.call(3).a(3), 1u);
}

// --- Positional emitters -------------------------------------------------------------------------

class SoundEmittersTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        // Kind 0: code 0x21, radius 10 (squared 100), no repeat; kind 1: code 0x22, repeat 2 s.
        mem.put_u16(snd::emitter_kinds, 0x21);
        mem.put_u32(snd::emitter_kinds + 4, 100);
        mem.put_u16(snd::emitter_kinds + 12, 0x22);
        mem.put_u32(snd::emitter_kinds + 16, 100);
        mem.put_f32(snd::emitter_kinds + 20, 2.0f);
        mem.put_u32(snd::game_mode, 3);
    }
    void one_shot(uint32_t i, uint8_t kind, int32_t x) {
        uint32_t e = snd::one_shot_emitters + 20 * i;
        mem.put_u8(e, kind);
        mem.put_u32(e + 8, uint32_t(x));
        mem.put_u16(snd::one_shot_count, uint16_t(i + 1));
    }
    void looping(uint32_t i, uint16_t code, int32_t x, int32_t radius_squared) {
        uint32_t e = snd::looping_emitters + 24 * i;
        mem.put_u16(e, code);
        mem.put_u32(e + 4, uint32_t(x));
        mem.put_u32(e + 16, uint32_t(radius_squared));
        mem.put_u16(snd::looping_count, uint16_t(i + 1));
    }
    // The listener at x (emitter units), y = z = 0.
    void update(int32_t x) { run(sound_emitters_update_80064AE4, x * 128, 0, 0); }
};

TEST_F(SoundEmittersTest, AtMostTwoAreActiveAndTheRadiusIsExclusive) {
    FakeRoutine& play = fakes.at(0x80064908);
    FakeRoutine& loop = fakes.at(0x8006472C);
    FakeRoutine& loop_stop = fakes.at(0x800645F4);
    one_shot(0, 0, 0);
    one_shot(1, 0, 10);      // exactly at its radius from x = 0
    looping(0, 0x30, 5, 400);
    update(0);
    EXPECT_EQ(play.count(), 1u);
    EXPECT_EQ(loop.count(), 1u);
    EXPECT_EQ(bits_float(loop.last().a(1)), (400.0f - 25.0f) / 400.0f);
    EXPECT_EQ(mem.s16(snd::active_emitters), 2);

    update(5);               // emitter 1 in range now, but both places are taken
    EXPECT_EQ(play.count(), 1u);
    EXPECT_EQ(mem.u8(snd::one_shot_emitters + 20 + 1), 0);
    update(9);               // emitter 0 leaves (81 < 100: no), still full
    update(11);              // emitter 0 out (121), emitter 1 in (1): it takes the free place
    EXPECT_EQ(play.count(), 2u);
    EXPECT_EQ(play.last().a(0), 0x21u);
    EXPECT_EQ(mem.s16(snd::active_emitters), 2);

    // The checkpoint event silences every emitter for a frame; they sound again after it.
    mem.put_u8(snd::checkpoint_event_flag, 1);
    update(11);
    EXPECT_EQ(mem.s16(snd::active_emitters), 0);
    EXPECT_EQ(loop_stop.count(), 1u);
    mem.put_u8(snd::checkpoint_event_flag, 0);
    update(11);
    EXPECT_EQ(play.count(), 3u);
    EXPECT_EQ(mem.s16(snd::active_emitters), 2);
}

TEST_F(SoundEmittersTest, AOneShotRepeatsAfterItsInterval) {
    FakeRoutine& play = fakes.at(0x80064908);
    one_shot(0, 1, 0);
    mem.put_u32(snd::game_rand_state, 0);   // r = 0: no random delay
    mem.put_f32(snd::timer_game_time, 10.0f);
    update(0);
    EXPECT_EQ(mem.f32(snd::one_shot_emitters + 4), 10.0f);
    for (float t : {11.0f, 12.0f, 12.5f, 14.0f, 15.0f}) {
        mem.put_f32(snd::timer_game_time, t);
        update(0);
    }
    EXPECT_EQ(play.count(), 3u);   // at 10, 12.5 and 15
}

// --- Music control ---------------------------------------------------------------------------------

class MusicControlTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        uint32_t table = mem.alloc(4 + 8 * 10, 8);
        mem.put_u16(table + 2, 10);
        for (uint32_t n = 0; n < 10; ++n) {
            mem.put_u32(table + 4 + 8 * n, 0x00B00000 + 0x1000 * n);
            mem.put_u32(table + 8 + 8 * n, 0x801 + n);
        }
        mem.put_u32(snd::song_table, table);
        mem.put_u32(snd::sequence_data, 0x80E80000);
        mem.put_u32(snd::sequence_player, 0x80FB1000);
        for (uint32_t a : {snd::sequence_loaded, snd::sequence_requested, snd::sequence_started}) {
            mem.put_u8(a, 0xFF);
        }
        fakes.at(0x800091B0).does([this](uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, ozarur::reg::v0, player_state); });
    }
    int32_t play(uint32_t song, int32_t loops) { return run(music_sequence_play_80061E68, song, loops).v0_s32(); }
    // The loader thread's part: the song is in the player, the lock given back.
    void loader_finishes() {
        mem.put_u8(snd::sequence_loaded, mem.u8(snd::sequence_requested));
        call(ozarur::osSendMesg_zarnik).args(snd::loader_lock, 0u, 0u).run();
    }
    int32_t player_state = 0;
    int32_t load_messages() {
        int32_t n = 0;
        while (call(ozarur::osRecvMesg_zarnik).args(snd::sequence_load_queue, 0u, 0u).run().v0_s32() == 0) {
            ++n;
        }
        return n;
    }
};

TEST_F(MusicControlTest, ASongIsRequestedLoadedStartedAndReportedPlaying) {
    call(ozarur::osCreateMesgQueue_zarnik).args(snd::sequence_load_queue, mem.alloc(16), 4u).run();
    FakeRoutine& start = fakes.at(0x800098D0);
    FakeRoutine& stop = fakes.at(0x800091C0);
    EXPECT_EQ(play(3, -1), 0);
    EXPECT_EQ(load_messages(), 1);
    EXPECT_EQ(mem.u8(snd::sequence_requested), 3);
    EXPECT_EQ(mem.u32(snd::load_source), 0x00B03000u);
    EXPECT_EQ(mem.u32(snd::load_destination), 0x80E80000u);
    EXPECT_EQ(mem.s32(snd::load_number), 3);
    EXPECT_EQ(mem.u32(snd::sequence_length), 0x804u);     // 0x803 made even
    EXPECT_EQ(mem.s32(snd::sequence_loop_count), -1);
    EXPECT_EQ(play(3, -1), 0);                             // still loading
    EXPECT_EQ(load_messages(), 0);
    loader_finishes();
    mem.put_u16(snd::fade_active, 1);
    EXPECT_EQ(play(3, -1), 1);
    EXPECT_EQ(start.count(), 1u);
    EXPECT_EQ(mem.s16(snd::fade_active), 0);
    player_state = 1;
    EXPECT_EQ(play(3, -1), 2);

    // Another song while this one plays: stop now, load it on a later call.
    EXPECT_EQ(play(5, 0), 0);
    EXPECT_EQ(stop.count(), 1u);
    player_state = 0;
    EXPECT_EQ(play(5, 0), 0);
    EXPECT_EQ(mem.u8(snd::sequence_requested), 5);
    EXPECT_EQ(load_messages(), 1);
}

TEST_F(MusicControlTest, AnUnknownSongPlaysSongZeroAndABusyLoaderDefersTheRequest) {
    call(ozarur::osCreateMesgQueue_zarnik).args(snd::sequence_load_queue, mem.alloc(16), 4u).run();
    EXPECT_EQ(run(loader_lock_take_80061CF0, 1).v0(), 1u);   // a file is being read
    EXPECT_EQ(play(10, 0), 0);
    EXPECT_EQ(load_messages(), 0);
    EXPECT_EQ(mem.u8(snd::sequence_requested), 0xFF);
    EXPECT_EQ(run(loader_lock_take_80061CF0, 0).v0(), 0u);
    call(ozarur::osSendMesg_zarnik).args(snd::loader_lock, 0u, 0u).run();
    EXPECT_EQ(play(10, 0), 0);
    EXPECT_EQ(mem.u8(snd::sequence_requested), 0);
    EXPECT_EQ(mem.u32(snd::load_source), 0x00B00000u);
    EXPECT_EQ(load_messages(), 1);
}

TEST_F(MusicControlTest, VolumeFromTheSettings) {
    FakeRoutine& volume = fakes.at(0x800091F0);
    mem.put_f32(snd::music_fade, 0.5f);
    mem.put_f32(snd::music_value_scale, 100.0f);
    mem.put_f32(snd::music_apply_scale, 30000.0f);
    mem.put_u8(snd::music_volume_setting, 20);
    EXPECT_EQ(run(music_volume_value_80061C10).v0_s32(), 25);
    run(music_volume_apply_80061C58);
    EXPECT_EQ(int32_t(volume.last().a(1)), 7500);
    mem.put_u8(snd::audio_stopping, 1);
    run(music_volume_apply_80061C58);
    EXPECT_EQ(volume.count(), 1u);
}

} // namespace
} // namespace gamecode::testing
