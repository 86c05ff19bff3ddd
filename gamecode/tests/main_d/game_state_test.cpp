// The game-state step.
#include "gamecode/main_d/game_state.hpp"
#include "gamecode/main_d/screen_flow.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::state;

constexpr uint32_t hud_routines[] = {routine::active_objects_step, routine::surface_effects_frame,
                                     routine::entry_table_scan, routine::hud_draw};

class GameStateTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        for (uint32_t vram :
             {routine::sound_effect_play, routine::screen_flow_step, routine::menu_screen_set, routine::text_style_set,
              routine::text_draw, routine::text_measure, routine::vertex_record_fill, routine::player_finish_step,
              routine::race_frame_update, routine::player_wreck_request_step, routine::race_cars_settled,
              routine::car_on_track_test, routine::finish_place_panels_update, routine::rumble_stop_all,
              routine::cars_shown_step, routine::sound_queue_push, routine::race_over_begin,
              routine::race_results_step, routine::frame_time_reset, routine::players_update,
              routine::players_swap_if_unordered, routine::laps_done_clear, routine::race_events_update,
              routine::race_grid_setup, routine::race_start_step, routine::state_reset_by_index,
              routine::finished_cars_step, routine::race_views_step, routine::track_prop_anim_update,
              routine::car_slot_step_c, routine::checkpoint_time_compute, routine::car_wreck, routine::music_start,
              routine::track_select_step, routine::car_select_step}) {
            fakes.at(vram);
        }
        for (uint32_t vram : hud_routines) fakes.at(vram);
        mem.put_u8(first_frame_done, 1);
        mem.put_u16(start_cue_index, 0xFFFF);
        mem.put_u32(television, 1);
        mem.put_f32(timer_game_time, 100.0f);
        mem.put_f32(race_time_accum, 90.0f);
        mem.put_f32(race_time_float, 60.0f);  // 50 seconds left
        mem.put_u16(player_count, 1);
        mem.put_u16(view_count, 1);
        mem.put_u8(car_setups, 3);  // player 0 drives car 3
        mem.put_u8(car_setups + car_setup_size, 5);
    }

    void step(uint32_t state) {
        mem.put_u32(game_state, state);
        run(game_state_step_800AE670);
    }
    FakeRoutine& sounds() { return fakes.at(routine::sound_effect_play); }
    std::vector<uint32_t> sound_ids() {
        std::vector<uint32_t> ids;
        for (const RecordedCall& c : sounds().calls()) ids.push_back(c.a(0));
        return ids;
    }
    void finish_car(uint32_t car) { mem.put_u8(car_body + car_body_size * car + car_finished, 1); }
    void time_left(float seconds) { mem.put_f32(race_time_float, 10.0f + seconds); }
};

TEST_F(GameStateTest, TheFirstStepPlaysItsSoundOnceAndHighStatesOnlyDrawTheHud) {
    mem.put_u8(first_frame_done, 0);
    step(12);
    EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x8001});
    EXPECT_EQ(mem.u32(0x800D5700), 1u);
    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{routine::sound_effect_play, routine::active_objects_step,
                                                        routine::surface_effects_frame, routine::entry_table_scan,
                                                        routine::hud_draw}));
    step(0);
    EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x8001});
    EXPECT_EQ(fakes.at(routine::screen_flow_step).count(), 1u);
    // The HUD is skipped on the frame that enters screen 18.
    mem.put_u8(screens::screen18_entered, 1);
    std::size_t huds = fakes.at(routine::hud_draw).count();
    step(0);
    EXPECT_EQ(fakes.at(routine::hud_draw).count(), huds);
}

TEST_F(GameStateTest, RaceSetUpRunsThroughTheStartIntoTheCountdownInOneFrame) {
    fakes.at(routine::race_start_step).returns(1);
    mem.put_u32(race_type, 0);
    mem.put_u8(race_track, 11);
    mem.put_u8(0x800D5798, 7);
    mem.put_f32(state::countdown_offset, 0.75f);
    step(7);
    EXPECT_EQ(fakes.sequence(),
              (std::vector<uint32_t>{routine::frame_time_reset, routine::players_update, routine::players_swap_if_unordered,
                                     routine::laps_done_clear, routine::race_events_update, routine::race_grid_setup,
                                     routine::race_start_step, routine::state_reset_by_index, routine::players_update,
                                     routine::finished_cars_step, routine::race_views_step,
                                     routine::track_prop_anim_update, routine::car_slot_step_c,
                                     routine::player_wreck_request_step, routine::player_finish_step,
                                     hud_routines[0], hud_routines[1], hud_routines[2], hud_routines[3]}));
    EXPECT_EQ(mem.u32(game_state), 10u);
    // Track 11 keeps its records: the race becomes a type-2 race.
    EXPECT_EQ(mem.u32(race_type), 2u);
    EXPECT_EQ(mem.u8(records_kept), 1);
    EXPECT_EQ(mem.u8(0x8010F244), 7);
    EXPECT_EQ(fakes.at(routine::race_start_step).last().a(0), 1u);
    EXPECT_EQ(mem.f32(wreck_time), 100.0f);
    // The countdown restarted at 3.5 seconds: 3.5 + 0.75 shows 4.
    EXPECT_EQ(mem.f32(race_time_float), 3.5f);
    EXPECT_EQ(mem.f32(race_time_accum), 100.0f);
    EXPECT_EQ(mem.u8(countdown_restart), 0);
    EXPECT_EQ(mem.s16(countdown_value), 4);

    // Countdown: a remaining time plus the offset that truncates to 0 starts the race.
    mem.put_f32(state::countdown_offset, 0.25f);
    mem.put_f32(timer_game_time, 103.3f);
    step(10);
    EXPECT_EQ(mem.s16(countdown_value), 0);
    EXPECT_EQ(mem.u32(game_state), 9u);
    EXPECT_EQ(mem.f32(race_time_accum), 103.3f);
}

TEST_F(GameStateTest, TheStartSetsTheTimeLimitTheMusicAndARandomStartCue) {
    struct Case {
        const char* what;
        uint32_t type;
        uint8_t it, kept, checkpoints;
        float limit;
    } cases[] = {
        {"IT race", 2, 1, 0, 0, 300.0f},
        {"stunt race", 2, 0, 0, 0, 999.0f},
        {"stunt race keeping records", 2, 0, 1, 0, 300.0f},
        {"checkpoints from the table", 1, 0, 0, 1, (0.5f * 3 + 1.0f) * 40},
        {"checkpoints computed", 1, 0, 0, 0, 77.0f},
    };
    fakes.at(routine::checkpoint_time_compute).returns_float(77.0f);
    mem.put_halves(start_cue_sounds, {0x61, 0x62, 0x63});
    mem.put_f32(checkpoint_factor, 0.5f);
    mem.put_u8(difficulty_setting, 2);
    mem.put_u16(checkpoint_table, 40);
    mem.put_u8(music_choice, 4);
    for (const Case& c : cases) {
        mem.put_u32(race_type, c.type);
        mem.put_u8(it_mode, c.it);
        mem.put_u8(records_kept, c.kept);
        mem.put_u8(checkpoint_start, c.checkpoints);
        mem.put_u32(random_seed, 1);
        std::size_t wrecks = fakes.at(routine::car_wreck).count();
        step(9);
        EXPECT_EQ(mem.f32(race_time_float), c.limit) << c.what;
        EXPECT_EQ(mem.f32(race_time_accum), 100.0f) << c.what;
        EXPECT_EQ(mem.u32(game_state), 3u) << c.what;
        EXPECT_EQ(fakes.at(routine::car_wreck).count(), wrecks + c.it) << c.what;
        // seed 1 steps to 0x41C6 4E6D + 0x3039 = 0x41C67EA6: r = 0x41C6, cue 0x41C6 x 3 / 32768 = 1.
        EXPECT_EQ(mem.u32(random_seed), 0x41C67EA6u) << c.what;
        EXPECT_EQ(mem.s16(start_cue_index), 1) << c.what;
        EXPECT_EQ(sounds().last().a(0), 0x62u) << c.what;
        if (c.it) {
            EXPECT_EQ(mem.u8(car_setups + car_setup_size + 0x21), 1);  // player 2 starts as IT
            EXPECT_EQ(mem.u8(0x800D5750), 1);
        }
    }
    EXPECT_EQ(fakes.at(routine::music_start).last().a(1), 4u);
    const RecordedCall& wreck = fakes.at(routine::car_wreck).call(0);
    EXPECT_EQ(wreck.a(0), 1u);
}

TEST_F(GameStateTest, RunningOutOfTimeFinishesTheRace) {
    struct Case {
        const char* what;
        float left;
        uint8_t suppress;
        bool car_done;
        float clock;
        bool finishing, short_of_laps;
    } cases[] = {
        {"time left", 1.0f, 0, false, 100.0f, false, false},
        {"time up, a lap short", 0.5f, 0, false, 100.0f, true, true},
        {"time up, laps done", 0.5f, 0, true, 100.0f, true, false},
        {"no limit shown, still racing", 0.5f, 1, false, 100.0f, false, false},
        {"no limit shown, car home", 0.5f, 1, true, 100.0f, true, false},
        {"no limit shown, before the minimum", 0.5f, 1, false, 20.0f, true, true},
    };
    mem.put_f32(minimum_race_time, 20.0f);
    mem.put_u16(race_laps, 3);
    for (const Case& c : cases) {
        mem.put_u8(race_finishing, 0);
        mem.put_u8(time_over_flag, 0);
        mem.put_u8(time_limit_suppress, c.suppress);
        mem.put_u8(car_body + car_body_size * 3 + car_finished, c.car_done ? 1 : 0);
        mem.put_u8(car_record + car_record_size * 3 + laps_completed, c.car_done ? 3 : 2);
        mem.put_f32(timer_game_time, c.clock);
        mem.put_f32(race_time_accum, c.clock - 10.0f);
        time_left(c.left);
        std::size_t sounds_before = sounds().count();
        std::size_t panels = fakes.at(routine::finish_place_panels_update).count();
        step(3);
        EXPECT_EQ(mem.u8(race_finishing), c.finishing ? 1 : 0) << c.what;
        EXPECT_EQ(mem.u8(time_over_flag), c.short_of_laps ? 1 : 0) << c.what;
        EXPECT_EQ(sounds().count(), sounds_before + (c.short_of_laps ? 1 : 0)) << c.what;
        EXPECT_EQ(fakes.at(routine::finish_place_panels_update).count(), panels + (c.car_done ? 1 : 0)) << c.what;
    }
    EXPECT_EQ(sounds().last().a(0), 0x5Au);
}

TEST_F(GameStateTest, AFinishingRaceEndsOnceTheCarsSettle) {
    mem.put_u8(race_finishing, 1);
    time_left(0.0f);
    fakes.at(routine::race_cars_settled).returns(1);
    FakeRoutine& on_track = fakes.at(routine::car_on_track_test).returns(0);
    step(3);
    EXPECT_EQ(mem.u32(game_state), 3u);
    mem.put_u8(it_mode, 1);
    step(3);
    EXPECT_EQ(mem.u32(game_state), 4u);
    mem.put_u8(it_mode, 0);
    on_track.returns(1);
    mem.put_u16(player_count, 2);
    step(3);
    EXPECT_EQ(mem.u32(game_state), 4u);
    EXPECT_EQ(on_track.last().a(0), 1u);
    // A checkpoint extended the limit: the race goes on.
    mem.put_u8(time_over_flag, 1);
    fakes.at(routine::race_cars_settled).returns(0);
    time_left(5.0f);
    step(3);
    EXPECT_EQ(mem.u8(race_finishing), 0);
    EXPECT_EQ(mem.u8(time_over_flag), 0);
}

TEST_F(GameStateTest, RaceOverGoesToTheResultsOnStartOrTimeOut) {
    step(5);
    EXPECT_EQ(mem.u32(game_state), 5u);
    mem.put_u16(pad_pressed_any, button::start);
    step(5);
    EXPECT_EQ(mem.u32(game_state), 6u);
    EXPECT_EQ(fakes.at(routine::sound_queue_push).last().a(0), 0x40000000u);
    mem.put_u16(pad_pressed_any, 0);
    time_left(0.5f);
    step(5);
    EXPECT_EQ(mem.u32(game_state), 6u);
    mem.put_u8(it_mode, 1);  // an IT race waits for START
    step(5);
    EXPECT_EQ(mem.u32(game_state), 5u);
}

TEST_F(GameStateTest, TheFogIsSetOnceOnTheWayBackToTheFrontEnd) {
    mem.put_bytes(fog_colour, {10, 20, 30});
    fakes.at(routine::race_results_step).does([](uint8_t* r, GameContext*) { ozarur::game_word(r, game_state) = 0; });
    FakeRoutine& fog = fakes.at(routine::vertex_record_fill);
    step(6);
    ASSERT_EQ(fog.count(), 2u);
    for (uint32_t i : {0u, 1u}) {
        const RecordedCall& c = fog.call(i);
        EXPECT_EQ((std::vector<uint32_t>{c.a(0), c.a(1), c.a(2), c.a(3), c.a(4), c.a(5), c.a(6)}),
                  (std::vector<uint32_t>{996, 1000, 10, 20, 30, 255, i}));
    }
    step(0);
    EXPECT_EQ(fog.count(), 2u);
}

TEST_F(GameStateTest, TheNoControllerMessageScrollsAndWraps) {
    mem.put_u8(no_controller_flag, 1);
    mem.put_u32(language_index, 1);
    mem.put_u32(message_texts + 4, 0x80F01000);
    mem.put_u32(message_scroll_x, uint32_t(-100));
    fakes.at(routine::text_measure).returns(100);
    step(0);
    const RecordedCall& draw = fakes.at(routine::text_draw).last();
    EXPECT_EQ(draw.a(0), uint32_t(-100));
    EXPECT_EQ(draw.a(1), 200u);
    EXPECT_EQ(draw.a(2), 0x80F01000u);
    EXPECT_EQ(mem.s32(message_scroll_x), 308);
    FakeRoutine& setting = fakes.at(routine::menu_screen_set);
    EXPECT_EQ(setting.call(0).a(0), 7u);
    EXPECT_EQ(setting.call(1).a(0), 6u);
    step(0);
    EXPECT_EQ(mem.s32(message_scroll_x), 307);
}

} // namespace
} // namespace gamecode::main_d::testing
