// The text script and the small text routines.
#include "gamecode/main_d/text_script.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::text;

class TextScriptTest : public FlowTest {
protected:
    void script(const std::vector<uint8_t>& bytes) {
        mem.put_bytes(text::script, bytes);
        mem.put_u32(script_length, uint32_t(bytes.size()));
        mem.put_u8(script_pending, 1);
    }
};

TEST_F(TextScriptTest, PlaysEveryCommandAndSkipsUnknownBytes) {
    FakeRoutine& reset = fakes.at(routine::text_state_reset);
    FakeRoutine& setting = fakes.at(routine::menu_screen_set);
    FakeRoutine& colour = fakes.at(routine::text_color_set);
    FakeRoutine& span = fakes.at(routine::text_span_draw);
    FakeRoutine& depth_helper = fakes.at(routine::transform_helper_pair);
    mem.put_u16(cursor_x, 7);
    script({0, 3,                          // setting 3
            1, 0xFE,                       // setting b
            2, 0x05,                       // gap
            3, 0x80, 0x00, 0x00, 0x64,     // x stays, y = 100
            0x99,                          // unknown: one byte
            4, 0x42, 0x20, 0x00, 0x00,     // depth 40.0
            5, 1, 2, 3, 4, 5, 6, 7, 8,     // both colours
            6, 2, 'H', 'I'});
    run(text_script_play_800B1E44);

    EXPECT_EQ(reset.count(), 1u);
    EXPECT_EQ(reset.last().a(0), colors);
    EXPECT_EQ(reset.last().gpr(reg::t2), char_gap);
    EXPECT_EQ(setting.last().a(0), 3u);
    EXPECT_EQ(mem.s8(setting_b), -2);
    EXPECT_EQ(mem.s8(char_gap), 5);
    EXPECT_EQ(mem.u16(cursor_x), 7);
    EXPECT_EQ(mem.u16(cursor_y), 100);
    EXPECT_EQ(mem.f32(text::depth), 40.0f);
    EXPECT_EQ(depth_helper.last().a(0), 40u);
    EXPECT_EQ(mem.u32(draw_flags), 1u | 0x20u);
    ASSERT_EQ(colour.count(), 2u);
    EXPECT_EQ(colour.call(1).a(0), 1u);
    EXPECT_EQ(colour.call(1).a(3), 7u);
    EXPECT_EQ(colour.call(1).a(4), 8u);
    ASSERT_EQ(span.count(), 1u);
    EXPECT_EQ(mem.text(span.last().gpr(reg::s0), 2), "HI");
    EXPECT_EQ(span.last().gpr(reg::s7), 2u);

    // Nothing pending: nothing played; the frame-start reset clears the flag.
    mem.put_u8(script_pending, 0);
    run(text_script_play_800B1E44);
    EXPECT_EQ(reset.count(), 1u);
    mem.put_u8(script_pending, 1);
    run(text_script_reset_800B2134);
    EXPECT_EQ(mem.u8(script_pending), 0);
    EXPECT_EQ(reset.count(), 2u);
}

TEST_F(TextScriptTest, TextLengthCountsCharactersOfBothForms) {
    struct Case {
        std::vector<uint8_t> text;
        uint32_t length;
    } cases[] = {
        {{0}, 0}, {{'A', 'B', 'C', 0}, 3}, {{0xFF, 0, 0}, 0}, {{0xFF, 0x41, 0x42, 0, 0}, 1}, {{0xFF, 0, 1, 2, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(text_length_800B1A74, mem.new_bytes(c.text)).v0(), c.length);
    }
}

// A text measures 10 pixels a character; the ellipsis is 3 of them.
TEST_F(TextScriptTest, FittedCopiesCutTheTextAndAddTheEllipsis) {
    fakes.at(routine::text_measure).does([](uint8_t* rdram, GameContext* c) {
        uint32_t t = uint32_t(c->gpr[reg::a0]), n = 0;
        while (ozarur::game_byte(rdram, t + n) != 0) ++n;
        ozarur::set_gpr32(*c, reg::v0, 10 * n);
    });
    fakes.at(routine::text_copy).does([](uint8_t* rdram, GameContext* c) {
        uint32_t to = uint32_t(c->gpr[reg::a0]), from = uint32_t(c->gpr[reg::a1]);
        for (uint8_t b = 1; b != 0; ++to, ++from) ozarur::game_byte(rdram, to) = b = ozarur::game_byte(rdram, from);
    });
    fakes.at(routine::text_append).does([](uint8_t* rdram, GameContext* c) {
        uint32_t to = uint32_t(c->gpr[reg::a0]), from = uint32_t(c->gpr[reg::a1]);
        while (ozarur::game_byte(rdram, to) != 0) ++to;
        for (uint8_t b = 1; b != 0; ++to, ++from) ozarur::game_byte(rdram, to) = b = ozarur::game_byte(rdram, from);
    });
    mem.put_text(ellipsis, "...");
    struct Case {
        const char* source;
        int16_t limit;
        const char* result;
    } cases[] = {
        {"ABCDE", 50, "ABCDE"},     // fits exactly
        {"ABCDEF", 50, "AB..."},    // one character too wide: cut until it fits with the ellipsis
        {"ABCDEF", 20, "..."},      // cut to nothing
        {"", -5, "..."},            // nothing to cut
    };
    for (const Case& c : cases) {
        uint32_t destination = mem.alloc(32);
        run(text_copy_fitted_800B1AF0, destination, mem.new_text(c.source), uint32_t(int32_t(c.limit)));
        EXPECT_EQ(mem.text(destination), c.result) << c.source << " " << c.limit;
    }
}

TEST_F(TextScriptTest, SettingsRoutinesUseTheCurrentSettingsDefaults) {
    mem.put_u8(setting_index, 2);
    mem.put_bytes(settings + 32, {0, 0, 9, 4, 11, 0, 13});
    EXPECT_EQ(run(text_line_height_800B1C28).v0(), 13u);
    run(text_gap_set_800B1CD8, 6u);
    EXPECT_EQ(mem.u8(char_gap), 6);
    run(text_gap_set_800B1CD8, 0xFFFFu);  // negative halfword: the setting's default
    EXPECT_EQ(mem.u8(char_gap), 13);
    run(text_setting_b_set_800B1D1C, 0x8000u);
    EXPECT_EQ(mem.u8(setting_b), 11);

    mem.put_u32(draw_flags, 0xFF);
    call(text_z_set_800B1D60).freg(12, -1.0f).run();
    EXPECT_EQ(mem.u32(draw_flags), 0xDFu);
    EXPECT_EQ(mem.f32(text::depth), -1.0f);

    mem.put_f32(fade_level, 0.25f);
    EXPECT_EQ(run(fade_level_get_800B1C58).f0(), 0.25f);
    run(text_blend_styles_set_800B1C64, 5u, 6u);
    EXPECT_EQ(mem.words(blend_styles, 2), (std::vector<uint32_t>{5, 6}));
}

TEST_F(TextScriptTest, FrameRoutinesFlagSlotsAndAppend) {
    FakeRoutine& init = fakes.at(routine::text_init_once);
    mem.put_words(frame_routines, {0x80001000, 0x80002000, 0x80001000});
    run(frame_routine_remove_800B1C78, 0x80001000u);
    EXPECT_EQ(mem.words(frame_routines, 3), (std::vector<uint32_t>{0, 0x80002000, 0x80001000}));
    EXPECT_EQ(init.count(), 1u);  // the text system set up first
    mem.put_u8(text::ready, 1);
    run(frame_routine_remove_800B1C78, 0x80003000u);
    EXPECT_EQ(init.count(), 1u);

    EXPECT_EQ(run(flag_slots_any_800B2214).v0(), 0u);
    mem.put_u8(flag_slots + 20 * 9, 1);
    EXPECT_EQ(run(flag_slots_any_800B2214).v0(), 1u);
    run(flag_slot_clear_800B21F8, 9u);
    EXPECT_EQ(run(flag_slots_any_800B2214).v0(), 0u);

    uint32_t text_address = mem.alloc(16);
    mem.put_text(text_address, "AB");
    EXPECT_EQ(run(string_append_800B21A8, text_address, mem.new_text("CD")).v0(), text_address);
    EXPECT_EQ(mem.text(text_address), "ABCD");
}

TEST_F(TextScriptTest, PrintFormattedHandsTheEngineItsArgumentsOnTheStack) {
    FakeRoutine& engine = fakes.at(routine::printf_engine).returns(7);
    CallResult r = call(print_formatted_800B1A48).args(0x80F00000u, 0x80F00100u, 11u, 22u, 33u).run();
    EXPECT_EQ(r.v0(), 7u);
    const RecordedCall& c = engine.last();
    EXPECT_EQ(c.a(0), 0x80F00000u);
    EXPECT_EQ(c.a(1), 0x80F00100u);
    EXPECT_EQ(c.a(2), r.caller_sp + 8);
    EXPECT_EQ(mem.words(r.caller_sp + 4, 4), (std::vector<uint32_t>{0x80F00100u, 11, 22, 33}));
}

} // namespace
} // namespace gamecode::main_d::testing
