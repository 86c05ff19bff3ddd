// Screen object slots, framed boxes, the second player's join, controller and unlock flags, the
// race options copied into the race globals, and the options screen drawn and stepped with the
// text routines and the screens' objects faked.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "gamecode/main_c/front_end_screens.hpp"
#include "gamecode/main_c/save_data.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace ss = gamecode::screen_slots;
namespace fe = gamecode::front_end;
namespace ro = gamecode::race_options;

namespace {

constexpr uint32_t object_release = 0x8005FED8, object_create_b = 0x80060418, object_create = 0x80060104;
constexpr uint32_t object_list_create = 0x800604FC, sound_effect_play = 0x80064908;
constexpr uint32_t player_update_a = 0x80080524, player_update_b = 0x80076854, player_update_c = 0x800806A4,
                   player_update_d = 0x80076694;
constexpr uint32_t text_style_set = 0x800737E4, text_measure = 0x800732AC, text_draw = 0x800734E0;
constexpr uint32_t pak_manager = 0x80098D14, front_end_helper = 0x803AA8C4, preview_setup = 0x803AADA0,
                   preview_step = 0x803AA92C;

class FrontEndScreensTest : public GameCodeTest {};

TEST_F(FrontEndScreensTest, SlotReleaseSparesKeptSlotsUnlessAskedAndSkipsFreeOnes) {
    FakeRoutine& release = fakes.at(object_release);
    mem.record(ss::address(0)).u8(ss::in_use, 1).u8(ss::keep, 1).words(ss::objects, {0x80F10000, 0, 0x80F10040, 0, 0});
    mem.record(ss::address(1)).u8(ss::in_use, 1);
    mem.record(ss::address(2)).words(ss::objects, {0x80F10080, 0, 0, 0, 0});   // not in use
    mem.record(ss::address(19)).u8(ss::in_use, 1).words(ss::objects, {0, 0, 0, 0, 0x80F100C0});

    run(screen_slots_release_80093A84, 0x100u);   // only the low byte asks
    ASSERT_EQ(release.count(), 1u);
    EXPECT_EQ(release.last().a(0), 0x80F100C0u);
    EXPECT_EQ(mem.u8(ss::address(0)), 1u);
    EXPECT_EQ(mem.u8(ss::address(1)), 0u) << "a slot with no objects is only marked free";
    EXPECT_EQ(mem.u8(ss::address(19)), 0u);
    EXPECT_EQ(mem.u32(ss::address(19) + ss::objects + 16), 0u);

    run(screen_slots_release_80093A84, 1u);
    ASSERT_EQ(release.count(), 3u);
    EXPECT_EQ(release.call(1).a(0), 0x80F10000u);
    EXPECT_EQ(release.call(2).a(0), 0x80F10040u);
    EXPECT_EQ(mem.words(ss::address(0) + ss::objects, 5), std::vector<uint32_t>(5, 0));
    EXPECT_EQ(mem.u8(ss::address(0) + ss::keep), 1u) << "the keep byte stays";
    EXPECT_EQ(mem.u32(ss::address(2) + ss::objects), 0x80F10080u) << "slots not in use are not touched";
}

struct Rect {
    int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << r.x << ',' << r.y << ' ' << r.w << 'x' << r.h; }

class FramedBoxTest : public FrontEndScreensTest {
protected:
    // object_create_b hands out fresh descriptors until `pool` runs out (0 after).
    void fake_objects(int32_t pool) {
        fakes.at(object_create_b).does([this, pool](uint8_t*, GameContext* ctx) mutable {
            ozarur::set_gpr32(*ctx, reg::v0, pool-- > 0 ? mem.alloc(64) : 0);
        });
        fakes.at(object_create);
    }
    void create(std::array<int32_t, 4> corners, uint32_t alpha, uint32_t id) {
        call(hud_frame_box_create_80093B38)
            .args(corners[0], corners[1], corners[2], corners[3], alpha | 0x300, 0xAAAA0001u, 0xBBBB0002u, id)
            .run();
    }
    Rect rect(uint32_t d) { return {mem.s16(d + 0x0E), mem.s16(d + 0x10), mem.s16(d + 0x14), mem.s16(d + 0x16)}; }
};

TEST_F(FramedBoxTest, CornersInAnyOrderMakeOneGreyFrameAroundADarkFill) {
    for (auto corners : {std::array<int32_t, 4>{10, 20, 50, 40}, {50, 40, 10, 20}, {10, 40, 50, 20}}) {
        mem.put_u8(ss::address(0), 1);   // slot 0 taken: the box goes into slot 1
        mem.put_u8(ss::address(1), 0);
        fakes.restore();
        fake_objects(5);
        create(corners, 0x80, 7);
        const uint32_t entry = ss::address(1);
        EXPECT_EQ(mem.bytes(entry, 10), (std::vector<uint8_t>{1, 7, 0, 0, 0, 0x80, 140, 140, 140, 0x80}));
        const std::vector<Rect> expected = {{10, 20, 40, 1}, {10, 21, 1, 18}, {11, 21, 38, 18}, {49, 21, 1, 18}, {10, 39, 40, 1}};
        const FakeRoutine& apply = fakes.at(object_create);
        ASSERT_EQ(apply.count(), 5u);
        for (uint32_t k = 0; k < 5; ++k) {
            const uint32_t d = mem.u32(entry + ss::objects + 4 * k);
            EXPECT_EQ(apply.call(k).a(0), d) << "applied top to bottom";
            EXPECT_EQ(rect(d), expected[k]) << "part " << k;
            EXPECT_EQ(mem.u32(d + 4), entry + (k == 2 ? 2 : 6)) << "part " << k;
            EXPECT_EQ(mem.u8(d + 0x18), 0x80u);
            EXPECT_EQ(mem.u32(d + 0x28), 0xAAAA0001u);
            EXPECT_EQ(mem.u32(d + 0x2C), 0xBBBB0002u);
        }
        EXPECT_EQ(fakes.at(object_create_b).last().a(1), 10u);
        EXPECT_EQ(fakes.at(object_create_b).last().a(2), 20u);
    }
}

TEST_F(FramedBoxTest, NarrowBoxesFullTablesAndAFullObjectPool) {
    // Two pixels wide: a fill of width 0, the frame still drawn.
    fake_objects(5);
    create({5, 5, 7, 15}, 0xFF, 0);
    EXPECT_EQ(rect(mem.u32(ss::address(0) + ss::objects + 8)), (Rect{6, 6, 0, 8}));
    EXPECT_EQ(rect(mem.u32(ss::address(0) + ss::objects + 12)), (Rect{6, 6, 1, 8}));

    // The pool runs out at the third part: the rest get no object and nothing is written for them.
    mem.put_u8(ss::address(0), 0);
    fakes.restore();
    fake_objects(2);
    create({0, 0, 30, 30}, 0x40, 0);
    EXPECT_EQ(fakes.at(object_create).count(), 2u);
    EXPECT_EQ(mem.words(ss::address(0) + ss::objects + 8, 3), std::vector<uint32_t>(3, 0));

    // The 21st box is not made and leaves the table as it was.
    for (uint32_t s = 0; s < ss::count; ++s) {
        mem.put_u8(ss::address(s), 1);
    }
    const std::vector<uint8_t> table = mem.bytes(ss::table, ss::size * ss::count);
    fakes.restore();
    fake_objects(5);
    create({0, 0, 30, 30}, 0x40, 3);
    EXPECT_EQ(fakes.at(object_create_b).count(), 0u);
    EXPECT_EQ(mem.bytes(ss::table, ss::size * ss::count), table);
}

TEST_F(FrontEndScreensTest, SecondPlayerJoinsWithStartOnAnotherController) {
    const uint32_t slot1 = fe::player_slots + fe::player_slot_size;
    struct Case {
        const char* what;
        uint8_t first_controller, second_controller;
        std::vector<uint32_t> start_on;
        int32_t joins;   // -1 none
    };
    const std::vector<Case> cases = {
        {"START on slot 0's own controller", 2, 5, {2}, -1},
        {"controllers 0 and 3 in one frame", 2, 5, {0, 3}, 0},
        {"controller 3", 0, 5, {3}, 3},
        {"slot 1 already has a controller", 0, 1, {3}, -1},
    };
    for (const Case& c : cases) {
        fakes.restore();
        for (uint32_t r : {player_update_a, player_update_b, player_update_c, player_update_d, sound_effect_play}) {
            fakes.at(r);
        }
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_u16(fe::pressed + 2 * k, uint16_t(0x0020 + k));
            mem.put_u16(fe::held + 2 * k, uint16_t(0x0300 + k));
            mem.put_u16(fe::repeated + 2 * k, uint16_t(0x0400 + k));
            mem.put_bytes(fe::byte_pairs_a + 2 * k, {uint8_t(0x10 + k), uint8_t(0x20 + k)});
            mem.put_bytes(fe::byte_pairs_b + 2 * k, {uint8_t(0x30 + k), uint8_t(0x40 + k)});
            mem.put_u8(fe::controller_flags + k, 0);
        }
        for (uint32_t k : c.start_on) {
            mem.put_u16(fe::pressed + 2 * k, uint16_t(0x1000 | mem.u16(fe::pressed + 2 * k)));
        }
        mem.put_u8(fe::player_slots + 1, c.first_controller);
        mem.record(slot1).u8(0, 3).u8(1, c.second_controller).words(4, {0, 0});
        mem.put_u16(fe::slot_count, 1);
        run(second_player_join_80093E08);
        if (c.joins < 0) {
            EXPECT_EQ(mem.u8(slot1 + 1), c.second_controller) << c.what;
            EXPECT_TRUE(fakes.sequence().empty()) << c.what;
            EXPECT_EQ(mem.u16(fe::slot_count), 1u) << c.what;
            continue;
        }
        const uint32_t j = uint32_t(c.joins);
        EXPECT_EQ(mem.u8(fe::joined_controller), j) << c.what;
        EXPECT_EQ(mem.u8(slot1 + 1), j) << c.what;
        EXPECT_EQ(mem.u16(slot1 + 2), mem.u16(fe::pressed + 2 * j));
        EXPECT_EQ(mem.u16(slot1 + 4), 0x0300u + j);
        EXPECT_EQ(mem.u16(slot1 + 6), 0x0400u + j);
        EXPECT_EQ(mem.bytes(slot1 + 8, 4), (std::vector<uint8_t>{uint8_t(0x10 + j), uint8_t(0x20 + j), uint8_t(0x30 + j),
                                                                 uint8_t(0x40 + j)}));
        EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{player_update_a, player_update_b, player_update_c,
                                                          player_update_d, sound_effect_play}));
        const uint32_t car = fe::race_cars + fe::race_car_size * 3;
        EXPECT_EQ(fakes.at(player_update_a).last().a(0), car);
        EXPECT_EQ(fakes.at(player_update_a).last().a(1), slot1);
        EXPECT_EQ(fakes.at(player_update_c).last().a(0), car);
        EXPECT_EQ(fakes.at(player_update_d).last().a(0), slot1);
        EXPECT_EQ(fakes.at(player_update_d).last().a(1), car);
        EXPECT_EQ(fakes.at(sound_effect_play).last().a(0), 63u);
        EXPECT_EQ(mem.u16(fe::slot_count), 2u);
        EXPECT_EQ(mem.u16(fe::view_count), 2u);
        EXPECT_EQ(mem.bytes(fe::controller_flags, 4), (std::vector<uint8_t>{uint8_t(j == 0), 0, 0, uint8_t(j == 3)}));
    }
}

TEST_F(FrontEndScreensTest, ControllerFlagsAndTheZeroValue) {
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>> cases = {
        {-1, {7, 7, 7, 7}}, {2, {0, 0, 7, 0}}, {3, {0, 0, 0, 7}}, {4, {0, 0, 0, 0}}};
    for (const auto& [controller, flags] : cases) {
        mem.put_u32(fe::controller_flags, 0);
        run(controller_flag_set_80093DC0, controller, 0x107u);
        EXPECT_EQ(mem.bytes(fe::controller_flags, 4), flags) << controller;
    }
    EXPECT_EQ(run(menu_value_zero_80094A38).v0(), 0u);
}

TEST_F(FrontEndScreensTest, UnlockFlagsFromMemoryAndEveryProfileInUseOrNot) {
    using gamecode::save_data::profile;
    auto refresh = [&] {
        run(unlock_flags_refresh_80094F1C);
        return std::pair<uint32_t, uint32_t>{mem.u8(fe::unlock_flag_a), mem.u8(fe::unlock_flag_b)};
    };
    EXPECT_EQ(refresh(), (std::pair<uint32_t, uint32_t>{0, 0}));
    mem.put_u16(0x800C20DA, 1);
    EXPECT_EQ(refresh().first, 1u);
    mem.put_u16(0x800C20DA, 0);
    mem.put_u16(profile(3, 4) + 0x4B8, 2);   // the last profile, not in use
    EXPECT_EQ(refresh().first, 1u);

    // Every group k of 0..8 has one non-zero halfword somewhere: in memory, or in a profile.
    for (uint32_t k = 0; k < 9; ++k) {
        const uint32_t at = k % 3 == 0   ? fe::progress_records + 32 * k
                            : k % 3 == 1 ? profile(2, 1) + fe::profile_records_b + 32 * k
                                         : profile(0, 0) + fe::profile_records + 32 * k;
        mem.put_u16(k == 8 ? fe::progress_records_b + 32 * k : at, 1);
    }
    EXPECT_EQ(refresh().second, 1u);
    mem.put_u16(profile(2, 1) + fe::profile_records_b + 32 * 4, 0);
    EXPECT_EQ(refresh().second, 0u) << "group 4 has nothing";
}

// --- Race options --------------------------------------------------------------------------

struct Globals {
    uint32_t laps, opponents, reversed, mirrored, fog, drift, difficulty, option_11, wreck, option_25;
    bool operator==(const Globals&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Globals& g) {
    return os << "laps " << g.laps << " opponents " << g.opponents << " reversed " << g.reversed << " mirrored "
              << g.mirrored << " fog " << g.fog << " drift " << g.drift << " difficulty " << g.difficulty << " o11 "
              << g.option_11 << " wreck " << g.wreck << " o25 " << g.option_25;
}

class RaceOptionsTest : public FrontEndScreensTest {
protected:
    void SetUp() override {
        FrontEndScreensTest::SetUp();
        for (uint32_t k = 0; k < ro::option_count; ++k) {
            mem.put_u8(ro::option(k), uint8_t(k < 10 ? 40 + k : 1));
        }
        mem.put_u8(ro::option(0), 5);
        mem.put_u8(ro::option(1), 4);
        mem.put_u8(ro::option(10), 3);
        mem.put_u8(ro::option(11), 6);
        mem.put_u8(ro::option(14), 9);
        mem.put_u8(ro::option(15), 8);
        mem.put_u8(ro::option(17), 2);
        // Circuit race 2 and the current circuit record.
        mem.put_u8(ro::circuit_race, 2);
        mem.put_bytes(ro::circuit_settings + 8, {0, 0b10, 0x21, 0x22});
        const uint32_t record = mem.alloc(8);
        mem.put_u8(record + 1, 0b101010);
        mem.put_u32(ro::circuit_record, record);
        mem.put_u32(ro::screen_word, 18);
        mem.put_u8(ro::track_number, 3);
    }
    Globals apply() {
        run(race_options_apply_80094698);
        return {mem.u16(0x8010C0E2), mem.u16(0x800D3E90), mem.u8(0x80119848), mem.u8(0x800D0190),
                mem.u8(0x800D1FA8),  mem.u8(0x8010D388),  mem.u8(0x8010C211), mem.u8(0x800D5798),
                mem.u8(0x8010BC98),  mem.u8(0x8010C17B)};
    }
};

TEST_F(RaceOptionsTest, ApplyTakesOptionsCircuitValuesAndTrackRules) {
    struct Case {
        const char* what;
        int32_t race_mode, game_mode, screen_word;
        uint8_t track, fixed;
        Globals expected;
    };
    const std::vector<Case> cases = {
        {"options", 0, 1, 0, 3, 0, {5, 4, 1, 1, 9, 8, 3, 6, 2, 1}},
        {"front end on screen 18", 0, 0, 18, 3, 0, {5, 4, 1, 1, 1, 0, 3, 6, 2, 1}},
        // The circuit hook turns the wreck rule's 1 into 2 as option 17 is 2.
        {"circuit race", 1, 1, 0, 3, 0, {3, 7, 0, 1, 0x21, 0x22, 5, 2, 2, 1}},
        {"mode 2", 2, 1, 0, 3, 0, {5, 0, 1, 1, 9, 8, 3, 6, 0, 0}},
        {"mode 3", 3, 1, 0, 3, 0, {5, 0, 1, 1, 9, 8, 3, 6, 0, 0}},
        {"track 10", 0, 1, 0, 10, 0, {5, 4, 1, 1, 1, 0, 3, 6, 2, 1}},
        {"track 29 takes track 11's rules", 0, 1, 0, 29, 0, {5, 4, 0, 0, 9, 8, 3, 6, 2, 1}},
        {"track 11", 0, 1, 0, 11, 0, {5, 4, 0, 0, 9, 8, 3, 6, 2, 1}},
        {"game mode 2", 0, 2, 0, 3, 0, {5, 4, 0, 0, 9, 8, 3, 6, 2, 1}},
        {"front end off screen 18", 0, 0, 17, 3, 0, {5, 4, 0, 0, 9, 8, 3, 6, 2, 1}},
        {"fixed settings", 0, 1, 0, 3, 1, {5, 4, 1, 1, 9, 8, 2, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        mem.put_u32(ro::race_mode, uint32_t(c.race_mode));
        mem.put_u32(ro::game_mode, uint32_t(c.game_mode));
        mem.put_u32(ro::screen_word, uint32_t(c.screen_word));
        mem.put_u8(ro::track_number, c.track);
        mem.put_u8(ro::fixed_settings, c.fixed);
        EXPECT_EQ(apply(), c.expected) << c.what;
        EXPECT_EQ(mem.u8(0x8010C160), 1u) << "O[18]";
        EXPECT_EQ(mem.bytes(0x8010C3E4, 1), std::vector<uint8_t>{42});
        const std::vector<std::pair<uint32_t, uint32_t>> plain = {
            {0x8010C3EE, 43}, {0x8010C3F1, 44}, {0x8010C3F2, 45}, {0x8010C425, 46},
            {0x8010C434, 47}, {0x8010C441, 48}, {0x8010C44A, 49}, {0x800D4160, 1}, {0x8010C452, 1}};
        for (auto [address, value] : plain) {
            EXPECT_EQ(mem.u8(address), value) << c.what << std::hex << " at " << address;
        }
    }
}

class OptionsScreenTest : public RaceOptionsTest {
protected:
    struct Drawn {
        std::string text;
        int32_t x, y;
        uint32_t style;
    };
    std::vector<Drawn> drawn;
    uint32_t style = 0, last_y_word = 0;

    // The measure fake gives 6 a character; text_draw records what it drew and the row's y word.
    void fake_text() {
        drawn.clear();
        fakes.at(text_measure).does([](uint8_t* rdram, GameContext* ctx) {
            ctx->gpr[reg::v0] = 6 * int32_t(GameMemory(rdram).text(uint32_t(ctx->gpr[reg::a0])).size());
        });
        fakes.at(text_style_set).does([this](uint8_t*, GameContext* ctx) { style = uint32_t(ctx->gpr[reg::a0]); });
        fakes.at(text_draw).does([this](uint8_t*, GameContext* ctx) {
            drawn.push_back({mem.text(uint32_t(ctx->gpr[reg::a2])), int32_t(ctx->gpr[reg::a0]),
                             int32_t(ctx->gpr[reg::a1]), style});
            last_y_word = uint32_t(ctx->gpr[reg::s2]);
        });
    }
    // Titles, labels and values named after where they come from, for text sets 0 and 1.
    void write_strings() {
        for (uint32_t l = 0; l < 2; ++l) {
            mem.put_u32(ro::titles + 4 * l, mem.new_text("TITLE" + std::to_string(l)));
        }
        mem.put_text(ro::first_row_label, "CARS");
        // The game's value tables overlap: the first row's values start at the other rows' fourth.
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_u32(ro::row_values + 4 * k, mem.new_text("V" + std::to_string(k)));
        }
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_u32(ro::first_row_values + 4 * k, mem.new_text("F" + std::to_string(k)));
        }
        for (uint32_t k = 0; k <= 8; ++k) {
            mem.put_u32(ro::row_labels + 4 * k, mem.new_text("L" + std::to_string(k)));
        }
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_u32(ro::row9_labels + 4 * k, mem.new_text("N" + std::to_string(k)));
        }
        for (uint32_t k = 0; k < ro::option_count; ++k) {
            mem.put_u8(ro::option(k), 0);
        }
    }
};

TEST_F(OptionsScreenTest, DrawShowsTheTitleAndElevenRowsEndingAt189) {
    write_strings();
    mem.put_u8(0x800BEE88 + 16 * 10 + 2, 22);   // the title font is 22 high
    mem.put_u32(ro::selected_row, 3);
    fake_text();
    EXPECT_EQ(run(options_screen_draw_80094180).v0(), 1u);
    ASSERT_EQ(drawn.size(), 23u);
    EXPECT_EQ(drawn[0].text, "TITLE0");
    EXPECT_EQ(drawn[0].x, 163 - 18);
    EXPECT_EQ(drawn[0].y, 16 + (18 - 22) / 2);
    // Every option is 0: each row shows its first value.
    const std::vector<std::string> labels = {"CARS", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "N0", "N2"};
    for (uint32_t row = 0; row < 11; ++row) {
        const Drawn& label = drawn[1 + 2 * row];
        const Drawn& value = drawn[2 + 2 * row];
        const int32_t y = 57 + 12 * int32_t(row) - (row == 3 ? 1 : 0);
        EXPECT_EQ(label.text, labels[row]) << row;
        EXPECT_EQ(label.x, 156 - 4 - 6 * int32_t(label.text.size())) << row;
        EXPECT_EQ(label.y, y) << row;
        EXPECT_EQ(label.style, row == 3 ? 20u : 1u) << row;
        EXPECT_EQ(value.text, row == 0 ? "F0" : "V0") << row;
        EXPECT_EQ(value.x, 168) << row;
        EXPECT_EQ(value.y, y) << row;
        EXPECT_EQ(value.style, row == 3 ? 9u : 1u) << row;
    }
    EXPECT_EQ(mem.u32(last_y_word), 189u);
    EXPECT_EQ(mem.f32(0x800BEF48), -1.0f);

    // Text set 1: labels step one entry, values two; in a race the column is at 160.
    mem.put_u32(ro::text_set_index, 1);
    mem.put_u32(ro::game_mode, 1);
    fake_text();
    run(options_screen_draw_80094180);
    EXPECT_EQ(drawn[0].text, "TITLE1");
    EXPECT_EQ(drawn[0].x, 160 - 18);
    EXPECT_EQ(drawn[3].text, "L2") << "row 1's label with text set 1";
    EXPECT_EQ(drawn[4].text, "V2") << "row 1's value 0 with text set 1";
    EXPECT_EQ(drawn[4].x, 172);
}

TEST_F(OptionsScreenTest, MeasuringPassStoresValueWidthsAndDrawsNothing) {
    write_strings();
    mem.put_u8(ro::option(24), 1);
    mem.put_u8(ro::measuring, 1);
    fake_text();
    run(options_screen_draw_80094180);
    EXPECT_TRUE(drawn.empty());
    for (uint32_t row = 0; row < 11; ++row) {
        EXPECT_EQ(mem.s16(ro::value_widths + 2 * row), 12) << row;
    }
    EXPECT_EQ(mem.u8(0x800D402C), 9u) << "the value font";
}

class OptionsStepTest : public OptionsScreenTest {
protected:
    void SetUp() override {
        OptionsScreenTest::SetUp();
        write_strings();
        fake_text();
        for (uint32_t r : {object_release, sound_effect_play, pak_manager, front_end_helper, preview_setup, preview_step,
                           0x80093B38u, 0x80093A84u, 0x80093E08u}) {
            fakes.at(r);
        }
        uint32_t lists = 0x80F80000;
        fakes.at(object_list_create).does([lists](uint8_t*, GameContext* ctx) mutable {
            ozarur::set_gpr32(*ctx, reg::v0, lists);
            lists += 0x100;
        });
        mem.put_u8(fe::player_slots + fe::player_slot_size + 1, 1);   // two players already
    }
    void step(uint32_t run_flag, uint16_t pressed = 0, uint16_t repeating = 0) {
        mem.put_u16(ro::buttons_pressed, pressed);
        mem.put_u16(ro::buttons_repeating, repeating);
        run(options_screen_step_80099708, run_flag);
    }
};

TEST_F(OptionsStepTest, BuildsRunsAndLeavesOnceInTheFrontEnd) {
    mem.put_u32(ro::selected_row, 7);
    step(0x100);   // only the low byte counts: leaving, never built
    EXPECT_TRUE(fakes.sequence().empty());

    step(1);
    EXPECT_EQ(mem.u8(ro::built), 1u);
    EXPECT_EQ(mem.u32(ro::selected_row), 0u);
    EXPECT_EQ(fakes.at(preview_setup).last().a(0), 1u);
    EXPECT_EQ(fakes.at(preview_setup).last().a(1), 1u);
    const FakeRoutine& lists = fakes.at(object_list_create);
    ASSERT_EQ(lists.count(), 2u);
    EXPECT_EQ(lists.call(0).a(2), ro::preview_descriptors);
    EXPECT_EQ(lists.call(1).a(2), ro::screen_descriptors);
    EXPECT_EQ(lists.call(1).a(3), 5u);
    EXPECT_EQ(mem.u32(ro::preview_list), 0x80F80000u);
    EXPECT_EQ(mem.u32(ro::screen_list), 0x80F80100u);
    EXPECT_EQ(mem.u8(ro::measuring), 0u);
    EXPECT_EQ(mem.s16(ro::value_widths + 20), 12) << "measured while building";
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(fakes.at(preview_step).count(), 1u);
    EXPECT_EQ(fakes.at(pak_manager).last().a(0), 1u) << "front end: known paks re-checked";
    EXPECT_EQ(fakes.at(0x80093E08).count(), 0u) << "no join with two players";

    step(1);
    EXPECT_EQ(lists.count(), 2u) << "built once";
    EXPECT_EQ(fakes.at(preview_step).count(), 2u);

    step(0);
    EXPECT_EQ(fakes.at(front_end_helper).count(), 1u);
    const FakeRoutine& release = fakes.at(object_release);
    ASSERT_EQ(release.count(), 2u);
    EXPECT_EQ(release.call(0).a(0), 0x80F80000u);
    EXPECT_EQ(release.call(1).a(0), 0x80F80100u);
    EXPECT_EQ(mem.u32(ro::preview_list), 0u);
    EXPECT_EQ(mem.u32(ro::screen_list), 0u);
    EXPECT_EQ(mem.u8(ro::built), 0u);
    const std::size_t calls = fakes.sequence().size();
    step(0);
    EXPECT_EQ(fakes.sequence().size(), calls) << "leaving twice does nothing the second time";
}

TEST_F(OptionsStepTest, InARaceBoxesFrameTheScreenAndChangesApplyAtOnce) {
    mem.put_u32(ro::game_mode, 1);
    mem.put_u32(ro::race_mode, 0);
    mem.put_u8(fe::player_slots + fe::player_slot_size + 1, 5);
    step(1);
    const FakeRoutine& boxes = fakes.at(0x80093B38);
    ASSERT_EQ(boxes.count(), 2u);
    const std::vector<std::vector<uint32_t>> corners = {{42, 50, 278, 193}, {110, 15, 210, 34}};
    for (uint32_t b = 0; b < 2; ++b) {
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(boxes.call(b).a(n), corners[b][n]);
        }
        EXPECT_EQ(boxes.call(b).a(4), 0x80u);
        EXPECT_EQ(boxes.call(b).a(5) | boxes.call(b).a(6) | boxes.call(b).a(7), 0u);
    }
    EXPECT_EQ(fakes.at(preview_setup).count() + fakes.at(preview_step).count(), 0u);
    EXPECT_EQ(fakes.at(pak_manager).last().a(0), 0u);
    EXPECT_EQ(fakes.at(0x80093E08).count(), 1u) << "a second player may join";

    // Right on row 1 switches O[2] and the race sees it in the same frame.
    mem.put_u32(ro::selected_row, 1);
    mem.put_u8(ro::option(2), 0);
    step(1, 0x0100);
    EXPECT_EQ(mem.u8(ro::option(2)), 1u);
    EXPECT_EQ(mem.u8(0x8010C3E4), 1u);

    step(0);
    EXPECT_EQ(fakes.at(0x80093A84).last().a(0), 0u);
    EXPECT_EQ(fakes.at(front_end_helper).count(), 0u);
    EXPECT_EQ(mem.u32(ro::screen_list), 0u);
}

TEST_F(OptionsStepTest, ButtonsMoveTheSelectionSwitchOptionsAndLeave) {
    step(1);
    struct Case {
        const char* what;
        int32_t selected;
        uint16_t pressed, repeating;
        int32_t selected_after;
        uint32_t sound;
    };
    const std::vector<Case> cases = {
        {"up from row 0", 0, 0x0800, 0x0800, 10, 0x3B},
        {"up by repeat", 5, 0, 0x0800, 4, 0x3B},
        {"down from row 10", 10, 0x0400, 0x0400, 0, 0x44},
        {"up wins over down", 5, 0, 0x0C00, 4, 0x3B},
    };
    for (const Case& c : cases) {
        mem.put_u32(ro::selected_row, uint32_t(c.selected));
        step(1, c.pressed, c.repeating);
        EXPECT_EQ(mem.s32(ro::selected_row), c.selected_after) << c.what;
        EXPECT_EQ(fakes.at(sound_effect_play).last().a(0), c.sound) << c.what;
    }

    // Left and right both toggle bit 0: a 2 becomes 3.
    for (auto [row, option, buttons] : std::vector<std::tuple<int32_t, uint32_t, uint16_t>>{{9, 16, 0x0200}, {0, 18, 0x0100}}) {
        mem.put_u32(ro::selected_row, uint32_t(row));
        mem.put_u8(ro::option(option), 2);
        mem.put_u16(ro::value_widths + 2 * uint32_t(row), 0);
        step(1, buttons);
        EXPECT_EQ(mem.u8(ro::option(option)), 3u) << row;
        EXPECT_EQ(fakes.at(sound_effect_play).last().a(0), 0x49u);
        EXPECT_NE(mem.u16(ro::value_widths + 2 * uint32_t(row)), 0u) << "measured again";
    }
    EXPECT_EQ(mem.u8(0x8010C3E4), 0u) << "the front end applies nothing";

    // B and START leave for the screen below, and the rest of the input is still read.
    for (auto [button, sound] : std::vector<std::pair<uint16_t, uint32_t>>{{0x4000, 0x32}, {0x1000, 0x50}}) {
        mem.put_u16(ro::screen_depth, 2);
        mem.put_halves(ro::screen_stack, {4, 9, 11});
        mem.put_u32(ro::selected_row, 2);
        mem.put_u8(ro::option(3), 0);
        step(1, uint16_t(button | 0x0100), 0x0800);
        EXPECT_EQ(fakes.at(sound_effect_play).call(fakes.at(sound_effect_play).count() - 2).a(0), sound);
        EXPECT_EQ(mem.u32(ro::screen_word), 5u);
        EXPECT_EQ(mem.s16(ro::screen_depth), 1);
        EXPECT_EQ(mem.s16(ro::current_screen), 9);
        EXPECT_EQ(mem.s32(ro::selected_row), 2) << "no move while leaving";
        EXPECT_EQ(mem.u8(ro::option(3)), 1u) << "the switch still happens";
    }
}

} // namespace
