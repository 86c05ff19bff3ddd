// The race's sound front ends (music starts, engine slots, a player's car silenced, serial ids),
// the ambient sound points and emitters a track places, and the catch-up and finish rules, on
// small fixtures of the records they read.
#include <gtest/gtest.h>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_sounds.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "main_a/sound_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace rs = gamecode::race_sounds;

namespace {

constexpr uint32_t music_push = 0x80062F50;

class RaceSoundsTest : public GameCodeTest {
protected:
    std::vector<uint32_t> pushed(const FakeRoutine& f) {
        std::vector<uint32_t> out;
        for (const RecordedCall& c : f.calls()) out.push_back(c.a(0));
        return out;
    }
    // The guard holds its token again: a receive without waiting takes it.
    bool guard_free() { return call(0x800066A0).args(snd::sound_lock, 0u, 0u).run().v0() == 0; }
    void guard_give() { call(0x80006FD0).args(snd::sound_lock, 0u, 0u).run(); }
};

TEST_F(RaceSoundsTest, MusicStartsAndStops) {
    for (uint32_t t = 0; t < 12; ++t) mem.put_u16(rs::track_song_index + 2 * t, uint16_t(t % 8));
    for (uint32_t i = 0; i < 8; ++i) mem.put_u16(rs::song_numbers + 2 * i, uint16_t(40 + i));
    struct Case {
        int32_t mode;
        uint32_t selector, track;
        std::vector<uint32_t> words;
    } cases[] = {
        {2, 0, 0, {0x40000000}},
        {3, 9, 0, {0x40000000}},
        {1, 1, 0, {}},
        {4, 0, 0, {}},
        {2, 1, 3, {43u << 16 | 0xFFFF}},    // the track's song index
        {2, 1, 11, {43u << 16 | 0xFFFF}},
        {2, 5, 3, {43u << 16 | 0xFFFF}},    // selector 5: song index 3
        {2, 2, 3, {40u << 16 | 0xFFFF}},
    };
    for (const Case& c : cases) {
        FakeRoutine& push = fakes.at(music_push);
        mem.put_f32(rs::music_volume_scale, 0.25f);
        mem.put_u8(rs::track_number, uint8_t(c.track));
        run(music_start_8008C370, uint32_t(c.mode), c.selector | 0x700);
        EXPECT_EQ(pushed(push), c.words) << c.mode << " " << c.selector;
        EXPECT_EQ(mem.f32(rs::music_volume_scale), c.words.size() == 1 && c.words[0] != 0x40000000 ? 1.0f : 0.25f);
        fakes.restore();
    }

    // Tracks 12 and above: a random index 0..7, the shared seed stepped once per start.
    FakeRoutine& push = fakes.at(music_push);
    mem.put_u8(rs::track_number, 30);
    uint32_t seed = 0x1234;
    mem.put_u32(snd::game_rand_state, seed);
    for (int n = 0; n < 4; ++n) {
        run(music_start_8008C370, 2u, 1u);
        seed = seed * 1103515245u + 12345u;
        const uint32_t index = ((seed >> 16) & 0x7FFF) * 8 / 32768;
        EXPECT_EQ(mem.u32(snd::game_rand_state), seed);
        EXPECT_EQ(push.last().a(0), (40 + index) << 16 | 0xFFFF);
    }

    fakes.restore();
    FakeRoutine& words = fakes.at(music_push);
    run(music_word_push_8008C338, 7u, 0x12345u);
    EXPECT_EQ(words.last().a(0), 0x00072345u);
    EXPECT_EQ(mem.f32(rs::music_volume_scale), 1.0f);
}

TEST_F(RaceSoundsTest, EngineSlotsStartAndStop) {
    run(engine_sound_start_car_8008C61C, 4u, 1u);
    EXPECT_EQ(mem.s32(rs::slot_words + 4), 15);
    EXPECT_EQ(ring_words(mem), std::vector<uint32_t>{0x1FFF});
    EXPECT_TRUE(guard_free());
    guard_give();

    // Slot 0 stands empty; slot 1's voice entry 14 holds one id and a -1.
    mem.put_u32(rs::slot_companions, 5);
    mem.put_u32(rs::slot_companions + 4, 6);
    mem.put_words(rs::voice_table + 8 * 14, {0x10007, 0xFFFFFFFF});
    run(engine_sounds_stop_8008C49C);
    EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x1FFF, 0x8007}));
    EXPECT_EQ(mem.words(rs::slot_words, 2), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(mem.words(rs::slot_companions, 2), (std::vector<uint32_t>{0, 0}));
    run(engine_sounds_stop_entry_8008C5FC);
    EXPECT_EQ(ring_words(mem).size(), 2u);
    EXPECT_TRUE(guard_free());
}

TEST_F(RaceSoundsTest, PlayerEngineValues) {
    mem.put_u8(car_setup_record::address(1), 5);   // player slot 1 drives car 5
    struct Case {
        int16_t type;
        uint32_t a, b;
        int8_t computer;
        float value_a, value_b;
        uint32_t slot_word;
    } cases[] = {
        {3, 0x8123, 0xFFFF, 0, 291.0f, 0.0f, 14},   // B of 0xFFFF counts as none
        {3, 0x0010, 0x8020, 0, 16.0f, 32.0f, 14},
        {2, 0x0010, 0x0020, 1, 0.0f, 0.0f, 13},     // the computer drives the player's car
    };
    for (const Case& c : cases) {
        mem.put_u16(rs::slot_engine_types + 2, uint16_t(c.type));
        mem.put_u8(player_record::address(5) + player_record::finish_state, uint8_t(c.computer));
        mem.put_f32(rs::slot_cleared_a + 4, 9.0f);
        mem.put_f32(rs::slot_cleared_b + 4, 9.0f);
        run(player_engine_sound_set_8008C6E8, 0u, c.a | 0x10000, c.b, 1u);
        EXPECT_EQ(mem.f32(rs::slot_values_a + 4), c.value_a) << c.a;
        EXPECT_EQ(mem.f32(rs::slot_values_b + 4), c.value_b) << c.b;
        EXPECT_EQ(mem.f32(rs::slot_cleared_a + 4), 0.0f);
        EXPECT_EQ(mem.f32(rs::slot_cleared_b + 4), 0.0f);
        EXPECT_EQ(mem.u32(rs::slot_words + 4), c.slot_word);
    }
    EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x1FFF, 0x1FFF, 0x1FFF}));

    // Type 10 and above is the program's warp core: its voice takes the slot over (the hook gives
    // the guard back and removes the routine's frame), the game's engine stays off.
    mem.put_u32(rs::slot_words + 4, 0);
    mem.put_u16(rs::slot_engine_types + 2, 12);
    run(player_engine_sound_set_8008C6E8, 0u, 5u, 5u, 1u);
    EXPECT_EQ(mem.u32(rs::slot_words + 4), 0u);
    EXPECT_EQ(ring_words(mem).size(), 3u);
    EXPECT_TRUE(guard_free());
    guard_give();
    mem.put_u16(rs::slot_engine_types + 2, 1);       // leaves the warp core off again
    run(player_engine_sound_set_8008C6E8, 0u, 5u, 5u, 1u);
    EXPECT_EQ(mem.u32(rs::slot_words + 4), 12u);
}

TEST_F(RaceSoundsTest, PlayerCarSilenced) {
    mem.put_u8(car_setup_record::address(0), 2);
    FakeRoutine& looped = fakes.at(0x800645F4);
    FakeRoutine& pair = fakes.at(0x800660CC);
    FakeRoutine& channel_a = fakes.at(0x80067064);
    FakeRoutine& channel_b = fakes.at(0x80066F70);
    for (uint32_t car : {2u, 6u}) {
        run(player_car_sounds_stop_8008C820, car);
        const uint32_t p = car == 2 ? 0 : 1;
        EXPECT_EQ(pair.last().a(3), p);
        EXPECT_EQ(channel_a.last().a(2), p);
        EXPECT_EQ(channel_b.last().a(2), p);
    }
    EXPECT_EQ(pushed(looped), (std::vector<uint32_t>{79, 81, 82, 79, 81, 82}));
    EXPECT_EQ(pushed(pair), (std::vector<uint32_t>{0, 3, 0, 3}));
    EXPECT_EQ(ring_words(mem), (std::vector<uint32_t>{0x806E, 0x806D, 0x806E, 0x806D}));
    EXPECT_TRUE(guard_free());
}

TEST_F(RaceSoundsTest, SerialIdsAndSwitches) {
    mem.put_u8(rs::serial_counter, 77);
    run(id_counter_reset_80099D74);
    run(id_block_assign_80099B64);
    EXPECT_EQ(mem.bytes(rs::id_block_a, 8), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(mem.u8(rs::id_block_b), 8);
    EXPECT_EQ(mem.u8(rs::id_block_b + 19), 27);
    EXPECT_EQ(run(serial_id_next_8008C2DC).v0(), 28u);
    run(serial_ids_fill_8008C2F4);
    EXPECT_EQ(mem.u8(rs::serial_table), 29);
    EXPECT_EQ(mem.u8(rs::serial_table + 8), 37);
    mem.put_u8(rs::serial_counter, 250);
    run(id_block_assign_80099B64);
    EXPECT_EQ(mem.u8(rs::id_block_a + 5), 255);
    EXPECT_EQ(mem.u8(rs::id_block_a + 6), 0);   // the counter wraps at 256
    EXPECT_EQ(mem.u8(rs::serial_counter), 22);

    run(sound_effects_enable_8008C2CC);
    EXPECT_EQ(mem.u32(rs::effects_enabled), 1u);
}

TEST_F(RaceSoundsTest, AmbientPointsStopAtEighty) {
    for (int32_t i = 0; i < 81; ++i) {
        run(ambient_sound_point_add_80099BDC, uint32_t(0x100 + i), uint32_t(i), uint32_t(-i), 7u);
    }
    EXPECT_EQ(mem.s16(rs::ambient_point_count), 80);   // the 81st was dropped, not written over the count
    const uint32_t last = rs::ambient_points + 20 * 79;
    EXPECT_EQ(mem.u8(last), 79);
    EXPECT_EQ(mem.u8(last + 1), 0);
    EXPECT_EQ(mem.s32(last + 8), 79);
    EXPECT_EQ(mem.s32(last + 12), -79);
    EXPECT_EQ(mem.s32(last + 16), 7);
}

TEST_F(RaceSoundsTest, EmittersAndTheirReset) {
    const uint32_t position = mem.new_floats({12.9f, -12.9f, 0.5f});
    mem.put_u8(rs::emitters + 24 + 0x14, 3);
    run(sound_emitter_add_80099C20, 0x18074u, position, 30u);
    EXPECT_EQ(mem.u16(rs::emitters), 0x8074);
    EXPECT_EQ(mem.s32(rs::emitters + 4), 12);
    EXPECT_EQ(mem.s32(rs::emitters + 8), -12);
    EXPECT_EQ(mem.s32(rs::emitters + 12), 0);
    EXPECT_EQ(mem.s32(rs::emitters + 16), 900);
    EXPECT_EQ(mem.u8(rs::emitters + 24 + 0x14), 0);   // the next entry's state

    FakeRoutine& format = fakes.at(0x80003600);
    FakeRoutine& style = fakes.at(0x800737E4);
    FakeRoutine& draw = fakes.at(0x800734E0);
    for (int n = 2; n <= 19; ++n) run(sound_emitter_add_80099C20, 1u, position, 1u);
    EXPECT_EQ(mem.s16(rs::emitter_count), 19);
    EXPECT_EQ(draw.count(), 0u);
    run(sound_emitter_add_80099C20, 1u, position, 1u);   // the 20th call
    EXPECT_EQ(mem.s16(rs::emitter_count), 19);
    ASSERT_EQ(draw.count(), 1u);
    EXPECT_EQ(format.last().a(1), rs::emitter_overflow_format);
    EXPECT_EQ(format.last().a(2), 20u);
    EXPECT_EQ(style.last().a(0), 5u);
    EXPECT_EQ(draw.last().a(0), 160u);
    EXPECT_EQ(draw.last().a(1), 160u);
    EXPECT_EQ(draw.last().a(2), format.last().a(0));

    mem.put_u16(rs::ambient_point_count, 4);
    for (uint32_t extended : {0u, 1u}) {
        mem.put_u8(0x800FAE6C, uint8_t(extended));
        mem.put_u8(0x80125B63, 9);
        mem.put_u16(0x800D0194, 9);
        run(sound_points_reset_80099D10);
        EXPECT_EQ(mem.s16(rs::emitter_count), 0);
        EXPECT_EQ(mem.u8(0x80125B63), 0);
        EXPECT_EQ(mem.u16(0x800D0184), extended ? 4 : 2);
        EXPECT_EQ(mem.u16(0x800D0194), 0);
        EXPECT_EQ(mem.s16(rs::ambient_point_count), 4);
    }
}

class CatchUpTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        // Slot factors (other, 1, 0), B = 0.2 over S = 100, weights 0.5 / 0.5.
        mem.put_floats(rs::slot_factor_other, {0.9f, 0.8f, 0.7f, 0.2f, 100.0f, 0.5f, 0.5f});
        for (uint32_t c = 0; c < 8; ++c) {
            mem.put_u16(car(c) + car_record::car_active, 1);
            mem.put_u8(car(c) + car_record::driver_type, c < 2 ? 2 : 1);
            mem.put_f32(car(c) + car_record::control_gain_a, 1.0f);
            mem.put_u8(rs::car_states + 9 * c, 5);
        }
        mem.put_u16(car_setup_record::slot_count, 2);
        mem.put_u8(car_setup_record::address(0), 0);
        mem.put_u8(car_setup_record::address(1), 1);
    }
    static uint32_t car(uint32_t c) { return car_record::address(c); }
    void progress(uint32_t c, float p) { mem.put_f32(player_record::address(c) + 0xFC, p); }
    float factor(uint32_t c) { return mem.f32(car(c) + car_record::control_gain_a); }
};

TEST_F(CatchUpTest, FactorsFollowTheGapToTheLeader) {
    mem.put_u8(rs::catch_up_setting, 2);
    progress(0, 500.0f);
    progress(1, 450.0f);
    progress(2, 900.0f);   // a computer car: not counted unless the race setting is 5
    run(catch_up_factors_update_80099D88);
    EXPECT_EQ(factor(0), 1.0f);                                  // the leader's target is 1.0
    EXPECT_FLOAT_EQ(factor(1), 0.5f * 1.0f + 0.5f * 1.1f);       // gap 50: 1 + 50 x 0.2 / 100
    EXPECT_EQ(factor(2), 1.0f);

    mem.put_u8(rs::race_setting, 5);   // every car counts; car 2 leads, car 0 is 400 behind
    for (uint32_t c = 0; c < 3; ++c) mem.put_f32(car(c) + car_record::control_gain_a, 1.0f);
    run(catch_up_factors_update_80099D88);
    EXPECT_FLOAT_EQ(factor(0), 0.5f + 0.5f * 1.2f);            // beyond S: 1 + B
    EXPECT_EQ(factor(2), 1.0f);

    // Setting 1 slows the cars behind instead; equal progress: the lower car leads.
    mem.put_u8(rs::catch_up_setting, 1);
    progress(1, 900.0f);
    for (uint32_t c = 0; c < 3; ++c) mem.put_f32(car(c) + car_record::control_gain_a, 1.0f);
    run(catch_up_factors_update_80099D88);
    EXPECT_FLOAT_EQ(factor(0), 0.5f + 0.5f * 0.9f);
    EXPECT_EQ(factor(1), 1.0f);
    EXPECT_EQ(factor(2), 1.0f);
}

TEST_F(CatchUpTest, SlotFactorsAndInactiveCatchUp) {
    mem.put_u8(rs::set_slot_factors, 1);
    mem.put_u8(car_setup_record::address(0), 1);   // slot 0 drives car 1, slot 1 car 0
    mem.put_u8(car_setup_record::address(1), 0);
    mem.put_u8(car_setup_record::address(0) + car_setup_record::tag_it, 1);
    mem.put_u8(rs::car_states + 9 * 1, 5);
    struct Case {
        int8_t setting;
        uint16_t slots;
        int8_t race_setting;
        float slot_1;
    } cases[] = {
        {0, 2, 0, 0.7f},
        {1, 1, 4, 0.8f},   // catch-up off with one slot and a race setting of 4 or less
        {3, 2, 0, 0.9f},
    };
    for (const Case& c : cases) {
        mem.put_u8(rs::catch_up_setting, uint8_t(c.setting));
        mem.put_u16(car_setup_record::slot_count, c.slots);
        mem.put_u8(rs::race_setting, uint8_t(c.race_setting));
        mem.put_u8(rs::car_states + 9 * 0, 8);
        mem.put_f32(car(3) + car_record::control_gain_a, 2.0f);
        mem.put_u8(rs::car_states + 9 * 3, 0);
        run(catch_up_factors_update_80099D88);
        EXPECT_EQ(factor(0), 1.0f);
        if (c.setting == 3) {
            EXPECT_EQ(factor(1), 0.5f * 0.9f + 0.5f * 1.0f) << "catch-up smooths the slot factor";
            EXPECT_EQ(factor(3), 2.0f) << "a computer car is not eligible";
        } else {
            EXPECT_EQ(factor(1), c.slot_1) << int(c.setting);
            EXPECT_EQ(factor(3), 1.0f) << "state 0 resets the factor";
        }
    }
}

TEST_F(CatchUpTest, FinishedCarsAtRest) {
    for (uint32_t c = 0; c < 8; ++c) mem.put_u16(car(c) + car_record::car_index, uint16_t(7 - c));
    struct Case {
        int8_t count;
        uint32_t car;
        uint8_t driver;
        float speed;
        uint32_t at_rest;
    } cases[] = {
        {8, 7, 2, 5.0f, 1},     // exactly 5.0 counts as at rest
        {8, 7, 2, 5.5f, 0},
        {1, 7, 2, 9.0f, 0},     // record 0 names car 7
        {1, 6, 2, 9.0f, 1},
        {8, 7, 1, 50.0f, 1},    // a computer car does not count
        {0, 7, 2, 50.0f, 1},
        {-1, 7, 2, 50.0f, 1},
    };
    for (const Case& c : cases) {
        for (uint32_t k = 0; k < 8; ++k) mem.put_f32(car(k) + car_record::speed, 0.0f);
        mem.put_u8(rs::at_rest_count, uint8_t(c.count));
        mem.put_u8(car(c.car) + car_record::driver_type, c.driver);
        mem.put_f32(car(c.car) + car_record::speed, c.speed);
        EXPECT_EQ(run(finished_cars_at_rest_8009A19C).v0(), c.at_rest) << int(c.count) << " " << c.speed;
    }

    mem.put_u16(car(5) + car_record::drive_active, 3);
    run(race_car_halfword_clear_8009A22C, 0x10005u);
    EXPECT_EQ(mem.u16(car(5) + car_record::drive_active), 0);
}

} // namespace
