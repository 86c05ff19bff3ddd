// The frame scheduler on the boot main thread and the game-loop thread.
#include "gamecode/main_d/game_threads.hpp"

#include "boot/os_calls.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/main_d/flow_natives.hpp"
#include "gamecode/main_d/overlay_list_heap.hpp"
#include "main_d/display_list_writer.hpp"
#include "main_d/flow_helpers.hpp"
#include "ozarur/replacements.hpp"
#include "ozarur/threads.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t menu_list_heads[2] = {0x800BF00C, 0x80125AB8};  // pause menu, confirmation panel

uint32_t task_record(uint8_t* rdram) { return gfx_task_records + gfx_task_record_size * game_byte(rdram, gfx_buffer_index); }

void start_thread(uint8_t* rdram, GameContext* ctx, uint32_t thread) {
    set_args(ctx, thread);
    ozarur::start_thread_if_stopped(rdram, ctx);
}

void start_up(uint8_t* rdram, GameContext* ctx) {
    // Display settings (read by the frame preamble).
    for (uint32_t word : {0x80023328u, 0x8002332Cu}) {
        game_word(rdram, word) = 0;
    }
    game_word(rdram, 0x80023330) = 1;
    game_word(rdram, 0x80023334) = 1;
    game_word(rdram, 0x80023338) = 3;
    for (uint32_t word : {0x8002333Cu, 0x80023340u, 0x80023344u, 0x80023348u}) {
        game_word(rdram, word) = 0;
    }

    uint32_t tv = game_word(rdram, television);
    uint32_t mode = video_mode_table + 80 * (tv == 1 ? 2 : tv == 0 ? 16 : 30);
    game_word(rdram, video_mode_ptr) = mode;
    call_args(rdram, ctx, os::address::osViSetMode, mode);
    call_args(rdram, ctx, os::address::osViBlack, 1);
    game_word(rdram, saved_vstart) = game_word(rdram, mode + 0x30);
    game_word(rdram, saved_yscale) = game_word(rdram, mode + 0x2C);
    game_word(rdram, pal_vstart) = 0x002C0259;
    game_word(rdram, pal_yscale) = 856;
    game_half(rdram, border_x) = 12;
    game_half(rdram, border_y) = 10;

    memory_layout_init_800AF3B0(rdram, ctx);

    uint32_t record0 = gfx_task_records, record1 = gfx_task_records + gfx_task_record_size;
    game_word(rdram, record0 + 0x7C) = game_word(rdram, framebuffer_0_word);
    game_half(rdram, record0 + 0x5C) = message_task_done;
    game_half(rdram, record1 + 0x5C) = message_task_done;
    game_word(rdram, record0 + 0x58) = frame_area_0;
    game_word(rdram, record1 + 0x58) = frame_area_1;
    game_word(rdram, record1 + 0x7C) = game_word(rdram, framebuffer_1_word);
    game_word(rdram, frame_area) = frame_area_0;
    game_word(rdram, frame_area_data) = frame_area_0 + frame_area_data_offset;
    four_player_memory_setup(rdram, ctx);
    game_word(rdram, display_list_ptr) = frame_area_0 + display_list_offset;
    game_word(rdram, display_list_end) = frame_area_0 + display_list_end_offset;

    if (game_word(rdram, no_audio) == 0) {
        call_by_address(rdram, ctx, routine::audio_start);
    }

    os::create_thread(rdram, ctx, loader_thread, 8, routine::file_loader_thread, 0, 0x800D0940, 3);
    start_thread(rdram, ctx, loader_thread);
    os::create_mesg_queue(rdram, ctx, token_queue, token_queue_array, 1);
    os::send_message(rdram, ctx, token_queue, 0, 1);
    os::create_thread(rdram, ctx, music_thread, 9, routine::music_thread, 0, 0x800D0F88, 4);
    start_thread(rdram, ctx, music_thread);
    os::create_thread(rdram, ctx, controller_thread, 5, routine::controller_thread, 0, 0x800D18F0, 10);
    start_thread(rdram, ctx, controller_thread);

    call_by_address(rdram, ctx, routine::overlay_list_open);
    game_half(rdram, frame_start_msg) = message_frame_start;
    if (game_word(rdram, no_game_loop) == 0) {
        start_thread(rdram, ctx, game_loop_thread);
    }
}

// The message type a scheduler-queue message points at.
int16_t receive(uint8_t* rdram, GameContext* ctx, uint32_t slot) {
    os::recv_message(rdram, ctx, scheduler_queue, slot, 1);
    return int16_t(game_half(rdram, game_word(rdram, slot)));
}

void frame_start(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, 0x800D50E0) = 0;
    uint64_t now = os::get_time(rdram, ctx);
    game_word(rdram, frame_start_time) = uint32_t(now >> 32);
    game_word(rdram, frame_start_time + 4) = uint32_t(now);

    uint32_t retraces = game_word(rdram, retrace_count);
    uint32_t per_frame = retraces - game_word(rdram, retraces_at_frame);
    game_word(rdram, retraces_per_frame) = per_frame;
    game_word(rdram, retraces_at_frame) = retraces;
    game_word(rdram, retraces_since_frame) = 0;
    float spr = game_float(rdram, seconds_per_retrace + (game_word(rdram, television) == 0 ? 4 : 0));
    game_float(rdram, frame_time) = float(per_frame) * spr;
    online_frame_time_override(rdram, ctx);

    call_args(rdram, ctx, routine::frame_display_begin, task_record(rdram));
    game_byte(rdram, frame_start_pending) = 1;
    os::send_message(rdram, ctx, frame_start_queue, frame_start_msg, 1);
    game_word(rdram, frames_started) += 1;
}

void retrace(uint8_t* rdram, GameContext* ctx) {
    os::call(rdram, ctx, os::address::osViGetCurrentFramebuffer);
    uint32_t current = v0_u32(ctx);
    os::call(rdram, ctx, os::address::osViGetNextFramebuffer);
    uint32_t limit = game_word(rdram, frame_pipeline_flag) != 0 ? 2 : 1;
    if (current == v0_u32(ctx) && game_byte(rdram, game_busy) == 0 && game_byte(rdram, frame_start_pending) == 0 &&
        game_byte(rdram, frame_done_pending) == 0 && game_word(rdram, frames_pending) < limit) {
        frame_start(rdram, ctx);
    }
    game_word(rdram, retraces_since_frame) += 1;
}

[[noreturn]] void reset(uint8_t* rdram, GameContext* ctx) {
    video_mode_vertical_set(rdram, game_word(rdram, video_mode_ptr), game_word(rdram, saved_vstart),
                            game_word(rdram, saved_yscale));
    call_args(rdram, ctx, os::address::osViBlack, 1);
    game_half(rdram, 0x800201E4) = 0;  // the rumble thread's flag
    call_by_address(rdram, ctx, routine::rumble_stop_all);
    ozarur::idle_loop(rdram);
}

} // namespace

extern "C" void main_thread_scheduler_800B4EB0(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x40);
    game_word(rdram, frame.address(0x40)) = a_u32(ctx, reg::a0);  // kept in the caller's argument area
    const uint32_t slot = frame.address(0x28);

    start_up(rdram, ctx);
    // Kept: everything but the first frame-done message is dropped until it comes, retraces too.
    while (receive(rdram, ctx, slot) != int16_t(message_frame_done)) {
    }
    game_byte(rdram, frame_done_pending) = 0;
    os::create_thread(rdram, ctx, rumble_thread, 2, routine::rumble_thread, 0, 0x800D1DF0, 8);
    call_by_address(rdram, ctx, routine::overlay_list_close);
    game_word(rdram, retraces_at_frame) = game_word(rdram, retrace_count);

    for (;;) {
        switch (receive(rdram, ctx, slot)) {
        case message_retrace:
            retrace(rdram, ctx);
            break;
        case message_task_done: {
            uint64_t now = os::get_time(rdram, ctx);
            game_word(rdram, task_time) = uint32_t(now) - game_word(rdram, frame_start_time + 4);
            if (game_byte(rdram, framebuffer_hold) == 0) {
                game_word(rdram, framebuffer_index) ^= 1;
                game_word(rdram, frames_pending) -= 1;
                call_args(rdram, ctx, os::address::osViBlack, 0);
            }
            break;
        }
        case int16_t(message_frame_done):
            game_byte(rdram, frame_done_pending) = 0;
            call_args(rdram, ctx, routine::graphics_task_submit, task_record(rdram));
            if (game_byte(rdram, framebuffer_hold) == 0) {
                game_byte(rdram, gfx_buffer_index) ^= 1;
                game_word(rdram, frames_pending) += 1;
            }
            break;
        case message_reset:
            reset(rdram, ctx);
        default:
            break;
        }
    }
}

extern "C" void graphics_task_submit_800B4214(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    game_word(rdram, 0x800D3F30) = game_word(rdram, display_list_ptr);
    game_word(rdram, 0x800D3F24) = game_word(rdram, display_list_end);
    game_word(rdram, 0x800D4000) = game_word(rdram, overlay_list_ptr);

    call_by_address(rdram, ctx, routine::text_script_play);
    call_by_address(rdram, ctx, routine::overlay_list_close);
    uint32_t overlay = v0_u32(ctx);
    DisplayListWriter list(rdram, display_list_ptr);
    list.append(0xDE000000, overlay);
    list.append(0xE9000000, 0);  // full sync
    list.append(0xDF000000, 0);

    uint32_t area = game_word(rdram, frame_area);
    uint32_t list_bytes = ((game_word(rdram, display_list_ptr) - area) & ~7u) - display_list_offset;
    auto field = [&](uint32_t offset, uint32_t value) { game_word(rdram, record + offset) = value; };
    field(0x00, 0);
    field(0x08, 99);
    field(0x10, 1);
    field(0x14, game_word(rdram, frames_pending) != 0 ? 2 : 0);
    field(0x18, 0x80018800);
    field(0x1C, 0xD0);
    field(0x20, 0x800196F0);
    field(0x28, 0x8001C940);
    field(0x2C, 0x800);
    field(0x30, 0x800401E0);
    field(0x34, 0x400);
    field(0x38, 0x800411E0);
    field(0x3C, 0x800491E0);
    field(0x40, area + display_list_offset);
    field(0x44, list_bytes);
    field(0x48, 0x800405E0);
    field(0x4C, 0xC00);
    field(0x50, scheduler_queue);
    field(0x54, record + 0x5C);
    field(0x0C, game_word(rdram, record + 0x7C));

    uint64_t now = os::get_time(rdram, ctx);
    game_word(rdram, frame_build_time) = uint32_t(now) - game_word(rdram, frame_start_time + 4);

    // The manager's thread is restarted for each submission.
    set_args(ctx, manager_thread);
    ozarur::stop_thread_hook(rdram, ctx);
    game_half(rdram, gfx_tasks_in_flight) += 1;
    start_thread(rdram, ctx, manager_thread);
    os::send_message(rdram, ctx, manager_task_queue, record, 1);
    if (game_word(rdram, frame_pipeline_flag) == 0) {
        os::jam_message(rdram, ctx, manager_event_queue, 670, 1);
    }
    game_half(rdram, screen_offset_x) = 0;
    game_half(rdram, screen_offset_y) = 0;
}

namespace {

void flow_resets(uint8_t* rdram) {
    game_byte(rdram, pal_flag) = game_word(rdram, television) == 0 ? 1 : 0;
    game_byte(rdram, 0x800D42A8) = 0;
    game_float(rdram, 0x8010C16C) = 0.0f;
    game_float(rdram, 0x8010C174) = 0.0f;
    game_byte(rdram, 0x80125B10) = 0;
}

// The menu-object frame: the callbacks of the pause menu's and the panel's objects, then the
// pak manager, the object walk and the HUD.
void menu_object_frame(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t head : menu_list_heads) {
        for (uint32_t object = game_word(rdram, head); object != 0; object = game_word(rdram, object + 0x3C)) {
            uint32_t callback = game_word(rdram, object + 0x28);
            if (callback != 0) {
                call_args(rdram, ctx, callback, object);
            }
        }
    }
    call_args(rdram, ctx, routine::controller_pak_manager, 0);
    call_by_address(rdram, ctx, routine::entry_table_scan);
    call_by_address(rdram, ctx, routine::active_objects_step);
    call_args(rdram, ctx, routine::hud_draw, 0);
}

} // namespace

extern "C" void frame_timing_reset_800AF30C(uint8_t* rdram, GameContext* ctx) {
    flow_resets(rdram);
    ctx->fpr[0].fl = 0.0f;
}

extern "C" void game_thread_entry_800B03D8(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, 0x01000E00);
    fpu_rounding_mode_set(rdram, ctx);
    game_word(rdram, 0x8011963C) = game_word(rdram, display_list_ptr);
    game_word(rdram, 0x8011984C) = game_word(rdram, display_list_end);
    call_by_address(rdram, ctx, routine::game_state_init);
    game_word(rdram, frame_counter) = 0;
    game_loop_800B0228(rdram, ctx);
}

void gamecode::main_d::game_loop_pass(uint8_t* rdram, GameContext* ctx) {
    cheats_apply_hook(rdram, ctx);
    call_by_address(rdram, ctx, routine::frame_sync);
    vessik::online::frame(rdram, ctx);
    test_race(rdram, ctx);
    button_layout_update(rdram, ctx);
    call_by_address(rdram, ctx, routine::game_flow_step);
    vessik::collectibles::coin_hook(rdram, ctx);
    if (game_byte(rdram, menu_mode) == 0) {
        game_float(rdram, timer_game_time) = game_float(rdram, timer_game_time) + game_float(rdram, frame_time);
        call_by_address(rdram, ctx, routine::game_state_step);
        game_word(rdram, frame_counter) += 1;
    } else {
        menu_object_frame(rdram, ctx);
    }
}

extern "C" void game_loop_800B0228(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    flow_resets(rdram);
    for (;;) {
        game_loop_pass(rdram, ctx);
    }
}
