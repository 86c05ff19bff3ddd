// The boot section's replaced system routines by game address.
#include "ozarur/replacements.hpp"

namespace ozarur {

namespace {

#define ROUTINE(vram, name) ReplacedRoutine{vram, #name, name}

constexpr ReplacedRoutine g_routines[] = {
    // Threads, queues and events.
    ROUTINE(0x80005B90, osInitialize_zarnik),
    ROUTINE(0x80005E80, osCreateThread_zarnik),
    ROUTINE(0x800062B0, osSetThreadPri_zarnik),
    ROUTINE(0x800107C0, osGetThreadPri_zarnik),
    ROUTINE(0x80017500, osDestroyThread_zarnik),
    ROUTINE(0x80006390, osCreateMesgQueue_zarnik),
    ROUTINE(0x800066A0, osRecvMesg_zarnik),
    ROUTINE(0x80006FD0, osSendMesg_zarnik),
    ROUTINE(0x80006E30, osJamMesg_zarnik),
    ROUTINE(0x80006C20, osSetEventMesg_zarnik),
    ROUTINE(0x80006D00, osSetIntMask_zarnik),
    // Video interface.
    ROUTINE(0x80006C90, osViSetEvent_zarnik),
    ROUTINE(0x80006B40, osViSetMode_zarnik),
    ROUTINE(0x80006BB0, osViBlack_zarnik),
    ROUTINE(0x80006F80, osViSwapBuffer_zarnik),
    ROUTINE(0x80008A70, osViSetSpecialFeatures_zarnik),
    ROUTINE(0x800071A0, osViGetCurrentFramebuffer_zarnik),
    ROUTINE(0x800071E0, osViGetNextFramebuffer_zarnik),
    ROUTINE(0x800067E0, vi_setup_stub_800067E0),
    // Signal processors.
    ROUTINE(0x800074FC, osSpTaskStartGo_zarnik),
    ROUTINE(0x80007220, task_prepare_stub_80007220),
    ROUTINE(0x8000736C, task_load_stub_8000736C),
    ROUTINE(0x800075F0, task_yield_stub_800075F0),
    ROUTINE(0x80007120, task_yielded_stub_80007120),
    ROUTINE(0x80007540, rdp_buffer_stub_80007540),
    // Timers and memory.
    ROUTINE(0x80011860, osGetCount_zarnik),
    ROUTINE(0x80006DA0, osGetTime_zarnik),
    ROUTINE(0x80011D60, osSetTimer_zarnik),
    ROUTINE(0x80011B90, osVirtualToPhysical_zarnik),
    ROUTINE(0x800063C0, osInvalICache_zarnik),
    ROUTINE(0x80006440, osInvalDCache_zarnik),
    ROUTINE(0x800100E0, pak_buffer_stub_800100E0),
    // Audio interface.
    ROUTINE(0x80009BF0, osAiSetFrequency_zarnik),
    ROUTINE(0x8000BEA0, osAiSetNextBuffer_zarnik),
    ROUTINE(0x8000BF50, osAiGetLength_zarnik),
    // Controllers and rumble.
    ROUTINE(0x80008410, osContInit_zarnik),
    ROUTINE(0x80008750, osContStartQuery_zarnik),
    ROUTINE(0x800087D4, osContGetQuery_zarnik),
    ROUTINE(0x80008800, osContStartReadData_zarnik),
    ROUTINE(0x8000888C, osContGetReadData_zarnik),
    ROUTINE(0x8000CDAC, osMotorInit_zarnik),
    ROUTINE(0x8000CA90, osMotorStart_zarnik),
    ROUTINE(0x8000C8F0, osMotorStop_zarnik),
    // 64-bit arithmetic.
    ROUTINE(0x80010228, ull_div_zarnik),
    ROUTINE(0x800102CC, ll_div_zarnik),
    ROUTINE(0x800101EC, ull_rem_zarnik),
    ROUTINE(0x80010328, ll_mul_zarnik),
    ROUTINE(0x80008DD4, ull_to_double_zarnik),
    ROUTINE(0x80008E08, ull_to_float_zarnik),
    // Entries the game's code never calls.
    ROUTINE(0x80010480, stub_80010480),
    ROUTINE(0x800104A0, stub_800104A0),
    ROUTINE(0x80011C20, stub_80011C20),
    ROUTINE(0x8000F720, zero_stub_8000F720),
};

#undef ROUTINE

} // namespace

std::span<const ReplacedRoutine> replaced_system_routines() { return g_routines; }

} // namespace ozarur
