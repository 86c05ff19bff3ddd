// Steering and pedals, the per-port and per-player input step, the game-frame input step with
// gears, response factor and clock, and the controller thread on the runtime.
#include <cmath>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_input.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "ozarur/callbacks.hpp"
#include "ozarur/controllers.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/replacements.hpp"
#include "ozarur/threads.hpp"
#include "vessik/input/pad_read.hpp"

namespace gamecode::testing {
namespace {

namespace pi = gamecode::player_input;
namespace setup = gamecode::player_input::setup;
namespace reg = ozarur::reg;

void write_control_constants(GameMemory& mem) {
    mem.put_floats(pi::steer_range_scale, {1.0f, -0.1f, 0.1f, 0.1f, 0.5f, -0.5f, 1.0f, 0.75f});
}

class PlayerControlsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_control_constants(mem);
    }
    const uint32_t car = car_record::address(2), record = car_setup_record::address(0);
};

TEST_F(PlayerControlsTest, SteeringCurvesSmoothingAndSign) {
    struct Case {
        int8_t stick, range;
        int16_t binding;
        float present;
        int8_t sign_option, mirrored;
        float expected;
    };
    const Case cases[] = {
        {0, 70, 0, 0.0f, 0, 0, 0.0f},            // centred, cubic, straight
        {127, 127, -3, 0.9f, 0, 0, 0.9f},        // full stick, dead zone: 1 - 0.1
        {5, 100, -3, 0.0f, 0, 0, 0.0f},          // inside the dead zone
        {-50, 100, -3, 0.0f, 0, 0, -0.2f},       // below it: raised (smoothing halves -0.4)
        {35, 70, 0, 0.125f, 0, 0, 0.125f},       // cube of 0.5
        {-128, 70, 0, -1.0f, 0, 0, -1.0f},       // clamped to -1
        {127, 127, 0, 0.0f, 0, 0, 0.5f},         // a rise larger than the step loses it
        {-127, 127, 0, 0.0f, 0, 0, -0.5f},       // a fall larger than the step gains it
        {127, 127, 0, 1.0f, 1, 1, 1.0f},         // option and mirror: sign kept
        {127, 127, 0, 1.0f, 1, 0, -1.0f},
        {127, 127, 0, 1.0f, 0, 1, -1.0f},
    };
    for (const Case& c : cases) {
        mem.put_u8(record + setup::stick_x, uint8_t(c.stick));
        mem.put_u8(record + setup::range_x, uint8_t(c.range));
        mem.put_u16(record + setup::steer_binding, uint16_t(c.binding));
        mem.put_f32(car + car_record::steer_input, c.present);
        mem.put_u8(pi::steer_sign_option, uint8_t(c.sign_option));
        mem.put_u8(pi::track_mirrored, uint8_t(c.mirrored));
        run(player_steering_update_80076694, record, car);
        EXPECT_FLOAT_EQ(mem.f32(car + car_record::steer_input), c.expected) << int(c.stick) << " " << c.binding;
    }
}

TEST_F(PlayerControlsTest, PedalsOnButtonsAndOnTheStick) {
    struct Case {
        int16_t accel, brake;
        uint16_t held;
        int8_t stick_y, range_x, range_y, brake_off;
        float throttle, brake_value;
    };
    const Case cases[] = {
        {0x0010, 0x0020, 0x0010, 0, 70, 70, 0, 1.0f, 0.0f},    // buttons: exactly 1 or 0
        {0x0010, 0x0020, 0x0020, 0, 70, 70, 0, 0.0f, 1.0f},
        {-2, -3, 0, 0, 100, 100, 0, 0.0f, 0.0f},               // stick centred
        {-2, -3, 0, 50, 100, 100, 0, 0.5f, 0.0f},              // throttle by the x range
        {-2, -3, 0, 50, 50, 100, 0, 1.0f, 0.0f},
        {-3, -2, 0, -25, 100, 100, 0, 0.0f, 0.0f},             // brake starts past a quarter of y
        {-3, -2, 0, -30, 100, 100, 0, 0.0f, 5.0f / 75.0f},
        {-3, -2, 0, -128, 100, 80, 0, 0.0f, 1.0f},
        {-3, -2, 0, -128, 100, 80, 1, 0.0f, 0.0f},             // brake disabled
    };
    for (const Case& c : cases) {
        mem.put_u16(record + setup::accel_binding, uint16_t(c.accel));
        mem.put_u16(record + setup::brake_binding, uint16_t(c.brake));
        mem.put_u16(record + setup::held, c.held);
        mem.put_u8(record + setup::stick_y, uint8_t(c.stick_y));
        mem.put_u8(record + setup::range_x, uint8_t(c.range_x));
        mem.put_u8(record + setup::range_y, uint8_t(c.range_y));
        mem.put_u8(pi::brake_disabled, uint8_t(c.brake_off));
        call(player_pedals_update_80076854).reg(reg::s0, car).reg(reg::s1, record).run();
        EXPECT_FLOAT_EQ(mem.f32(car + car_record::throttle_input), c.throttle) << int(c.stick_y);
        EXPECT_FLOAT_EQ(mem.f32(car + car_record::brake_input), c.brake_value) << int(c.stick_y);
    }
    EXPECT_EQ(run(axis_scale_clamp_80076640, -300, 100.0f, 2.0f).f0(), -2.0f);
}

// The pad read publishes a pressed A as a full analog throttle, which the pedal native puts in
// place of the game's; these pads are written straight into the game's controller data.
void publish_full_pedals() { vessik::input::set_port_pedals(0, 1.0f, 1.0f); }

class PlayerInputsTest : public PlayerControlsTest {
protected:
    void SetUp() override {
        PlayerControlsTest::SetUp();
        publish_full_pedals();
    }
    void TearDown() override {
        vessik::input::reset_pad_read_for_tests();
        PlayerControlsTest::TearDown();
    }
    void pad(uint32_t c, uint16_t buttons, int8_t x, int8_t y) {
        mem.put_u16(pi::cont_pads + 6 * c, buttons);
        mem.put_u8(pi::cont_pads + 6 * c + 2, uint8_t(x));
        mem.put_u8(pi::cont_pads + 6 * c + 3, uint8_t(y));
    }
};

TEST_F(PlayerInputsTest, PortsStickBitsRangesAndPlayerRecords) {
    struct Case {
        int8_t x, y;
        uint16_t bits;
    };
    const Case cases[] = {{56, -56, 0}, {57, 0, 0x0100}, {-57, 0, 0x0200}, {0, -57, 0x0400}, {0, 57, 0x0800}};
    for (const Case& c : cases) {
        mem.put_u8(pi::port_channel, 0);
        pad(0, 0x8000, c.x, c.y);
        run(player_inputs_update_80076A00);
        EXPECT_EQ(mem.u16(pi::port_buttons), 0x8000 | c.bits) << int(c.x) << "," << int(c.y);
    }

    // Ranges grow by one a read toward a stick beyond them, up to 127; a re-centred stick resets them.
    mem.put_u16(pi::stick_range, 0x7E7E);
    pad(0, 0, 127, -127);
    run(player_inputs_update_80076A00);
    run(player_inputs_update_80076A00);
    EXPECT_EQ(mem.u16(pi::stick_range), 0x7F7F);
    pad(0, 0x0080, 0, 0);
    run(player_inputs_update_80076A00);
    EXPECT_EQ(mem.u16(pi::stick_range), 0x4646);

    // A port without a controller: buttons 0, centred, pressed bits left alone.
    mem.put_u8(pi::port_channel + 1, 0xFF);
    mem.put_u16(pi::port_buttons_pressed + 2, 0x0004);
    mem.put_u16(pi::stick_position + 2, 0x1020);
    run(player_inputs_update_80076A00);
    EXPECT_EQ(mem.u16(pi::port_buttons + 2), 0);
    EXPECT_EQ(mem.u16(pi::stick_position + 2), 0);
    EXPECT_EQ(mem.u16(pi::port_buttons_pressed + 2), 0x0004);

    // Two players: port 0 and no controller; controls set unless frozen.
    mem.put_u16(pi::player_count, 2);
    const uint32_t second = car_setup_record::address(1);
    mem.put_u8(record + setup::car_index, 2);
    mem.put_u8(record + setup::port, 0);
    mem.put_u16(record + setup::accel_binding, 0x8000);
    mem.put_u8(second + setup::car_index, 3);
    mem.put_u8(second + setup::port, 5);
    mem.put_u16(second + setup::held, 0xFFFF);
    pad(0, 0x8000, 90, 0);
    mem.put_u8(pi::controls_frozen, 1);
    run(player_inputs_update_80076A00);
    EXPECT_EQ(mem.u16(record + setup::held), 0x8100);
    EXPECT_EQ(mem.s8(record + setup::stick_x), 90);
    EXPECT_EQ(mem.u16(second + setup::held), 0);
    EXPECT_EQ(mem.u8(second + setup::range_x), 70);
    EXPECT_EQ(mem.f32(car + car_record::throttle_input), 0.0f);
    mem.put_u8(pi::controls_frozen, 0);
    run(player_inputs_update_80076A00);
    EXPECT_EQ(mem.f32(car + car_record::throttle_input), 1.0f);
    EXPECT_GT(mem.f32(car + car_record::steer_input), 0.0f);
}

class PlayersUpdateTest : public GameCodeTest {
protected:
    const uint32_t slot = car_setup_record::address(0), car = car_record::address(1);
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u16(pi::player_count, 1);
        mem.put_u8(slot + setup::car_index, 1);
        mem.put_u16(car + car_record::car_index, 1);
    }
};

TEST_F(PlayersUpdateTest, HoldRepeatsFreezeAndNoController) {
    std::vector<int> repeats;
    mem.put_u16(pi::held_buttons, 0x0001);
    mem.put_u16(pi::pending_buttons, 0x0001);
    for (int frame = 1; frame <= 11; ++frame) {
        run(players_update_80080788);
        if (mem.u16(slot + setup::repeat) & 1) repeats.push_back(frame);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(mem.u16(pi::all_held), 1);

    // A freeze of three frames discards input; the counters go on afterwards.
    mem.put_u8(pi::input_freeze, 3);
    mem.put_u16(pi::pending_buttons, 0x0002);
    for (int frame = 0; frame < 3; ++frame) {
        run(players_update_80080788);
        EXPECT_EQ(mem.u8(slot + setup::range_x), 70);
        EXPECT_EQ(mem.u16(slot + setup::pressed), 0);
        EXPECT_EQ(mem.u16(pi::all_held), 0);
    }
    EXPECT_EQ(mem.u16(pi::pending_buttons), 0);
    run(players_update_80080788);   // counter 1 (frame 11) + 1 = 2
    EXPECT_EQ(mem.u8(pi::hold_counters), 2);
    EXPECT_EQ(mem.u16(pi::all_held), 1);

    // No controller: zero masks, but the car steps still run.
    mem.put_u8(slot + setup::port, 5);
    mem.put_u16(pi::pending_buttons, 0x0001);
    mem.put_u16(car + car_record::engine_speed_index, 0);
    run(players_update_80080788);
    EXPECT_EQ(mem.u16(slot + setup::pressed), 0);
    EXPECT_EQ(mem.u16(slot + setup::repeat), 0);
    EXPECT_EQ(mem.f32(car + car_record::clutch_input), 1.0f);
}

TEST_F(PlayersUpdateTest, GearRules) {
    const uint32_t object = player_record::address(1);
    mem.put_u16(slot + setup::gear_up, 0x0010);
    mem.put_u16(slot + setup::gear_down, 0x0020);
    mem.put_u16(slot + setup::reverse, 0x0040);
    struct Case {
        int16_t gear;
        uint16_t pressed, held;
        int16_t speed;
        int8_t finish;
        int16_t expected;
    };
    const Case cases[] = {
        {4, 0x0010, 0, 0, 0, 4},       {1, 0x0020, 0, 0, 0, 1},     {-1, 0x0020, 0, 0, 0, 1},
        {-1, 0x0010, 0, 360, 0, 3},    {-1, 0, 0, 500, 0, 4},       {-1, 0, 0, 0, 0, 1},
        {2, 0, 0x0040, 0, 0, -1},      {2, 0x0010, 0, 0, 0, 3},     {3, 0, 0, 500, 0, 3},
        {2, 0x0010, 0, 0, 1, 2},       {-1, 0, 0, 204, 0, 2},
    };
    for (const Case& c : cases) {
        mem.put_u16(car + car_record::gear_input, uint16_t(c.gear));
        mem.put_u16(slot + setup::pressed, c.pressed);
        mem.put_u16(slot + setup::held, c.held);
        mem.put_u16(object + 0xE0, uint16_t(c.speed));
        mem.put_u8(object + player_record::finish_state, uint8_t(c.finish));
        run(player_update_a_80080524, car, slot);
        EXPECT_EQ(mem.s16(car + car_record::gear_input), c.expected) << c.gear << " " << c.pressed;
    }
}

TEST_F(PlayersUpdateTest, ResponseFactorAndClock) {
    mem.put_floats(pi::response_threshold, {0.5f, 0.001f, 0.002f});
    struct Case {
        int16_t input;
        float brake, expected;
    };
    const Case cases[] = {
        {999, 0.0f, 1.0f},       {-32768, 1.0f, 0.0f},    {3999, 1.0f, 1.0f},
        {4500, 1.0f, 0.5f},      {1500, 0.0f, 1.0f},      {2500, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        mem.put_u16(car + car_record::engine_speed_index, uint16_t(c.input));
        mem.put_f32(car + car_record::brake_input, c.brake);
        run(player_update_c_800806A4, car);
        EXPECT_FLOAT_EQ(mem.f32(car + car_record::clutch_input), c.expected) << c.input;
    }

    mem.put_floats(pi::step_constants, {0.25f, 0.5f, 3.0f, 5.0f});
    mem.put_u32(pi::tv_type, 1);
    mem.put_u32(pi::retrace_count, 3);
    mem.put_u32(pi::loop_counter, 77);
    mem.put_f32(pi::game_clock, 1.0f);
    run(frame_clock_advance_800803AC);
    EXPECT_FLOAT_EQ(mem.f32(pi::game_clock), 1.05f);
    EXPECT_EQ(mem.u32(pi::clock_stamp), 77u);
    EXPECT_EQ(mem.f32(pi::clock_step), 0.25f);
    run(frame_clock_step_80080500);
    EXPECT_FLOAT_EQ(mem.f32(pi::game_clock), 1.3f);

    mem.put_u32(pi::tv_type, 0);
    mem.put_f32(pi::game_clock, 14400.0f);
    run(players_refresh_80080BD0);
    EXPECT_EQ(mem.f32(pi::game_clock), 14400.0f);
    mem.put_f32(pi::game_clock, 14400.5f);
    run(players_refresh_80080BD0);
    EXPECT_EQ(mem.f32(pi::game_clock), 5.0f);
    EXPECT_EQ(mem.f32(pi::game_clock_copy), 5.0f);
    EXPECT_EQ(mem.f32(pi::clock_step), 5.0f);
}

// Scripted pads for the runtime's controller calls.
struct Script {
    static inline uint16_t buttons = 0;
    static inline float x = 0.0f;
    static bool get(int port, uint16_t* b, float* sx, float* sy) {
        if (port != 0) return false;
        *b = buttons;
        *sx = x;
        *sy = 0.0f;
        return true;
    }
    static uint64_t info(int port) { return port == 0 ? 1 : 0; }
};

class ControllerThreadTest : public GameCodeThreadTest {
protected:
    void SetUp() override {
        GameCodeThreadTest::SetUp();
        ozarur::InputCallbacks input;
        input.get_input = Script::get;
        input.get_connected_device_info = Script::info;
        ozarur::set_input_callbacks(input);
        Script::buttons = 0;
        Script::x = 0.0f;
        publish_full_pedals();
    }
    void TearDown() override {
        vessik::input::reset_pad_read_for_tests();
        GameCodeThreadTest::TearDown();
        ozarur::set_input_callbacks({});
        ozarur::reset_controllers_for_tests();
    }
};

TEST_F(ControllerThreadTest, RetracesReadThePadsAndDriveRaceFrames) {
    write_control_constants(mem);
    mem.put_u32(pi::tv_type, 1);
    mem.put_floats(pi::thread_frame_time, {1.0f / 60.0f, 1.0f / 50.0f});
    mem.put_u16(pi::player_count, 1);
    const uint32_t record = car_setup_record::address(0), car = car_record::address(4);
    mem.put_u8(record + setup::car_index, 4);
    mem.put_u8(record + setup::port, 0);
    mem.put_u16(record + setup::accel_binding, 0x8000);
    std::vector<float> frame_times;
    fakes.at(pi::race_frame_step).does([&](uint8_t*, GameContext* c) { frame_times.push_back(c->fpr[12].fl); });
    bool read_fails = false;
    fakes.at(0x80008800).does([&](uint8_t* r, GameContext* c) {
        if (read_fails) {
            ozarur::set_gpr32(*c, reg::v0, 1);
        } else {
            ozarur::osContStartReadData_zarnik(r, c);
        }
    });

    threads.create(1, 2, [&](uint32_t) {
        ozarur::create_thread(rdram, threads.thread_record(5), 5, 0x80076DE0, 0, threads.stack_top(5), 10);
        threads.adopt(threads.thread_record(5));
        ozarur::start_thread(rdram, threads.thread_record(5));
        EXPECT_EQ(mem.u8(pi::port_channel), 0);
        EXPECT_EQ(mem.u8(pi::port_channel + 1), 0xFF);
        mem.put_u16(pi::race_running, 1);
        auto retrace = [&] { ozarur::send_message(rdram, pi::retrace_queue, 0, 0); };

        Script::buttons = 0x8000;
        retrace();
        EXPECT_EQ(mem.u16(record + setup::held), 0x8000);
        EXPECT_EQ(mem.f32(car + car_record::throttle_input), 1.0f);
        Script::x = 1.0f;
        retrace();
        EXPECT_EQ(mem.u16(pi::port_buttons), 0x8100);
        EXPECT_EQ(mem.u8(pi::stick_range), 71);
        EXPECT_GT(mem.f32(car + car_record::steer_input), 0.0f);
        EXPECT_EQ(mem.u16(pi::port_buttons_pressed), 0x8100);

        // A read that fails to start skips the frame.
        read_fails = true;
        Script::buttons = 0;
        retrace();
        EXPECT_EQ(mem.u16(record + setup::held), 0x8100);
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
    EXPECT_EQ(frame_times, (std::vector<float>{1.0f / 60.0f, 1.0f / 60.0f}));
}

} // namespace
} // namespace gamecode::testing
