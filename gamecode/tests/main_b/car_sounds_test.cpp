// The race's car sounds on small fixtures: tyre channels, loop requests, the heard players' car
// sounds, impact detectors and scrapes, and the car sound step's choices.
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/car_sounds.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "main_a/sound_fixture.hpp"

namespace gamecode::testing {
namespace {

namespace cs = gamecode::car_sounds;
namespace reg = ozarur::reg;

class CarSoundsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u16(cs::sound_player_count, 1);
        mem.put_u16(snd::player_count, 1);
        mem.put_u8(car_setup_record::address(0), 3);   // player 0 drives car 3
        mem.put_u8(car_setup_record::address(1), 5);
    }
    uint32_t car(uint32_t i) { return car_record::address(i); }
    void set_force(uint32_t c, uint32_t wheel, uint32_t field, float value) {
        mem.put_f32(car(c) + wheel_record::offset_in_car(wheel) + field, value);
    }
    // The codes asked of a fake, one per call.
    static std::vector<uint32_t> codes(const FakeRoutine& f) {
        std::vector<uint32_t> out;
        for (const RecordedCall& c : f.calls()) {
            out.push_back(c.a(0));
        }
        return out;
    }
};

// --- Tyre sounds -----------------------------------------------------------------------------------

class TyreSoundsTest : public CarSoundsTest {
protected:
    void SetUp() override {
        CarSoundsTest::SetUp();
        mem.put_f32(cs::threshold_scale, 2.0f);
        // Channel 0: T0 = 100 (starts at 200 with the scale), T1..T4 = 300, 400, 600, 1000; tone
        // 100 to 500 (R = 100), level 0 to 800 (S = 200); flags above 150 and 650.
        for (uint32_t c = 0; c < 4; ++c) {
            uint32_t e = cs::channel_table + 40 * c;
            for (uint32_t k = 0; k < 5; ++k) {
                int32_t t[] = {100, 300, 400, 600, 1000};
                mem.put_u32(e + 4 * k, uint32_t(t[k]));
            }
            mem.put_u32(e + 0x14, 500);
            mem.put_u32(e + 0x18, 100);
            mem.put_u32(e + 0x1C, 800);
            mem.put_u32(e + 0x20, 0);
            mem.put_u16(e + 0x24, 150);
            mem.put_u16(e + 0x26, 650);
            mem.put_u32(cs::sound_bits_a + 4 * c, 0x100u << c);
            mem.put_u32(cs::sound_bits_b + 4 * c, 0x1000u << c);
        }
    }
    FakeRoutine& combine() { return fakes.at(0x800660CC); }
    uint32_t channel(uint32_t c, uint32_t ch) { return snd::tyre_channel(c, ch); }
};

TEST_F(TyreSoundsTest, ChannelsMapForcesThroughTheTable) {
    combine();
    struct Case {
        float force;
        bool active;
        int16_t tone, level;
    } cases[] = {
        {199.9f, false, 0, 0},
        {200.0f, true, 150, 100},     // exactly at T0 x scale: b = 1, w = 100
        {350.0f, true, 250, 300},     // b = 1: 100 + 100 + 50 - 0
        {5000.0f, true, 500, 800},    // limited to T4: b = 3, w = 400
    };
    for (const Case& c : cases) {
        mem.put_u8(channel(3, 0) + 6, 0);
        set_force(3, 1, wheel_record::lateral_force, -c.force);   // channel 0: wheels 1 and 3, sign dropped
        run(car_tyre_sound_update_800663CC, 3);
        EXPECT_EQ(mem.u8(channel(3, 0) + 6), c.active ? 1 : 0) << c.force;
        if (c.active) {
            EXPECT_EQ(mem.s16(channel(3, 0) + 2), c.tone) << c.force;
            EXPECT_EQ(mem.s16(channel(3, 0)), c.level) << c.force;
        }
    }
    // The heard car sends every channel, channel 0 with its values, the others silent.
    ASSERT_EQ(combine().count(), 16u);
    EXPECT_EQ(combine().call(12).a(1), 500u);
    EXPECT_EQ(combine().call(12).a(2), 800u);
    EXPECT_EQ(combine().call(13).a(1), 0u);
    EXPECT_EQ(mem.u32(car(3) + car_record::status_flags), 0x1100u);   // above both flag levels
}

TEST_F(TyreSoundsTest, AFadingChannelDropsAndAnUnheardCarSendsNothing) {
    combine();
    mem.put_u16(channel(6, 2), 20);
    mem.put_u16(channel(6, 2) + 2, 300);
    mem.put_u8(channel(6, 2) + 6, 1);
    mem.put_u32(car(6) + car_record::status_flags, 0x4400 | 0x1);
    run(car_tyre_sound_update_800663CC, 6);   // car 6 is no player's: nothing is sent
    EXPECT_EQ(mem.u16(channel(6, 2)), 0);
    EXPECT_EQ(mem.u8(channel(6, 2) + 6), 0);
    EXPECT_EQ(mem.u32(car(6) + car_record::status_flags), 0x1u);
    EXPECT_EQ(combine().count(), 0u);

    // A fading channel of the heard car: flags from the level before the step, then B - 32.
    mem.put_u16(channel(3, 1), 200);
    mem.put_u8(channel(3, 1) + 6, 1);
    run(car_tyre_sound_update_800663CC, 3);
    EXPECT_EQ(mem.u16(channel(3, 1)), 168);
    EXPECT_EQ(combine().call(1).a(2), 168u);
    EXPECT_EQ(mem.u32(car(3) + car_record::status_flags) & 0x200u, 0x200u);
}

TEST_F(TyreSoundsTest, EqualBreakpointsKeepTheGamesDivisionTrap) {
    combine();
    mem.put_f32(cs::threshold_scale, 1.0f);
    mem.put_u32(cs::channel_table, 300);   // T0 = T1: the first segment has no width
    set_force(3, 1, wheel_record::lateral_force, 300.0f);
    EXPECT_DEATH(run(car_tyre_sound_update_800663CC, 3), "");
}

TEST_F(TyreSoundsTest, SurfacesSilenceTheChannelsAndRaiseTheSkidBits) {
    FakeRoutine& silence = fakes.at(0x80066298);
    struct Case {
        uint16_t wheel0, wheel2;
        int16_t wheels_speed;
        bool silenced;
        uint32_t flags;
    } cases[] = {
        {0, 0, 60, false, 0x0},
        {1, 0, 60, true, 0xF0606},
        {0, 2, 41, true, 0xF0606},
        {0, 2, 40, true, 0x0},
        {8, 0, 60, true, 0x0},
    };
    for (const Case& c : cases) {
        std::size_t before = silence.count();
        mem.put_u16(car(3) + car_record::wheel_material, c.wheel0);
        mem.put_u16(car(3) + car_record::wheel_material + 4, c.wheel2);
        mem.put_u16(car(3) + car_record::drive_wheel_speed, uint16_t(c.wheels_speed));
        mem.put_u32(car(3) + car_record::status_flags, 0xF0606);
        run(car_tyre_sound_update_800663CC, 3);
        EXPECT_EQ(silence.count() - before, c.silenced ? 1u : 0u) << c.wheel0 << c.wheel2;
        EXPECT_EQ(mem.u32(car(3) + car_record::status_flags), c.flags) << c.wheel0 << c.wheel2;
    }
}

// --- Loop requests and the car stop -----------------------------------------------------------------

TEST_F(CarSoundsTest, LoopRequestsSetOrStopTheirModulatedSounds) {
    FakeRoutine& set = fakes.at(0x80065E10);
    FakeRoutine& stop = fakes.at(0x80065FAC);
    run(player_loop_sound_b_80067064, 300, 2, 0);
    ASSERT_EQ(set.count(), 1u);
    EXPECT_EQ(set.last().a(0), 84u);
    EXPECT_EQ(set.last().a(1), 300u);
    EXPECT_EQ(set.last().a(2), 250u);
    run(player_loop_sound_a_80066F70, 300, 0, 1);             // y = 0 stops, player 1's copy
    EXPECT_EQ(stop.last().a(0), 627u);
    mem.put_u8(player_record::address(3) + player_record::finish_state, 1);
    run(player_loop_sound_a_80066F70, 300, 9, 0);             // finished: stopped whatever y is
    EXPECT_EQ(codes(stop), (std::vector<uint32_t>{627, 115}));
    run(single_loop_sound_b_80067158, 1024, 3);   // one player: requested
    EXPECT_EQ(set.last().a(0), 93u);
    EXPECT_EQ(set.last().a(2), 177u);
    mem.put_u16(snd::player_count, 2);
    std::size_t requests = set.count() + stop.count();
    EXPECT_EQ(run(single_loop_sound_a_80066EE8, 1024, 3).v0(), 0u);
    EXPECT_EQ(run(single_loop_sound_b_80067158, 1024, 3).v0(), 1u);
    EXPECT_EQ(set.count() + stop.count(), requests);
}

TEST_F(CarSoundsTest, StoppingAComputerCarClearsOnlyItsOwnSounds) {
    FakeRoutine& set = fakes.at(0x80065E10);
    FakeRoutine& stop = fakes.at(0x80065FAC);
    FakeRoutine& silence = fakes.at(0x80066298);
    mem.put_u16(cs::single_loop_record, 7);
    mem.put_u32(cs::player_sound_word_a, 1);
    run(car_sounds_stop_8006722C, 6);
    EXPECT_EQ(mem.u16(cs::single_loop_record), 0);
    EXPECT_EQ(mem.u32(cs::player_sound_word_a), 1u);
    EXPECT_EQ(set.count() + stop.count(), 0u);
    EXPECT_EQ(silence.last().a(0), 6u);

    run(car_sounds_stop_8006722C, 3);   // player 0's car: its three loops and the road loop stop
    EXPECT_EQ(codes(stop), (std::vector<uint32_t>{84, 92, 115, 93}));
    EXPECT_EQ(mem.u32(cs::player_sound_word_a), 0u);
    EXPECT_EQ(set.count(), 0u);
}

// --- Player car sounds ---------------------------------------------------------------------------

class PlayerCarSoundsTest : public CarSoundsTest {
protected:
    void SetUp() override {
        CarSoundsTest::SetUp();
        for (uint32_t a : {0x80066EE8u, 0x80066F70u, 0x80067064u, 0x80067158u, 0x800663CCu, 0x80065588u, 0x80066298u}) {
            fakes.at(a);
        }
        play();
        mem.put_f32(cs::horn_repeat_time, 0.75f);
        mem.put_f64(cs::engine_level_offset, 0.0);
        mem.put_u8(car(3) + car_record::car_model, 7);
        mem.put_u8(cs::horn_kinds + 7, 2);
        mem.put_u8(cs::horn_sounds + 2, 0x55);
        mem.put_u16(car_setup_record::address(0) + car_setup_record::horn_mask, 0x20);
    }
    FakeRoutine& play() { return fakes.at(0x80064908); }
    void frame(float t, uint32_t enabled = 1) {
        mem.put_f32(snd::timer_game_time, t);
        run(player_car_sounds_update_80067358, enabled, 0);
    }
};

TEST_F(PlayerCarSoundsTest, TheHornRepeatsOnlyAfterItsTime) {
    mem.put_u16(car_setup_record::address(0) + car_setup_record::buttons, 0x20);
    for (float t = 1.0f; t < 2.6f; t += 0.25f) {
        frame(t);
    }
    EXPECT_EQ(codes(play()), (std::vector<uint32_t>{0x55, 0x55}));   // at 1.0 and 2.0
    mem.put_u32(car(3) + car_record::status_flags, 0x10);
    frame(5.0f);
    EXPECT_EQ(play().count(), 2u);
}

TEST_F(PlayerCarSoundsTest, EngineLoopsFollowTheGround) {
    FakeRoutine& rough = fakes.at(0x80066F70);
    FakeRoutine& single = fakes.at(0x80066EE8);
    FakeRoutine& road = fakes.at(0x80067158);
    uint32_t record = cs::engine_loop_records;
    frame(1.0f);   // a stopped car: the lowest pitch, the road loop silent
    EXPECT_EQ(single.last().a(0), 256u);
    EXPECT_EQ(road.last().a(0), 1024u);
    EXPECT_EQ(road.last().a(1), 0u);
    mem.put_u16(car(3) + car_record::wheel_material, 2);
    mem.put_u16(car(3) + car_record::drive_wheel_speed, uint16_t(-2000));
    frame(1.1f);
    frame(1.2f);
    EXPECT_EQ(codes(play()), (std::vector<uint32_t>{111}));   // once, on entering the surface
    EXPECT_EQ(rough.last().a(0), 1023u);
    EXPECT_EQ(mem.u16(record + 4), 2);
    EXPECT_EQ(single.last().a(1), 0u);   // the plain loop was stopped on the way in
}

TEST_F(PlayerCarSoundsTest, EngineEventsOfOneFramePlayOnlyTheStart) {
    mem.put_u16(cs::sound_player_count, 2);
    mem.put_u16(car(3) + car_record::engine_event, 3);
    mem.put_u16(car(5) + car_record::engine_event, 1);
    frame(1.0f);
    EXPECT_EQ(codes(play()), (std::vector<uint32_t>{77}));
    EXPECT_EQ(mem.u16(car(3) + car_record::engine_event), 0);
    EXPECT_EQ(mem.u16(car(5) + car_record::engine_event), 2);
    mem.put_u16(car(3) + car_record::engine_event, 3);
    frame(1.1f);   // car 5 running (event 2) keeps the stop sound back too
    EXPECT_EQ(play().count(), 1u);
    mem.put_u16(car(5) + car_record::engine_event, 0);
    mem.put_u16(car(3) + car_record::engine_event, 3);
    frame(1.2f);
    EXPECT_EQ(play().last().a(0), 0x404Du);
}

// --- Impacts, scrapes and damage -----------------------------------------------------------------

class ImpactSoundsTest : public CarSoundsTest {
protected:
    void SetUp() override {
        CarSoundsTest::SetUp();
        mem.put_f32(cs::impact_threshold, 10.0f);
        mem.put_f32(cs::impact_quiet_time, 0.2f);
        mem.put_f32(cs::wheel_impact_gain, 2.0f);
        mem.put_f32(cs::body_impact_gain, 2.0f);
        mem.put_f32(cs::scrape_retry_time, 0.5f);
        mem.put_f32(cs::damage_sound_gap, 1.0f);
        for (uint32_t mask = 0; mask < 16; ++mask) {
            mem.put_u16(cs::wheel_impact_sounds + 2 * mask, uint16_t(0x100 + mask));
            mem.put_u16(cs::body_impact_sounds + 2 * mask, uint16_t(0x200 + mask));
        }
        request();
        fakes.at(0x8005E130);
    }
    FakeRoutine& request() { return fakes.at(0x8005E250); }
    void contact(uint32_t wheel, float x, float y = 0.0f) {
        mem.put_f32(car(3) + car_record::wheel_contact_force + 12 * wheel, x);
        mem.put_f32(car(3) + car_record::wheel_contact_force + 12 * wheel + 4, y);
    }
    void frame(float t) {
        mem.put_f32(snd::timer_game_time, t);
        run(impact_detectors_update_80068878, car(3));
        run(impact_sounds_update_80067D9C, 1);
    }
};

TEST_F(ImpactSoundsTest, AKnockSoundsAQuietTimeAfterItsPeak) {
    contact(0, 0.0f, 40.0f);
    contact(2, 0.0f, 38.0f);
    frame(1.0f);
    contact(0, 0.0f, 0.0f);
    contact(2, 0.0f, 0.0f);
    frame(1.1f);
    EXPECT_EQ(request().count(), 0u);
    frame(1.25f);   // 0.25 after the peak: ready
    EXPECT_EQ(codes(request()), (std::vector<uint32_t>{2, 78}));
    EXPECT_EQ(request().last().a(1), 0x105u);   // left wheels 0 and 2, nearly equal: mask 5
    EXPECT_EQ(request().last().a(2), 150u);     // 2 x 40, raised to the least level
    EXPECT_EQ(mem.f32(cs::impact_time), 1.25f);

    // A second knock within a second uses kind 4 and clears the time.
    contact(1, 0.0f, 200.0f);
    frame(1.3f);
    contact(1, 0.0f, 0.0f);
    frame(1.4f);
    frame(1.6f);
    EXPECT_EQ(codes(request()), (std::vector<uint32_t>{2, 78, 4, 78}));
    EXPECT_EQ(request().last().a(1), 0x102u);
    EXPECT_EQ(request().last().a(2), 235u);
    EXPECT_EQ(mem.f32(cs::impact_time), 0.0f);
}

TEST_F(ImpactSoundsTest, ScrapesAtSpeedAndDamageSounds) {
    FakeRoutine& send = fakes.at(0x8005E130);
    mem.put_f32(car(3) + car_record::speed, 30.0f);
    contact(1, 5.0f);   // a right-side rub (x component): below the threshold for impacts
    frame(1.0f);
    EXPECT_EQ(codes(request()), (std::vector<uint32_t>{3, 78}));
    EXPECT_EQ(request().last().a(1), 384u);
    EXPECT_EQ(mem.s16(cs::scrape_state), 2);
    frame(1.2f);
    frame(1.6f);   // past the retry time: the loop starts
    EXPECT_EQ(mem.s16(cs::scrape_state), 5);
    EXPECT_EQ(request().last().a(0), 104u);
    mem.put_f32(car(3) + car_record::speed, 15.0f);
    frame(1.7f);   // too slow: the loop is stopped through the ring
    EXPECT_EQ(send.last().a(0), 104u | 0x4000u);
    EXPECT_EQ(mem.s16(cs::scrape_state), 0);

    std::size_t before = request().count();
    mem.put_u16(car(3) + car_record::bump_sound, 0x31);
    mem.put_u8(car(3) + car_record::bump_level, 3);
    frame(3.0f);
    EXPECT_EQ(codes(request()).back(), 78u);
    EXPECT_EQ(request().call(before).a(0), 0u);
    EXPECT_EQ(request().call(before).a(1), 0x31u);
    mem.put_u8(car(3) + car_record::bump_level, 1);   // a repair: acknowledged without a sound
    frame(5.0f);
    EXPECT_EQ(request().count(), before + 2);
    EXPECT_EQ(mem.s8(car(3) + car_record::bump_level_ack), 1);
}

// --- Car sound step ----------------------------------------------------------------------------------

class CarSoundStepTest : public CarSoundsTest {
protected:
    void SetUp() override {
        CarSoundsTest::SetUp();
        for (uint32_t a : {0x80068878u, 0x80067D9Cu, 0x80067358u, 0x800650DCu, 0x800641C0u}) {
            fakes.at(a);
        }
        fakes.at(0x8005C8E8).returns_float(0.0f);
        emitters();
        mem.put_u16(snd::listener_car, 3);
        mem.put_u16(cs::heard_car_limit, 2);
        for (uint32_t c = 0; c < 8; ++c) {
            mem.put_u16(car(c) + car_record::control_mode, c == 3 ? 0 : 0xFFFF);
            mem.put_u16(car(c) + car_record::car_active, 1);
            mem.put_f32(car(c) + car_record::lead_point, 10.0f * float(c));
        }
    }
    FakeRoutine& emitters() { return fakes.at(0x80064AE4); }
    std::vector<uint8_t> marks() { return mem.bytes(cs::heard_car_marks, 8); }
};

TEST_F(CarSoundStepTest, ListenerPositionAndTheEmittersDelay) {
    mem.put_u8(cs::emitter_sounds_on, 1);
    mem.put_f32(car(3) + car_record::lead_point + 4, 2.5f);
    mem.put_f32(cs::race_time_accum, 3.0f);
    mem.put_f32(snd::timer_game_time, 10.0f);
    run(car_sound_step_8006890C, 1, 0);
    EXPECT_EQ(emitters().count(), 0u);   // 7.0 s after the mark, not yet more
    mem.put_f32(snd::timer_game_time, 10.5f);
    run(car_sound_step_8006890C, 1, 0);
    ASSERT_EQ(emitters().count(), 1u);
    EXPECT_EQ(emitters().last().a(0), 30u * 128);
    EXPECT_EQ(emitters().last().a(1), 320u);
    mem.put_u8(cs::background_race, 1);
    mem.put_f32(cs::camera_listener_position, -1.0f);
    run(car_sound_step_8006890C, 1, 0);
    EXPECT_EQ(int32_t(emitters().last().a(0)), -128);
    run(car_sound_step_8006890C, 1, 1);   // muted: no emitters
    EXPECT_EQ(emitters().count(), 2u);
}

TEST_F(CarSoundStepTest, TheNearestComputerCarsAreHeardAndReleased) {
    mem.put_u8(cs::traffic_sounds_on, 1);
    mem.put_u16(car(4) + car_record::car_active, 0);
    mem.put_u8(cs::heard_car_marks + 7, 2);
    // Listener at car 3 (x 30): car 2 is nearest, cars 1 and 5 tie behind it and the lower index
    // comes first; car 4 is not racing and car 7 loses its mark.
    run(car_sound_step_8006890C, 1, 0);
    EXPECT_EQ(marks(), (std::vector<uint8_t>{0, 2, 2, 0, 0, 0, 0, 0}));
    run(car_sound_step_8006890C, 0, 0);   // sounds off: every heard car is released at once
    EXPECT_EQ(marks(), std::vector<uint8_t>(8, 0));
}

} // namespace
} // namespace gamecode::testing
