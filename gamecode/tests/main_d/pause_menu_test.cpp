// The pause menu and the game flow step.
#include "gamecode/main_d/pause_menu.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::pause;

class PauseMenuTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        for (uint32_t vram :
             {routine::object_chain_release, routine::menu_screen_step, routine::player_views_setup,
              routine::sound_request_wait, routine::sound_queue_push, routine::rumble_stop_all, routine::port_active_set,
              routine::music_start, routine::engine_sound_start_car, routine::race_end_step, routine::sound_effect_play,
              routine::panel_mode2_step, routine::controller_layout_screen, routine::sound_options_screen}) {
            fakes.at(vram);
        }
        // Object chains: the descriptor list's address stands for the chain's head.
        fakes.at(routine::object_list_create).does([](uint8_t*, GameContext* c) {
            ozarur::set_gpr32(*c, reg::v0, uint32_t(c->gpr[reg::a2]));
        });
        mem.put_u32(game_state, 3);
        mem.put_u16(player_count, 1);
        mem.put_u8(car_setups + 1, 2);  // player 0 on port 2
        mem.put_f32(timer_game_time, 100.0f);
        mem.put_f32(race_time_accum, 50.0f);
        for (uint32_t p = 0; p < 4; ++p) mem.put_u8(player_ports + p, 0xFF);
    }

    void press(uint32_t player, uint16_t buttons) { mem.put_u16(car_setups + car_setup_size * player + 2, buttons); }
    void step(uint16_t buttons, uint32_t player = 0) {
        press(player, buttons);
        run(game_flow_step_800AFD44);
        press(player, 0);
    }
    uint8_t mode() { return mem.u8(menu_mode); }
    FakeRoutine& fake(uint32_t vram) { return fakes.at(vram); }
};

TEST_F(PauseMenuTest, StartPausesARaceOnlyAndBuildsTheMenu) {
    mem.put_u32(game_state, 2);
    step(button::start);
    EXPECT_EQ(mode(), 0);

    mem.put_u32(game_state, 3);
    mem.put_words(engine_slots, {4, 12});
    mem.put_u16(rumble_enable, 1);
    mem.put_u8(cursor, 3);
    step(button::start);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(mem.u32(list_head), menu_objects);
    EXPECT_EQ(mem.u32(backdrop_head), backdrop_objects);
    EXPECT_EQ(fake(routine::object_list_create).last().a(3), 13u);
    EXPECT_EQ(mem.words(saved_engine_slots, 2), (std::vector<uint32_t>{4, 12}));
    EXPECT_EQ(mem.u8(cursor), 0);
    EXPECT_EQ(mem.u16(rumble_enable), 0);
    EXPECT_EQ(fake(routine::sound_queue_push).last().a(0), 0x40000000u);
    const std::vector<RecordedCall>& ports = fake(routine::port_active_set).calls();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].a(0), 0xFFFFFFFFu);
    EXPECT_EQ(ports[0].a(1), 0u);
    EXPECT_EQ(ports[1].a(0), 2u);
    EXPECT_EQ(ports[1].a(1), 1u);
    // The pause items at their places; the box narrower outside German.
    EXPECT_EQ(mem.u32(menu_objects + 40 * 1 + 4), 93u);
    EXPECT_EQ(mem.u32(menu_objects + 40 * 12 + 4), 168u);
    EXPECT_EQ(fake(routine::player_views_setup).last().a(0), 85u);
    EXPECT_EQ(fake(routine::player_views_setup).last().a(4), 176u);

    // B resumes: music again outside the countdown, the engines of the saved slots.
    step(button::b);
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(mem.u32(list_head), 0u);
    EXPECT_EQ(mem.u32(backdrop_head), 0u);
    EXPECT_EQ(fake(routine::music_start).count(), 1u);
    const std::vector<RecordedCall>& engines = fake(routine::engine_sound_start_car).calls();
    ASSERT_EQ(engines.size(), 2u);
    EXPECT_EQ(engines[0].a(0), 3u);
    EXPECT_EQ(engines[1].a(0), 1u);
    EXPECT_EQ(engines[1].a(1), 1u);
    EXPECT_EQ(mem.u16(rumble_enable), 1);
}

TEST_F(PauseMenuTest, AnUnpluggedControllerPausesAnOfflineRace) {
    mem.put_u8(player_ports, 0);
    step(0);
    EXPECT_EQ(mode(), 0);
    mem.put_u8(pad_errors, 0x08);
    step(0);
    EXPECT_EQ(mode(), 1);
}

TEST_F(PauseMenuTest, TheCursorWrapsAndItemsOpenTheirPanels) {
    mem.put_u8(menu_mode, 1);
    step(button::up);
    EXPECT_EQ(mem.u8(cursor), 5);
    step(button::down);
    EXPECT_EQ(mem.u8(cursor), 0);
    step(button::down);
    step(button::a);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(fake(routine::sound_effect_play).last().a(0), 0x31u);
    // Panel 2 runs for player 0; B or START brings the menu back.
    step(0);
    EXPECT_EQ(fake(routine::panel_mode2_step).last().a(0), 1u);
    step(button::b);
    EXPECT_EQ(fake(routine::panel_mode2_step).last().a(0), 0u);
    EXPECT_EQ(mode(), 1);
}

TEST_F(PauseMenuTest, EndingTheRaceAsksForConfirmationAfterFifteenSeconds) {
    struct Case {
        const char* what;
        uint8_t item;
        float elapsed;
        uint8_t mode_after;
        bool ended;
        uint8_t restart;
    } cases[] = {
        {"restart at 14.9 s", 4, 14.9f, 0, true, 1},
        {"quit at 14.9 s", 5, 14.9f, 0, true, 0},
        {"restart at 15 s", 4, 15.0f, 5, false, 0},
    };
    for (const Case& c : cases) {
        mem.put_u8(menu_mode, 1);
        mem.put_u8(cursor, c.item);
        mem.put_u8(race_restart_flag, 9);
        mem.put_f32(race_time_accum, 100.0f - c.elapsed);
        std::size_t ends = fake(routine::race_end_step).count();
        step(button::a);
        EXPECT_EQ(mode(), c.mode_after) << c.what;
        EXPECT_EQ(fake(routine::race_end_step).count(), ends + (c.ended ? 1 : 0)) << c.what;
        if (c.ended) {
            EXPECT_EQ(mem.u8(race_restart_flag), c.restart) << c.what;
        }
    }
    // Panel 5: the first A (choice just reset) returns to the menu; left, then A, restarts.
    EXPECT_EQ(mem.u32(panel_head), panel_objects);
    step(button::a);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(mem.u32(panel_head), 0u);
    mem.put_u8(cursor, 4);
    step(button::a);
    step(button::left);
    EXPECT_EQ(mem.u8(confirm_choice), 1);
    step(button::a);
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(mem.u8(race_restart_flag), 1);
}

TEST_F(PauseMenuTest, TheLayoutPanelClosesOnlyOnTheControlsPagesRequest) {
    mem.put_u8(menu_mode, 3);
    step(button::b);
    step(button::start);
    EXPECT_EQ(mode(), 3);
    EXPECT_EQ(fake(routine::controller_layout_screen).count(), 2u);
    EXPECT_EQ(fake(routine::controller_layout_screen).last().a(0), 1u);
}

} // namespace
} // namespace gamecode::main_d::testing
