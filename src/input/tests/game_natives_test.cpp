// The Controller Setup screen frame by frame on synthetic game memory, with fake game routines
// that record their calls; the race loop's hook; the natives' answers with nothing to edit.
#include "vessik/input/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/data_store.hpp"
#include "vessik/input/button_glyphs.hpp"
#include "vessik/input/control_hooks.hpp"
#include "vessik/race/input_queries.hpp"
#include "zarnik/game_heap.hpp"
#include "zarnik/sections.hpp"

namespace vessik::input::testing {
namespace {

using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> input_natives = {
#include "native_names.inc"
};

TEST(InputNatives, AnswersBeforeTheScreenIsSetUp) {
    reset_control_hooks_for_tests();
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"bindings_first_player_hook",
         {0, [](uint8_t* m, GameContext& c) { game_word(m, uint32_t(c.gpr[reg::sp]) + 84) = 0x800C2140; }}},
        {"controller_layout_view_fit", {0, [](uint8_t*, GameContext& c) {
             set_gpr32(c, reg::a1, 26);  // nine rows 17 apart
             set_gpr32(c, reg::a3, 214);
         }}},
        {"layout_close_request_take", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::v0, 0); }}},
    };
    // The rest place texts, call game routines or depend on the race state: tested below.
    testsupport::check_natives(input_natives, answers,
                               {"bindings_heading_y_hook", "bindings_row_step_hook", "bindings_rows_top_hook", "bindings_panel_draw_hook",
                                "button_layout_update", "controller_layout_input", "controller_layout_setup"});
    reset_control_hooks_for_tests();
}

// ---- Fake game routines ----

struct Call {
    uint32_t routine;
    uint32_t a0, a1, a2;
    std::string text;  // a2 for text_draw, a0 for text_measure, read from game memory
};
std::vector<Call> calls;
int32_t current_style = 0;

std::string game_text(uint8_t* rdram, uint32_t address) {
    std::string text;
    for (uint32_t a = address; game_byte(rdram, a) != 0; a++) text += char(game_byte(rdram, a));
    return text;
}

template <uint32_t Routine>
void fake(uint8_t* rdram, GameContext* context) {
    Call call{Routine, uint32_t(context->gpr[reg::a0]), uint32_t(context->gpr[reg::a1]), uint32_t(context->gpr[reg::a2]), {}};
    if (Routine == 0x800734E0) call.text = game_text(rdram, call.a2);
    if (Routine == 0x800732AC) {
        call.text = game_text(rdram, call.a0);
        set_gpr32(*context, reg::v0, uint32_t(8 * call.text.size()));  // 8 pixels a letter
    }
    if (Routine == 0x800737E4) current_style = int32_t(call.a0);
    for (int r : {reg::a0, reg::a1, reg::a3, reg::s2, reg::t0}) context->gpr[r] = 0x5A5A;  // clobbered
    calls.push_back(call);
}

constexpr uint32_t sound_routine = 0x80064908;
constexpr uint32_t draw_routine = 0x800734E0;

std::vector<uint32_t> sounds() {
    std::vector<uint32_t> ids;
    for (const Call& c : calls) {
        if (c.routine == sound_routine) ids.push_back(c.a0);
    }
    return ids;
}

struct Drawn {
    std::string text;
    int32_t x, y, style;
};

class ControllerSetupTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, 0x01000000);
        printed_by([&] { ASSERT_TRUE(zarnik::init_heap(rdram, 0x80D00000)); });
        zarnik::register_function_at_vram(0x80064908, fake<0x80064908>);
        zarnik::register_function_at_vram(0x800732AC, fake<0x800732AC>);
        zarnik::register_function_at_vram(0x800734E0, fake<0x800734E0>);
        zarnik::register_function_at_vram(0x800737E4, fake<0x800737E4>);
        zarnik::register_function_at_vram(0x80088C24, fake<0x80088C24>);
        zarnik::register_function_at_vram(0x80093E08, fake<0x80093E08>);
        reset_control_hooks_for_tests();
        reset_glyphs_for_tests();
        set_glyph_sheet_path_for_tests(folder.data() / "no_sheet.bin");
        vessik::set_look_back_on(false);
        vessik::controls_state_record(0);
        calls.clear();
        ozarur::reset_context(context);
        set_gpr32(context, reg::sp, 0x80300000);
        // The game's own names of its nine functions, in text sets 0 and 1.
        for (uint32_t set = 0; set < 2; set++) {
            for (uint32_t i = 0; i < 9; i++) game_word(rdram, 0x800C4B08 + 36 * set + 4 * i) = 0x80500000 + 0x100 * set + i;
        }
        // Players 1 and 2 on ports 0 and 1.
        game_byte(rdram, 0x800C2141) = 0;
        game_byte(rdram, 0x800C2169) = 1;
    }
    void TearDown() override {
        printed_by([] { vessik::data_store_flush(); });
        vessik::set_look_back_on(false);
        reset_control_hooks_for_tests();
        reset_glyphs_for_tests();
        InputTest::TearDown();
    }

    void enter() {
        printed_by([&] { controller_layout_setup(rdram, &context); });
    }
    // One frame with these buttons newly pressed (and held) by player 1.
    void frame(uint16_t pressed, uint16_t held = 0, uint32_t player = 0) {
        game_half(rdram, 0x800C2142 + 40 * player) = pressed;
        game_half(rdram, 0x800C2144 + 40 * player) = uint16_t(pressed | held);
        EXPECT_EQ(controller_layout_input(rdram, &context), 1);
        game_half(rdram, 0x800C2142 + 40 * player) = 0;
        game_half(rdram, 0x800C2144 + 40 * player) = 0;
    }
    int16_t cursor(int column = 0) { return int16_t(game_half(rdram, 0x800D5438 + 2 * uint32_t(column))); }
    std::vector<Drawn> draw() {
        calls.clear();
        bindings_panel_draw_hook(rdram, &context);
        std::vector<Drawn> out;
        int32_t style = 0;
        for (const Call& c : calls) {
            if (c.routine == 0x800737E4) style = int32_t(c.a0);
            if (c.routine == draw_routine) out.push_back({c.text, int32_t(c.a0), int32_t(c.a1), style});
        }
        return out;
    }

    testing_support::ScopedDataFolder folder;
    uint8_t* rdram = nullptr;
    GameContext context{};
};

TEST_F(ControllerSetupTest, RowsAndTheNameTableFollowTheOptions) {
    enter();
    EXPECT_EQ(setup_rows().size(), 9u);
    set_gpr32(context, reg::s6, 0x800C4B08);
    bindings_labels_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::s6]), 0x800C4B08u);  // nine rows: the game's own table

    vessik::set_look_back_on(true);
    enter();
    ASSERT_EQ(setup_rows().size(), 10u);
    EXPECT_EQ(setup_rows().back(), Action::look_back);
    // Text set 1: the game reads its name at s6 + 36 x 1 + 4 x row, which must land in our table
    // and give that set's names.
    game_word(rdram, 0x800C4618) = 1;
    bindings_labels_hook(rdram, &context);
    uint32_t s6 = uint32_t(context.gpr[reg::s6]);
    for (uint32_t row = 0; row < 9; row++) EXPECT_EQ(game_word(rdram, s6 + 36 + 4 * row), 0x80500100 + row) << row;
    EXPECT_EQ(game_text(rdram, game_word(rdram, s6 + 36 + 4 * 9)), "LOOK BACK");

    // The button row follows the last action row: 10 rows in the front end step min(158 / 10, 17).
    set_gpr32(context, reg::s3, 10);
    set_gpr32(context, reg::s2, 100);
    bindings_row_step_hook(rdram, &context);
    EXPECT_EQ(context.gpr[reg::s3], 13);
    EXPECT_EQ(context.gpr[reg::s2], 100 + 15 - 17);
    bindings_rows_top_hook(rdram, &context);
    EXPECT_EQ(context.gpr[reg::s2], (158 - 150) / 2 + 46);
}

TEST_F(ControllerSetupTest, CursorWrapsCapturesAndResets) {
    enter();
    ASSERT_EQ(uint32_t(context.gpr[reg::a3]), 1u);
    uint32_t list = uint32_t(context.gpr[reg::a2]);
    EXPECT_NE(list, 0u);

    frame(0x0800);  // up on the first row: the button row
    EXPECT_EQ(cursor(), 9);
    frame(0x0400);  // down on the button row: the first row
    EXPECT_EQ(cursor(), 0);
    frame(0x0400);
    frame(0x0400);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{0x3B, 0x44, 0x44, 0x44}));

    // A on the steering row captures; the pad's right stick becomes the steering.
    Pad pad = attach_pad();
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    poll_input();
    calls.clear();
    frame(0x8000);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x31});
    EXPECT_TRUE(is_bind_capture_active(0));
    // Every other row has a binding with a glyph (drawn once a sheet is loaded): no "--".
    std::vector<Drawn> drawn = draw();
    std::vector<std::string> column0;
    for (const Drawn& d : drawn) {
        if (d.x < 150) column0.push_back(d.text + "@" + std::to_string(d.y) + "/" + std::to_string(d.style));
    }
    // Nine rows 17 apart from (158 - 153) / 2 + 46 = 48; the button row at 48 + 153, centred on 89.
    EXPECT_EQ(column0, (std::vector<std::string>{"PRESS@82/20", "SAVE@201/1", "RESET@201/1", "CANCEL@201/1"}));
    EXPECT_EQ(drawn[1].x, 89 - (32 + 40 + 48 + 10) / 2);
    EXPECT_EQ(drawn[2].x, drawn[1].x + 32 + 5);

    calls.clear();
    frame(0);  // the guide button is still held from joining
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, false);
    frame(0);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    frame(0);
    EXPECT_FALSE(is_bind_capture_active(0));
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x49});
    EXPECT_EQ(get_binding(0, device_controller, uint8_t(Action::steering), 0), (Binding{BindingKind::stick, 1}));

    // L pressed while R is held puts the defaults back, on any row.
    calls.clear();
    frame(0x0020, 0x0010);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x66});
    EXPECT_EQ(get_binding(0, device_controller, uint8_t(Action::steering), 0), (Binding{BindingKind::stick, 0}));
}

TEST_F(ControllerSetupTest, KeyboardSteeringAsksForLeftThenRight) {
    hold_keys("0:Return:1");
    poll_input();
    release_keys();
    ASSERT_EQ(get_keyboard_port(), 0);
    enter();
    frame(0x0400);
    frame(0x0400);
    frame(0x8000);  // steering
    auto prompt = [&] {
        for (const Drawn& d : draw()) {
            if (d.style == 20) return d.text;
        }
        return std::string();
    };
    frame(0);  // released: watching
    EXPECT_EQ(prompt(), "LEFT");
    hold_keys("0:A:1");
    frame(0);
    EXPECT_EQ(prompt(), "RIGHT");
    frame(0);  // A still held: waits for the release
    release_keys();
    frame(0);
    hold_keys("0:D:1");
    frame(0);
    EXPECT_FALSE(is_bind_capture_active(0));
    EXPECT_EQ(get_binding(0, device_keyboard, 2, 0), (Binding{BindingKind::key, SDL_SCANCODE_A}));
    EXPECT_EQ(get_binding(0, device_keyboard, 2, 1), (Binding{BindingKind::key, SDL_SCANCODE_D}));
}

TEST_F(ControllerSetupTest, StartSavesAndBRestoresTheSnapshot) {
    // Front end: leaving goes back to the screen the setup was opened from.
    game_half(rdram, 0x80023066) = 2;
    game_half(rdram, 0x80023068 + 2) = 7;
    enter();
    store_captured_binding(0, uint8_t(Action::horn), 0, {BindingKind::button, SDL_CONTROLLER_BUTTON_Y});
    reset_bindings(1, device_keyboard);
    calls.clear();
    frame(0x4000);  // B: cancel
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x32});
    EXPECT_EQ(get_binding(0, device_controller, uint8_t(Action::horn), 0), (Binding{BindingKind::button, 7}));
    EXPECT_EQ(get_binding(0, device_controller, uint8_t(Action::view), 0), (Binding{BindingKind::button, 3}));
    EXPECT_EQ(game_half(rdram, 0x80023066), 1);
    EXPECT_EQ(game_half(rdram, 0x80023064), 7);
    EXPECT_EQ(game_word(rdram, 0x800E7BB4), 5u);
    EXPECT_EQ(vessik::data_store_get(vessik::data_store_players, "bindings"), "");

    // In a race: the choice row's SAVE, and the pause routine sees the screen finished once.
    game_word(rdram, 0x8010C0D0) = 3;
    enter();
    store_captured_binding(0, uint8_t(Action::horn), 0, {BindingKind::button, SDL_CONTROLLER_BUTTON_Y});
    frame(0x0800);
    frame(0x0100);  // RESET
    frame(0x0200);  // SAVE
    calls.clear();
    frame(0x8000);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x50});
    EXPECT_NE(vessik::data_store_get(vessik::data_store_players, "bindings").find(R"("horn":{"button":"y"})"),
              std::string::npos);
    layout_close_request_take(rdram, &context);
    EXPECT_EQ(context.gpr[reg::v0], 1);
    layout_close_request_take(rdram, &context);
    EXPECT_EQ(context.gpr[reg::v0], 0);
    EXPECT_EQ(game_half(rdram, 0x80023066), 1);  // the front end's history is not touched
}

TEST_F(ControllerSetupTest, LaterPlayersInARaceAndTheRaceLoopHook) {
    game_word(rdram, 0x8010C0D0) = 3;
    vessik::controls_state_record(2);
    bindings_first_player_hook(rdram, &context);
    EXPECT_EQ(game_word(rdram, 0x80300000 + 84), 0x800C2190u);
    set_gpr32(context, reg::a3, 1);
    bindings_player_number_hook(rdram, &context);
    EXPECT_EQ(context.gpr[reg::a3], 3);
    vessik::controls_state_record(0);

    button_layout_update(rdram, &context);
    const uint8_t layout[9] = {0, 1, 10, 7, 8, 3, 2, 6, 5};
    for (uint32_t p = 0; p < 4; p++) {
        for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(game_byte(rdram, 0x80125A70 + 9 * p + i), layout[i]);
    }
    EXPECT_EQ(get_game_memory(), rdram);

    // The wings button: C-left held by a player's car while the race runs.
    game_half(rdram, 0x800C2144) = 0x0002;
    EXPECT_TRUE(wings_button_held(rdram, 0));
    game_byte(rdram, 0x8002305C) = 1;
    EXPECT_FALSE(wings_button_held(rdram, 0));
    game_byte(rdram, 0x8002305C) = 0;
    game_byte(rdram, 0x800C2141) = 5;
    EXPECT_FALSE(wings_button_held(rdram, 0));
}

TEST_F(ControllerSetupTest, GlyphsOfTheBindingsBesideEachRow) {
    std::string bytes = "Q4BG";
    for (uint32_t v : {max_glyphs, 64u, 56u}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char(v >> shift);
    }
    bytes += std::string(max_glyphs * glyph_bytes, '\x0F');
    testing_support::write_text(folder.data() / "sheet.bin", bytes);
    set_glyph_sheet_path_for_tests(folder.data() / "sheet.bin");
    game_word(rdram, 0x8010C0D0) = 3;  // a race: 9 rows 17 apart from (205 - 153) / 2 + 22 = 48
    game_word(rdram, 0x80125ABC) = 0x80200000;
    clear_binding_slot(1, device_controller, uint8_t(Action::horn), 0);
    enter();
    setup_frame_extent(rdram, &context);
    EXPECT_EQ(context.gpr[reg::a1], 26);
    EXPECT_EQ(context.gpr[reg::a3], 26 + 153 + 35);
    set_gpr32(context, reg::a1, 0);
    bindings_heading_y_hook(rdram, &context);
    EXPECT_EQ(context.gpr[reg::a1], 32);
    std::vector<Drawn> drawn = draw();
    // Player 2's horn has no binding: "--" on its row, the 9th at 48 + 8 x 17.
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[3].text, "--");
    EXPECT_EQ(drawn[3].x, 246 + 4);
    EXPECT_EQ(drawn[3].y, 48 + 8 * 17);
    // The rectangles of the glyphs: column 1's first row (gas on the right trigger, glyph 7).
    uint32_t list = game_word(rdram, 0x80200004) | 0x80000000;
    std::vector<uint32_t> rectangles;
    std::vector<uint32_t> images;
    for (uint32_t a = list; game_word(rdram, a) != 0xDF000000; a += 8) {
        if ((game_word(rdram, a) >> 24) == 0xE4) rectangles.push_back(game_word(rdram, a + 4));
        if ((game_word(rdram, a) >> 24) == 0xFD) images.push_back(game_word(rdram, a + 4));
    }
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images[0], 0x00C00000u + 7 * glyph_bytes);
    ASSERT_EQ(rectangles.size(), 9u + 8u);
    EXPECT_EQ(rectangles[0], uint32_t(104 + 4) << 14 | uint32_t(48 - 4) << 2);
    EXPECT_EQ(rectangles[9], uint32_t(246 + 4) << 14 | uint32_t(48 - 4) << 2);
}

} // namespace
} // namespace vessik::input::testing
