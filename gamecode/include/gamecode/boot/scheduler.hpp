#pragma once
// The game's task scheduler: one record in game memory (the game's lives at 0x800230A0), a
// thread (id 4) that waits on the record's interrupt queue, an audio and a graphics task list,
// and the clients that receive a message at every retrace.
//
// `scheduler_create_800007F0` runs on the creating thread, `masked_list_insert` and task
// submission (send to the command queue) on client threads, everything else on the scheduler
// thread. Game threads run one at a time and switch only inside blocking replacements, so the
// list edits need no lock.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(scheduler_create_800007F0);          // a0 record, a1 stack top, a2 priority, a3 video mode, sp+16 retrace interval
GAMECODE_ROUTINE(masked_list_insert);                 // 0x8000096C: a0 scheduler, a1 client record, a2 client queue
GAMECODE_ROUTINE(scheduler_command_queue_800009D4);   // v0 = a0 + 0x78
GAMECODE_ROUTINE(scheduler_noop_800009DC);
GAMECODE_ROUTINE(scheduler_noop_800009E4);
GAMECODE_ROUTINE(scheduler_thread_800009EC);          // a0 scheduler; never returns
GAMECODE_ROUTINE(scheduler_retrace_80000C74);
GAMECODE_ROUTINE(scheduler_rsp_done_80000E30);
GAMECODE_ROUTINE(scheduler_rdp_done_80000FC4);
GAMECODE_ROUTINE(scheduler_task_ready_8000109C);      // a0 scheduler, a1 task; v0 task or 0
GAMECODE_ROUTINE(scheduler_task_done_8000114C);       // a0 scheduler, a1 task; v0 1 when completed
GAMECODE_ROUTINE(scheduler_task_add_80001268);
GAMECODE_ROUTINE(scheduler_task_start_80001320);      // a0 scheduler, a1 RSP task, a2 RDP task
GAMECODE_ROUTINE(scheduler_task_yield_80001498);
GAMECODE_ROUTINE(scheduler_task_pick_800014F8);       // a0 scheduler, a1 -> RSP task, a2 -> RDP task, a3 free set

namespace gamecode::scheduler {

inline constexpr uint32_t game_scheduler = 0x800230A0;

// Offsets in the scheduler record.
namespace record {
inline constexpr uint32_t retrace_message = 0x00;  // halfword 1; its address goes to clients
inline constexpr uint32_t notice_message = 0x20;   // halfword 4; jammed to clients on message 669
inline constexpr uint32_t interrupt_queue = 0x40;
inline constexpr uint32_t interrupt_array = 0x58;
inline constexpr uint32_t command_queue = 0x78;
inline constexpr uint32_t command_array = 0x90;
inline constexpr uint32_t thread = 0xB0;
inline constexpr uint32_t clients = 0x260;
inline constexpr uint32_t audio_head = 0x264;
inline constexpr uint32_t graphics_head = 0x268;
inline constexpr uint32_t audio_tail = 0x26C;
inline constexpr uint32_t graphics_tail = 0x270;
inline constexpr uint32_t rsp_task = 0x274;
inline constexpr uint32_t rdp_task = 0x278;
inline constexpr uint32_t frame_count = 0x27C;
inline constexpr uint32_t audio_due = 0x280;
} // namespace record

// Offsets in a task record (owned by its submitter).
namespace task {
inline constexpr uint32_t next = 0x00;
inline constexpr uint32_t state = 0x04;        // 1 RDP part pending, 2 RSP part pending, 0x10 yield asked, 0x20 yielded
inline constexpr uint32_t flags = 0x08;        // 0-2 kind, 0x10 may pass audio, 0x20 swap when done, 0x40 stamps and swap
inline constexpr uint32_t framebuffer = 0x0C;
inline constexpr uint32_t rsp_task = 0x10;     // the runtime's task record; its first word is the type
inline constexpr uint32_t output_buffer = 0x38;
inline constexpr uint32_t output_size = 0x3C;
inline constexpr uint32_t reply_queue = 0x50;
inline constexpr uint32_t reply_message = 0x54;
inline constexpr uint32_t type_graphics = 1;
inline constexpr uint32_t type_audio = 2;
} // namespace task

// Interrupt-queue messages.
inline constexpr uint32_t message_retrace = 666;
inline constexpr uint32_t message_rsp_done = 667;
inline constexpr uint32_t message_rdp_done = 668;
inline constexpr uint32_t message_notice = 669;
inline constexpr uint32_t message_new_tasks = 670;

// Game globals of the scheduler.
namespace globals {
inline constexpr uint32_t swap_done = 0x8001AA90;
inline constexpr uint32_t deferred_framebuffer = 0x8001AA94;
inline constexpr uint32_t last_swap = 0x8001AA98;
inline constexpr uint32_t graphics_pending = 0x8001AA9E;   // halfword
inline constexpr uint32_t video_modes = 0x8001AC60;        // 80-byte records
inline constexpr uint32_t retrace_time = 0x8001BE94;       // two floats
inline constexpr uint32_t running_time = 0x800201E0;       // float
inline constexpr uint32_t time_base = 0x80022FF8;          // 64-bit, high word first
inline constexpr uint32_t notice_mode = 0x80023004;
inline constexpr uint32_t notice_values = 0x80023008;
inline constexpr uint32_t notice_copies = 0x80023010;
inline constexpr uint32_t audio_immediate = 0x80023094;
inline constexpr uint32_t stamp_graphics_start = 0x80023350;
inline constexpr uint32_t stamp_rsp_end = 0x80023354;
inline constexpr uint32_t stamp_rdp_end = 0x80023358;
inline constexpr uint32_t television_type = 0x80000300;
} // namespace globals

} // namespace gamecode::scheduler
