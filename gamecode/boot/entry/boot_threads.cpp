// The game's entry, boot main, the idle thread and the main thread.
#include "boot/os_calls.hpp"
#include "gamecode/boot/entry.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/boot/loaders.hpp"
#include "gamecode/boot/scheduler.hpp"
#include "ozarur/replacements.hpp"
#include "ozarur/threads.hpp"
#include "zarnik/sections.hpp"

using namespace gamecode;
using namespace gamecode::boot;
using ozarur::game_float;
using ozarur::game_word;

namespace {

void start_thread(uint8_t* rdram, GameContext* ctx, uint32_t thread) {
    set_args(ctx, thread);
    ozarur::start_thread_if_stopped(rdram, ctx);
}

} // namespace

extern "C" void boot_entry_80000400(uint8_t* rdram, GameContext* ctx) {
    // Word pairs up to, not including, the main segment's first byte.
    for (uint32_t p = zeroed_start; p < zeroed_end; p += 8) {
        game_word(rdram, p) = 0;
        game_word(rdram, p + 4) = 0;
    }
    set_reg(ctx, reg::sp, boot_stack_top);
    call_by_address(rdram, ctx, 0x80000450);
}

extern "C" void boot_main_80000450(uint8_t* rdram, GameContext* ctx) {
    uint32_t argument = a_u32(ctx, reg::a0);
    os::call(rdram, ctx, os::address::osInitialize);
    // Audio tasks go to the scheduler's audio path as soon as they arrive.
    game_word(rdram, 0x80023094) = 1;
    os::create_thread(rdram, ctx, idle_thread, 1, 0x80000510, argument, 0x80020378, 2);
    start_thread(rdram, ctx, idle_thread);
}

extern "C" void idle_thread_80000510(uint8_t* rdram, GameContext* ctx) {
    uint32_t argument = a_u32(ctx, reg::a0);
    os::create_thread(rdram, ctx, main_thread, 6, 0x800005D8, argument, 0x80020CD8, 5);
    // Thread 7 waits, stopped, until the main segment starts it.
    os::create_thread(rdram, ctx, thread7, 7, 0x800B03D8, argument, 0x80021F98, 6);
    set_args(ctx, 150, 0x800228F8, 0x800225D8, 200);
    os::call(rdram, ctx, os::address::pi_manager_stub);
    set_args(ctx, 0, 0);
    os::call(rdram, ctx, os::address::osSetThreadPri);
    start_thread(rdram, ctx, main_thread);
    ozarur::idle_loop(rdram);
}

extern "C" void main_thread_800005D8(uint8_t* rdram, GameContext* ctx) {
    uint32_t argument = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x38);
    const uint32_t client_record = frame.address(0x28);

    set_args(ctx, 0x01000E00);
    fpu_rounding_mode_set(rdram, ctx);
    game_word(rdram, 0x80022FE8) = 0x42B40000;  // 90.0, read by the main segment

    os::create_mesg_queue(rdram, ctx, loaders::rom_read_queue, 0x80022928, 8);
    os::create_mesg_queue(rdram, ctx, loaders::transfer_queue, 0x80022960, 8);
    os::create_mesg_queue(rdram, ctx, main_client_queue, 0x80022EE0, 60);
    os::create_mesg_queue(rdram, ctx, 0x80022E90, 0x80022EA8, 8);

    uint32_t television = game_word(rdram, 0x80000300);
    uint32_t video_mode = television == 1 ? 2 : television == 0 ? 16 : 30;
    {
        GameStackFrame call_frame(ctx, 0x20);
        call_frame.set_stack_arg(rdram, 4, 1);  // retrace interval in video fields
        set_args(ctx, scheduler::game_scheduler, 0x800225D8, 14, video_mode);
        scheduler_create_800007F0(rdram, ctx);
    }

    os::invalidate_icache(rdram, ctx, main_segment_start, main_segment_code_size);
    os::invalidate_dcache(rdram, ctx, main_segment_data_start, main_segment_data_size);
    set_args(ctx, main_segment_cartridge_offset, main_segment_start, 0);
    deflate_load_800059D4(rdram, ctx);
    // From here on calls into the main segment resolve.
    zarnik::load_overlays(main_segment_rom_key, main_segment_start, main_segment_code_size);

    set_args(ctx, main_segment_zeroed_start, main_segment_zeroed_size);
    memory_clear_800064F0(rdram, ctx);
    // The client record lives in this frame, which stays as long as the game runs.
    set_args(ctx, scheduler::game_scheduler, client_record, main_client_queue);
    masked_list_insert(rdram, ctx);

    set_args(ctx, argument);
    call_by_address(rdram, ctx, game_main);
}
