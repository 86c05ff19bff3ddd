// Engine voices of every car: placement between the views, which cars the program sounds, the
// warp core, Brimlow's entries and the game's engine arithmetic.
#include "audio/engine_voices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bank_builder.hpp"
#include "ozarur/game_memory.hpp"
#include "sound_state.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {
namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

constexpr float e_game = 26000.0f / 32767.0f;  // tables at 1.0: 1 x 1 x 2000 + 24000, full volume
constexpr uint32_t engine_sound = 3;

class EngineVoicesTest : public testing::Test {
protected:
    void SetUp() override {
        test::reset_sound_state();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        game_byte(rdram, race::engine_volume) = 40;
        game_half(rdram, race::player_count) = 1;
        // Engine 0: layer 0 plays sound 3, layer 1 none (12); pitch revs 6000; every gain 1.0.
        game_word(rdram, 0x800BD1FC) = engine_sound | 0x200;
        game_word(rdram, 0x800BD200) = 12;
        game_float(rdram, 0x800BD15C) = 6000.0f;
        for (uint32_t k = 0; k < 2; k++) {
            for (uint32_t i = 0; i < 11; i++) game_float(rdram, 0x800BD338 + 44 * k + 4 * i) = 1.0f;
            for (uint32_t i = 0; i < 13; i++) game_float(rdram, 0x800BD29C + 52 * k + 4 * i) = 1.0f;
        }
        game_float(rdram, 0x800E7BA4) = 1.0f;
        auto s = std::make_shared<Sample>();
        s->samples.assign(64, 1000);
        sound_caches().game[engine_sound] = s;
        sample = s;
        for (int i = 0; i < 4; i++) {
            game_float(rdram, 0x800E79E8 + 64 * uint32_t(i) + 8) = 1.0f;  // facing +z
            game_float(rdram, 0x800E79DC + 64 * uint32_t(i) + 4) = 1.0f;  // up +y: +x is right
            view(i, i);
        }
        for (int n = 0; n < 8; n++) put_car(n, 1, {1000.0f * float(n), 0, 5000}, 3000);
    }
    void TearDown() override { test::reset_sound_state(); }

    void put_car(int n, uint8_t id, std::array<float, 3> at, int16_t revs) {
        uint32_t car = race::car_record(uint32_t(n));
        game_byte(rdram, car + 0x7EA) = id;
        game_half(rdram, car + 0x7E4) = 1;
        game_half(rdram, car + 0x7F0) = uint16_t(revs);
        for (uint32_t i = 0; i < 3; i++) game_float(rdram, car + 0x224 + 4 * i) = at[i];
    }
    void view(int i, int car) { game_byte(rdram, race::view_cars + 40 * uint32_t(i)) = uint8_t(car); }
    void views(int count) { game_half(rdram, race::player_count) = uint16_t(count); }
    const VoiceLayer& layer(int n, int k = 0) { return pc_sample_mixer().engines[n].layers[k]; }
    // Targets of an equal-power pan, independently of the code's own helper.
    static std::pair<float, float> panned(float pan, float gain) {
        double angle = (pan + 1.0) * M_PI / 4;
        return {float(std::cos(angle) * gain), float(std::sin(angle) * gain)};
    }

    uint8_t* rdram = testsupport::bench_memory();
    SampleRef sample;
};

TEST_F(EngineVoicesTest, ComputerCarIsPlacedBetweenEveryView) {
    struct Case {
        const char* what;
        int views;
        std::vector<std::array<float, 3>> view_cars;  // positions of the views' cars 0..3
        std::array<float, 3> car5;
        float gain, pan;
    };
    const Case cases[] = {
        {"one view, to the right", 1, {{0, 0, 0}}, {200, 0, 0}, 0.2f, 0.8f},
        // 0.35 at pan 0.65 and 0.25 at pan -0.75: the pan is their gain-weighted mean.
        {"two views", 2, {{0, 0, 0}, {200, 0, 0}}, {50, 0, 0}, 0.6f, (0.35f * 0.65f - 0.25f * 0.75f) / 0.6f},
        {"four views add to at most 1", 4, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 100}, 1.0f, 0.0f},
        {"out of every view's range", 2, {{0, 0, 0}, {0, 0, 0}}, {0, 0, 400}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views(c.views);
        for (int i = 0; i < int(c.view_cars.size()); i++) put_car(i, 1, c.view_cars[std::size_t(i)], 3000);
        put_car(5, 1, c.car5, 3000);
        update_car_engine_voices(rdram);
        auto [left, right] = panned(c.pan, c.gain * e_game);
        EXPECT_EQ(layer(5).sample, sample);
        EXPECT_NEAR(layer(5).target_left, left, 1e-5);
        EXPECT_NEAR(layer(5).target_right, right, 1e-5);
        EXPECT_FLOAT_EQ(layer(5).step, 0.5f);   // 3000 revs over the pitch revs of 6000
        EXPECT_EQ(layer(5, 1).sample, nullptr);  // sound 12: no sample
    }
    EXPECT_EQ(pc_sample_mixer().last_engine_update_memory.load(), rdram);
}

TEST_F(EngineVoicesTest, OwnCarsOfTheFirstTwoViewsAreTheGamesAndPlayerThreeIsUnplaced) {
    views(4);
    update_car_engine_voices(rdram);
    EXPECT_EQ(layer(0).sample, nullptr);  // the game plays views 0 and 1 itself
    EXPECT_EQ(layer(1).sample, nullptr);
    for (int n : {2, 3}) {
        auto [left, right] = panned(0.0f, e_game);
        EXPECT_EQ(layer(n).sample, sample) << n;
        EXPECT_NEAR(layer(n).target_left, left, 1e-6) << n;
        EXPECT_NEAR(layer(n).target_right, right, 1e-6) << n;
    }

    // Without computer cars' engines, only the views' own cars still sound.
    set_pc_engine_sounds(false);
    EXPECT_EQ(layer(2).sample, nullptr);  // turning off silenced them at once
    update_car_engine_voices(rdram);
    EXPECT_EQ(layer(2).sample, sample);
    EXPECT_EQ(layer(5).sample, nullptr);
}

TEST_F(EngineVoicesTest, CarsThatMakeNoEngineSound) {
    struct Case {
        const char* what;
        uint32_t address;
        uint16_t value;  // a byte unless the field is a half
        bool half;
    };
    const uint32_t car5 = race::car_record(5);
    const Case cases[] = {
        {"no sound word", car5 + 0x7E4, 0, true},
        {"silenced car", car5 + 0x648, 1, false},
        {"second table says quiet", race::car_extras + 852 * 5 + 0x263, 1, false},
        {"the game's mute", 0x800E7BCE, 1, false},
        {"a human drives it", car5 + 0x7E8, 2, false},
        {"warp engine, not a player's", race::car_engine_table + 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        update_car_engine_voices(rdram);
        ASSERT_EQ(layer(5).sample, sample);
        uint16_t before = c.half ? game_half(rdram, c.address) : game_byte(rdram, c.address);
        c.half ? void(game_half(rdram, c.address) = c.value) : void(game_byte(rdram, c.address) = uint8_t(c.value));
        update_car_engine_voices(rdram);
        EXPECT_EQ(layer(5).sample, nullptr);
        c.half ? void(game_half(rdram, c.address) = before) : void(game_byte(rdram, c.address) = uint8_t(before));
    }
}

TEST_F(EngineVoicesTest, NoRevsHoldsOneSampleValue) {
    put_car(5, 1, {0, 0, 100}, 0);
    update_car_engine_voices(rdram);
    EXPECT_EQ(layer(5).sample, sample);  // it keeps its sample, no tone
    EXPECT_EQ(layer(5).step, 0.0f);
    put_car(5, 1, {0, 0, 100}, -20000);  // revs count by size; the pitch is held to 2
    update_car_engine_voices(rdram);
    EXPECT_FLOAT_EQ(layer(5).step, 2.0f);
}

TEST_F(EngineVoicesTest, WarpCoreOfTheViewsOwnCars) {
    std::vector<int16_t> hum(100, 500), whine(80, 300);
    fancy_ufo::set_engine_pcm(hum, whine);
    views(3);
    set_warp_core_slot(0, true);
    game_byte(rdram, race::car_engine_table + 121 * 3 + 1) = 10;  // view 2's row: the warp core
    game_half(rdram, race::car_extras) = uint16_t(680);            // car 0 at full drive: x = 1
    update_car_engine_voices(rdram);
    for (int n : {0, 2}) {
        SCOPED_TRACE(n);
        const VoiceLayer& h = layer(n, 0);
        const VoiceLayer& w = layer(n, 1);
        ASSERT_NE(h.sample, nullptr);
        EXPECT_EQ(h.sample->samples.size(), 100u);
        EXPECT_EQ(h.sample->loop_end, 100u);
        EXPECT_EQ(h.sample->rate, 32000.0f);
        ASSERT_NE(w.sample, nullptr);
        EXPECT_EQ(w.sample->samples.size(), 80u);
        float x = n == 0 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(h.rate_scale, 0.9f + 0.45f * x);
        EXPECT_FLOAT_EQ(w.rate_scale, 0.7f + 0.9f * x);
        EXPECT_NEAR(h.target_left, (0.8f + 0.2f * x) * 0.85f * 0.70710677f, 1e-6);
        EXPECT_NEAR(w.target_right, (0.1f + 0.6f * x) * 0.85f * 0.70710677f, 1e-6);
    }
    EXPECT_EQ(layer(1).sample, nullptr);  // view 1 has no warp core: the game's
    set_warp_core_slot(0, false);
    update_car_engine_voices(rdram);
    EXPECT_EQ(layer(0).sample, nullptr);
    fancy_ufo::set_engine_pcm({}, {});
}

TEST_F(EngineVoicesTest, BrimlowOwnCarOfTheSecondViewUsesItsOwnEntries) {
    auto image = brimlow_program_image();
    for (uint32_t e = 0; e < 18; e++) {
        put_word(image, 0x80058228 + 8 * e + 4, 0x200);                     // every layer 1: sound 0
        put_float(image, 0x80058198 + 8 * e + 4, 1000.0f * float(e + 1));  // pitch revs by entry
    }
    brimlow::set_rom(std::make_shared<const std::vector<uint8_t>>(image));
    views(2);
    // Car map j -> j % 9: ids 36 + 2 give engine 2.
    for (int n : {0, 1, 6}) put_car(n, 36 + 2, {0, 0, 0}, 1000);
    testing::internal::CaptureStderr();
    update_car_engine_voices(rdram);
    testing::internal::GetCapturedStderr();
    // revs 1000 x 0.8 over the entry's pitch revs; its sample has pitch 2^(-12/1200).
    float sample_pitch = std::pow(2.0f, -12.0f / 1200.0f);
    struct Case {
        int car;
        int entry;
    };
    for (Case c : {Case{0, 2}, Case{1, 2 + 9}, Case{6, 2}}) {
        ASSERT_NE(layer(c.car, 1).sample, nullptr) << c.car;
        EXPECT_FLOAT_EQ(layer(c.car, 1).step, 800.0f / (1000.0f * float(c.entry + 1)) * sample_pitch) << c.car;
    }
}

} // namespace
} // namespace vessik::audio
