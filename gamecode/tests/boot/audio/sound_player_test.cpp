#include "player_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

class SoundPlayerTest : public PlayerTest {
protected:
    static constexpr uint32_t sp = work + 0x3000;
    static constexpr uint32_t sp_config = work + 0x3100;

    void SetUp() override {
        PlayerTest::SetUp();
        open_synth(4, 64);
        game_word(rdram, sp_config + sound_player_config::states) = 3;
        game_word(rdram, sp_config + sound_player_config::events) = 32;
        game_word(rdram, sp_config + sound_player_config::heap) = heap_record;
        call(sound_player_new_8000BD64, {sp, sp_config});
        env = envelope_record(10000, 20000, 30000, 127, 100);
        snd = sound_record(env, key_map_record(0, 127, 60), wave_record(), 64, 127);
    }
    uint32_t state_at(int32_t i) { return w(sp + sound_player::states) + sound_state::size * uint32_t(i); }
    // Runs the handler once; returns the microseconds to its next event.
    int32_t run() { return int32_t(call(sound_player_handler_8000B81C, {sp})); }
    // Runs the handler until the player's clock has passed `until` microseconds.
    void run_until(int32_t until) {
        while (int32_t(w(sp + sound_player::current_time)) < until) {
            run();
        }
    }
    // The game's order for a sound effect.
    int32_t start(float pitch, uint8_t pan, uint16_t volume) {
        int32_t i = int32_t(call(sound_player_allocate_80008F20, {sp, snd}));
        call(sound_player_set_target_80008E40, {sp, uint32_t(i)});
        call(sound_player_set_pitch_80008FC0, {sp, float_bits(pitch)});
        call(sound_player_set_fx_mix_80009020, {sp, 0});
        call(sound_player_set_pan_80009080, {sp, pan});
        call(sound_player_set_volume_800090E0, {sp, volume});
        call(sound_player_play_80009140, {sp});
        return i;
    }
    uint32_t physical_of(int32_t i) { return w(state_at(i) + voice::physical); }

    uint32_t env = 0, snd = 0;
};

TEST_F(SoundPlayerTest, ControlsAllocateTargetAndPostEvents) {
    EXPECT_EQ(int32_t(w(sp + sound_player::target)), -1);
    game_byte(rdram, snd + sound::volume) = 100;
    EXPECT_EQ(call(sound_player_allocate_80008F20, {sp, snd}), 0u);
    EXPECT_EQ(h(state_at(0) + sound_state::volume), 25800);   // 100 x 32767 / 127
    EXPECT_EQ(b(state_at(0) + sound_state::pan), 64);
    EXPECT_EQ(game_float(rdram, state_at(0) + sound_state::pitch), 1.0f);
    EXPECT_EQ(call(sound_player_allocate_80008F20, {sp, snd}), 1u);
    EXPECT_EQ(call(sound_player_allocate_80008F20, {sp, snd}), 2u);
    EXPECT_EQ(int32_t(call(sound_player_allocate_80008F20, {sp, snd})), -1);   // all in use

    // Only the low 16 bits of the index count; the argument is kept in the caller's frame.
    call(sound_player_set_target_80008E40, {sp, 0x00018003});
    EXPECT_EQ(w(sp + sound_player::target), 0xFFFF8003u);
    EXPECT_EQ(w(stack_top - 0x40 + 4), 0x00018003u);

    // Play only posts for a stopped sound; deallocation leaves a sounding one allocated.
    call(sound_player_set_target_80008E40, {sp, 1});
    game_word(rdram, state_at(1) + sound_state::state) = 1;
    call(sound_player_play_80009140, {sp});
    EXPECT_TRUE(pending(sp + sound_player::queue).empty());
    EXPECT_EQ(call(sound_player_get_state_80008EB0, {sp}), 1u);
    call(sound_player_deallocate_80008ED0, {sp, 1});
    EXPECT_EQ(w(state_at(1) + sound_state::sound), snd);
    call(sound_player_deallocate_80008ED0, {sp, 2});   // stopped, not the target
    EXPECT_EQ(w(state_at(2) + sound_state::sound), 0u);
    EXPECT_EQ(w(sp + sound_player::target), 1u);
    game_word(rdram, state_at(1) + sound_state::state) = 0;
    call(sound_player_deallocate_80008ED0, {sp, 1});
    EXPECT_EQ(int32_t(w(sp + sound_player::target)), -1);

    call(sound_player_set_target_80008E40, {sp, 0});
    call(sound_player_stop_80008E60, {sp});
    call(sound_player_set_pan_80009080, {sp, 0x1FF});
    uint32_t item = w(sp + sound_player::queue + event_queue::event_head);
    EXPECT_EQ(h(item + event_item::event), 1);
    EXPECT_EQ(w(item + event_item::event + 4), state_at(0));
    item = w(item);
    EXPECT_EQ(h(item + event_item::event), 2);
    EXPECT_EQ(b(item + event_item::event + 8), 0xFF);
}

TEST_F(SoundPlayerTest, ASoundRunsItsEnvelopeThroughItsVoice) {
    EXPECT_EQ(w(sp + sound_player::next_delta), 16000u);
    EXPECT_EQ(run(), 16000);   // nothing to play: ticks only
    EXPECT_EQ(run(), 16000);
    const int32_t t0 = int32_t(w(sp + sound_player::current_time));

    int32_t i = start(1.0f, 127, 32767);
    run();
    uint32_t st = state_at(i);
    EXPECT_EQ(w(st + sound_state::state), 1u);
    uint32_t pv = physical_of(i);
    ASSERT_NE(pv, 0u);
    // Start, pan 127 + 64 - 64, attack level 127 x 32767 / 127, pitch, effect mix.
    EXPECT_EQ(records_at(pv), (std::vector<std::pair<int32_t, uint32_t>>{
                                  {14, w(snd + sound::wave_table)}, {12, 127}, {11, 32767}, {7, float_bits(1.0f)}, {16, 0}}));
    drop_records(pv);

    // Decay after the attack: level 32767 x 100 / 127 over the decay time, then the stop.
    run_until(t0 + 20000);
    EXPECT_EQ(records_at(pv), (std::vector<std::pair<int32_t, uint32_t>>{{11, 25800}}));
    drop_records(pv);
    // The stop at the decay's end ramps to 0 over the release time, then the end stops and
    // frees the voice.
    run_until(t0 + 10000 + 20000 + 30000 + 16000);
    EXPECT_EQ(w(st + sound_state::state), 0u);
    auto got = records_at(pv);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<int32_t, uint32_t>{11, 0}));
    EXPECT_EQ(got[1].first, 15);
    EXPECT_EQ(physical_of(i), 0u);   // the voice went back to the synthesizer
    EXPECT_EQ(w(st + sound_state::sound), snd);   // the state stays allocated
    for (auto [type, time] : pending(sp + sound_player::queue)) {
        EXPECT_EQ(type, 5);
    }
}

TEST_F(SoundPlayerTest, PitchScalesTheEnvelopeTimes) {
    int32_t i = start(0.5f, 64, 16384);
    run();
    // The decay is due after twice the attack; the attack ramp itself keeps its length.
    EXPECT_EQ(w(sp + sound_player::current_time), 16000u);
    std::vector<std::pair<int16_t, int32_t>> queue = pending(sp + sound_player::queue);
    EXPECT_EQ(queue, (std::vector<std::pair<int16_t, int32_t>>{{6, 20000 - 16000}}));
    uint32_t pv = physical_of(i);
    uint32_t volume_record = 0;
    for (uint32_t r = w(pv + pvoice::env_mixer + env_mixer::first_record); r != 0; r = w(r)) {
        if (h(r + param::type) == 11) {
            volume_record = r;
        }
    }
    ASSERT_NE(volume_record, 0u);
    EXPECT_EQ(w(volume_record + param::more), 320u);   // 10 ms at 32 kHz, unscaled

    // A ratio of 0 is raised to the floor in game data; times past the limit are the largest.
    call(sound_player_set_pitch_80008FC0, {sp, float_bits(0.0f)});
    run();
    EXPECT_EQ(game_float(rdram, state_at(i) + sound_state::pitch), 1.0f / 64.0f);
    ozarur::game_double(rdram, scaled_time_limit, 1000000.0);
    run();
    queue = pending(sp + sound_player::queue);
    // The decay step (20000 x 64 = 1.28 s) is beyond the limit: its stop is posted at the
    // largest delta, which the queue keeps as its last event.
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back().first, 1);
}

TEST_F(SoundPlayerTest, StopWithNoReleaseEndsAtOnceAndHeldSoundsWaitForTheStop) {
    game_word(rdram, env + envelope::decay_time) = uint32_t(-1);
    game_word(rdram, env + envelope::release_time) = 0;
    int32_t i = start(1.0f, 0, 32767);
    game_byte(rdram, snd + sound::pan) = 10;
    run_until(200000);
    EXPECT_EQ(w(state_at(i) + sound_state::state), 1u);   // held at its decay level
    uint32_t pv = physical_of(i);
    drop_records(pv);
    call(sound_player_set_volume_800090E0, {sp, 16384});
    call(sound_player_set_pan_80009080, {sp, 0});
    call(sound_player_stop_80008E60, {sp});
    call(sound_player_set_fx_mix_80009020, {sp, 30});   // after the stop: consumed without effect
    run();
    // 16384 x 100 / 127 = 12900 over 1 ms; pan 0 + 10 - 64 is clamped to 0; then the stop.
    auto got = records_at(pv);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], (std::pair<int32_t, uint32_t>{11, 12900}));
    EXPECT_EQ(got[1], (std::pair<int32_t, uint32_t>{12, 0}));
    EXPECT_EQ(got[2], (std::pair<int32_t, uint32_t>{11, 0}));
    EXPECT_EQ(w(state_at(i) + sound_state::state), 0u);
    EXPECT_EQ(physical_of(i), 0u);
    for (auto [type, time] : pending(sp + sound_player::queue)) {
        EXPECT_EQ(type, 5);   // nothing left for the ended sound
    }
}

} // namespace
} // namespace gamecode::audio::testing
