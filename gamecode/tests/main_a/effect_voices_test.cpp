// Effect voices and engine sounds on a stand-in sound player: which slot a start takes, what the
// player is told, and the engine's indices, pitch, volume and effects-mix ramp.
#include <optional>

#include "gamecode/main_b/player_record.hpp"
#include "sound_fixture.hpp"

namespace gamecode::testing {
namespace {

class EffectVoicesTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        player_.emplace(fakes, mem);
        write_voice_slots(mem);
        uint32_t instrument = mem.alloc(0x10 + 4 * 117, 16);
        mem.put_u32(snd::effects_instrument, instrument);
        for (uint32_t n = 0; n < 117; ++n) {
            mem.put_u32(instrument + 0x10 + 4 * n, 0x80E00000 + 0x10 * n);
            mem.put_f32(snd::effect_table + 12 * n, 1.0f + float(n) / 128.0f);
        }
        mem.put_f32(snd::pitch_override, -1.0f);
        mem.put_u16(snd::volume_override, 0xFFFF);
        mem.put_u8(snd::effects_volume_setting, 40);
        mem.put_u8(snd::engine_volume_setting, 20);
        mem.put_f32(snd::start_volume_scale, 25000.0f);
    }
    FakeSoundPlayer& player() { return *player_; }
    int16_t slot_code(uint32_t k) { return mem.s16(snd::voice_slots + 8 * k + 2); }
    int16_t slot_id(uint32_t k) { return mem.s16(mem.u32(snd::sound_id_table) + 2 * k); }
    std::vector<uint32_t> list_order() {
        std::vector<uint32_t> out;
        for (uint32_t s = mem.u32(snd::voice_head); s != 0 && out.size() < 20; s = mem.u32(s + 4)) {
            out.push_back((s - snd::voice_slots) / 8);
        }
        return out;
    }
    std::optional<FakeSoundPlayer> player_;
};

TEST_F(EffectVoicesTest, AStartStopsTheSameCodeAndTakesTheOldestFreeSlot) {
    run(effect_voice_start_80062264, 0x45);
    EXPECT_EQ(player().take_log(), (std::vector<std::string>{"allocate 0", "pitch 0 1.53906", "mix 0 0", "pan 0 64",
                                                              "volume 0 25000", "play 0"}));
    EXPECT_EQ(slot_code(0), 0x45);
    EXPECT_EQ(mem.u32(snd::last_sound_record), 0x80E00450u);
    EXPECT_EQ(list_order(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));

    // 0x45 again while it plays: the old voice is told to stop; its slot is still busy, so the
    // new voice takes the next one.
    run(effect_voice_start_80062264, 0x45);
    std::vector<std::string> log = player().take_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "stop 0");
    EXPECT_EQ(slot_code(1), 0x45);

    // 0x245 is another voice of the same effect: stopping 0x45 leaves it.
    run(effect_voice_start_80062264, 0x245);
    player().take_log();
    run(voice_stop_code_8006219C, 0x45);
    EXPECT_EQ(player().take_log(), (std::vector<std::string>{"stop 0", "stop 1"}));

    // Free slots go first; once they are taken, the slot that started longest ago is reused as
    // soon as its voice has ended.
    for (uint32_t k = 0; k < 13; ++k) {
        run(effect_voice_start_80062264, 0x60 + k);
    }
    EXPECT_EQ(slot_code(15), 0x6C);
    player().take_log();
    player().state[0] = 0;
    run(effect_voice_start_80062264, 0x50);
    log = player().take_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "release 0");
    EXPECT_EQ(log[1], "allocate 16");
    EXPECT_EQ(slot_code(0), 0x50);
}

TEST_F(EffectVoicesTest, StartsThatCannotPlay) {
    run(effect_voice_start_80062264, 117);          // no such effect
    run(effect_voice_start_80062264, 117 | 0x200);
    EXPECT_TRUE(player().take_log().empty());

    player().id_limit = 0;                            // the player has no free sound
    run(effect_voice_start_80062264, 0x10);
    EXPECT_EQ(player().take_log(), (std::vector<std::string>{"allocate -1"}));
    EXPECT_EQ(slot_code(0), -1);
    EXPECT_EQ(slot_id(0), -1);

    player().id_limit = 100;                          // every voice still plays: dropped
    for (uint32_t k = 0; k < 16; ++k) {
        run(effect_voice_start_80062264, k + 1);
    }
    player().take_log();
    run(effect_voice_start_80062264, 0x30);
    std::vector<std::string> log = player().take_log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("allocate", 0) == 0; }), 0);

    mem.put_u8(snd::audio_stopping, 1);
    player().state.clear();
    run(effect_voice_start_80062264, 0x31);
    EXPECT_TRUE(player().take_log().empty());
}

TEST_F(EffectVoicesTest, UpdatesOfAPlayingVoiceAndStartsWithOverrides) {
    struct Case {
        uint32_t code, pitch_word, volume_word;
        const char* pitch;
        int32_t volume;
    } cases[] = {
        {0x20, 512, 40, "1.25", 40},     // base pitch of 0x20 is 1.25
        {0x20, 1024, 40, "2.5", 40},
        {0x20, 256, 100, "0.625", 100},
        {15, 512, 40, "1.11719", 20},    // code 15 follows the engine volume setting
    };
    for (int32_t id = 0; id < int32_t(std::size(cases)); ++id) {
        const Case& c = cases[id];
        run(voice_play_or_set_pitch_volume_80062974, c.code, c.pitch_word, c.volume_word);
        std::vector<std::string> log = player().take_log();
        char pitch_line[32];
        std::snprintf(pitch_line, sizeof pitch_line, "pitch %d %s", id, c.pitch);
        // Not playing yet: started with the pitch and volume as overrides, which are then reset.
        EXPECT_NE(std::find(log.begin(), log.end(), std::string(pitch_line)), log.end()) << c.pitch_word;
        EXPECT_EQ(log.back(), "play " + std::to_string(id));
        EXPECT_EQ(mem.f32(snd::pitch_override), -1.0f);
        EXPECT_EQ(mem.s16(snd::volume_override), -1);
        // Playing: the same command only updates volume and pitch of that voice.
        run(voice_play_or_set_pitch_volume_80062974, c.code, c.pitch_word, c.volume_word);
        log = player().take_log();
        EXPECT_EQ(log.back(), std::string(pitch_line)) << c.pitch_word;
        EXPECT_EQ(log[log.size() - 2], "volume " + std::to_string(id) + " " + std::to_string(c.volume));
        run(voice_stop_code_8006219C, 0x7FFF);
        player().state.clear();
        player().take_log();
    }

    // Bit-13 form: a volume override of 0 counts as none.
    run(voice_play_or_set_volume_80062848, 0x21, 0);
    std::vector<std::string> log = player().take_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "volume 4 25000"), log.end());
    run(voice_play_or_set_volume_80062848, 0x21, 0xFFF0);
    EXPECT_EQ(player().take_log().back(), "volume 4 -16");
}

class EngineSoundsTest : public EffectVoicesTest {
protected:
    void SetUp() override {
        EffectVoicesTest::SetUp();
        for (uint32_t i = 0; i < 2; ++i) {
            for (uint32_t a = 0; a < 11; ++a) {
                mem.put_f32(snd::engine_speed_levels + 44 * i + 4 * a, 0.1f * float(a + 1));
            }
            for (uint32_t b = 0; b < 13; ++b) {
                mem.put_f32(snd::engine_load_levels + 52 * i + 4 * b, 0.5f + 0.05f * float(b));
            }
        }
        mem.put_f32(snd::load_index_scale, 0.01f);
        mem.put_f32(snd::engine_volume_base, 1000.0f);
        mem.put_f32(snd::fixed_engine_pitch, 0.75f);
        mem.put_f32(snd::clutch_volume_base, 500.0f);
        // Kind 2: engine sounds 2 and 3, codes 0x30 and 12.
        mem.put_u32(snd::engine_codes + 8, 0x30);
        mem.put_u32(snd::engine_codes + 12, 12);
        mem.put_f32(snd::engine_reference_speed + 8, 4000.0f);
        mem.put_u32(snd::engine_kind, 2);
    }
    std::pair<int32_t, int32_t> indices(float speed, float load) {
        mem.put_f32(snd::engine_speed, speed);
        mem.put_f32(snd::engine_load, load);
        uint32_t words = mem.alloc(8);
        run(engine_level_indices_80062640, words, words + 4, 0);
        return {mem.s32(words), mem.s32(words + 4)};
    }
};

TEST_F(EngineSoundsTest, LevelIndicesPitchAndVolume) {
    EXPECT_EQ(indices(10500.0f, 0.0f), std::make_pair(10, 0));
    EXPECT_EQ(indices(12000.0f, 1120.0f), std::make_pair(10, 12));   // 0.01 x 1200 = 12
    EXPECT_EQ(indices(999.0f, -200.0f), std::make_pair(0, 0));       // a negative load index becomes 0
    EXPECT_EQ(indices(5600.0f, 520.0f), std::make_pair(5, 6));

    uint32_t out = mem.alloc(4);
    mem.put_f32(snd::engine_speed, 9000.0f);
    EXPECT_EQ(call(engine_pitch_compute_80062598).args(out, 2u, 0u).run().f0(), 2.0f);   // 2.25 limited
    mem.put_f32(snd::engine_speed, 6000.0f);
    EXPECT_EQ(call(engine_pitch_compute_80062598).args(out, 2u, 0u).run().f0(), 1.5f);
    EXPECT_EQ(mem.f32(out), 1.5f);
    EXPECT_EQ(mem.f32(snd::last_engine_pitch), 1.5f);
    EXPECT_EQ(call(engine_pitch_compute_80062598).args(out, 3u, 0u).run().f0(), 0.75f);   // code 12

    // (1000 + B x A x 2000) x 20 / 40 with B = 0.5 + 0.05 x 4, A = 0.1 x 6.
    int32_t x = int32_t(1000.0f + (0.5f + 0.05f * 4) * 0.6f * 2000.0f);
    EXPECT_EQ(run(engine_volume_compute_800624E4, 1, 4, 5).v0_s32(), int32_t(0.5f * float(x)));
}

TEST_F(EngineSoundsTest, TheRampFollowsTheShelterAndAFinishedCarFeedsNothing) {
    const uint32_t shelter = player_record::address(0) + player_record::wind_shelter;
    mem.put_u8(car_setup_record::address(0), 3);   // player 0 drives car 3
    mem.put_u8(shelter, 1);
    std::vector<int32_t> ramp;
    for (int i = 0; i < 34; ++i) {
        run(engine_params_store_80064F70, 0x8000 | 5000, 300, 0);
        ramp.push_back(mem.s32(snd::engine_ramp));
    }
    EXPECT_EQ(ramp.front(), 2);
    EXPECT_EQ(ramp[31], 64);
    EXPECT_EQ(ramp.back(), 64);
    EXPECT_EQ(mem.f32(snd::engine_speed), 5000.0f);   // 15 bits of the speed
    EXPECT_EQ(mem.f32(snd::engine_load), 300.0f);
    mem.put_u8(shelter, 0);
    run(engine_params_store_80064F70, 5000, 300, 0);
    EXPECT_EQ(mem.s32(snd::engine_ramp), 62);

    mem.put_u8(player_record::address(3) + player_record::finish_state, 1);
    run(engine_params_store_80064F70, 5000, 300, 0);
    EXPECT_EQ(mem.s32(snd::engine_ramp), 0);
    EXPECT_EQ(mem.f32(snd::engine_speed), 0.0f);
    EXPECT_EQ(mem.f32(snd::engine_load), 0.0f);
}

TEST_F(EngineSoundsTest, BeginStartsTwoVoicesAndUpdateAdjustsOnlyPlayingOnes) {
    mem.put_f32(snd::engine_speed, 6000.0f);
    mem.put_f32(snd::engine_load, 520.0f);
    mem.put_f32(snd::engine_clutch, 0.25f);
    mem.put_u32(snd::engine_ramp, 0x124);
    run(engine_sounds_begin_800626FC, 0);
    EXPECT_EQ(mem.u32(snd::engine_started), 1u);
    EXPECT_EQ(slot_code(0), 0x30);
    EXPECT_EQ(slot_code(1), 12);
    std::vector<std::string> log = player().take_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "pitch 0 1.5"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "pitch 1 0.75"), log.end());
    EXPECT_EQ(mem.s16(snd::volume_override), -1);
    EXPECT_EQ(mem.f32(snd::pitch_override), -1.0f);

    player().state[1] = 0;   // the code-12 voice has ended: it is not restarted
    mem.put_f32(snd::engine_speed, 7000.0f);
    run(engine_sounds_update_80062CC4);
    log = player().take_log();
    int32_t x = int32_t(1000.0f + (0.5f + 0.05f * 6) * 0.8f * 2000.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"volume 0 " + std::to_string(int32_t(0.5f * float(x))), "pitch 0 1.75",
                                             "mix 0 36"}));
    player().state[1] = 1;
    run(engine_sounds_update_80062CC4);
    log = player().take_log();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[3], "volume 1 " + std::to_string(int32_t((0.25f * 16000.0f + 500.0f) * 0.5f)));
}

} // namespace
} // namespace gamecode::testing
