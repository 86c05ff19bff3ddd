// The car natives on a small game-memory fixture (a car record and its player record): analog
// pedals, the crash table, the frame's strongest wall contact, mirror mode and the lights.
#include "vessik/input/car_feeds.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "input_fixture.hpp"
#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/input/rumble.hpp"
#include "vessik/race/input_queries.hpp"

namespace vessik::input::testing {
namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace reg = ozarur::reg;

constexpr uint32_t car = 0x80226000;
constexpr uint32_t player = 0x800C2140;  // player 0
constexpr uint32_t stack = 0x80380000;
constexpr uint32_t mirror_flag = 0x800D0190;
constexpr uint32_t brake_override = 0x80125C64;

class CarFeedsTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        ozarur::reset_context(context);
        game_byte(rdram, player + 1) = 0;  // port 1
    }
    // The engine wants the feeds once a port has a controller in the enhanced model.
    void enable_feeds() {
        join_pad(0, 0, &recorder());
        update_rumble();
        ASSERT_TRUE(is_rumble_feed_enabled());
    }
    void car_step(float lateral, float longitudinal) {
        game_float(rdram, car + 4) = lateral;
        game_float(rdram, car + 12) = longitudinal;
        ozarur::set_gpr32(context, reg::a2, car);
        ozarur::set_gpr32(context, reg::a3, player);
        on_car_step(rdram, &context);
    }
    void wall(float nx, float speed_along) {
        game_float(rdram, car + 0x218 + 8) = speed_along;  // velocity along z
        game_float(rdram, car + 0x2CC) = 1.0f;             // side axis x
        game_float(rdram, stack + 0xB0) = nx;
        game_float(rdram, stack + 0xB4) = 0;
        game_float(rdram, stack + 0xB8) = 0;
        ozarur::set_gpr32(context, reg::s1, car);
        ozarur::set_gpr32(context, reg::sp, stack);
        on_wall_contact(rdram, &context);
    }

    uint8_t* rdram = nullptr;
    ozarur::GameContext context{};
};

TEST_F(CarFeedsTest, AnalogPedalsReplaceFullThrottleAndBrakeOnAAndB) {
    struct Case {
        const char* name;
        uint8_t port;
        uint16_t gas_button, brake_button;
        float game_throttle, game_brake;
        uint8_t override;
        float throttle, brake;  // after the native
    };
    const Case cases[] = {
        {"A and B", 0, 0x8000, 0x4000, 1.0f, 1.0f, 0, 0.6f, 0.4f},
        {"gas on another button", 0, 0x0020, 0x4000, 1.0f, 1.0f, 0, 1.0f, 0.4f},
        {"game's throttle not full", 0, 0x8000, 0x4000, 0.5f, 0.0f, 0, 0.5f, 0.0f},
        {"brake forced by the game", 0, 0x8000, 0x4000, 1.0f, 1.0f, 1, 0.6f, 1.0f},
        {"no local port", 5, 0x8000, 0x4000, 1.0f, 1.0f, 0, 1.0f, 1.0f},
    };
    set_port_pedals(0, 0.6f, 0.4f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_byte(rdram, player + 1) = c.port;
        game_half(rdram, player + 12) = c.gas_button;
        game_half(rdram, player + 14) = c.brake_button;
        game_float(rdram, car + 0x734) = c.game_throttle;
        game_float(rdram, car + 0x730) = c.game_brake;
        game_byte(rdram, brake_override) = c.override;
        ozarur::set_gpr32(context, reg::s0, car);
        ozarur::set_gpr32(context, reg::s1, player);
        apply_analog_pedals(rdram, &context);
        EXPECT_EQ(game_float(rdram, car + 0x734), c.throttle);
        EXPECT_EQ(game_float(rdram, car + 0x730), c.brake);
    }
    force_full_pedals(1, 0x4000);
    float throttle = -1, brake = -1;
    get_port_pedals(1, &throttle, &brake);
    EXPECT_EQ(throttle, 0.0f);
    EXPECT_EQ(brake, 1.0f);
    get_port_pedals(4, &throttle, &brake);
    EXPECT_EQ(brake, 0.0f);
}

TEST_F(CarFeedsTest, CrashesAreClassifiedFromTwoFrames) {
    enable_feeds();
    struct Case {
        const char* name;
        float m0, o0, m1, o1;
        uint64_t crash;  // the posted word, 0 for none
    };
    auto word = [](float side, bool hard) {
        return uint64_t(std::bit_cast<uint32_t>(side)) | crash_present | (hard ? crash_hard : 0);
    };
    const Case cases[] = {
        {"sideways 1000 to 9500", 1000, 0, 9500, 0, word(1.0f, true)},
        {"sideways 3000 to 6000", -3000, 0, -6000, 0, word(-1.0f, false)},
        {"rise below 2500", 4000, 0, 6000, 0, 0},
        {"slow sideways frame", 9000, 0, 3000, 0, 0},
        {"stopped dead", 0, 1000, 3000, -8000, word(3000.0f / 11000.0f * 1.6f, true)},
        {"fell by less than 8000", 0, -500, 3000, -8000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rumble_feed(0).reset = 1;  // as after an idle tick: the history restarts
        car_step(c.m0, c.o0);
        rumble_feed(0).crash = 0;
        car_step(c.m1, c.o1);
        uint64_t crash = rumble_feed(0).crash.exchange(0);
        if (c.crash == 0) {
            EXPECT_EQ(crash, 0u);
        } else {
            EXPECT_EQ(crash >> 32, c.crash >> 32);
            EXPECT_FLOAT_EQ(std::bit_cast<float>(uint32_t(crash)), std::bit_cast<float>(uint32_t(c.crash)));
        }
    }
    // The slide's side, and mirror mode turning it over.
    car_step(5000, 5000);
    EXPECT_FLOAT_EQ(rumble_feed(0).slide.load(), 0.8f);
    game_byte(rdram, mirror_flag) = 1;
    car_step(5000, 5000);
    EXPECT_FLOAT_EQ(rumble_feed(0).slide.load(), -0.8f);
    car_step(3999, 0);
    EXPECT_EQ(rumble_feed(0).slide.load(), 0.0f);
}

TEST_F(CarFeedsTest, StrongestWallContactOfAFrameReachesTheEngineOnce) {
    enable_feeds();
    car_step(0, 0);  // the port's car is known from its first step
    struct Case {
        float first_normal, first_speed, second_normal, second_speed;
        float side, strength;
    };
    // Speeds along the wall of 3 + 47 x strength.
    const Case cases[] = {{1, 17.1f, -1, 40.6f, -1, 0.8f}, {1, 40.6f, -1, 17.1f, 1, 0.8f}};
    for (const Case& c : cases) {
        wall(c.first_normal, c.first_speed);
        wall(c.second_normal, c.second_speed);
        car_step(0, 0);
        EXPECT_EQ(rumble_feed(0).wall_side.load(), c.side);
        EXPECT_NEAR(rumble_feed(0).wall_strength.load(), c.strength, 1e-5);
        car_step(0, 0);
        EXPECT_EQ(rumble_feed(0).wall_strength.load(), 0.0f) << "each contact is handed on once";
    }
    // Mirror mode: a wall on the car's left gives what a wall on its right gives unmirrored.
    wall(1, 50);
    car_step(0, 0);
    float unmirrored = rumble_feed(0).wall_side.load();
    game_byte(rdram, mirror_flag) = 1;
    wall(-1, 50);
    car_step(0, 0);
    EXPECT_EQ(rumble_feed(0).wall_side.load(), unmirrored);
}

TEST_F(CarFeedsTest, NothingIsFedWhileNoPortUsesTheEnhancedModel) {
    car_step(0, 0);
    car_step(9500, 0);
    wall(1, 50);
    car_step(0, 0);
    EXPECT_EQ(rumble_feed(0).crash.load(), 0u);
    EXPECT_EQ(rumble_feed(0).wall_strength.load(), 0.0f);
}

TEST_F(CarFeedsTest, LightTakesThePaintColourAndIsSentOnlyOnChange) {
    PadOutputs& pad_outputs = recorder();
    pad_outputs.led = true;
    Pad pad = join_pad(0, 0, &pad_outputs);
    game_word(rdram, 0x800CE19C + 4 * 3) = 0x11223344;
    game_word(rdram, 0x800CE19C + 4 * 4) = 0x55667788;
    vessik::capture_car_colours(rdram);
    game_byte(rdram, car + 0x7EB) = 3;
    car_step(0, 0);
    vessik::rumble::frame_step();
    ASSERT_EQ(pad_outputs.led_log.size(), 1u);
    EXPECT_EQ(pad_outputs.led_log.back(), (std::array<uint8_t, 3>{0x11, 0x22, 0x33}));

    // Unchanged colour and controller: not sent again, even when the pad's light was changed.
    SDL_GameControllerSetLED(SDL_GameControllerFromInstanceID(pad.id), 1, 2, 3);
    car_step(0, 0);
    vessik::rumble::frame_step();
    EXPECT_EQ(pad_outputs.led_log.back(), (std::array<uint8_t, 3>{1, 2, 3}));

    game_byte(rdram, car + 0x7EB) = 4;
    car_step(0, 0);
    vessik::rumble::frame_step();
    EXPECT_EQ(pad_outputs.led_log.back(), (std::array<uint8_t, 3>{0x55, 0x66, 0x77}));

    // A controller that joins the port gets the colour at the next frame.
    unplug(pad);
    poll_input();
    PadOutputs& second = recorder();
    second.led = true;
    join_pad(0, 0, &second);
    vessik::rumble::frame_step();
    ASSERT_EQ(second.led_log.size(), 1u);
    EXPECT_EQ(second.led_log.back(), (std::array<uint8_t, 3>{0x55, 0x66, 0x77}));
}

} // namespace
} // namespace vessik::input::testing
