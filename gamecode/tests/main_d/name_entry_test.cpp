// Name entry, the word filter, the name registry and player ports.
#include "gamecode/main_d/name_entry.hpp"
#include "gamecode/main_d/record_tables.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::names;

void host_string_compare(uint8_t* r, GameContext* c) {
    uint32_t a = uint32_t(c->gpr[reg::a0]), b = uint32_t(c->gpr[reg::a1]);
    for (;; ++a, ++b) {
        uint8_t x = ozarur::game_byte(r, a), y = ozarur::game_byte(r, b);
        if (x != y || x == 0) {
            ozarur::set_gpr32(*c, reg::v0, uint32_t(int32_t(x) - int32_t(y)));
            return;
        }
    }
}

void host_string_copy(uint8_t* r, GameContext* c) {
    uint32_t to = uint32_t(c->gpr[reg::a0]), from = uint32_t(c->gpr[reg::a1]);
    for (uint8_t b = 1; b != 0; ++to, ++from) ozarur::game_byte(r, to) = b = ozarur::game_byte(r, from);
    ozarur::set_gpr32(*c, reg::v0, uint32_t(c->gpr[reg::a0]));
}

class NameEntryTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        fakes.at(routine::string_compare).does(host_string_compare);
        fakes.at(routine::string_copy).does(host_string_copy);
        fakes.at(routine::port_active_set);
        mem.put_u32(grid_table, mem.new_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?#&*+/=@$%^:;<>'"));
        mem.put_u8(entry_active, 1);
        mem.put_u8(car_setups + 1, 2);  // player 0 on port 2
        mem.put_f32(race_time_float, 60.0f);
        mem.put_u32(word_list, 0);
        mem.put_u32(word_list, mem.new_text(""));
    }
    void frame(uint16_t pressed, uint16_t held = 0) {
        mem.put_u16(car_setups + 2, pressed);
        mem.put_u16(car_setups + 4, held);
        call(name_entry_step_800A6E60).reg(reg::s7, 0).run();
    }
    int16_t cursor_now() { return mem.s16(cursor); }
    std::string name() { return mem.text(buffers); }
    uint32_t register_name(const std::string& text) {
        return call(record_name_register_800A663C).reg(reg::s5, mem.new_text(text)).run().v0();
    }
};

TEST_F(NameEntryTest, TheCursorMovesOverTheGridAndTheButtons) {
    struct Case {
        int16_t from;
        uint16_t held;
        int16_t to;
    } cases[] = {
        {-3, button::up, 46},   {-2, button::up, 49},   {-1, button::up, 52},  {1, button::up, -3},
        {4, button::up, -2},    {8, button::up, -1},    {20, button::up, 11},  {-3, button::down, 1},
        {-2, button::down, 4},  {-1, button::down, 7},  {45, button::down, -3}, {50, button::down, -2},
        {53, button::down, -1}, {10, button::down, 19}, {-3, button::left, -1}, {-2, button::left, -3},
        {-1, button::left, -2}, {9, button::left, 17},  {10, button::left, 9},  {-3, button::right, -2},
        {-1, button::right, -3}, {17, button::right, 9}, {16, button::right, 17},
        {10, button::up | button::left, 1},  // only the first direction counts
    };
    for (const Case& c : cases) {
        mem.put_u16(cursor, uint16_t(c.from));
        frame(0, c.held);
        EXPECT_EQ(cursor_now(), c.to) << c.from << " held " << c.held;
    }
}

TEST_F(NameEntryTest, CharactersSpacesAndDeletesBuildTheName) {
    mem.put_u16(cursor, uint16_t(space_button));
    frame(button::a);
    EXPECT_EQ(name(), "");  // no leading space
    mem.put_u16(cursor, 0);
    frame(button::a);
    mem.put_u16(cursor, uint16_t(space_button));
    frame(button::a);
    frame(button::a);
    EXPECT_EQ(name(), "A  ");
    frame(button::b);
    EXPECT_EQ(name(), "A ");
    mem.put_u16(cursor, uint16_t(delete_button));
    frame(button::a);
    EXPECT_EQ(name(), "A");
    // The twelfth character moves the cursor to END; a thirteenth is refused.
    mem.put_u16(cursor, 25);
    for (int i = 0; i < 11; ++i) frame(button::a);
    EXPECT_EQ(name(), "AZZZZZZZZZZZ");
    EXPECT_EQ(cursor_now(), end_button);
    mem.put_u16(cursor, 25);
    frame(button::a);
    EXPECT_EQ(name(), "AZZZZZZZZZZZ");
}

TEST_F(NameEntryTest, EndingTrimsFiltersAndRegistersTheName) {
    mem.put_u32(word_list, mem.new_text("ZZ"));
    mem.put_u32(word_list + 4, mem.new_text(""));
    mem.put_text(buffers, "AZZB  ");
    mem.put_u16(length, 6);
    frame(button::start);  // START ends from anywhere
    EXPECT_EQ(name(), "A!!B");
    EXPECT_EQ(mem.u8(done), 1);
    EXPECT_EQ(mem.u16(port_name_ids + 4), 21);  // the first free slot after the empty name's
    EXPECT_EQ(mem.u8(player_name_ids), 21);
    EXPECT_EQ(mem.text(registry + 13), "A!!B");
    frame(button::a);  // done: nothing more
    EXPECT_EQ(mem.u8(done), 1);

    // Ending with no character registers the empty name: slot 0, id 20.
    mem.put_u8(done, 0);
    mem.put_text(buffers, "");
    mem.put_u16(length, 0);
    mem.put_u16(cursor, uint16_t(end_button));
    frame(button::a);
    EXPECT_EQ(mem.u8(player_name_ids), 20);
}

TEST_F(NameEntryTest, TheRegistryAgesSlotsAndReusesTheOldestWhenFull) {
    EXPECT_EQ(register_name("ANN"), 21u);
    EXPECT_EQ(register_name("BOB"), 22u);
    EXPECT_EQ(mem.u16(ages + 2), 1);
    EXPECT_EQ(register_name("ANN"), 21u);
    EXPECT_EQ(mem.u16(ages + 2), 0);
    EXPECT_EQ(mem.u16(ages + 4), 1);
    EXPECT_EQ(mem.u16(ages), 0);  // slot 0 never ages

    // Every slot taken and referenced: the oldest goes, and its records show the empty name.
    for (uint32_t slot = 1; slot < 20; ++slot) {
        mem.put_text(registry + 13 * slot, "N" + std::to_string(slot));
        mem.put_u16(ages + 2 * slot, uint16_t(slot == 7 ? 50 : 10));
        mem.put_u8(records::records_table + records::entry_size * slot, uint8_t(20 + slot));
    }
    mem.put_u16(ages + 2 * 9, 50);
    mem.put_u8(records::records_table + records::category_stride + 3, 27);
    EXPECT_EQ(register_name("NEW"), 27u);  // slots 7 and 9 are equally old: the lower wins
    EXPECT_EQ(mem.text(registry + 13 * 7), "NEW");
    EXPECT_EQ(mem.u8(records::records_table + records::entry_size * 7), 20);
    EXPECT_EQ(mem.u8(records::records_table + records::category_stride + 3), 20);
    EXPECT_EQ(mem.u8(records::records_table + records::entry_size * 9), 29);
    // Slot 7 has lost its references: as a slot without any it goes before the oldest.
    EXPECT_EQ(register_name("LAST"), 27u);
    EXPECT_EQ(mem.text(registry + 13 * 7), "LAST");
}

TEST_F(NameEntryTest, TheWordFilterBlanksListedWords) {
    struct Case {
        const char* word;
        const char* name;
        uint32_t changed;
        const char* result;
    } cases[] = {
        {"BAD", "XBADY", 1, "X!!!Y"},
        {"BAD", "BBAADD", 1, "!!!!!!"},   // runs count once
        {"BAD", "B.A-D", 1, "!!!!!"},     // other characters between are skipped
        {"BAD", "BA", 0, "BA"},           // cut off by the end
        {"B AD", "BAD", 1, "!!!"},        // spaces of the word are skipped
        {"BAD", "BADXBAD", 1, "!!!X!!!"}, // the rest is filtered again
        {"BAD", "BAX", 0, "BAX"},
        {"BAD", "bad", 0, "bad"},
    };
    for (const Case& c : cases) {
        uint32_t text = mem.new_text(c.name);
        EXPECT_EQ(run(name_word_filter_800A6978, mem.new_text(c.word), text).v0(), c.changed) << c.name;
        EXPECT_EQ(mem.text(text), c.result) << c.name;
    }
}

TEST_F(NameEntryTest, StartPicksPlayerOnesPortAndAContinuedGameKeepsItsPlayers) {
    FakeRoutine& ports = fakes.at(routine::port_active_set);
    EXPECT_EQ(run(player_ports_assign_800A6B58).v0(), 0u);
    mem.put_u16(pad_pressed_any, button::start);
    mem.put_u16(pad_pressed + 2 * 3, button::start);
    mem.put_u16(port_profile_slot + 6, uint16_t(-1));
    mem.put_u32(next_screen, 14);
    EXPECT_EQ(run(player_ports_assign_800A6B58).v0(), 0u);  // not while screen 14 is asked for
    mem.put_u32(next_screen, 15);
    EXPECT_EQ(run(player_ports_assign_800A6B58).v0(), 1u);
    EXPECT_EQ(mem.u8(car_setups + 1), 3);
    EXPECT_EQ(mem.u8(car_setups + car_setup_size + 1), 5);
    EXPECT_EQ(mem.u32(car_setups + 0x24), guest_profiles + profile_size * 3);
    EXPECT_EQ(mem.u8(saved_player_ports), 3);
    EXPECT_EQ(ports.last().a(0), 3u);
    EXPECT_EQ(ports.last().a(1), 1u);

    mem.put_u8(continue_players, 1);
    mem.put_u32(saved_player_count, 2);
    mem.put_bytes(saved_player_ports, {1, 0});
    mem.put_u16(port_profile_slot + 2, 7);       // a Controller Pak profile
    mem.put_u16(port_profile_slot, uint16_t(-2));
    mem.put_u16(pad_pressed_any, 0);
    EXPECT_EQ(run(player_ports_assign_800A6B58).v0(), 1u);
    EXPECT_EQ(mem.u16(player_count), 2);
    EXPECT_EQ(mem.u16(view_count), 2);
    EXPECT_EQ(mem.u8(car_setups + 1), 1);
    EXPECT_EQ(mem.u8(car_setups + car_setup_size + 1), 0);
    EXPECT_EQ(mem.u32(car_setups + 0x24), pak_note_images + pak_note_image_size * 1 + profile_size * 2 + 64);
    EXPECT_EQ(mem.u32(car_setups + car_setup_size + 0x24), 0u);
}

TEST_F(NameEntryTest, WithoutNamesToEnterAOrTheTimerClosesTheRecordsPanel) {
    mem.put_u8(entry_active, 0);
    FakeRoutine& assign = fakes.at(routine::player_ports_assign).returns(1);
    mem.put_f32(timer_game_time, 10.0f);
    frame(0);
    EXPECT_EQ(assign.count(), 0u);
    frame(button::a);
    EXPECT_EQ(assign.count(), 1u);
    EXPECT_EQ(mem.f32(race_time_float), 0.0f);
    EXPECT_EQ(mem.f32(race_time_accum), 10.0f);
    EXPECT_EQ(mem.u8(ports_reassigned), 1);
    frame(0);  // the timer ran out, but the ports are assigned already
    EXPECT_EQ(assign.count(), 1u);
}

} // namespace
} // namespace gamecode::main_d::testing
