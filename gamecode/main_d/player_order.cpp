// Player order swap and small flow routines.
#include "gamecode/main_d/player_order.hpp"

#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::player_order;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

template <class T>
void exchange(T& a, T& b) {
    a ^= b;
    b ^= a;
    a ^= b;
}

void exchange_bytes(uint8_t* rdram, uint32_t a, uint32_t b) { exchange(game_byte(rdram, a), game_byte(rdram, b)); }

void memory_copy(uint8_t* rdram, GameContext* ctx, uint32_t to, uint32_t from, uint32_t size) {
    call_args(rdram, ctx, routine_address::memory_copy, to, from, size);
}

} // namespace

extern "C" void players_swap_if_unordered_800AB360(uint8_t* rdram, GameContext* ctx) {
    const uint32_t setup0 = car_setups, setup1 = car_setups + car_setup_size;
    if (int16_t(game_half(rdram, player_count)) < 2 || game_byte(rdram, setup1 + 1) >= game_byte(rdram, setup0 + 1)) {
        return;
    }
    GameStackFrame frame(ctx, 0x48);
    const uint32_t copy = frame.address(0x18);
    memory_copy(rdram, ctx, copy, setup0, car_setup_size);
    memory_copy(rdram, ctx, setup0, setup1, car_setup_size);
    memory_copy(rdram, ctx, setup1, copy, car_setup_size);
    exchange_bytes(rdram, setup0, setup1);  // the car slots stay with their entries

    for (uint32_t i = 1; i <= 5; ++i) {
        exchange_bytes(rdram, race_entries + i, race_entries + 9 + i);
    }
    exchange_bytes(rdram, player_bytes, player_bytes + 1);

    // Rows 1 and 2 of every per-player table. The game exchanged the words of the third word
    // table as if its rows held 22 cars (88 bytes apart), rewriting rows 0 (every car's default)
    // and 1; its rows hold 121 cars, as the other tables' do.
    for (uint32_t k = 0; k < car_ids; ++k) {
        for (uint32_t table : byte_tables) {
            exchange_bytes(rdram, table + car_ids + k, table + 2 * car_ids + k);
        }
        for (uint32_t table : word_tables) {
            exchange(game_word(rdram, table + 4 * (car_ids + k)), game_word(rdram, table + 4 * (2 * car_ids + k)));
        }
    }
    game_byte(rdram, circuit_owner) ^= 1;
}

extern "C" void screen_left_code_set_800AB814(uint8_t* rdram, GameContext*) { game_byte(rdram, screen_left_code) = 4; }

extern "C" void traffic_counts_clear_800AB864(uint8_t* rdram, GameContext*) {
    game_byte(rdram, 0x800D4E74) = 0;
    game_word(rdram, 0x800D50E4) = 0;
}

extern "C" void model_banks_reload_800ABE5C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine::front_end_banks_load);
}
