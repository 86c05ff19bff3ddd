// Record tables, lap times and track statistics.
#include "gamecode/main_d/record_tables.hpp"

#include <cstring>

#include "gamecode/main_d/flow_natives.hpp"
#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::records;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

uint32_t record_index(uint8_t* rdram) {
    return game_byte(rdram, race_track) + (game_byte(rdram, track_file_variant) != 0 ? 12 : 0);
}

bool records_off(uint8_t* rdram) {
    uint32_t type = game_word(rdram, race_type);
    return game_byte(rdram, demo_race) != 0 || type == 2 || type == 3;
}

uint32_t redirected(uint8_t* rdram, GameContext* ctx, uint32_t record) {
    set_reg(ctx, reg::t3, record);
    records_slot_hook(rdram, ctx);
    return a_u32(ctx, reg::t3);
}

void mark_blocks(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t size) {
    set_reg(ctx, reg::t1, 0);
    call_args(rdram, ctx, routine::block_bitmap_mark, address, size);
}

// The player's profile record, or 0 for the default set: the game took the default set only
// for the guest code (-1) and followed the profile pointer otherwise, which is 0 for a port
// without a profile (-2), writing statistics at game address 0x1F0 on.
uint32_t profile_statistics_record(uint8_t* rdram, uint32_t player) {
    uint32_t setup = setup_of(player);
    int16_t slot = int16_t(game_half(rdram, port_profile_slot + 2 * game_byte(rdram, setup + 1)));
    uint32_t profile = game_word(rdram, setup + 0x24);
    if (slot == -1 || profile == 0) {
        return 0;
    }
    uint32_t r = record_index(rdram);
    return profile + profile_statistics + 32 * (r < 11 ? r : r - 1);
}

uint32_t statistics_record(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    uint32_t record = profile_statistics_record(rdram, player);
    if (record == 0) {
        record = statistics_default + 32 * record_index(rdram);
    } else {
        mark_blocks(rdram, ctx, record, 32);
    }
    return redirected(rdram, ctx, record);
}

void packed_time_store(uint8_t* rdram, GameContext* ctx, uint32_t at, float seconds) {
    int32_t whole = trunc_to_s32(seconds);
    call_args(rdram, ctx, routine::packed_time_store, at, uint32_t(whole / 60), uint32_t(whole % 60),
              uint32_t(trunc_to_s32(seconds * 100.0f) % 100));
}

void add_half(uint8_t* rdram, uint32_t at, uint32_t value) { game_half(rdram, at) = uint16_t(game_half(rdram, at) + value); }

void stat_max_update(uint8_t* rdram, GameContext* ctx, uint32_t player, uint32_t value) {
    set_args(ctx, player, value);
    call_by_address(rdram, ctx, routine::record_stat_max_update);
}

} // namespace

extern "C" void race_lap_times_compute_800A7AF0(uint8_t* rdram, GameContext* ctx) {
    uint32_t player = a_u32(ctx, reg::a0);
    // The table holds players 0 and 1; entries of further players would lie on theirs.
    if (player >= 2) {
        return;
    }
    uint32_t average = race_time_entries + 24 * player, best = average + 48;
    game_float(rdram, best + 4) = game_float(rdram, initial_best_lap);
    game_word(rdram, best + 8) = 1000;
    game_float(rdram, average + 4) = 0.0f;
    uint32_t laps = game_byte(rdram, laps_done + player);
    for (uint32_t k = 0; k < laps; ++k) {
        float t = game_float(rdram, lap_times + 32 * player + 4 * k);
        if (t < game_float(rdram, best + 4)) {
            game_float(rdram, best + 4) = t;
            game_word(rdram, best + 8) = k;
        }
        game_float(rdram, average + 4) = game_float(rdram, average + 4) + t;
    }
    if (laps > 0) {
        game_float(rdram, average + 4) = game_float(rdram, average + 4) / float(laps);
    }
    for (uint32_t entry : {average, best}) {
        float v = game_float(rdram, entry + 4);
        int32_t whole = trunc_to_s32(v);
        game_word(rdram, entry + 0xC) = uint32_t(whole / 60);
        game_word(rdram, entry + 0x10) = uint32_t(whole % 60);
        game_word(rdram, entry + 0x14) = uint32_t(trunc_to_s32(v * 100.0f) % 100);
    }
}

extern "C" void record_average_update_800A7804(uint8_t* rdram, GameContext* ctx) {
    uint32_t player = a_u32(ctx, reg::a0);
    float lap_average;
    uint32_t bits = a_u32(ctx, reg::a1);
    std::memcpy(&lap_average, &bits, sizeof lap_average);
    uint32_t laps = a_u32(ctx, reg::a2) & 0xFF;
    int8_t rank = int8_t(a_u32(ctx, reg::a3));
    if (records_off(rdram)) {
        return;
    }
    GameStackFrame frame(ctx, 0x28);
    uint32_t profile_record = profile_statistics_record(rdram, player);
    uint32_t record;
    if (profile_record == 0) {
        record = redirected(rdram, ctx, statistics_default + 32 * record_index(rdram));
    } else {
        // This routine lets the hook redirect first and marks the record it gets.
        record = redirected(rdram, ctx, profile_record);
        mark_blocks(rdram, ctx, record, 32);
        if (rank == 0) {
            game_byte(rdram, record + 1) = uint8_t(laps);
            record = redirected(rdram, ctx, record);
        }
    }
    call_args(rdram, ctx, routine::packed_fields_to_float, record + 4);
    float old = ctx->fpr[0].fl;
    uint32_t count = game_half(rdram, record + 6);
    uint32_t new_count = (count + laps) & 0xFFFF;
    game_half(rdram, record + 6) = uint16_t(new_count);
    if (new_count > 0) {
        float average = (old * float(count) + lap_average * float(laps)) / float(new_count);
        packed_time_store(rdram, ctx, record + 4, average);
    }
}

extern "C" void record_stat_max_update_800A9164(uint8_t* rdram, GameContext* ctx) {
    uint32_t player = a_u32(ctx, reg::a0) & 0xFF;
    uint16_t value = uint16_t(a_u32(ctx, reg::a1));
    if (game_byte(rdram, records_kept) == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x20);
    uint32_t record = statistics_record(rdram, ctx, player);
    if (game_half(rdram, record + 30) < value) {
        game_half(rdram, record + 30) = value;
    }
}

extern "C" void race_statistics_update_800A9250(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    int32_t players = int16_t(game_half(rdram, player_count));
    for (int32_t p = 0; p < players; ++p) {
        stat_max_update(rdram, ctx, uint32_t(p), game_half(rdram, stunt_row_second + 2 * uint32_t(p)));
    }
    if (records_off(rdram)) {
        return;
    }
    uint32_t cars = game_byte(rdram, cars_present);
    for (int32_t p = 0; p < players; ++p) {
        uint32_t setup = setup_of(uint32_t(p));
        uint32_t record = statistics_record(rdram, ctx, uint32_t(p));
        add_half(rdram, record + 8, 1);
        uint32_t body = car_body + car_body_size * game_byte(rdram, setup);
        bool finished = game_byte(rdram, body + 0xEA) == 1;
        if (finished) {
            uint32_t place = game_byte(rdram, body + 0xE9);
            if (place == 0 && cars >= 2) {
                add_half(rdram, record + 10, 1);
            } else if (place == 1 && cars >= 2) {
                add_half(rdram, record + 12, 1);
            } else if (place == 2 && cars >= 3) {
                add_half(rdram, record + 14, 1);
            }
        }
        add_half(rdram, record + 16, game_half(rdram, setup + 0x1E));
        if (game_byte(rdram, wreck_out_rule) != 0) {
            add_half(rdram, record + 18, 1);
            if (finished && game_byte(rdram, body + 0x343) == 0) {
                add_half(rdram, record + 20, 1);
            }
        }
    }
    call_args(rdram, ctx, routine::cheat_state_apply);
    if (game_byte(rdram, 0x800E7D50) != 0 && game_byte(rdram, 0x800E7DE0) == 0) {
        game_byte(rdram, 0x800E7DE0) = 1;
    }
}

extern "C" void records_clear_all_800AA974(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    for (uint32_t r = 0; r < 22; ++r) {
        for (uint32_t c = 0; c < 2; ++c) {
            uint32_t entry = records_table + category_stride * c + entry_size * r;
            game_byte(rdram, entry + 16) = 0;
            for (uint32_t k = 0; k < 5; ++k) {
                game_byte(rdram, entry + k) = 0xFF;
                call_args(rdram, ctx, routine::packed_time_store, entry + 6 + 2 * k, 0, 0, 0);
            }
        }
    }
    for (uint32_t slot = 0; slot < 20; ++slot) {
        game_byte(rdram, name_registry + 13 * slot) = 0;
        game_half(rdram, name_ages + 2 * slot) = 0;
    }
    for (uint32_t i = 0; i < 10; ++i) {
        game_byte(rdram, new_record_marks + i) = 0;
    }
}

extern "C" void random_next_800A7D40(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_random_step(rdram, a_u32(ctx, reg::a0)));
}

extern "C" void random_up_to_800A7D68(uint8_t* rdram, GameContext* ctx) {
    uint32_t limit = (a_u32(ctx, reg::a0) & 0xFFFF) + 1;
    set_reg(ctx, reg::v0, game_random_step(rdram, circuit_seed) % limit);
}
