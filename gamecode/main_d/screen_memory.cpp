// Screen-change memory, timers and the game's start.
#include "gamecode/main_d/screen_memory.hpp"

#include "boot/os_calls.hpp"
#include "main_d/flow_helpers.hpp"
#include "ozarur/threads.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::screen_memory;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t part_tables[4] = {0x80118D78, 0x80119018, 0x80119220, 0x80119428};
constexpr uint32_t front_end_banks[5] = {0, 18, 19, 1, 2};

} // namespace

extern "C" void screen_timer_start_8009FA14(uint8_t* rdram, GameContext* ctx) {
    game_float(rdram, race_time_float) = ctx->fpr[12].fl;
    game_float(rdram, race_time_accum) = game_float(rdram, timer_game_time);
}

extern "C" void flow_stub_a_8009FA34(uint8_t*, GameContext*) {}
extern "C" void flow_stub_b_8009FA3C(uint8_t*, GameContext*) {}
extern "C" void flow_stub_c_8009FA44(uint8_t*, GameContext*) {}
extern "C" void flow_stub_d_800A00D4(uint8_t*, GameContext*) {}
extern "C" void flow_stub_e_800A0684(uint8_t*, GameContext*) {}

extern "C" void low_heap_rewind_8009FA4C(uint8_t* rdram, GameContext*) {
    game_word(rdram, low_heap_race_mark) = game_word(rdram, low_heap_mark);
    for (uint32_t offset : {0u, 4u, 5u, 6u, 7u, 12u, 13u, 14u, 15u, 20u, 21u, 22u, 23u, 28u, 29u, 30u, 31u, 36u, 37u,
                            38u, 39u, 46u}) {
        game_byte(rdram, race_load_state + offset) = 0;
    }
}

extern "C" void low_heap_rewind_call_8009FEC8(uint8_t* rdram, GameContext* ctx) {
    call_args(rdram, ctx, routine::low_heap_rewind);
}

// The loader's token: taken and put back at once, so the caller waits (a0 = 1) or tests
// (a0 = 0) until every pending file load has ended.
extern "C" void token_wait_8009FAC4(uint8_t* rdram, GameContext* ctx) {
    bool wait = a_u32(ctx, reg::a0) != 0;
    GameStackFrame frame(ctx, 0x18);
    if (os::recv_message(rdram, ctx, token_queue, 0, 0) != 0) {
        if (!wait) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
        os::recv_message(rdram, ctx, token_queue, 0, 1);
    }
    os::send_message(rdram, ctx, token_queue, 0, 1);
    set_reg(ctx, reg::v0, 1);
}

extern "C" void screen_memory_reset_8009FB40(uint8_t* rdram, GameContext* ctx) {
    bool rewind = a_u32(ctx, reg::a0) != 0;
    GameStackFrame frame(ctx, 0x20);
    call_args(rdram, ctx, routine::token_wait, 1);
    // No bank slot is freed while a graphics task may still read it.
    if (game_half(rdram, gfx_tasks_in_flight) != 0) {
        uint16_t seen;
        do {
            seen = game_half(rdram, gfx_tasks_in_flight);
            ozarur::wait_host_message_1ms(rdram);
        } while (seen != 0);
    }
    game_byte(rdram, bank_load_counter) = 0;
    if (rewind) {
        call_args(rdram, ctx, routine::low_heap_rewind);
    }
    call_args(rdram, ctx, routine::model_instance_step);

    uint32_t free = game_word(rdram, low_heap_race_mark);
    game_word(rdram, low_heap_free) = free;
    game_word(rdram, top_heap_current) = heap_top;
    game_word(rdram, top_heap_last) = heap_top;
    game_word(rdram, 0x800E7C30) = 0;
    game_word(rdram, 0x8010C15C) = 0;
    for (uint32_t slot = 0; slot < 30; ++slot) {
        uint32_t& address = game_word(rdram, model_bank_slots + 12 * slot + 4);
        if (address >= free && address < heap_top) {
            address = 0;
        }
    }

    call_args(rdram, ctx, routine::instance_pool_reset);
    for (uint32_t table : part_tables) {
        call_args(rdram, ctx, routine::memory_set, table, 0, 0x200);
    }
    if (!rewind && game_byte(rdram, race_load_state) != 0) {
        game_byte(rdram, bank_load_counter) = 4;
        for (uint32_t offset : {7u, 15u, 23u, 31u}) {
            game_byte(rdram, race_load_state + offset) = 0;
        }
    }
    game_byte(rdram, race_load_state + 46) = 0;
}

extern "C" void front_end_banks_load_8009FD04(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine::race_events_update);
    call_args(rdram, ctx, routine::screen_memory_reset, 1);
    for (uint32_t bank : front_end_banks) {
        call_args(rdram, ctx, routine::model_bank_load, bank, 0);
    }
}

extern "C" void front_end_return_8009FD68(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    if (game_byte(rdram, demo_return) == 0) {
        game_word(rdram, next_screen) = 15;
    } else {
        game_byte(rdram, demo_return) = 0;
        game_word(rdram, 0x800E7B30) = 0;
        game_byte(rdram, demo_bare_track) = 0;
        game_byte(rdram, demo_full_track) = 1;
        game_byte(rdram, 0x800E7BA8) = 0;
        game_byte(rdram, 0x800E7BB0) = 0;
        game_word(rdram, next_screen) = 14;
    }
    game_word(rdram, 0x800E7BC0) = 0;
    game_half(rdram, current_screen) = 0xFFFF;
    game_half(rdram, previous_screen) = 0xFFFF;
    game_byte(rdram, demo_race) = 0;
    game_byte(rdram, 0x800E7BCF) = 0;
    game_half(rdram, player_count) = 1;
    game_half(rdram, view_count) = 1;
    game_half(rdram, 0x80023066) = 0;
    game_half(rdram, 0x80023064) = 0;
    call_args(rdram, ctx, routine::front_end_banks_load);
    ctx->fpr[12].fl = 30.0f;
    call_args(rdram, ctx, routine::screen_timer_start);
}

extern "C" void player_buffers_select_8009FE58(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    for (int32_t i = 1; i <= int16_t(game_half(rdram, view_count)); ++i) {
        call_args(rdram, ctx, routine::buffer_half_select, uint32_t(i));
    }
    call_args(rdram, ctx, routine::entry_table_scan);
}

extern "C" void game_state_init_800A057C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine::frame_time_reset);
    call_args(rdram, ctx, routine::model_instance_step);
    call_args(rdram, ctx, routine::game_defaults_init);
    call_args(rdram, ctx, routine::low_heap_rewind);
    call_args(rdram, ctx, routine::players_update);
    call_args(rdram, ctx, routine::port_active_set, 0xFFFFFFFF, 0);
    call_args(rdram, ctx, routine::player_buffers_select);
    call_args(rdram, ctx, routine::instance_pool_reset);
    call_args(rdram, ctx, routine::front_end_return);
    game_byte(rdram, id_counter) = 0;
    call_args(rdram, ctx, routine::id_table_fill_a);
    call_args(rdram, ctx, routine::id_table_fill_b);
    game_word(rdram, game_state) = 0;
    game_half(rdram, 0x800E7C18) = 0xFFFF;
}

extern "C" void record_value_pick_800A0604(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    int32_t choice = a_s32(ctx, reg::a1);
    int32_t count = a_s32(ctx, reg::a2);
    uint32_t caller_sp = a_u32(ctx, reg::sp);
    game_word(rdram, record + 0x2C) = uint32_t(choice);
    // v1 travels in a3, v2 on from the caller's sp + 16.
    uint32_t value = a_u32(ctx, reg::a3);
    for (int32_t i = 1; !(choice < i || count <= i); ++i) {
        value = game_word(rdram, caller_sp + 16 + 4 * uint32_t(i - 1));
    }
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine::record_list_update, record, value, 0);
    set_reg(ctx, reg::v0, 1);
}

extern "C" void pending_object_close_800A068C(uint8_t* rdram, GameContext* ctx) {
    uint32_t object = game_word(rdram, pending_object);
    if (object == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine::menu_screen_step, 1);
    call_args(rdram, ctx, routine::object_chain_release, object);
    game_word(rdram, pending_object) = 0;
    if (game_byte(rdram, demo_full_track) != 0 && game_word(rdram, game_state) != 6) {
        call_args(rdram, ctx, routine::object_list_build, 0);
    }
}
