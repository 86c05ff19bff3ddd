// The write-back of a player's save buffer: every checksum brought up to date, then each run of
// changed 32-byte blocks written to the player's note under the pak lock, its marks cleared
// once the pak took it; a refused write shows the pak error's box and may be retried.
#include "boot/os_calls.hpp"
#include "main_c/save_data_internal.hpp"
#include "zarnik/controller_pak.hpp"

using namespace gamecode;
using namespace gamecode::save_data;
using namespace gamecode::save_data::detail;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t viewport_setup_routine = 0x8005'4BB0u;
constexpr uint32_t vertex_record_fill_routine = 0x8005'4DCCu;
constexpr int32_t screen_rework_mode = 6;
constexpr uint32_t bitmap_bytes = 136;

struct Run {
    uint32_t start = 0, offset = 0, length = 0;
};

// The next run of marked blocks of the player's buffer. A bitmap byte of 0 is skipped without
// ending a run, so a run can cover unchanged blocks and stop short of changed ones; later
// searches find those.
Run dirty_run(uint8_t* rdram, uint32_t player) {
    const uint32_t first = blocks_per_buffer * player, last = first + blocks_per_buffer - 1;
    Run run;
    uint32_t count = 0;
    for (uint32_t i = 0; i < bitmap_bytes; ++i) {
        const uint8_t byte = game_byte(rdram, change_bitmap + i);
        if (byte == 0) {
            continue;
        }
        for (uint32_t bit = 0; bit < 8; ++bit) {
            const uint32_t block = 8 * i + bit;
            if (block < first || block > last) {
                continue;
            }
            if (byte & (1u << bit)) {
                if (count++ == 0) {
                    run.start = buffers + 32 * block;
                    run.offset = run.start - buffer(player);
                }
            } else if (count != 0) {
                run.length = 32 * count;
                return run;
            }
        }
    }
    run.length = 32 * count;
    return run;
}

void screen_clear_setup(uint8_t* rdram, GameContext* ctx, uint32_t views, uint32_t red, uint32_t green, uint32_t blue) {
    GameStackFrame frame(ctx, 0x20);
    call_args(rdram, ctx, viewport_setup_routine, views);
    frame.set_stack_arg(rdram, 4, blue);
    frame.set_stack_arg(rdram, 5, 255);
    frame.set_stack_arg(rdram, 6, 0);
    call_args(rdram, ctx, vertex_record_fill_routine, 996, 1000, red, green);
}

int32_t write_runs(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    GameStackFrame frame(ctx, 0x20);
    int32_t result = 0;
    for (Run run = dirty_run(rdram, player); run.length != 0; run = dirty_run(rdram, player)) {
        frame.set_stack_arg(rdram, 4, run.length);
        frame.set_stack_arg(rdram, 5, run.start);
        set_args(ctx, pak_records + pak_record_size * player, uint32_t(s8_at(rdram, note_numbers + player)), 1, run.offset);
        zarnik::cpak_manager_request(rdram, ctx);
        result = a_s32(ctx, reg::v0);
        set_pak_error(rdram, player, uint32_t(result));
        if (result != 0) {
            break;
        }
        mark(rdram, ctx, run.start, run.length, true);
    }
    return result;
}

void checksums_update(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    checksum_update(rdram, ctx, 63, buffer(player));
    for (uint32_t j = 0; j < profile_count; ++j) {
        const uint32_t q = profile(player, j);
        checksum_update(rdram, ctx, 51, q);
        checksum_update(rdram, ctx, 440, q + best_times - 1);
        for (uint32_t i = 0; i < 12; ++i) checksum_update(rdram, ctx, 31, q + records + 32 * i);
        checksum_update(rdram, ctx, 19, q + stats);
        for (uint32_t i = 0; i < 2; ++i) checksum_update(rdram, ctx, 95, q + blocks + 0x60 * i);
        for (uint32_t c = 0; c < car_count; ++c) checksum_update(rdram, ctx, 12, car_entry(q, c));
    }
}

} // namespace

namespace gamecode::save_data::detail {

void lock_take(uint8_t* rdram, GameContext* ctx) {
    if (game_byte(rdram, write_lock_created) == 0) {
        game_byte(rdram, write_lock_created) = 1;
        os::create_mesg_queue(rdram, ctx, write_lock, write_lock_buffer, 1);
        os::send_message(rdram, ctx, write_lock, 0, 0);
    }
    os::recv_message(rdram, ctx, write_lock, 0, 1);
}

void lock_give(uint8_t* rdram, GameContext* ctx) { os::send_message(rdram, ctx, write_lock, 0, 0); }

void buffer_write(uint8_t* rdram, GameContext* ctx, int32_t player) {
    if (player < 0 || s8_at(rdram, note_numbers + uint32_t(player)) == -1) {
        return;
    }
    const uint32_t p = uint32_t(player);
    header_sync(rdram, ctx, p);
    checksums_update(rdram, ctx, p);
    for (;;) {
        lock_take(rdram, ctx);
        write_runs(rdram, ctx, p);
        lock_give(rdram, ctx);
        const int32_t error = pak_error(rdram, p);
        if (error == 0 || ((error == 1 || error == 2) && game_byte(rdram, write_box_on_absent) == 0)) {
            return;
        }
        // The box takes the whole screen: one player and, in the screen rework mode, one view.
        const bool rework = int32_t(game_word(rdram, game_mode)) == screen_rework_mode;
        const uint16_t players = game_half(rdram, player_count);
        game_half(rdram, player_count) = 1;
        if (rework) {
            game_half(rdram, view_count) = 1;
            screen_clear_setup(rdram, ctx, 1, 0, 0, 0);
        }
        const uint32_t answer = pak_error_box(rdram, ctx, p);
        game_half(rdram, player_count) = players;
        if (rework) {
            game_half(rdram, view_count) = players;
            const uint32_t colour = clear_colours + 3 * uint32_t(s8_at(rdram, clear_colour_index));
            screen_clear_setup(rdram, ctx, int16_t(players), game_byte(rdram, colour), game_byte(rdram, colour + 1),
                               game_byte(rdram, colour + 2));
        }
        if (answer == 0) {
            return;
        }
    }
}

} // namespace gamecode::save_data::detail

extern "C" void save_dirty_run_find_80096D3C(uint8_t* rdram, GameContext* ctx) {
    const Run run = dirty_run(rdram, a_u32(ctx, reg::t1));
    game_word(rdram, a_u32(ctx, reg::a0)) = run.length;
    if (run.length != 0) {
        game_word(rdram, a_u32(ctx, reg::t4)) = run.start;
        game_word(rdram, a_u32(ctx, reg::t5)) = run.offset;
    }
    set_reg(ctx, reg::v0, run.length != 0);
}

extern "C" void save_buffer_write_800971A8(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x48);
    buffer_write(rdram, ctx, a_s32(ctx, reg::s0));
}
