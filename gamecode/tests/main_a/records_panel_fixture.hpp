#pragma once
// The game data the records panel reads, laid out for a race on track 3: its 20-entry object
// list, the two time formats, 53 filler names, base times, the fade growth and the race clock
// (100 seconds allowed, 10 elapsed), the panel armed for a new showing; string_format answered
// by the host's snprintf.
#include <cstdio>
#include <string>
#include <vector>

#include "gamecode/main_a/race_clock.hpp"
#include "gamecode/main_a/records_panel.hpp"
#include "gamecode/testing/fake_routines.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

namespace gamecode::testing {

// The game's generator on the host, as a reference for what the panel draws from it.
struct GameRand {
    uint32_t state;
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return uint32_t(int32_t(state) >> 16) & 0x7FFF;
    }
};

class RecordsPanelFixture {
public:
    RecordsPanelFixture(GameMemory& mem, RoutineFakes& fakes) : mem_(mem) {
        namespace rp = gamecode::records_panel;
        reset_object_pool(mem);
        write_object_list(mem, std::vector<ListEntrySpec>(rp::panel_layout_entries, ListEntrySpec{}), rp::panel_layout);
        mem.put_text(rp::made_up_time_format, "%d:%02d.%02d");
        mem.put_text(rp::record_time_format, "%d:%02d.%02d");
        for (uint32_t i = 0; i < rp::filler_name_count; ++i) {
            mem.put_u32(rp::filler_names + 4 * i, mem.new_text("FILLER" + std::to_string(i)));
        }
        for (uint32_t i = 0; i < 24; ++i) {
            mem.put_f32(rp::base_times + 4 * i, 80.0f + float(i % 12) - 3.0f);
        }
        mem.put_u8(rp::track_number, 3);
        mem.put_u8(rp::panel_rearm, 1);   // the next build is a new showing of table 0
        mem.put_f32(rp::fade_step_growth, 0.25f);
        mem.put_f32(race_clock::race_time_float, 100.0f);
        mem.put_f32(race_clock::timer_game_time, 10.0f);
        fakes.at(0x80003600).does([](uint8_t* rdram, ozarur::GameContext* c) {
            GameMemory m(rdram);
            auto word = [&](int r) { return uint32_t(c->gpr[r]); };
            char text[64];
            std::snprintf(text, sizeof text, m.text(word(ozarur::reg::a1)).c_str(), int32_t(word(ozarur::reg::a2)),
                          int32_t(word(ozarur::reg::a3)), int32_t(m.u32(word(ozarur::reg::sp) + 16)));
            m.put_text(word(ozarur::reg::a0), text);
        });
    }

    // Row `row` of table `table`: five name bytes and five packed times.
    void row(uint32_t table, uint32_t row, std::vector<uint8_t> names, std::vector<uint16_t> times) {
        namespace rp = gamecode::records_panel;
        uint32_t r = rp::records_table + rp::table_size * table + rp::row_size * row;
        for (uint32_t e = 0; e < 5; ++e) {
            mem_.put_u8(r + e, e < names.size() ? names[e] : 255);
            mem_.put_u16(r + rp::row_times + 2 * e, e < times.size() ? times[e] : 0);
        }
    }
    uint32_t filler_name(uint32_t m) const { return mem_.u32(gamecode::records_panel::filler_names + 4 * m); }
    std::string time_text(uint32_t e) const {
        return mem_.text(gamecode::records_panel::time_texts + gamecode::records_panel::time_text_size * e, 9);
    }

private:
    GameMemory& mem_;
};

} // namespace gamecode::testing
