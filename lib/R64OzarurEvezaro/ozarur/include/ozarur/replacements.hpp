#pragma once
// Replacements of the console's system routines that the game's boot section holds. Each has
// the game-function signature, reads its arguments from the context registers (a0-a3) and the
// game stack (sp+16 on) as the game passes them, and calls the runtime. Rows marked "does
// nothing" return at once. The cartridge routines live in the runtime library (cart_dma.hpp).
#include <cstdint>
#include <span>

#include "ozarur/game_context.hpp"

namespace ozarur {

// One replaced routine of the boot section: its game address, its name, its native. The boot
// section's function table lists these with ROM size 0; `replaced_system_routines` holds every
// one but the four cartridge routines of the runtime library (zarnik/cart_dma.hpp).
struct ReplacedRoutine {
    uint32_t vram;
    const char* name;
    GameFunction* function;
};
std::span<const ReplacedRoutine> replaced_system_routines();

// Threads, queues and events.
void osInitialize_zarnik(uint8_t* rdram, GameContext* ctx);            // does nothing
void osCreateThread_zarnik(uint8_t* rdram, GameContext* ctx);
void osSetThreadPri_zarnik(uint8_t* rdram, GameContext* ctx);
void osGetThreadPri_zarnik(uint8_t* rdram, GameContext* ctx);
void osDestroyThread_zarnik(uint8_t* rdram, GameContext* ctx);
void osStopThread_zarnik(uint8_t* rdram, GameContext* ctx);            // only the caller stops
void osCreateMesgQueue_zarnik(uint8_t* rdram, GameContext* ctx);
void osRecvMesg_zarnik(uint8_t* rdram, GameContext* ctx);
void osSendMesg_zarnik(uint8_t* rdram, GameContext* ctx);
void osJamMesg_zarnik(uint8_t* rdram, GameContext* ctx);
void osSetEventMesg_zarnik(uint8_t* rdram, GameContext* ctx);
void osSetIntMask_zarnik(uint8_t* rdram, GameContext* ctx);            // does nothing

// Video interface.
void osViSetEvent_zarnik(uint8_t* rdram, GameContext* ctx);
void osViSetMode_zarnik(uint8_t* rdram, GameContext* ctx);
void osViBlack_zarnik(uint8_t* rdram, GameContext* ctx);
void osViSwapBuffer_zarnik(uint8_t* rdram, GameContext* ctx);
void osViSetSpecialFeatures_zarnik(uint8_t* rdram, GameContext* ctx);
void osViGetCurrentFramebuffer_zarnik(uint8_t* rdram, GameContext* ctx);
void osViGetNextFramebuffer_zarnik(uint8_t* rdram, GameContext* ctx);
void vi_setup_stub_800067E0(uint8_t* rdram, GameContext* ctx);         // does nothing

// Signal processors.
void osSpTaskStartGo_zarnik(uint8_t* rdram, GameContext* ctx);
void task_prepare_stub_80007220(uint8_t* rdram, GameContext* ctx);     // does nothing
void task_load_stub_8000736C(uint8_t* rdram, GameContext* ctx);        // does nothing
void task_yield_stub_800075F0(uint8_t* rdram, GameContext* ctx);       // does nothing
void task_yielded_stub_80007120(uint8_t* rdram, GameContext* ctx);     // v0 := 0, never yielded
void rdp_buffer_stub_80007540(uint8_t* rdram, GameContext* ctx);       // does nothing

// Timers and memory.
void osGetCount_zarnik(uint8_t* rdram, GameContext* ctx);
void osGetTime_zarnik(uint8_t* rdram, GameContext* ctx);
void osSetTimer_zarnik(uint8_t* rdram, GameContext* ctx);
void osVirtualToPhysical_zarnik(uint8_t* rdram, GameContext* ctx);
void osInvalICache_zarnik(uint8_t* rdram, GameContext* ctx);           // does nothing
void osInvalDCache_zarnik(uint8_t* rdram, GameContext* ctx);           // does nothing
void pak_buffer_stub_800100E0(uint8_t* rdram, GameContext* ctx);       // does nothing

// Audio interface. `init_audio_interface` (runtime start) tells the host 48000 Hz.
void init_audio_interface();
void osAiSetFrequency_zarnik(uint8_t* rdram, GameContext* ctx);
void osAiSetNextBuffer_zarnik(uint8_t* rdram, GameContext* ctx);
void osAiGetLength_zarnik(uint8_t* rdram, GameContext* ctx);

// Controllers and rumble (controllers.hpp has the runtime side).
void osContInit_zarnik(uint8_t* rdram, GameContext* ctx);
void osContStartQuery_zarnik(uint8_t* rdram, GameContext* ctx);
void osContGetQuery_zarnik(uint8_t* rdram, GameContext* ctx);
void osContStartReadData_zarnik(uint8_t* rdram, GameContext* ctx);
void osContGetReadData_zarnik(uint8_t* rdram, GameContext* ctx);
void osMotorInit_zarnik(uint8_t* rdram, GameContext* ctx);
void osMotorStart_zarnik(uint8_t* rdram, GameContext* ctx);
void osMotorStop_zarnik(uint8_t* rdram, GameContext* ctx);

// 64-bit arithmetic: operands (a0:a1) and (a2:a3), high word first; results in v0 (high) and
// v1 (low). A zero divisor gives 0 (and the dividend as remainder) instead of a host trap.
void ull_div_zarnik(uint8_t* rdram, GameContext* ctx);
void ll_div_zarnik(uint8_t* rdram, GameContext* ctx);
void ull_rem_zarnik(uint8_t* rdram, GameContext* ctx);
void ll_mul_zarnik(uint8_t* rdram, GameContext* ctx);
void ull_to_double_zarnik(uint8_t* rdram, GameContext* ctx);
void ull_to_float_zarnik(uint8_t* rdram, GameContext* ctx);
void ll_lshift_zarnik(uint8_t* rdram, GameContext* ctx);

// Entries the game's code never calls.
void stub_80010480(uint8_t* rdram, GameContext* ctx);
void stub_800104A0(uint8_t* rdram, GameContext* ctx);
void stub_80011C20(uint8_t* rdram, GameContext* ctx);
void zero_stub_8000F720(uint8_t* rdram, GameContext* ctx);             // v0 := 0

// Natives the translated code calls around threads and the Controller Pak.
void start_thread_if_stopped(uint8_t* rdram, GameContext* ctx);  // starts a0 only while never started
void stop_thread_hook(uint8_t* rdram, GameContext* ctx);         // a0 0 or the caller: stops it
void pak_query_stub(uint8_t* rdram, GameContext* ctx);           // v0 := 1

} // namespace ozarur
