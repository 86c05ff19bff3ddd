#include "ozarur/controllers.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ozarur/testing/game_thread_harness.hpp"
#include "ozarur/callbacks.hpp"
#include "ozarur/events.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/replacements.hpp"

namespace ozarur {
namespace {

TEST(StickTest, CircleOntoOctagon) {
    struct Case {
        float x, y;
        StickPosition expected;
    };
    for (const Case& c : {Case{1, 0, {82, 0}}, Case{0, 1, {0, 82}}, Case{-1, 0, {-82, 0}}, Case{0, -1, {0, -82}},
                          Case{0.5f, 0, {41, 0}}, Case{0.7071f, 0.7071f, {69, 69}}, Case{1, 1, {69, 69}},
                          Case{0, 0, {0, 0}}}) {
        StickPosition p = stick_to_octagon(c.x, c.y);
        EXPECT_EQ(p, c.expected) << c.x << "," << c.y << " -> " << int(p.x) << "," << int(p.y);
    }
}

constexpr GameAddress pattern = 0x8018'0000u;
constexpr GameAddress statuses = 0x8018'0010u;
constexpr GameAddress pads = 0x8018'0040u;
constexpr GameAddress pak = 0x8018'0080u;
constexpr GameAddress queue = 0x8018'0100u;

std::vector<std::pair<int, bool>> g_rumble;
int g_polls = 0;

class ControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testing::test_rdram();
        for (uint32_t i = 0; i < 0x80; i += 4) {
            game_word(rdram, pattern + i) = 0xEEEEEEEE;
        }
        reset_controllers_for_tests();
        reset_events_for_tests();
        reset_host_messages_for_tests();
        g_rumble.clear();
        g_polls = 0;
    }
    void TearDown() override {
        set_callbacks({}, {}, {}, {}, {}, {}, {});
        reset_controllers_for_tests();
        reset_events_for_tests();
        reset_host_messages_for_tests();
    }
    void use_input() {
        InputCallbacks input;
        input.poll_input = [] { g_polls++; };
        input.get_input = [](int port, uint16_t* buttons, float* x, float* y) {
            if (port != 0) return false;
            *buttons = 0x8000;
            *x = 1;
            *y = 0;
            return true;
        };
        input.set_rumble = [](int port, bool on) { g_rumble.emplace_back(port, on); };
        // Port 0: a controller with a pak; port 2: another kind of device.
        input.get_connected_device_info = [](int port) -> uint64_t {
            return port == 0 ? (1ull << 32) | 1 : port == 2 ? 2 : 0;
        };
        set_callbacks({}, {}, {}, input, {}, {}, {});
    }
    uint8_t status_error(int i) { return game_byte(rdram, statuses + uint32_t(i) * 4 + 3); }
    uint8_t* rdram = nullptr;
};

TEST_F(ControllersTest, WithoutInputNothingIsConnected) {
    set_callbacks({}, {}, {}, {}, {}, {}, {});
    controller_query(rdram, statuses);  // not initialised: nothing written
    controller_read(rdram, pads);
    EXPECT_EQ(game_word(rdram, statuses), 0xEEEEEEEEu);
    EXPECT_EQ(controller_init(rdram, pattern, statuses), 0);
    EXPECT_EQ(game_byte(rdram, pattern), 0);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(status_error(i), 8);
        EXPECT_EQ(game_half(rdram, statuses + uint32_t(i) * 4), 0xEEEE);  // type left alone
    }
}

TEST_F(ControllersTest, StatusesPadsAndRumble) {
    use_input();
    GameContext ctx;
    reset_context(ctx);
    set_gpr32(ctx, reg::a1, pattern);
    set_gpr32(ctx, reg::a2, statuses);
    osContInit_zarnik(rdram, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0);
    EXPECT_EQ(game_byte(rdram, pattern), 0x05);
    EXPECT_EQ(game_half(rdram, statuses + 0), 5);
    EXPECT_EQ(game_byte(rdram, statuses + 2), 1);
    EXPECT_EQ(status_error(0), 0);
    EXPECT_EQ(status_error(1), 8);
    EXPECT_EQ(game_half(rdram, statuses + 8), 0);  // another device kind: type 0, connected
    EXPECT_EQ(status_error(2), 0);

    controller_read(rdram, pads);
    EXPECT_EQ(game_half(rdram, pads + 0), 0x8000);
    EXPECT_EQ(int8_t(game_byte(rdram, pads + 2)), 82);
    EXPECT_EQ(game_byte(rdram, pads + 3), 0);
    EXPECT_EQ(game_byte(rdram, pads + 4), 0);
    EXPECT_EQ(game_half(rdram, pads + 6), 0xEEEE);  // port 1 reports no input: kept
    EXPECT_EQ(game_byte(rdram, pads + 6 + 4), 0xEE);

    game_word(rdram, pak + pak_record_channel) = 0;
    set_gpr32(ctx, reg::a1, pak);
    set_gpr32(ctx, reg::a2, 3);
    osMotorInit_zarnik(rdram, &ctx);
    set_gpr32(ctx, reg::a0, pak);
    osMotorStart_zarnik(rdram, &ctx);
    osMotorStop_zarnik(rdram, &ctx);
    EXPECT_EQ(g_rumble, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
}

TEST_F(ControllersTest, StartRoutinesPostTheControllerEvent) {
    use_input();
    create_mesg_queue(rdram, queue, queue + 0x40, 4);
    set_event_message(uint32_t(HwEvent::si), queue, 0x55);
    GameContext ctx;
    reset_context(ctx);
    osContStartQuery_zarnik(rdram, &ctx);
    EXPECT_EQ(g_polls, 0);
    osContStartReadData_zarnik(rdram, &ctx);
    EXPECT_EQ(g_polls, 1);
    drain_host_messages(rdram);
    EXPECT_EQ(game_word(rdram, queue + 0x08), 2u);
    EXPECT_EQ(game_word(rdram, queue + 0x40), 0x55u);
}

} // namespace
} // namespace ozarur
