// Screen dispatch and the screen flow of the front end.
#include "gamecode/main_d/screen_flow.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::screens;

class ScreenFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        for (uint32_t id = 0; id < 19; ++id) {
            FakeRoutine& screen = fakes.at(table[id]);
            screen.does([this, id](uint8_t*, GameContext* c) {
                log.push_back((uint32_t(c->gpr[reg::a0]) == 1 ? "enter " : "leave ") + std::to_string(id));
            });
        }
        ports = &fakes.at(routine::player_ports_assign).returns(0);
        quiet({routine::frame_time_reset, routine::players_update, routine::pak_files_save_all,
               routine::front_end_overlay_load, routine::sound_queue_push, routine::sound_effect_play});
        mem.put_f32(timer_game_time, 100.0f);
        mem.put_f32(race_time_accum, 95.0f);
        mem.put_f32(race_time_float, 30.0f);  // 25 seconds left
    }

    void show(int16_t current, uint32_t next) {
        mem.put_u16(current_screen, uint16_t(current));
        mem.put_u32(next_screen, next);
    }
    void time_out() { mem.put_f32(race_time_float, 5.5f); }  // 0.5 s left
    std::vector<std::string> step() {
        log.clear();
        run(screen_flow_step_800AE288);
        return log;
    }
    std::vector<std::string> dispatch(uint32_t kind, uint32_t id) {
        log.clear();
        call(menu_screen_dispatch_800AE0D4).reg(reg::s0, kind).reg(reg::s1, id).run();
        return log;
    }

    std::vector<std::string> log;
    FakeRoutine* ports = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(ScreenFlowTest, DispatchRunsTheScreenAndKeepsTheIds) {
    EXPECT_EQ(dispatch(0x101, 0x10005), Log{"enter 5"});  // only the low byte and halfword count
    EXPECT_EQ(mem.s16(current_screen), 5);
    EXPECT_EQ(dispatch(0, 5), Log{"leave 5"});
    EXPECT_EQ(mem.s16(current_screen), -1);
    EXPECT_EQ(mem.s16(previous_screen), 5);
    EXPECT_EQ(mem.u8(screen_left_code), 4);
    // Ids outside the table call nothing but still count.
    EXPECT_EQ(dispatch(1, 0xFFFF), Log{});
    EXPECT_EQ(mem.s16(current_screen), -1);
    EXPECT_EQ(dispatch(0, 19), Log{});
    EXPECT_EQ(mem.s16(previous_screen), 19);
    // Screen 12 gets the whole s0 word; screen 18 also a1 = 1 and a2 = -1.
    FakeRoutine& review = fakes.at(table[12]);
    dispatch(0x301, 12);
    EXPECT_EQ(review.last().a(0), 0x301u);
    FakeRoutine& demo = fakes.at(table[18]);
    dispatch(1, 18);
    EXPECT_EQ(demo.last().a(1), 1u);
    EXPECT_EQ(demo.last().a(2), 0xFFFFFFFFu);
}

TEST_F(ScreenFlowTest, RequestsTimersAndButtonsLeadToTheNextScreen) {
    struct Case {
        const char* what;
        int16_t current;
        uint32_t next;
        bool timed_out;
        uint16_t pressed;
        uint8_t after_14;
        int32_t cycle;
        Log steps;
        int16_t now_current;
    } cases[] = {
        {"stays", 5, 5, false, 0, 0, 0, {"enter 5"}, 5},
        {"13 after 5 keeps 5", 5, 13, false, 0, 0, 0, {"enter 5"}, 5},
        {"13 after 14 is 16", 14, 13, false, 0, 0, 0, {"leave 14", "enter 16"}, 16},
        {"14 timed out with the byte set: 13, so 16", 14, 14, true, 0, 1, 0, {"leave 14", "enter 16"}, 16},
        {"14 timed out: 15, which the cycle turns into 17", 14, 14, true, 0, 0, 0, {"leave 14", "enter 17"}, 17},
        {"A does not hurry 14", 14, 14, false, button::a, 0, 0, {"enter 14"}, 14},
        {"A hurries 16", 16, 16, false, button::a, 0, 0, {"leave 16", "enter 17"}, 17},
        {"18 timed out: 19 is 15, spent cycle: 16", 18, 18, true, 0, 0, -1, {"leave 18", "enter 16"}, 16},
        {"17 with a spent cycle is 18", 2, 17, false, 0, 0, -1, {"leave 2", "enter 18"}, 18},
        {"the fifth 15 is 15", 3, 15, false, 0, 0, 4, {"leave 3", "enter 15"}, 15},
        {"no screen yet", -1, 15, false, 0, 0, 0, {"enter 17"}, 17},
    };
    for (const Case& c : cases) {
        show(c.current, c.next);
        mem.put_f32(race_time_float, c.timed_out ? 5.5f : 30.0f);
        mem.put_u16(pad_pressed_any, c.pressed);
        mem.put_u8(after_14_choice, c.after_14);
        mem.put_u32(cycle_count, uint32_t(c.cycle));
        EXPECT_EQ(step(), c.steps) << c.what;
        EXPECT_EQ(mem.s16(current_screen), c.now_current) << c.what;
        EXPECT_EQ(mem.s32(next_screen), c.now_current) << c.what;
    }
}

TEST_F(ScreenFlowTest, TheAttractCycleSpendsItselfAfterFivePassesThrough15) {
    mem.put_u32(cycle_count, 0);
    std::vector<int16_t> entered;
    for (int pass = 0; pass < 6; ++pass) {
        show(3, 15);
        step();
        entered.push_back(mem.s16(current_screen));
    }
    EXPECT_EQ(entered, (std::vector<int16_t>{17, 17, 17, 17, 15, 16}));
    EXPECT_EQ(mem.s32(cycle_count), -1);
    show(3, 0);
    step();
    EXPECT_EQ(mem.s32(cycle_count), 0);
}

TEST_F(ScreenFlowTest, AChangeSavesLoadsTheOverlayAndStartsTheMusicForTheAttractScreens) {
    struct Case {
        uint32_t next;
        bool overlay, music;
    } cases[] = {{0, true, false}, {6, false, false}, {14, true, false}, {16, true, true}, {18, false, true}};
    FakeRoutine& save = fakes.at(routine::pak_files_save_all);
    FakeRoutine& overlay = fakes.at(routine::front_end_overlay_load);
    FakeRoutine& music = fakes.at(routine::sound_queue_push);
    for (const Case& c : cases) {
        std::size_t saves = save.count(), loads = overlay.count(), commands = music.count();
        mem.put_f32(music_level, 0.5f);
        show(5, c.next);
        step();
        EXPECT_EQ(save.count(), saves + 1);
        EXPECT_EQ(save.last().a(0), 0u);
        EXPECT_EQ(overlay.count(), loads + (c.overlay ? 1 : 0)) << c.next;
        if (c.overlay) {
            EXPECT_EQ(overlay.last().a(0), 1u);
        }
        EXPECT_EQ(music.count(), commands + (c.music ? 1 : 0)) << c.next;
        EXPECT_EQ(mem.f32(music_level), c.music ? 1.0f : 0.5f) << c.next;
        if (c.music) {
            EXPECT_EQ(music.last().a(0), 0x000BFFFFu);
        }
        EXPECT_EQ(mem.u8(screen18_entered), c.next == 18 ? 1 : 0);
    }
}

TEST_F(ScreenFlowTest, StartOnAnAttractScreenPicksThePortAndGoesToScreen0) {
    show(17, 17);
    mem.put_u16(0x80023064, 9);
    step();
    EXPECT_EQ(ports->count(), 1u);
    EXPECT_EQ(mem.s16(current_screen), 17);
    ports->returns(1);
    EXPECT_EQ(step(), (Log{"leave 17", "enter 0"}));
    EXPECT_EQ(mem.u16(0x80023064), 0);
    EXPECT_EQ(fakes.at(routine::sound_effect_play).last().a(0), 0x59u);
    // Below 15 nobody picks ports, unless the players carry over.
    show(5, 5);
    step();
    EXPECT_EQ(ports->count(), 2u);
    mem.put_u8(continue_players, 1);
    show(5, 16);
    ports->returns(0);
    step();
    EXPECT_EQ(ports->count(), 3u);
}

TEST_F(ScreenFlowTest, ADemoRaceAskingToLeaveEndsTheFrontEnd) {
    show(16, 16);
    mem.put_u8(demo_race, 2);
    mem.put_f32(0x8010C16C, 2.0f);
    EXPECT_EQ(step(), Log{"leave 16"});
    EXPECT_EQ(mem.s16(current_screen), -1);
    EXPECT_EQ(mem.s16(previous_screen), -1);
    EXPECT_EQ(mem.u8(demo_race), 0);
    EXPECT_EQ(mem.u32(game_state), 1u);
    EXPECT_EQ(mem.f32(0x8010C16C), 0.0f);
}

TEST_F(ScreenFlowTest, ALongRunRestartsTheClockAtTheNextChange) {
    mem.put_f32(timer_game_time, 14400.5f);
    mem.put_f32(race_time_accum, 14400.0f);
    show(5, 6);
    step();
    EXPECT_EQ(fakes.at(routine::frame_time_reset).count(), 1u);
    EXPECT_EQ(fakes.at(routine::players_update).count(), 2u);
    // A clock behind the screen timer's mark counts whole: the mark is reset.
    mem.put_f32(timer_game_time, 1.0f);
    mem.put_f32(race_time_accum, 50.0f);
    show(15, 15);
    step();
    EXPECT_EQ(mem.f32(race_time_accum), 0.0f);
}

} // namespace
} // namespace gamecode::main_d::testing
