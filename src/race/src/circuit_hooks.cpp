// Circuit natives. The program keeps no circuit of its own yet, so every circuit runs the game's
// 28 races and the tests against that length only cap the race index.
#include <algorithm>

#include "natives_state.hpp"

using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

using namespace vessik::race;

namespace {

constexpr int32_t circuit_races = 28;

void cap(GameContext* context, int r, int32_t from, int32_t to) {
    if (reg_s32(context, r) >= from) {
        set_reg(context, r, uint32_t(to));
    }
}

// With three or four players the game addresses a circuit record it does not have: the
// register (profile + 1124 + 96 x count) is turned to the one- or the two-player record.
void record_for_player_count(uint8_t* rdram, GameContext* context, int r) {
    int32_t players = int16_t(game_half(rdram, player_count_address));
    if (players != 3 && players != 4) {
        return;
    }
    uint32_t base = reg_u32(context, r) - 96 * uint32_t(players);
    uint32_t one_player = base + 96;
    set_reg(context, r, game_word(rdram, current_circuit_address) == one_player ? one_player : base + 192);
}

} // namespace

extern "C" {

void circuit_last_race_hook(uint8_t*, GameContext* context) { cap(context, reg::t9, circuit_races - 1, 27); }

void circuit_races_clamp_hook(uint8_t*, GameContext* context) {
    if (reg_s32(context, reg::v0) > circuit_races - 1) {
        set_reg(context, reg::v0, uint32_t(circuit_races - 1));
    }
}

void circuit_races_done_hook(uint8_t*, GameContext* context) { cap(context, reg::t7, circuit_races, 28); }
void circuit_finished_length_hook(uint8_t*, GameContext* context) { cap(context, reg::t9, circuit_races, 28); }
void circuit_running_length_hook(uint8_t*, GameContext* context) { cap(context, reg::v0, circuit_races, 28); }

void circuit_length_hook(uint8_t* rdram, GameContext* context) {
    uint32_t record = game_word(rdram, current_circuit_address);
    int32_t run = record != 0 ? int8_t(game_byte(rdram, record + 2)) : 0;
    set_reg(context, reg::s3, uint32_t(std::max(run, circuit_races)));
}

void circuit_slot_hook_a(uint8_t* rdram, GameContext* context) { record_for_player_count(rdram, context, reg::s7); }
void circuit_slot_hook_b(uint8_t* rdram, GameContext* context) { record_for_player_count(rdram, context, reg::t6); }
void circuit_slot_hook_c(uint8_t* rdram, GameContext* context) { record_for_player_count(rdram, context, reg::t3); }
void circuit_slot_hook_d(uint8_t* rdram, GameContext* context) { record_for_player_count(rdram, context, reg::a0); }
void circuit_record_players_hook(uint8_t* rdram, GameContext* context) {
    record_for_player_count(rdram, context, reg::t8);
}

void circuit_car_looks_hook(uint8_t*, GameContext*) {}
void circuit_finished_hook(uint8_t*, GameContext*) {}
void circuit_lock_flag_hook(uint8_t*, GameContext*) {}
void circuit_lock_hook(uint8_t*, GameContext*) {}
void circuit_row_load_hook(uint8_t*, GameContext*) {}

} // extern "C"

namespace vessik::circuit {

void race_car_looks(uint8_t*, GameContext*) {}
int32_t race_done(uint8_t*, GameContext*) { return 0; }
void review_advance(uint8_t*, GameContext*) {}
void review_car_look(uint8_t*, GameContext*) {}
void review_choose(uint8_t*, GameContext*) {}
void review_first_choose(uint8_t*, GameContext*) {}
void review_first_pic(uint8_t*, GameContext*) {}
void review_next_pic(uint8_t*, GameContext*) {}
void review(uint8_t*, GameContext*) {}
void start(uint8_t*, GameContext*) {}
void log_race_start(uint8_t*, GameContext*) {}

} // namespace vessik::circuit
