#include "vessik/race/game_natives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"
#include "zarnik/game_heap.hpp"
#include "zarnik/sections.hpp"

namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> race_natives = {
#include "native_names.inc"
};


class RaceNatives : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        vessik::race::reset_game_natives();
        vessik::race::set_split_screen(vessik::race::SplitScreen::top_bottom);
        vessik::race::set_picture_shape(vessik::race::PictureShape::original, 0, 0);
        ozarur::reset_context(context);
        set_gpr32(context, reg::sp, 0x80380000);
    }
    void TearDown() override { vessik::race::reset_game_natives(); }

    uint8_t* rdram = nullptr;
    GameContext context{};
};

// Natives whose answers do not depend on features and are tested against their numbers below.
const std::set<std::string> tested_apart = {
    "view_layout_begin_hook", "view_layout_extend_hook", "four_player_view_mask_hook", "four_player_view_bit_hook",
    "players4_sibling_link", "players4_view_bit", "players4_polygon_visibility", "players4_scissor",
    "players4_scissor_command", "players4_instance_flags_hook", "players4_sky_fade_hook", "node_array_hook",
    "zone_buffer_reset_hook", "zone_buffer_triggers_hook", "object_cell_table_hook", "rear_wheel_z_hook",
    "wheel_spin_clamp_hook", "second_ramp_grey_hook", "circuit_option_hook", "wreck_out_respawn_hook",
    "circuit_track_wrap_hook", "border_zero_hook", "border_restore_hook", "four_player_frame_setup",
    "results_player_count_hook", "four_player_finish_check", "finish_panels_changed_hook",
    "circuit_last_race_hook", "circuit_races_clamp_hook", "circuit_races_done_hook",
    "circuit_finished_length_hook", "circuit_running_length_hook", "circuit_length_hook", "circuit_slot_hook_a",
    "circuit_slot_hook_b", "circuit_slot_hook_c", "circuit_slot_hook_d", "circuit_record_players_hook",
    "car21_paint_rows_hook", "game_filter_trigger_hook", "game_filter_focus_hook", "game_filter_row_hook",
    "track_row_trigger_hook", "track_row_restore_hook",
    // Other forms.
    "use_patched_paint_table", "use_patched_paint_table_5551", "checkpoint_difficulty_hook", "car_paint_hook",
    "car_paint_record_apply", "paint_value_save_hook", "paint_value_wrap_hook",
};

TEST_F(RaceNatives, FeatureOffAnswers) {
    using testsupport::NativeAnswer;
    std::map<std::string, NativeAnswer> answers = {
        {"explosive_marker_blink", {0, [](uint8_t* m, GameContext& c) { game_byte(m, ozarur::arg_u32(c, reg::a0) + 0x1A) = 0; }}},
        {"time_over_clear_hook", {0, [](uint8_t* m, GameContext&) { game_byte(m, 0x800E7BCE) = 0; }}},
        {"race_object_hook_clear", {0, [](uint8_t* m, GameContext&) {
             game_word(m, 0x800BFC50) = 0;
             game_word(m, 0x800BFC54) = 0;
         }}},
        {"four_player_memory_setup", {0, [](uint8_t* m, GameContext&) {
             game_word(m, 0x800D40B8) = 0x80250000;
             game_word(m, 0x800D4138) = 0x80290000;
         }}},
        {"players4_copy_widgets", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::v0, 0); }}},
    };
    testsupport::check_natives(race_natives, answers, tested_apart);
}

TEST_F(RaceNatives, OtherFormsLeaveTheGameAloneWhileTheirFeaturesAreOff) {
    set_gpr32(context, reg::t6, 0x8010C180);
    set_gpr32(context, reg::a2, 40);
    GameContext before = context;
    use_patched_paint_table(rdram, &context, &context.gpr[reg::t6]);
    use_patched_paint_table_5551(rdram, &context, &context.gpr[reg::t6]);
    car_paint_hook(rdram, &context, 1);
    car_paint_record_apply(rdram, &context, 0x8004B7A5, 2, &context.gpr[reg::v0]);
    paint_value_save_hook(rdram, &context, 33);
    paint_value_wrap_hook(rdram, &context, 0);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);

    // The difficulty register always ends up holding a difficulty: the game's own byte while the
    // setting is off, sign-extended as the game loads it.
    game_byte(rdram, 0x8010C211) = 0xFF;
    checkpoint_difficulty_hook(rdram, &context, reg::t6);
    EXPECT_EQ(context.gpr[reg::t6], -1);
    game_byte(rdram, 0x8010C211) = 3;
    checkpoint_difficulty_hook(rdram, &context, reg::t7);
    EXPECT_EQ(context.gpr[reg::t7], 3);
}

// Installed copies take the game's table registers over; without them the game keeps its own.
TEST_F(RaceNatives, PatchedPaintTablesRepointTheGamesRegisters) {
    vessik::race::install_patched_paint_tables(0x80800000, 0x80800100);
    set_gpr32(context, reg::t6, 0x800CE19C);
    use_patched_paint_table(rdram, &context, &context.gpr[reg::t6]);
    EXPECT_EQ(context.gpr[reg::t6], int32_t(0x80800000));
    set_gpr32(context, reg::fp, 0x8010C180);
    use_patched_paint_table_5551(rdram, &context, &context.gpr[reg::fp]);
    EXPECT_EQ(context.gpr[reg::fp], int32_t(0x80800100));
    set_gpr32(context, reg::v0, 0x800CE19C);
    set_gpr32(context, reg::v1, 0x8010C180);
    set_gpr32(context, reg::a0, 0x800CE21C);
    paint_table_hook(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::v0), 0x80800000u);
    EXPECT_EQ(ozarur::arg_u32(context, reg::v1), 0x80800100u);
    EXPECT_EQ(ozarur::arg_u32(context, reg::a0), 0x80800000u + 212);

    vessik::race::reset_game_natives();
    set_gpr32(context, reg::v0, 0x800CE19C);
    paint_table_hook(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::v0), 0x800CE19Cu);
}

TEST_F(RaceNatives, ViewMasksAndBitsOfFourViews) {
    struct MaskCase { uint32_t in, out; };
    for (MaskCase c : std::vector<MaskCase>{{3, 0x20B}, {4, 0x200}, {7, 0x20B}, {5, 0x201}, {1, 1}, {0x20B, 0x20B},
                                            {0x200, 0x200}, {0xFFFFFFFF, 0xFFFFFFFB}}) {
        set_gpr32(context, reg::a2, c.in);
        four_player_view_mask_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::a2), c.out) << std::hex << c.in;
        four_player_view_mask_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::a2), c.out) << "twice " << std::hex << c.in;
    }
    struct BitCase { uint32_t view, bit; };
    uint32_t sp = ozarur::arg_u32(context, reg::sp);
    for (BitCase c : std::vector<BitCase>{{0, 0x100}, {1, 0x200}, {2, 0x20000}, {3, 0x800}, {6, 0x400}, {0x102, 0x20000}}) {
        set_gpr32(context, reg::a0, c.view);
        four_player_view_bit_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::v0), c.bit) << c.view;
        game_word(rdram, sp + 0x118) = c.view;
        players4_view_bit(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t7), c.bit) << c.view;
    }
    for (uint32_t view = 0; view < 4; view++) {
        set_gpr32(context, reg::a2, view);
        players4_sibling_link(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::s0), (view & 1) * 2);
    }
}

TEST_F(RaceNatives, PolygonsOfTheGameViewsShowInTheirPartnerViews) {
    struct Case { uint16_t flags; uint16_t depth; uint32_t t7, out; };
    const uint32_t record = 0x80ACA000;
    for (Case c : std::vector<Case>{{0, 0, 1 << 2, 0x5},
                                    {0, 0, 1 << 3, 0xA},
                                    {0, 0, 1 << 0, 0x1},
                                    {0x2000, 0x3FFF, 1 << 2, 0x5},
                                    {0x2000, 0x4000, 1 << 2, 0x4},
                                    {0x2000, 0xFFFF, 1 << 3, 0xA},
                                    {0x0200, 0x7000, 1 << 3, 0xA}}) {
        game_half(rdram, record + 2) = c.flags;
        game_half(rdram, record + 6) = c.depth;
        set_gpr32(context, reg::fp, record);
        set_gpr32(context, reg::t7, c.t7);
        players4_polygon_visibility(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t7), c.out) << std::hex << c.flags << " " << c.depth << " " << c.t7;
    }
    // The instance flags word that model_instance_add takes as its fifth argument.
    uint32_t flags_word = ozarur::arg_u32(context, reg::sp) + 16;
    for (auto [in, out] : std::vector<std::pair<uint32_t, uint32_t>>{{0x300, 0x20B00}, {0x100, 0x100}, {0x20B00, 0x20B00}}) {
        game_word(rdram, flags_word) = in;
        players4_instance_flags_hook(rdram, &context);
        EXPECT_EQ(game_word(rdram, flags_word), out);
    }
}

TEST_F(RaceNatives, ScissorsSnapToTheScreenEdgesAndAnchorThere) {
    struct Case {
        int32_t x0, y0, x1, y1;
        int16_t scale_y, translation_y;
        int32_t out[4];
        int16_t moved;
        uint32_t anchor_mode;  // 0: no anchor
    };
    const uint32_t viewport = 0x80200000;
    const uint32_t command = 0x80210000;
    for (const Case& c : std::vector<Case>{
             {12, 20, 150, 200, 400, 480, {0, 20, 150, 200}, 480, 0x02000000},  // left edge
             {13, 20, 150, 200, 400, 480, {13, 20, 150, 200}, 480, 0},
             {170, 20, 308, 200, 400, 480, {170, 20, 320, 200}, 480, 0x01002000},  // right edge
             {170, 20, 307, 200, 400, 480, {170, 20, 307, 200}, 480, 0},
             {10, 10, 310, 230, 400, 480, {0, 0, 320, 240}, 480, 0},  // both sides: widened, no anchor
             // Top snapped to 0 and the view's top 5 units below it: moved up by 5 units.
             {13, 10, 150, 200, 400, 420, {13, 0, 150, 200}, 400, 0},
             // 11 units below: left where it is.
             {13, 10, 150, 200, 400, 444, {13, 0, 150, 200}, 444, 0},
             // Bottom snapped to 240 and the view ending 4 units above it: moved down.
             {13, 140, 150, 230, 216, 728, {13, 140, 150, 240}, 744, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "," << c.x1 << "," << c.y1 << " t=" << c.translation_y);
        game_half(rdram, viewport + 2) = uint16_t(c.scale_y);
        game_half(rdram, viewport + 10) = uint16_t(c.translation_y);
        set_gpr32(context, reg::s1, viewport);
        set_gpr32(context, reg::t2, uint32_t(c.x0));
        set_gpr32(context, reg::t3, uint32_t(c.y0));
        set_gpr32(context, reg::t4, uint32_t(c.x1));
        set_gpr32(context, reg::t5, uint32_t(c.y1));
        players4_scissor(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t2), uint32_t(c.out[0]));
        EXPECT_EQ(ozarur::arg_u32(context, reg::t3), uint32_t(c.out[1]));
        EXPECT_EQ(ozarur::arg_u32(context, reg::t4), uint32_t(c.out[2]));
        EXPECT_EQ(ozarur::arg_u32(context, reg::t5), uint32_t(c.out[3]));
        EXPECT_EQ(int16_t(game_half(rdram, viewport + 10)), c.moved);

        uint32_t w0 = 0xED000000 | (uint32_t(c.out[0] * 4) << 12) | uint32_t(c.out[1] * 4);
        uint32_t w1 = (uint32_t(c.out[2] * 4) << 12) | uint32_t(c.out[3] * 4);
        game_word(rdram, command) = w0;
        game_word(rdram, command + 4) = w1;
        set_gpr32(context, reg::a1, command);
        players4_scissor_command(rdram, &context);
        if (c.anchor_mode == 0) {
            EXPECT_EQ(game_word(rdram, command), w0);
            continue;
        }
        ASSERT_EQ(game_word(rdram, command), 0xDE000000u);
        uint32_t fragment = game_word(rdram, command + 4);
        EXPECT_GE(fragment, 0x80CF0000u);
        EXPECT_LE(fragment + 32, 0x80D00000u);
        bool right = c.anchor_mode & 0x01000000 && c.out[2] == 320;
        EXPECT_EQ(game_word(rdram, fragment), 0xE0525464u);
        EXPECT_EQ(game_word(rdram, fragment + 4), 0x10000064u);
        EXPECT_EQ(game_word(rdram, fragment + 8), 0x64000005u);
        EXPECT_EQ(game_word(rdram, fragment + 12), c.anchor_mode);
        EXPECT_EQ(game_word(rdram, fragment + 16), (uint32_t(c.out[0] * 4) << 16) | uint32_t(c.out[1] * 4));
        EXPECT_EQ(game_word(rdram, fragment + 20),
                  ((uint32_t(c.out[2] * 4) << 16) | uint32_t(c.out[3] * 4)) - (right ? 0x05000000u : 0));
        EXPECT_EQ(game_word(rdram, fragment + 24), 0xDF000000u);
        // The anchor is used once.
        game_word(rdram, command) = w0;
        players4_scissor_command(rdram, &context);
        EXPECT_EQ(game_word(rdram, command), w0);
    }
}

TEST_F(RaceNatives, AnchorFragmentsWrapAroundTheirRing) {
    const uint32_t command = 0x80210000;
    uint32_t first = 0;
    for (int i = 0; i <= 0x10000 / 32; i++) {
        set_gpr32(context, reg::t2, 5);
        set_gpr32(context, reg::t3, 20);
        set_gpr32(context, reg::t4, 150);
        set_gpr32(context, reg::t5, 200);
        set_gpr32(context, reg::s1, 0x80200000);
        players4_scissor(rdram, &context);
        set_gpr32(context, reg::a1, command);
        players4_scissor_command(rdram, &context);
        uint32_t fragment = game_word(rdram, command + 4);
        if (i == 0) first = fragment;
        if (i == 0x10000 / 32) EXPECT_EQ(fragment, first);
        else EXPECT_EQ(fragment, 0x80CF0000u + 32u * uint32_t(i));
    }
}

// A race's view table as the game's own two-view set-up leaves it.
void set_up_split_views(uint8_t* rdram, uint32_t views, float tangent) {
    game_byte(rdram, 0x800E7D39) = uint8_t(views);
    game_byte(rdram, 0x800E7D51) = 1;
    for (uint32_t view = 0; view < 2; view++) {
        uint32_t record = 0x802401F0 + 84 * view;
        game_word(rdram, record) = view == 0 ? 0x800CA2D8 : 0x800CA2E8;
        game_float(rdram, record + 0x14) = tangent;
        game_float(rdram, record + 0x34) = 2.5f;
    }
    for (uint32_t i = 0; i < 4; i++) game_word(rdram, 0x800CA2E8 + 4 * i) = 0x01E00000 + i;
}

struct ViewNumbers {
    float width, height, cx, cy;
    int16_t rect[4];
    uint32_t rect_address;
};

void expect_view(uint8_t* rdram, uint32_t view, const ViewNumbers& want, float tan_x, float tan_y) {
    SCOPED_TRACE(testing::Message() << "view " << view);
    uint32_t record = 0x802401F0 + 84 * view;
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x24), want.width);
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x28), want.height);
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x2C), want.cx);
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x30), want.cy);
    EXPECT_EQ(game_word(rdram, record + 4), want.rect_address);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(int16_t(game_half(rdram, want.rect_address + 2 * i)), want.rect[i]) << "corner " << i;
    }
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x14), tan_x);
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x18), tan_y);
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x0C), 2.0f * std::atan(tan_x));
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x10), 2.0f * std::atan(tan_y));
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x1C), 0.5f / tan_x);
    EXPECT_FLOAT_EQ(game_float(rdram, record + 0x20), 0.5f / tan_y);
}

TEST_F(RaceNatives, FourViewsAreLaidOutInQuarters) {
    const float t = 0.8f;
    set_up_split_views(rdram, 4, t);
    game_half(rdram, 0x80023058) = 12;  // margins
    game_half(rdram, 0x8002305A) = 10;
    set_gpr32(context, reg::a0, 4);
    view_layout_begin_hook(rdram, &context);
    view_layout_extend_hook(rdram, &context);

    const float tan_y = t * 0.75f;
    const float tan_x = 160.0f * tan_y / 120.0f;
    expect_view(rdram, 0, {160, 120, 80, 50, {12, 10, 159, 119}, 0x8010C018}, tan_x, tan_y);
    expect_view(rdram, 1, {160, 120, 240, 60, {161, 10, 308, 119}, 0x8010C028}, tan_x, tan_y);
    expect_view(rdram, 2, {160, 120, 80, 180, {12, 121, 159, 230}, 0x8024F030}, tan_x, tan_y);
    expect_view(rdram, 3, {160, 120, 240, 180, {161, 121, 308, 230}, 0x8024F038}, tan_x, tan_y);
    for (uint32_t view : {2u, 3u}) {
        uint32_t viewport = 0x8024EFF0 + 16 * view;
        EXPECT_EQ(game_word(rdram, 0x802401F0 + 84 * view), viewport);
        EXPECT_EQ(game_word(rdram, viewport + 12), 0x01E00003u);  // a copy of the lower half's record
        EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 84 * view + 0x34), 2.5f);  // the rest copied from view 1
    }

    // Later set-ups of the same race lay the views out again, keeping the first tangent; a view
    // with its own projection keeps its field of view.
    game_float(rdram, 0x802401F0 + 0x14) = 5.0f;
    game_float(rdram, 0x802401F0 + 84 + 0x24) = 1.0f;
    game_word(rdram, 0x802401F0 + 84 * 3 + 8) = 1;
    game_float(rdram, 0x802401F0 + 84 * 3 + 0x14) = 9.0f;
    set_gpr32(context, reg::a0, 0);
    view_layout_begin_hook(rdram, &context);
    view_layout_extend_hook(rdram, &context);
    EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 0x14), tan_x);
    EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 84 + 0x24), 160.0f);
    EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 84 * 3 + 0x14), 9.0f);
    EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 84 * 3 + 0x2C), 240.0f);

    // Another view count: the game's own views stand.
    game_byte(rdram, 0x800E7D39) = 2;
    game_float(rdram, 0x802401F0 + 84 + 0x24) = 1.0f;
    view_layout_extend_hook(rdram, &context);
    EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 84 + 0x24), 1.0f);
}

TEST_F(RaceNatives, TwoViewsSideBySideFollowThePictureShape) {
    const float t = 1.0f;
    struct Case { vessik::race::PictureShape shape; int32_t w, h; float half; };
    for (const Case& c : std::vector<Case>{{vessik::race::PictureShape::original, 0, 0, 160.0f},
                                           {vessik::race::PictureShape::wide_16_9, 0, 0, 160.0f * (16.0f / 9.0f) / (4.0f / 3.0f)},
                                           {vessik::race::PictureShape::fill, 2560, 1080, 120.0f * 2560.0f / 1080.0f},
                                           {vessik::race::PictureShape::fill, 1024, 1024, 160.0f}}) {
        vessik::race::reset_game_natives();
        set_up_split_views(rdram, 2, t);
        vessik::race::set_split_screen(vessik::race::SplitScreen::side_by_side);
        vessik::race::set_picture_shape(c.shape, c.w, c.h);
        set_gpr32(context, reg::a0, 2);
        view_layout_begin_hook(rdram, &context);
        view_layout_extend_hook(rdram, &context);
        const float tan_y = t * 0.75f;
        const float tan_x = c.half * tan_y / 240.0f;
        expect_view(rdram, 0, {c.half, 240, 160.0f - c.half / 2.0f, 120, {0, 0, 159, 240}, 0x8010C018}, tan_x, tan_y);
        expect_view(rdram, 1, {c.half, 240, 160.0f + c.half / 2.0f, 120, {161, 0, 320, 240}, 0x8010C028}, tan_x, tan_y);
    }
    // Top and bottom: the game's views stand.
    vessik::race::reset_game_natives();
    vessik::race::set_split_screen(vessik::race::SplitScreen::top_bottom);
    set_up_split_views(rdram, 2, t);
    game_float(rdram, 0x802401F0 + 0x24) = 320.0f;
    set_gpr32(context, reg::a0, 2);
    view_layout_begin_hook(rdram, &context);
    view_layout_extend_hook(rdram, &context);
    EXPECT_FLOAT_EQ(game_float(rdram, 0x802401F0 + 0x24), 320.0f);
}

TEST_F(RaceNatives, ViewSetUpAppliesTheTestSwitchesAndCapsThePlayerCount) {
    game_half(rdram, 0x8010C3E2) = 3;
    game_word(rdram, 0x802406B0) = 0x1234ABCD;
    for (uint32_t seat = 0; seat < 4; seat++) game_byte(rdram, 0x800C2140 + 40 * seat + 0x20) = 7;
    view_layout_begin_hook(rdram, &context);
    EXPECT_EQ(game_half(rdram, 0x8024F000), 2);
    EXPECT_EQ(game_word(rdram, 0x802406B4), 0x1234ABCDu);
    EXPECT_EQ(game_byte(rdram, 0x800C2140 + 0x20), 7);  // no switch set: nothing else changes
    EXPECT_EQ(game_byte(rdram, 0x800D5771), 0);

    vessik::race::reset_game_natives();
    setenv("VESSIK_TEST_MANUAL", "10", 1);
    setenv("VESSIK_TEST_DEATHS", "2", 1);
    setenv("VESSIK_TEST_CHECKPOINTS", "7", 1);
    game_half(rdram, 0x8010C3E2) = 1;
    view_layout_begin_hook(rdram, &context);
    EXPECT_EQ(game_half(rdram, 0x8024F000), 1);
    EXPECT_EQ(game_byte(rdram, 0x800C2140 + 0x20), 0);
    EXPECT_EQ(game_byte(rdram, 0x800C2168 + 0x20), 1);
    EXPECT_EQ(game_byte(rdram, 0x800C2190 + 0x20), 7);
    EXPECT_EQ(game_byte(rdram, 0x800D5771), 2);
    EXPECT_EQ(game_byte(rdram, 0x800D5779), 2);
    // Manual and deaths were read once; checkpoints is read on every call.
    setenv("VESSIK_TEST_DEATHS", "1", 1);
    setenv("VESSIK_TEST_CHECKPOINTS", "-3", 1);
    view_layout_begin_hook(rdram, &context);
    EXPECT_EQ(game_byte(rdram, 0x800D5771), 2);
    EXPECT_EQ(game_byte(rdram, 0x800D5779), 0);
    unsetenv("VESSIK_TEST_MANUAL");
    unsetenv("VESSIK_TEST_DEATHS");
    unsetenv("VESSIK_TEST_CHECKPOINTS");
}

TEST_F(RaceNatives, SkyFadeCorrectionOfSplitScreens) {
    // Per-layout tables of screen heights, entry b of each at base + 2b.
    const uint32_t layout = 2;
    game_byte(rdram, 0x800D1FA8) = uint8_t(layout);
    game_half(rdram, 0x800CA26C + 2 * layout) = 120;
    game_half(rdram, 0x800CA258 + 2 * layout) = uint16_t(-100);
    game_half(rdram, 0x800CA262 + 2 * layout) = 60;
    game_half(rdram, 0x800CA24E + 2 * layout) = 1000;
    const int32_t correction = 240 - int32_t(2100 * 0.512) - 120 + int32_t(1000 * 0.512);
    struct Case { int16_t players; uint8_t layout; int32_t a0, out; };
    for (Case c : std::vector<Case>{{2, layout, 10, 10 + correction}, {1, layout, 10, 10}, {4, 5, 10, 10}}) {
        game_half(rdram, 0x8010C3E2) = uint16_t(c.players);
        game_byte(rdram, 0x800D1FA8) = c.layout;
        set_gpr32(context, reg::a0, uint32_t(c.a0));
        players4_sky_fade_hook(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[reg::a0]), c.out) << c.players << " " << int(c.layout);
    }
}

TEST_F(RaceNatives, ZoneRecordsShareOneBlockFromTheHeap) {
    const uint32_t heap_start = 0x81000000;
    std::memset(ozarur::game_pointer(rdram, heap_start), 0xEE, 0x10000);
    ASSERT_TRUE(zarnik::init_heap(rdram, heap_start));
    set_gpr32(context, reg::t8, 0x800D8FC0);
    node_array_hook(rdram, &context);
    uint32_t block = ozarur::arg_u32(context, reg::t8);
    ASSERT_NE(block, 0x800D8FC0u);
    for (uint32_t i = 0; i < 6760; i++) ASSERT_EQ(game_byte(rdram, block + i), 0) << i;

    // The block is the same on later calls and is not cleared again.
    game_word(rdram, block + 52 * 129) = 0x5A5A5A5A;
    for (auto [hook, r] : std::vector<std::pair<ozarur::GameFunction*, int>>{
             {zone_buffer_reset_hook, reg::a2}, {zone_buffer_triggers_hook, reg::s6},
             {object_cell_table_hook, reg::s3}, {node_array_hook, reg::t8}}) {
        set_gpr32(context, r, 0x800D8FC0);
        hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, r), block);
    }
    EXPECT_EQ(game_word(rdram, block + 52 * 129), 0x5A5A5A5Au);
    zarnik::game_heap_free(rdram, ozarur::game_pointer(rdram, block));
}

TEST_F(RaceNatives, WheelModelValues) {
    const uint32_t car = 0x800F5470 + 2076 * 3;
    const uint32_t slot = 0x80300000;
    set_gpr32(context, reg::t2, car);
    set_gpr32(context, reg::a3, slot);
    struct ZCase { uint8_t model; uint32_t wheel; float out; };
    for (ZCase c : std::vector<ZCase>{{18, 2, -5.328125f}, {18, 3, -5.328125f}, {18, 1, 4.5f}, {17, 2, 4.5f}}) {
        game_byte(rdram, car + 0x7EA) = c.model;
        set_gpr32(context, reg::a2, c.wheel);
        context.fpr[4].fl = 4.5f;
        rear_wheel_z_hook(rdram, &context);
        EXPECT_EQ(context.fpr[4].fl, c.out) << int(c.model) << " " << c.wheel;
    }
    struct SpinCase { float clock, last, rate, angle, out; };
    for (SpinCase c : std::vector<SpinCase>{{10.0f, 9.5f, 2.0f, 1.0f, 2.0f},
                                            {10.0f, 9.0f, 50.0f, 1.0f, 1.0f + 2.5132742f},
                                            {10.0f, 9.0f, -50.0f, 1.0f, 1.0f - 2.5132742f}}) {
        game_float(rdram, 0x80117488) = c.clock;
        game_float(rdram, slot + 0x14) = c.last;
        game_float(rdram, slot + 0x04) = c.angle;
        set_gpr32(context, reg::a2, 1);
        game_float(rdram, car + 0x46C + 92) = c.rate;
        game_float(rdram, car + 0x46C) = 1000.0f;  // wheel 0's rate must not be read
        context.fpr[0].fl = 123.0f;
        wheel_spin_clamp_hook(rdram, &context);
        EXPECT_FLOAT_EQ(context.fpr[0].fl, c.out) << c.rate;
    }
}

TEST_F(RaceNatives, SecondPaintRampTurnsGreyWithBothStylesZero) {
    const uint32_t sp = ozarur::arg_u32(context, reg::sp);
    const uint32_t palette = 0x80250000;
    game_word(rdram, sp + 0xA4) = palette;
    struct Case { uint32_t a, b; bool grey; };
    for (Case c : std::vector<Case>{{0x100, 0x200, true}, {1, 0, false}, {0, 1, false}}) {
        for (uint32_t i = 0; i < 256; i++) game_half(rdram, palette + 2 * i) = 0x8001;  // red 0x80
        game_half(rdram, palette + 2 * 40) = 0xF801;                                    // red 0xF8: white
        game_word(rdram, sp + 0xD0) = c.a;  // only the low bytes are the styles
        game_word(rdram, sp + 0xD4) = c.b;
        second_ramp_grey_hook(rdram, &context);
        if (!c.grey) {
            EXPECT_EQ(game_half(rdram, palette + 2 * 33), 0x8001);
            continue;
        }
        EXPECT_EQ(game_half(rdram, palette + 2 * 32), 0x8001);
        EXPECT_EQ(game_half(rdram, palette + 2 * 33), 0xA529);  // v = 160
        EXPECT_EQ(game_half(rdram, palette + 2 * 63), 0xA529);
        EXPECT_EQ(game_half(rdram, palette + 2 * 40), 0xFFFF);
        EXPECT_EQ(game_half(rdram, palette + 2 * 64), 0x8001);
    }
}

TEST_F(RaceNatives, CircuitOptionByteFollowsTheDeathsOption) {
    struct Case { uint32_t mode; uint8_t byte, option, out; };
    for (Case c : std::vector<Case>{{1, 1, 2, 2}, {1, 2, 0, 1}, {1, 0, 2, 0}, {0, 1, 2, 1}}) {
        game_word(rdram, 0x8010C3E8) = c.mode;
        game_byte(rdram, 0x8010BC98) = c.byte;
        game_byte(rdram, 0x800D5771) = c.option;
        GameContext before = context;
        circuit_option_hook(rdram, &context);
        EXPECT_EQ(game_byte(rdram, 0x8010BC98), c.out) << c.mode << " " << int(c.byte) << " " << int(c.option);
        EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    }
}

TEST_F(RaceNatives, CircuitsKeepTheGamesTwentyEightRaces) {
    struct Case { ozarur::GameFunction* hook; int r; int32_t in, out; };
    for (Case c : std::vector<Case>{{circuit_last_race_hook, reg::t9, 26, 26},
                                    {circuit_last_race_hook, reg::t9, 30, 27},
                                    {circuit_races_clamp_hook, reg::v0, 27, 27},
                                    {circuit_races_clamp_hook, reg::v0, 28, 27},
                                    {circuit_races_done_hook, reg::t7, 27, 27},
                                    {circuit_races_done_hook, reg::t7, 31, 28},
                                    {circuit_finished_length_hook, reg::t9, 40, 28},
                                    {circuit_running_length_hook, reg::v0, 5, 5},
                                    {circuit_running_length_hook, reg::v0, 28, 28}}) {
        set_gpr32(context, c.r, uint32_t(c.in));
        c.hook(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[c.r]), c.out) << c.in;
    }
    const uint32_t record = 0x8004B220 + 1124 + 96;
    for (auto [run, pointer, out] : std::vector<std::tuple<int8_t, uint32_t, int32_t>>{
             {3, record, 28}, {31, record, 31}, {31, 0, 28}}) {
        game_byte(rdram, record + 2) = uint8_t(run);
        game_word(rdram, 0x800D3E40) = pointer;
        circuit_length_hook(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[reg::s3]), out);
    }

    // Three or four players use the profile's one-player record when it is current, else the
    // two-player one; one or two players keep the game's choice.
    const uint32_t profile = 0x8004B220 + 1728;
    struct SlotCase { int16_t players; uint32_t current; uint32_t out; };
    for (SlotCase c : std::vector<SlotCase>{{3, profile + 1220, profile + 1220},
                                            {4, 0, profile + 1316},
                                            {2, profile + 1220, profile + 1124 + 96 * 2}}) {
        game_half(rdram, 0x8010C3E2) = uint16_t(c.players);
        game_word(rdram, 0x800D3E40) = c.current;
        for (auto [hook, r] : std::vector<std::pair<ozarur::GameFunction*, int>>{
                 {circuit_slot_hook_a, reg::s7}, {circuit_slot_hook_b, reg::t6}, {circuit_slot_hook_c, reg::t3},
                 {circuit_slot_hook_d, reg::a0}, {circuit_record_players_hook, reg::t8}}) {
            set_gpr32(context, r, profile + 1124 + 96 * uint32_t(c.players));
            hook(rdram, &context);
            EXPECT_EQ(ozarur::arg_u32(context, r), c.out) << c.players << " r" << r;
        }
    }
    // The computer cars' 14-entry table read past its end wraps.
    for (auto [v0, a1, t9, out] : std::vector<std::tuple<int32_t, int32_t, uint32_t, uint32_t>>{
             {7, 6, 0x80200040, 0x80200040}, {7, 7, 0x80200040, 0x80200040 - 28}, {0, 29, 0x80200040, 0x80200040 - 56}}) {
        set_gpr32(context, reg::v0, uint32_t(v0));
        set_gpr32(context, reg::a1, uint32_t(a1));
        set_gpr32(context, reg::t9, t9);
        circuit_track_wrap_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t9), out) << v0 + a1;
    }
}

std::vector<uint32_t> assets_loaded;
void fake_car_assets_load(uint8_t*, GameContext* context) {
    assets_loaded.push_back(uint32_t(context->gpr[reg::a0]));
    for (int r : {reg::a0, reg::s0, reg::sp, reg::ra, reg::v0}) context->gpr[r] = 0x1234;
}

TEST_F(RaceNatives, AFinishedCarLeavesAtItsFirstRespawn) {
    zarnik::register_function_at_vram(0x8008C820, fake_car_assets_load);
    const uint32_t slot = 5;
    const uint32_t body = 0x801124A0 + 852 * slot;
    const uint32_t car = 0x800F5470 + 2076 * slot;
    struct Case { int32_t reason; uint32_t slot; uint8_t rule, finished, left; int32_t handled; };
    for (Case c : std::vector<Case>{{2, slot, 1, 1, 0, 1}, {0, slot, 1, 1, 0, 0}, {2, 8, 1, 1, 0, 0},
                                    {2, slot, 0, 1, 0, 0}, {2, slot, 1, 0, 0, 0}, {2, slot, 1, 1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.reason << " " << c.slot << " " << int(c.rule) << int(c.finished) << int(c.left));
        assets_loaded.clear();
        game_byte(rdram, 0x8010BC98) = c.rule;
        game_byte(rdram, body + 0xEA) = c.finished;
        game_byte(rdram, body + 0x343) = c.left;
        game_byte(rdram, car + 0x648) = 9;
        game_byte(rdram, car + 0x71C) = 0;
        set_gpr32(context, reg::a0, uint32_t(c.reason));
        set_gpr32(context, reg::a1, c.slot);
        set_gpr32(context, reg::s0, 0x80001111);
        set_gpr32(context, reg::ra, 0x80002222);
        GameContext before = context;
        EXPECT_EQ(wreck_out_respawn_hook(rdram, &context), c.handled);
        EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0) << "registers";
        if (c.handled) {
            EXPECT_EQ(assets_loaded, std::vector<uint32_t>{slot});
            EXPECT_EQ(game_byte(rdram, body + 0x343), 1);
            EXPECT_EQ(game_byte(rdram, car + 0x648), 0);
            EXPECT_EQ(game_byte(rdram, car + 0x71C), 1);
        } else {
            EXPECT_TRUE(assets_loaded.empty());
            EXPECT_EQ(game_byte(rdram, car + 0x648), 9);
        }
    }
}

TEST_F(RaceNatives, FrameRoutineMemoryAndBorders) {
    game_half(rdram, 0x80023058) = 12;
    game_half(rdram, 0x8002305A) = 10;
    border_zero_hook(rdram, &context);
    EXPECT_EQ(game_half(rdram, 0x80023058), 0);
    EXPECT_EQ(game_half(rdram, 0x8002305A), 0);
    border_restore_hook(rdram, &context);
    EXPECT_EQ(game_half(rdram, 0x80023058), 12);
    EXPECT_EQ(game_half(rdram, 0x8002305A), 10);

    ASSERT_TRUE(zarnik::init_heap(rdram, 0x81000000));
    uint32_t blocks[2] = {0, 0};
    for (auto [area, block] : std::vector<std::pair<uint32_t, int>>{{0x80250000, 0}, {0x80290000, 1}, {0x80250000, 0}}) {
        game_word(rdram, 0x80022FE0) = area;
        four_player_frame_setup(rdram, &context);
        EXPECT_EQ(game_word(rdram, 0x80022FDC), area + 0x18000);
        if (blocks[block] == 0) blocks[block] = game_word(rdram, 0x80022FE4);
        EXPECT_EQ(game_word(rdram, 0x80022FE4), blocks[block]);
        EXPECT_NE(blocks[block], 0u);
    }
    // Port 0 is always present; the others have no controller here.
    EXPECT_EQ(game_byte(rdram, 0x8010C150), 0);
    for (uint32_t port = 1; port < 4; port++) EXPECT_EQ(game_byte(rdram, 0x8010C150 + port), 0xFF);
}

TEST_F(RaceNatives, PlayerCountsBeyondTwo) {
    struct CountCase { uint32_t state; int16_t players; int16_t out; };
    for (CountCase c : std::vector<CountCase>{{6, 4, 2}, {6, 2, 2}, {5, 4, 4}}) {
        game_word(rdram, 0x8010C0D0) = c.state;
        game_half(rdram, 0x8010C3E2) = uint16_t(c.players);
        game_byte(rdram, 0x800E7D39) = uint8_t(c.players);
        results_player_count_hook(rdram, &context);
        EXPECT_EQ(int16_t(game_half(rdram, 0x8010C3E2)), c.out);
        EXPECT_EQ(game_byte(rdram, 0x800E7D39), uint8_t(c.out));
    }
    // Players 3 and 4 must have finished too; with two players the check always agrees.
    for (uint32_t seat = 0; seat < 4; seat++) game_byte(rdram, 0x800C2140 + 40 * seat) = uint8_t(seat + 1);
    struct FinishCase { int16_t players; uint8_t third, fourth; uint32_t out; };
    for (FinishCase c : std::vector<FinishCase>{{2, 0, 0, 1}, {3, 1, 0, 1}, {4, 1, 0, 0}, {4, 1, 1, 1}, {3, 0, 1, 0}}) {
        game_half(rdram, 0x8010C3E2) = uint16_t(c.players);
        game_byte(rdram, 0x801124A0 + 852 * 3 + 0xEA) = c.third;
        game_byte(rdram, 0x801124A0 + 852 * 4 + 0xEA) = c.fourth;
        set_gpr32(context, reg::v0, 77);
        four_player_finish_check(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::v0), c.out) << c.players << int(c.third) << int(c.fourth);
    }
    // Finish panels are rebuilt when there are none or the shown bytes of players 3 and 4 changed.
    game_byte(rdram, 0x80240810) = 1;
    struct PanelCase { uint32_t list; uint8_t shown3, shown4; int32_t changed; };
    for (PanelCase c : std::vector<PanelCase>{{0x80300000, 0, 0, 1}, {0x80300000, 0, 0, 0}, {0, 0, 0, 1},
                                              {0x80300000, 1, 0, 1}, {0x80300000, 1, 0, 0}}) {
        game_byte(rdram, 0x800BF444) = 7;
        game_byte(rdram, 0x80240812) = c.shown3;
        game_byte(rdram, 0x80240813) = c.shown4;
        set_gpr32(context, reg::t4, c.list);
        EXPECT_EQ(finish_panels_changed_hook(rdram, &context), c.changed);
        EXPECT_EQ(game_byte(rdram, 0x800BF444), c.changed ? 0 : 7);
    }
}

TEST_F(RaceNatives, TriggersStepTheCarAndTrackSelects) {
    struct Case { uint32_t player, word, out; bool marked; };
    for (Case c : std::vector<Case>{{0, 0x0020, 0x0220, true}, {1, 0x0010, 0x0110, true}, {0, 0x0030, 0x0030, false},
                                    {0, 0x2020, 0x2020, false}, {0, 0x0420, 0x0420, false}, {2, 0x0020, 0x0020, false}}) {
        SCOPED_TRACE(testing::Message() << c.player << " " << std::hex << c.word);
        set_gpr32(context, reg::s7, c.player);
        set_gpr32(context, reg::v0, c.word);
        game_filter_trigger_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::v0), c.out);
        set_gpr32(context, reg::t9, 0);
        game_filter_focus_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t9), c.marked ? 1u : 0u);
        set_gpr32(context, reg::t7, 5);
        game_filter_row_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t7), c.marked ? 0u : 5u);
        set_gpr32(context, reg::t7, 5);  // the row hook has cleared the mark
        game_filter_row_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t7), 5u);
    }

    // Track select: L moves to the track row (id 0) and back on the next frame.
    const std::vector<int32_t> ids = {3, 1, 0, 5};
    for (uint32_t k = 0; k < ids.size(); k++) game_word(rdram, 0x803D05D8 + 4 * k) = uint32_t(ids[k]);
    game_word(rdram, 0x803D05CC) = uint32_t(ids.size());
    game_word(rdram, 0x803D05BC) = 3;
    set_gpr32(context, reg::v0, 0x0020);
    track_row_trigger_hook(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::v0), 0x0220u);
    EXPECT_EQ(game_word(rdram, 0x803D05BC), 2u);
    set_gpr32(context, reg::v0, 0x0400);
    track_row_trigger_hook(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::v0), 0x0400u);
    EXPECT_EQ(game_word(rdram, 0x803D05BC), 3u);
    // The saved row is limited to the rows listed when it comes back.
    set_gpr32(context, reg::v0, 0x0010);
    track_row_trigger_hook(rdram, &context);
    game_word(rdram, 0x803D05CC) = 2;
    track_row_restore_hook(rdram, &context);
    EXPECT_EQ(game_word(rdram, 0x803D05BC), 1u);

    // Car 21's paint rows can be changed.
    game_byte(rdram, 0x803CB362) = 21;
    game_word(rdram, 0x803CB3B0) = 3;
    for (uint32_t i = 0; i < 3; i++) game_word(rdram, 0x803CB3B8 + 4 * i) = i * 1;  // kinds 0, 1, 2
    struct PaintCase { uint8_t car; int32_t cursor; uint8_t out; };
    for (PaintCase c : std::vector<PaintCase>{{21, 2, 1}, {21, 1, 0}, {20, 2, 0}, {21, 5, 0}}) {
        game_byte(rdram, 0x803CB362) = c.car;
        game_word(rdram, 0x803C6990) = uint32_t(c.cursor);
        game_byte(rdram, 0x803CB3AC) = 0;
        set_gpr32(context, reg::s7, 0);
        car21_paint_rows_hook(rdram, &context);
        EXPECT_EQ(game_byte(rdram, 0x803CB3AC), c.out) << int(c.car) << " " << c.cursor;
    }
}

} // namespace
