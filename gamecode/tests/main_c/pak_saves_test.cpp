// The Controller Pak side of the save data: message boxes with the text routines faked, the
// dirty-run search, and whole sessions of the pak manager, the note routines and the write-back
// on the runtime's own pak natives over a pak file in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gamecode/main_c/save_data.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"
#include "testsupport/scratch_folder.hpp"
#include "zarnik/controller_pak.hpp"

using namespace gamecode;
using namespace gamecode::testing;
using namespace gamecode::save_data;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t text_copy = 0x80095F98, text_concat = 0x80095DF0, text_align_set = 0x800950BC;
constexpr uint32_t text_block_draw = 0x800953F0, text_style_set = 0x800737E4, text_measure = 0x800732AC;
constexpr uint32_t text_draw = 0x800734E0, sound_effect_play = 0x80064908, players_update = 0x80080788;
constexpr uint32_t unlock_flags_refresh = 0x80094F1C, frame_handoff_sync = 0x80088C64;
constexpr uint32_t choice_pairs = 0x800C4B5C;

struct Drawn {
    int32_t x, y;
    std::string text;
};

// Game data and fakes every box needs: parts "P00".."P54" named by their offset, joiners "J0"..
// "J5", the title format, labels "1ST<pair>" / "2ND<pair>", text routines that copy and record.
class BoxTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        for (uint32_t offset = 0; offset <= 0x54; offset += 4) {
            char name[8];
            std::snprintf(name, sizeof name, "P%02X", offset);
            mem.put_u32(message_parts + offset, mem.new_text(name));
        }
        for (uint32_t k = 0; k < 6; ++k) mem.put_text(joining_strings + 4 * k, "J" + std::to_string(k));
        mem.put_text(title_format, "PLAYER %d");
        for (uint32_t pair = 0; pair < 5; ++pair) {
            mem.put_u32(choice_pairs + 8 * pair, mem.new_text("1ST" + std::to_string(pair)));
            mem.put_u32(choice_pairs + 8 * pair + 4, mem.new_text("2ND" + std::to_string(pair)));
        }
        fakes.at(text_copy).does([](uint8_t* rdram, GameContext* c) { copy_text(rdram, c, false); });
        fakes.at(text_concat).does([](uint8_t* rdram, GameContext* c) { copy_text(rdram, c, true); });
        fakes.at(text_align_set);
        fakes.at(text_style_set);
        fakes.at(text_block_draw).does([this](uint8_t* rdram, GameContext* c) {
            const uint32_t sp = uint32_t(c->gpr[reg::sp]);
            blocks.push_back({int32_t(c->gpr[reg::a0]), int32_t(c->gpr[reg::a1]), read_text(rdram, ozarur::game_word(rdram, sp + 24))});
        });
        fakes.at(text_measure).does([](uint8_t* rdram, GameContext* c) {
            c->gpr[reg::v0] = int64_t(8 * read_text(rdram, uint32_t(c->gpr[reg::a0])).size());
        });
        fakes.at(text_draw).does([this](uint8_t* rdram, GameContext* c) {
            drawn.push_back({int32_t(c->gpr[reg::a0]), int32_t(c->gpr[reg::a1]), read_text(rdram, uint32_t(c->gpr[reg::a2]))});
        });
        sounds = &fakes.at(sound_effect_play);
        players = &fakes.at(players_update);
        unlocks = &fakes.at(unlock_flags_refresh);
    }

    static std::string read_text(uint8_t* rdram, uint32_t address) {
        std::string s;
        for (uint8_t b; (b = ozarur::game_byte(rdram, address)) != 0; ++address) s += char(b);
        return s;
    }
    static void copy_text(uint8_t* rdram, GameContext* c, bool append) {
        uint32_t to = uint32_t(c->gpr[reg::a0]);
        if (append) to += uint32_t(read_text(rdram, to).size());
        const std::string s = read_text(rdram, uint32_t(c->gpr[reg::a1]));
        for (char ch : s) ozarur::game_byte(rdram, to++) = uint8_t(ch);
        ozarur::game_byte(rdram, to) = 0;
    }

    uint32_t box(uint32_t i) const { return boxes + box_size * i; }
    void open(uint32_t i, int32_t controller, uint32_t player, uint32_t kind) {
        call(message_box_open_80096BE0).args(i, uint32_t(controller), player, kind, 32u, 30u, 256u, 180u).run();
    }
    // One frame of box i; gives v0 and leaves done / answer in `done_answer`.
    uint32_t step(uint32_t i) {
        done_answer = mem.alloc(2, 2);
        return run(message_box_step_80096490, i, done_answer, done_answer + 1).v0();
    }
    std::vector<uint32_t> sound_ids(std::size_t from) const {
        std::vector<uint32_t> ids;
        for (std::size_t i = from; i < sounds->count(); ++i) ids.push_back(sounds->call(i).a(0));
        return ids;
    }

    std::vector<Drawn> blocks, drawn;
    FakeRoutine* sounds = nullptr;
    FakeRoutine* players = nullptr;
    FakeRoutine* unlocks = nullptr;
    uint32_t done_answer = 0;
};

using MessageBoxTest = BoxTest;

TEST_F(MessageBoxTest, PakErrorsMapToBoxKinds) {
    struct Case {
        int8_t error;
        uint32_t mode, screen, kind;
    } const cases[] = {{0, 0, 0, 0}, {1, 0, 0, 2}, {2, 0, 0, 3}, {6, 0, 0, 7}, {3, 0, 1, 4}, {3, 1, 1, 5}, {3, 0, 13, 5},
                       {7, 0, 0, 6}, {8, 0, 0, 6}, {10, 0, 0, 9}, {-1, 0, 0, 8}, {4, 0, 0, 5}, {11, 0, 0, 5}};
    for (const Case& k : cases) {
        mem.put_u8(pak_errors + 2, uint8_t(k.error));
        mem.put_u32(game_mode, k.mode);
        mem.put_u32(front_end_screen, k.screen);
        EXPECT_EQ(run(pak_error_message_id_80096C50, 2u, 0u).v0(), k.kind) << int(k.error);
        EXPECT_EQ(mem.s8(pak_errors + 2), k.error);
        EXPECT_EQ(run(pak_error_message_id_80096C50, 2u, 1u).v0(), k.kind);
        EXPECT_EQ(mem.s8(pak_errors + 2), 0) << "cleared on request (an error of 0 stays 0)";
    }
}

TEST_F(MessageBoxTest, ButtonsAnswerTheBox) {
    using namespace save_data::button;
    struct Case {
        uint32_t kind;
        uint16_t pressed;
        uint8_t answer_before;
        uint8_t done, answer;
        std::vector<uint32_t> sounds;
    } const cases[] = {
        {5, right, 0, 0, 1, {73}},
        {5, uint16_t(left | a), 0, 1, 1, {73, 49}},   // the choice turns first, then is accepted
        {5, a, 0, 1, 0, {49}},
        {5, b, 1, 1, 0, {50}},                          // B answers 0 whatever is chosen
        {5, start, 1, 1, 0, {80}},
        {4, a, 1, 1, 0, {50}},
        {4, right, 1, 0, 1, {}},
        {4, uint16_t(start | a), 1, 1, 0, {50}},
    };
    mem.put_u32(box_initial_answers + 4 * 5, 0);
    for (const Case& k : cases) {
        const std::size_t earlier = sounds->count();
        open(1, -1, 0, k.kind);
        mem.put_u8(box(1) + box::answer, k.answer_before);
        mem.put_u16(pressed_any, k.pressed);
        EXPECT_EQ(step(1), 1u);
        EXPECT_EQ(mem.u8(done_answer), k.done) << k.kind << " " << k.pressed;
        EXPECT_EQ(mem.u8(box(1) + box::answer), k.answer) << k.kind << " " << k.pressed;
        EXPECT_EQ(sound_ids(earlier), k.sounds) << k.kind << " " << k.pressed;
        if (k.done) {
            EXPECT_EQ(mem.u8(done_answer + 1), k.answer);
            EXPECT_EQ(mem.u8(box(1) + box::kind), 0u) << "the box closes";
        }
    }
}

TEST_F(MessageBoxTest, ABoxReadsItsControllerOrAllOfThem) {
    mem.put_u32(box_initial_answers + 4 * 6, 1);
    mem.put_u8(rumble_present + 3, 1);
    open(0, 2, 3, 6);
    EXPECT_EQ(mem.bytes(box(0), 6), (std::vector<uint8_t>{0, 1, 3, 2, 1, 6}));
    EXPECT_EQ(mem.s16(box(0) + box::height), 180);
    mem.put_u16(pressed_any, save_data::button::a);
    mem.put_u16(pressed_buttons + 2 * 2, 0);
    mem.put_u16(held_buttons + 2 * 2, 0x0101);
    EXPECT_EQ(step(0), 1u);
    EXPECT_EQ(mem.u8(done_answer), 0u) << "controller 2 pressed nothing";
    EXPECT_EQ(mem.u16(box(0) + box::held), 0x0101u);
    mem.put_u16(pressed_buttons + 2 * 2, save_data::button::a);
    step(0);
    EXPECT_EQ(mem.u8(done_answer + 1), 1u);
    EXPECT_EQ(players->count(), 1u) << "the players are stepped as the box closes";

    // Box 0 is closed now: a step reads nothing and draws nothing.
    mem.put_u16(box(0) + box::pressed, 0x7777);
    drawn.clear();
    EXPECT_EQ(step(0), 0u);
    EXPECT_EQ(mem.u16(box(0) + box::pressed), 0x7777u);
    EXPECT_TRUE(drawn.empty());

    open(1, -1, 0, 4);
    mem.put_u16(pressed_any, save_data::button::b);
    step(1);
    EXPECT_EQ(mem.u8(done_answer), 1u) << "a negative controller takes any controller's buttons";
}

TEST_F(MessageBoxTest, EachKindShowsItsMessageAndChoices) {
    struct Case {
        uint32_t kind;
        std::string block;
        std::string second, first;   // the choices, empty without
    } const cases[] = {
        {1, "P00J0P04", "", ""},
        {2, "P0CP08", "2ND1", "1ST1"},
        {3, "P28J1P2C", "2ND1", "1ST1"},
        {4, "P30J2P34", "", ""},
        {5, "P38", "2ND2", "1ST2"},
        {6, "P3CJ3P40", "2ND0", "1ST0"},
        {7, "P44J4P34", "", ""},
        {8, "P48J5P4C", "2ND3", "1ST3"},
        {9, "P54", "2ND4", "1ST4"},
        {12, "P00J0P04", "", ""},
    };
    for (const Case& k : cases) {
        blocks.clear();
        drawn.clear();
        open(0, 0, 1, k.kind);
        step(0);
        ASSERT_EQ(blocks.size(), 1u) << k.kind;
        EXPECT_EQ(blocks[0].text, k.block) << k.kind;
        ASSERT_GE(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, "PLAYER 2");
        EXPECT_EQ(drawn[0].x, 32 + 128 - 32) << "the title is centred";
        EXPECT_EQ(drawn.size(), k.second.empty() ? 1u : 3u) << k.kind;
        if (!k.second.empty()) {
            EXPECT_EQ(drawn[1].text, k.second);
            EXPECT_EQ(drawn[2].text, k.first);
        }
    }
    // The two choices share the box's width in thirds; the chosen one sits a pixel higher.
    mem.put_u32(box_initial_answers + 4 * 5, 1);
    drawn.clear();
    open(0, 0, 1, 5);
    step(0);
    ASSERT_EQ(drawn.size(), 3u);
    const int32_t gap = (256 - 32 - 32) / 3;
    EXPECT_EQ(drawn[1].x, 32 + gap);
    EXPECT_EQ(drawn[1].y, 30 + 180 - 10);
    EXPECT_EQ(drawn[2].x, 32 + 2 * gap + 32);
    EXPECT_EQ(drawn[2].y, 30 + 180 - 11);
    // The acknowledge question (front-end screen 1 or 13 in mode 0) has no choices.
    mem.put_u32(front_end_screen, 13);
    blocks.clear();
    drawn.clear();
    open(0, 0, 1, 2);
    step(0);
    EXPECT_EQ(blocks[0].text, "P0CP04");
    EXPECT_EQ(drawn.size(), 1u);
    // Kind 9 on the first pass: START alone closes it, with answer 0.
    mem.put_u8(first_init_pass, 1);
    open(0, -1, 1, 9);
    mem.put_u8(box(0) + box::answer, 1);
    mem.put_u16(pressed_any, save_data::button::a);
    step(0);
    EXPECT_EQ(mem.u8(done_answer), 0u);
    mem.put_u16(pressed_any, save_data::button::start);
    step(0);
    EXPECT_EQ(mem.u8(done_answer), 1u);
    EXPECT_EQ(mem.u8(done_answer + 1), 0u);
}

TEST_F(MessageBoxTest, DirtyRunsFollowTheBitmapOfOnePlayer) {
    struct Case {
        std::vector<std::pair<uint32_t, uint8_t>> bitmap;   // byte index, value
        uint32_t start_block, blocks;
    } const cases[] = {
        {{}, 0, 0},
        {{{34, 0x06}}, 273, 2},
        {{{0, 0xFF}, {33, 0xFF}, {34, 0x01}}, 272, 1},      // other players' blocks never join
        {{{34, 0x0B}}, 272, 2},                             // a clear bit ends the run
        {{{34, 0xC0}, {36, 0x01}}, 278, 3},                 // a zero byte does not
        {{{67, 0x80}, {68, 0xFF}}, 543, 1},                 // the last block of the buffer
    };
    const uint32_t words = mem.alloc(12, 4);
    for (const Case& k : cases) {
        mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
        for (auto [index, value] : k.bitmap) mem.put_u8(change_bitmap + index, value);
        mem.put_words(words, {0xAAAA, 0xBBBB, 0xCCCC});
        const uint32_t found = call(save_dirty_run_find_80096D3C).args(words).reg(reg::t1, 1).reg(reg::t4, words + 4)
                                   .reg(reg::t5, words + 8).run().v0();
        EXPECT_EQ(found, k.blocks != 0);
        EXPECT_EQ(mem.u32(words), 32 * k.blocks);
        if (k.blocks != 0) {
            EXPECT_EQ(mem.u32(words + 4), buffers + 32 * k.start_block);
            EXPECT_EQ(mem.u32(words + 8), 32 * k.start_block - buffer_size);
        }
    }
}

// --- Whole sessions on the runtime's pak natives ---------------------------------------------

class PakSessionTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        const std::filesystem::path save = folder / "vessik.sav";
        zarnik::set_pak_save_path_source([save] { return save; });
        uint32_t seed = 7;
        zarnik::set_pak_random_source([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
        mem.put_text(note_name, "VESSIK SAVE");
        mem.put_text(note_extension, "A");
        mem.put_bytes(signature_new, {'V', 'S', 'K', 'S', 'A', 'V', 'E', '1'});
        mem.put_bytes(signature_repaired, {'V', 'S', 'K', 'F', 'I', 'X', 'E', 'D'});
        for (uint32_t c = 0; c < car_count; ++c) {
            for (uint32_t k = 0; k < 6; ++k) mem.put_u8(car_defaults::bytes[k] + c, uint8_t(10 * k + c));
            mem.put_f32(car_defaults::floats[0] + 4 * c, 1.0f);
        }
        for (uint32_t kind = 0; kind < 10; ++kind) mem.put_u32(box_initial_answers + 4 * kind, 1);
        fakes.at(frame_handoff_sync).does([this](uint8_t* rdram, GameContext*) {
            ++frames;
            if (on_frame) on_frame(rdram);
        });
        new_session();
    }
    void TearDown() override {
        zarnik::set_pak_save_path_source(nullptr);
        zarnik::set_pak_random_source(nullptr);
        BoxTest::TearDown();
    }

    // The game's memory as a new start leaves it; the pak file stays.
    void new_session() {
        mem.put_bytes(buffers, std::vector<uint8_t>(4 * buffer_size, 0));
        mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
        for (uint32_t r = 0; r < 2 * track_count; ++r) {
            mem.put_bytes(best_times_table + 18 * r, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        }
        mem.put_bytes(pak_records, std::vector<uint8_t>(4 * pak_record_size, 0));
        for (uint32_t p = 0; p < 4; ++p) {
            mem.put_u8(note_numbers + p, 0xFF);
            mem.put_u8(identified + p, 0);
            mem.put_u8(buffer_loaded + p, 0);
            mem.put_u8(controller_status + 4 * p + 3, 8);   // not answering
        }
        mem.put_u8(inserted_mask, 0);
        mem.put_u8(answer_mask, 0);
        mem.put_u8(manager_enabled, 1);
        set_pak(1);
    }
    void set_pak(uint8_t status) {
        mem.put_u8(controller_status + 2, status);
        mem.put_u8(controller_status + 3, 0);
    }
    uint32_t poll(uint32_t recheck = 0) {
        mem.put_u8(manager_counter, 4);
        return run(controller_pak_manager_80098D14, recheck).v0();
    }
    uint32_t pak_call(void (*native)(uint8_t*, GameContext*), std::initializer_list<uint32_t> words) {
        GameContext c = ctx;
        const uint32_t sp = uint32_t(ctx.gpr[reg::sp]) - 0x40;
        ozarur::set_gpr32(c, reg::sp, sp);
        int i = 0;
        for (uint32_t w : words) {
            if (i < 4) ozarur::set_gpr32(c, reg::a0 + i, w);
            else mem.put_u32(sp + 16 + 4 * (i - 4), w);
            ++i;
        }
        native(rdram, &c);
        return uint32_t(c.gpr[reg::v0]);
    }
    // The bytes of note n through the pak natives (read into fixture memory).
    std::vector<uint8_t> note(uint32_t n, uint32_t size = buffer_size) {
        const uint32_t scratch = mem.alloc(size, 32);
        EXPECT_EQ(pak_call(zarnik::cpak_manager_request, {pak_records, n, 0, 0, size, scratch}), 0u);
        return mem.bytes(scratch, size);
    }
    uint32_t saved_note() const { return mem.u8(note_numbers); }
    std::vector<uint8_t> buffer0() const { return mem.bytes(buffer(0), buffer_size); }
    void write_back() { call(save_buffer_write_800971A8).reg(reg::s0, 0).run(); }
    std::set<uint32_t> marked() const {
        std::set<uint32_t> blocks;
        for (uint32_t i = 0; i < blocks_per_buffer; ++i) {
            if (mem.u8(change_bitmap + i / 8) & (1u << (i % 8))) blocks.insert(i);
        }
        return blocks;
    }
    static std::set<uint32_t> differing_blocks(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        std::set<uint32_t> blocks;
        for (uint32_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) blocks.insert(i / 32);
        }
        return blocks;
    }

    // A pak with the game's note holding one profile with a chosen car setting and a best time.
    void save_profile() {
        ASSERT_EQ(poll(), 1u);
        ASSERT_EQ(run(pak_save_note_create_800984C4, 0u).v0(), 0u);
        run(profile_init_80097FCC, profile(0, 0), 0u);
        run(car_setting_set_e7_80097738, profile(0, 0), 3u, 0xABu);
        run(best_time_store_80094A40, profile_time(profile(0, 0), 0, 2, 0), 1u, 23u, 45u);
        write_back();
        ASSERT_EQ(note(saved_note()), buffer0());
    }

    testsupport::ScratchFolder folder{"vessik_pak"};
    int frames = 0;
    std::function<void(uint8_t*)> on_frame;
};

TEST_F(PakSessionTest, ANewPakGetsTheNoteAndASecondSessionReadsItBack) {
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(mem.s8(pak_errors), 0);
    EXPECT_EQ(saved_note(), 0xFFu) << "a pak without the game's note";
    EXPECT_EQ(mem.u8(identified), 1u);
    EXPECT_EQ(mem.u8(rumble_mask) & 1, 1u) << "the opened pak's record is kept for rumble too";
    EXPECT_EQ(std::filesystem::file_size(folder / "vessik.mpk"), 32768u);

    ASSERT_EQ(run(pak_save_note_create_800984C4, 0u).v0(), 0u);
    ASSERT_NE(saved_note(), 0xFFu);
    const uint32_t state = mem.alloc(32, 4);
    ASSERT_EQ(pak_call(zarnik::cpak_check_file, {pak_records, saved_note(), state}), 0u);
    EXPECT_EQ(mem.u32(state), buffer_size);
    EXPECT_EQ(mem.u8(buffer(0) + 9), version);
    EXPECT_EQ(note(saved_note()), buffer0());
    EXPECT_EQ(mem.u8(buffer_loaded), 1u);
    EXPECT_TRUE(marked().empty());

    // A profile with its settings and best times, written back; then two more changes.
    run(profile_init_80097FCC, profile(0, 0), 0u);
    run(car_setting_set_e7_80097738, profile(0, 0), 3u, 0xABu);
    run(best_time_store_80094A40, profile_time(profile(0, 0), 0, 2, 0), 1u, 23u, 45u);
    write_back();
    EXPECT_EQ(note(saved_note()), buffer0());
    EXPECT_TRUE(marked().empty());

    const std::vector<uint8_t> before = note(saved_note());
    const uint32_t q = profile(0, 0);
    run(car_setting_set_e9_800976A0, q, 5u, 77u);
    run(best_time_store_80094A40, profile_time(q, 1, 4, 0), 0u, 58u, 1u);
    const std::set<uint32_t> expected = {(car_entry(q, 5) + 9 - buffers) / 32, (car_entry(q, 5) - buffers) / 32,
                                         (profile_time(q, 1, 4, 0) - buffers) / 32, (q + best_times - 1 - buffers) / 32};
    write_back();
    const std::vector<uint8_t> after = note(saved_note());
    EXPECT_EQ(after, buffer0());
    const std::set<uint32_t> changed = differing_blocks(before, after);
    EXPECT_FALSE(changed.empty());
    for (uint32_t block : changed) EXPECT_TRUE(expected.count(block)) << "block " << block << " changed in the pak";

    // A second session finds the note, checks it clean and merges its best times.
    new_session();
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(mem.s8(pak_errors), 0);
    EXPECT_EQ(buffer0(), after);
    EXPECT_EQ(mem.u8(buffer_loaded), 1u);
    EXPECT_EQ(unlocks->count(), 1u);
    EXPECT_EQ(frames, 0) << "no box";
    EXPECT_EQ(mem.u8(best_times_record(0, 2)), 0u) << "owned by profile 0 of player 0";
    EXPECT_EQ(mem.u16(best_times_record(0, 2) + table_times), uint16_t(1 << 13 | 23 << 7 | 45));
    EXPECT_EQ(mem.u16(best_times_record(1, 4) + table_times), uint16_t(58 << 7 | 1));
    EXPECT_EQ(poll(), 0u) << "the same pak is not read again";
}

TEST_F(PakSessionTest, ADamagedAreaIsRepairedAndWrittenBackLosingOnlyThatArea) {
    save_profile();
    const uint32_t q = profile(0, 0);
    // Damage one 32-byte block of the best times in the note itself.
    const uint32_t offset = (q + 0x100 - buffer(0)) & ~31u;
    const uint32_t junk = mem.new_bytes(std::vector<uint8_t>(32, 0x5A), 32);
    ASSERT_EQ(pak_call(zarnik::cpak_manager_request, {pak_records, saved_note(), 1, offset, 32, junk}), 0u);

    new_session();
    on_frame = [this](uint8_t*) { mem.put_u16(pressed_any, save_data::button::a); };   // "repair" is chosen
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(blocks.back().text, "P48J5P4C") << "the damaged-data box";
    EXPECT_EQ(mem.s8(pak_errors), 0);
    const std::vector<uint8_t> stored = note(saved_note());
    EXPECT_EQ(stored, buffer0());
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + (q + best_times - buffer(0)), stored.begin() + (q + best_times - buffer(0)) + 440),
              std::vector<uint8_t>(440, 0));
    EXPECT_EQ(stored[car_entry(q, 3) + 7 - buffer(0)], 0xABu) << "the car settings stay";
    EXPECT_EQ(stored[q + 1 - buffer(0)] & 1, 1) << "the profile stays in use";
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(mem.u8(best_times_record(0, 2)), 0xFFu) << "its lost times are not merged";
}

TEST_F(PakSessionTest, ARefusedWriteShowsItsBoxAndRetriesOrKeepsTheMarks) {
    save_profile();
    const uint32_t q = profile(0, 0);
    const std::filesystem::path blocker = folder / "vessik.mpk.temp";
    const std::vector<uint8_t> before = note(saved_note());
    run(car_setting_set_e6_80097784, q, 4u, 0x42u);
    mem.put_u16(player_count, 2);

    // Cancel: the marks stay for a later write-back.
    std::filesystem::create_directory(blocker);
    on_frame = [this](uint8_t*) { mem.put_u16(pressed_any, save_data::button::b); };
    write_back();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(blocks.back().text, "P38") << "the pak error's box";
    EXPECT_EQ(mem.s8(pak_errors), 4);
    EXPECT_EQ(note(saved_note()), before);
    EXPECT_FALSE(marked().empty());
    EXPECT_EQ(mem.u16(player_count), 2u);
    EXPECT_EQ(mem.u32(message_box_depth), 0u);

    // Retry: the same run goes out once the pak can take it.
    on_frame = [&](uint8_t*) {
        mem.put_u16(pressed_any, save_data::button::a);
        std::filesystem::remove(blocker);
    };
    write_back();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(mem.s8(pak_errors), 0);
    EXPECT_EQ(note(saved_note()), buffer0());
    EXPECT_EQ(differing_blocks(before, buffer0()), (std::set<uint32_t>{(car_entry(q, 4) + 6 - buffers) / 32,
                                                                       (car_entry(q, 4) - buffers) / 32}));
    EXPECT_TRUE(marked().empty());

    // Without a note nothing is written and the checksums are left alone.
    mem.put_u8(note_numbers, 0xFF);
    run(car_setting_set_e6_80097784, q, 4u, 0x43u);
    const uint8_t checksum = mem.u8(car_entry(q, 4));
    write_back();
    EXPECT_EQ(mem.u8(car_entry(q, 4)), checksum);
}

TEST_F(PakSessionTest, ANoteOfTheWrongSizeIsRecreated) {
    ASSERT_EQ(poll(), 1u);
    const uint32_t number = mem.alloc(4, 4);
    ASSERT_EQ(pak_call(zarnik::cpak_allocate_file, {pak_records, company_code, game_code, note_name, note_extension, 256, number}), 0u);
    new_session();
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(mem.s8(pak_errors), 0);
    const uint32_t state = mem.alloc(32, 4);
    ASSERT_EQ(pak_call(zarnik::cpak_check_file, {pak_records, saved_note(), state}), 0u);
    EXPECT_EQ(mem.u32(state), buffer_size);
    EXPECT_EQ(note(saved_note()), buffer0());
    EXPECT_EQ(mem.u8(buffer_loaded), 1u);
    EXPECT_EQ(run(pak_save_note_create_800984C4, 0u).v0(), 9u) << "the note exists";
    EXPECT_EQ(mem.s8(pak_errors), 9);
}

TEST_F(PakSessionTest, APulledPakForgetsItsPlayersSaveOutsideRaces) {
    save_profile();
    const uint32_t q = profile(0, 0);
    set_pak(3);   // pulled since the last query
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(mem.u8(q + 1), 0u) << "the buffer is reset";
    EXPECT_EQ(mem.u8(buffer(0) + 9), version);
    EXPECT_EQ(saved_note(), 0xFFu);
    EXPECT_EQ(mem.u8(identified), 0u);
    EXPECT_EQ(mem.u8(buffer_loaded), 0u);

    set_pak(1);
    EXPECT_EQ(poll(), 1u);
    EXPECT_EQ(mem.u8(q + 1), 1u) << "put back, it is read again";

    mem.put_u32(game_mode, 4);   // a race
    set_pak(0);
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(mem.u8(q + 1), 1u) << "the save stays in memory";
    EXPECT_EQ(mem.u8(inserted_mask), 0u);
}

TEST_F(PakSessionTest, TheManagerPollsEveryFifthCallWhenFree) {
    struct Case {
        uint8_t counter, enabled;
        uint32_t depth;
        uint8_t counter_after, status_request_after;
    } const cases[] = {{0, 1, 0, 1, 0}, {5, 1, 0, 6, 0}, {29, 1, 0, 0, 1}, {4, 0, 0, 4, 0}, {4, 1, 2, 4, 0}};
    for (const Case& k : cases) {
        mem.put_u8(manager_counter, k.counter);
        mem.put_u8(manager_enabled, k.enabled);
        mem.put_u32(message_box_depth, k.depth);
        mem.put_u8(status_request, 0);
        EXPECT_EQ(run(controller_pak_manager_80098D14, 0u).v0(), 0u);
        EXPECT_EQ(mem.u8(manager_counter), k.counter_after);
        EXPECT_EQ(mem.u8(status_request), k.status_request_after);
        EXPECT_EQ(mem.u8(inserted_mask), 0u) << "no pak touched";
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "vessik.mpk"));

    // Controller 1 answers with a pak the runtime does not hold: a Rumble Pak.
    mem.put_u32(message_box_depth, 0);
    mem.put_u8(manager_enabled, 1);
    mem.put_u8(controller_status + 4 + 2, 1);
    mem.put_u8(controller_status + 4 + 3, 0);
    mem.put_u8(buffer(1) + 9, 0x77);
    EXPECT_EQ(poll() & 2, 2u);
    EXPECT_EQ(mem.u8(rumble_present + 1), 1u);
    EXPECT_EQ(mem.u8(rumble_mask) & 2, 2u);
    EXPECT_EQ(mem.u8(buffer(1) + 9), version) << "a Rumble Pak forgets the save";
    EXPECT_EQ(mem.u8(answers + 1), 1u);
    mem.put_u8(controller_status + 4 + 2, 0);
    EXPECT_EQ(poll() & 2, 2u);
    EXPECT_EQ(mem.u8(rumble_present + 1), 0u);
    EXPECT_EQ(mem.u8(rumble_mask) & 2, 0u);
}

TEST_F(PakSessionTest, AWriteBacksBoxLeavesTheLockToTheManagerOnAnotherThread) {
    save_profile();
    run(car_setting_set_e8_800976EC, profile(0, 0), 2u, 9u);
    const std::filesystem::path blocker = folder / "vessik.mpk.temp";
    std::filesystem::create_directory(blocker);
    ozarur::drain_host_messages(rdram);   // the lock's token, given back from outside any game thread

    ozarur::testing::GameThreads threads{rdram, game_thread_layout()};
    threads.start(run_translated_entry);
    threads.make_queue(0, 1);
    auto context_of = [&](int i) {
        GameContext c;
        ozarur::reset_context(c);
        ozarur::set_gpr32(c, reg::sp, threads.stack_top(i) - 0x400);
        return c;
    };
    // The box's frames wait for the other thread, which polls the paks meanwhile.
    on_frame = [&](uint8_t* r) {
        threads.log("box shown");
        ozarur::recv_message(r, threads.queue_record(0), 0, 1);
        std::filesystem::remove(blocker);
        mem.put_u16(pressed_any, save_data::button::a);
    };
    threads.create(2, 3, [&](uint32_t) {
        GameContext c = context_of(2);
        mem.put_u8(manager_counter, 4);
        ozarur::set_gpr32(c, reg::a0, 0);
        controller_pak_manager_80098D14(rdram, &c);
        threads.log("manager polled");
        ozarur::send_message(rdram, threads.queue_record(0), 0, 0);
    });
    threads.create(1, 5, [&](uint32_t) {
        GameContext c = context_of(1);
        ozarur::start_thread(rdram, threads.thread_record(2));
        ozarur::set_gpr32(c, reg::s0, 0);
        save_buffer_write_800971A8(rdram, &c);
        threads.log("written");
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
    EXPECT_EQ(threads.log_lines, (std::vector<std::string>{"box shown", "manager polled", "written"}));
    EXPECT_EQ(note(saved_note()), buffer0());
    EXPECT_TRUE(marked().empty());
}

} // namespace
