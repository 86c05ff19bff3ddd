// The controller thread (game thread 5): after each retrace it reads the pads under the serial
// interface's token, turns them into per-port buttons and stick state, fills the human players'
// car setup records, sets their cars' steering and pedals and runs one race frame.
#include "boot/os_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_input.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::player_input;

namespace {

namespace routine {
inline constexpr uint32_t fpu_rounding_mode_set = 0x8000'3B20u;
inline constexpr uint32_t masked_list_insert = 0x8000'096Cu;
inline constexpr uint32_t cont_init = 0x8000'8410u;
inline constexpr uint32_t cont_start_query = 0x8000'8750u;
inline constexpr uint32_t cont_get_query = 0x8000'87D4u;
inline constexpr uint32_t cont_start_read = 0x8000'8800u;
inline constexpr uint32_t cont_get_read = 0x8000'888Cu;
} // namespace routine
inline constexpr uint32_t si_event = 5;

uint32_t call_routine(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0) {
    set_args(ctx, a0);
    call_by_address(rdram, ctx, routine);
    return v0_u32(ctx);
}

// The serial interface's token, the queue made with it by its first user.
void si_take(uint8_t* rdram, GameContext* ctx, uint32_t out) {
    if (game_byte(rdram, si_access_ready) == 0) {
        game_byte(rdram, si_access_ready) = 1;
        os::create_mesg_queue(rdram, ctx, si_access_queue, si_access_slot, 1);
        os::send_message(rdram, ctx, si_access_queue, 0, 0);
    }
    os::recv_message(rdram, ctx, si_access_queue, out, 1);
}
void si_give(uint8_t* rdram, GameContext* ctx) { os::send_message(rdram, ctx, si_access_queue, 0, 0); }

void set_start_ranges(uint8_t* rdram, uint32_t port) {
    game_byte(rdram, stick_range + 2 * port) = uint8_t(start_range);
    game_byte(rdram, stick_range + 2 * port + 1) = uint8_t(start_range);
}

bool no_answer(uint8_t* rdram, uint32_t error_byte) { return (game_byte(rdram, error_byte) & no_response) != 0; }

// A range grows by one toward a stick position beyond it, up to 127.
void widen(uint8_t* rdram, uint32_t range, int32_t position) {
    int32_t r = s8_at(rdram, range);
    if ((r < position || position < -r) && r != 127) {
        game_byte(rdram, range) = uint8_t(r + 1);
    }
}

void port_update(uint8_t* rdram, uint32_t p) {
    int32_t c = s8_at(rdram, port_channel + p);
    uint32_t b = 0;
    if (c == -1) {
        game_half(rdram, stick_position + 2 * p) = 0;
        set_start_ranges(rdram, p);
    } else {
        uint32_t pad = cont_pads + 6 * uint32_t(c);
        b = game_half(rdram, pad);
        int32_t x = s8_at(rdram, pad + 2), y = s8_at(rdram, pad + 3);
        game_byte(rdram, stick_position + 2 * p) = uint8_t(x);
        game_byte(rdram, stick_position + 2 * p + 1) = uint8_t(y);
        if ((b & 0x0080) != 0) {
            set_start_ranges(rdram, p);
        }
        widen(rdram, stick_range + 2 * p, x);
        widen(rdram, stick_range + 2 * p + 1, y);
        if (x < -56) b |= 0x0200;
        if (x > 56) b |= 0x0100;
        if (y < -56) b |= 0x0400;
        if (y > 56) b |= 0x0800;
    }
    uint32_t before = game_half(rdram, port_buttons + 2 * p);
    game_half(rdram, port_buttons_pressed + 2 * p) |= uint16_t(b & ~before);
    game_half(rdram, port_buttons + 2 * p) = uint16_t(b);
}

int32_t s32_at(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }

void race_frame(uint8_t* rdram, GameContext* ctx, uint32_t frame_times) {
    uint32_t pal = s32_at(rdram, tv_type) == 0 ? 1 : 0;
    set_freg(ctx, 12, f32(rdram, frame_times + 4 * pal));
    call_by_address(rdram, ctx, race_frame_step);
}

} // namespace

extern "C" void player_inputs_update_80076A00(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t p = 0; p < 4; ++p) {
        port_update(rdram, p);
    }
    // The online hook finds the record in s3, the pedals the car and the record in s0 and s1.
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s3);
    for (int32_t k = 0; k < s16_at(rdram, player_count); ++k) {
        uint32_t r = car_setup_record::address(uint32_t(k));
        uint32_t q = game_byte(rdram, r + setup::port);
        if (q == no_port) {
            game_half(rdram, r + setup::held) = 0;
            game_byte(rdram, r + setup::stick_x) = 0;
            game_byte(rdram, r + setup::stick_y) = 0;
            game_byte(rdram, r + setup::range_x) = uint8_t(start_range);
            game_byte(rdram, r + setup::range_y) = uint8_t(start_range);
        } else {
            game_half(rdram, r + setup::held) = game_half(rdram, port_buttons + 2 * q);
            game_byte(rdram, r + setup::stick_x) = game_byte(rdram, stick_position + 2 * q);
            game_byte(rdram, r + setup::stick_y) = game_byte(rdram, stick_position + 2 * q + 1);
            game_byte(rdram, r + setup::range_x) = game_byte(rdram, stick_range + 2 * q);
            game_byte(rdram, r + setup::range_y) = game_byte(rdram, stick_range + 2 * q + 1);
        }
        set_reg(ctx, reg::s3, r);
        online_input_hook(rdram, ctx);
        if (game_byte(rdram, controls_frozen) == 0) {
            uint32_t car = car_record::address(game_byte(rdram, r + setup::car_index));
            set_reg(ctx, reg::s0, car);
            set_reg(ctx, reg::s1, r);
            player_pedals_update_80076854(rdram, ctx);
            set_args(ctx, r, car);
            player_steering_update_80076694(rdram, ctx);
        }
    }
}

extern "C" void player_update_pair_80076D70(uint8_t* rdram, GameContext* ctx) {
    player_inputs_update_80076A00(rdram, ctx);
    if (game_half(rdram, race_running) != 0) {
        race_frame(rdram, ctx, pair_frame_time);
    }
}

extern "C" void controller_thread_80076DE0(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x40);
    const uint32_t token = frame.address(0x20), client = frame.address(0x28), message = frame.address(0x30);
    call_routine(rdram, ctx, routine::fpu_rounding_mode_set, 0x0100'0E00u);
    os::create_mesg_queue(rdram, ctx, retrace_queue, retrace_queue_slots, 8);
    os::create_mesg_queue(rdram, ctx, si_queue, si_queue_slots, 8);
    game_half(rdram, si_event_message) = uint16_t(si_event);
    set_args(ctx, si_event, si_queue, si_event_message);
    call_by_address(rdram, ctx, os::address::osSetEventMesg);

    si_take(rdram, ctx, token);
    set_args(ctx, si_queue, cont_bit_pattern, cont_status);
    call_by_address(rdram, ctx, routine::cont_init);
    si_give(rdram, ctx);
    for (uint32_t p = 0; p < 4; ++p) {
        set_start_ranges(rdram, p);
        bool answers = (game_byte(rdram, cont_bit_pattern) & (1u << p)) != 0 && !no_answer(rdram, cont_status + 4 * p + 3);
        game_byte(rdram, port_channel + p) = answers ? uint8_t(p) : 0xFF;
    }

    game_half(rdram, race_running) = 0;
    game_float(rdram, physics_dt_scale) = 0.0f;
    set_args(ctx, retrace_client_list, client, retrace_queue);
    call_by_address(rdram, ctx, routine::masked_list_insert);

    uint64_t woken = 0;
    for (;;) {
        game_word(rdram, controller_busy_ticks) += uint32_t(os::get_time(rdram, ctx)) - uint32_t(woken);
        os::recv_message(rdram, ctx, retrace_queue, message, 1);
        woken = os::get_time(rdram, ctx);
        while (os::recv_message(rdram, ctx, retrace_queue, message, 0) == 0) {
        }

        si_take(rdram, ctx, token);
        os::recv_message(rdram, ctx, si_queue, message, 0);
        if (s8_at(rdram, cont_requery) != 0) {
            call_routine(rdram, ctx, routine::cont_start_query, si_queue);
            do {
                os::recv_message(rdram, ctx, si_queue, message, 1);
            } while (game_half(rdram, game_word(rdram, message)) != si_event);
            call_routine(rdram, ctx, routine::cont_get_query, cont_status);
            for (uint32_t p = 0; p < 4; ++p) {
                game_byte(rdram, port_channel + p) = no_answer(rdram, cont_status + 4 * p + 3) ? 0xFF : uint8_t(p);
            }
            game_byte(rdram, cont_requery) = 0;
            game_byte(rdram, cont_skip_frame) = 0;
        }
        game_word(rdram, controller_read_start_ticks) = uint32_t(woken) - game_word(rdram, tick_origin);
        if (call_routine(rdram, ctx, routine::cont_start_read, si_queue) != 0) {
            si_give(rdram, ctx);
            continue;   // the whole frame is skipped
        }
        game_word(rdram, controller_busy_ticks) += uint32_t(os::get_time(rdram, ctx)) - uint32_t(woken);
        os::recv_message(rdram, ctx, si_queue, message, 1);
        woken = os::get_time(rdram, ctx);
        game_word(rdram, controller_read_done_ticks) = uint32_t(woken) - game_word(rdram, tick_origin);
        call_routine(rdram, ctx, routine::cont_get_read, cont_pads);
        si_give(rdram, ctx);

        for (uint32_t p = 0; p < 4; ++p) {
            if (s8_at(rdram, port_channel + p) != -1 && no_answer(rdram, cont_pads + 6 * p + 4)) {
                set_start_ranges(rdram, p);
            }
        }
        if (s8_at(rdram, cont_skip_frame) != 0 || online_race_driving(rdram, ctx) != 0) {
            continue;
        }
        player_inputs_update_80076A00(rdram, ctx);
        if (game_half(rdram, race_running) != 0) {
            race_frame(rdram, ctx, thread_frame_time);
        }
    }
}
