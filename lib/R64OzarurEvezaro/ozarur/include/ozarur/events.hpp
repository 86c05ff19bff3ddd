#pragma once
// The console's hardware events, produced by three host threads of the runtime:
// - the VI Thread paces video interrupts (60 Hz, or the game's pace under the VI-driven
//   clock), asks the Gfx Thread to show each frame and posts the retrace and audio messages;
// - the Gfx Thread owns the renderer context: draws graphics tasks, shows frames, applies
//   graphics settings, and posts RSP-done before and RDP-done after each graphics task;
// - the SP Task Thread runs every other RSP task and posts RSP-done.
// Their messages reach the game only through the host-message queue (message_queues.hpp).
//
// The video routines, `set_event_message` and `post_si_event` do their work under the events
// lock; the game's video routines write only the "next" video state, which the VI Thread makes
// current once per interrupt.
#include <cstdint>

#include "ozarur/callbacks.hpp"
#include "ozarur/game_memory.hpp"

namespace ozarur {

// Event numbers that carry a message; others are accepted and ignored.
enum class HwEvent : uint32_t { sp = 4, si = 5, ai = 6, dp = 9 };

// The video interface's fourteen registers, in hardware order.
struct ViRegisters {
    uint32_t status;
    uint32_t origin;
    uint32_t width;
    uint32_t v_intr;
    uint32_t v_current;
    uint32_t burst;
    uint32_t v_sync;
    uint32_t h_sync;
    uint32_t leap;
    uint32_t h_start;
    uint32_t v_start;
    uint32_t v_burst;
    uint32_t x_scale;
    uint32_t y_scale;
    bool operator==(const ViRegisters&) const = default;
};
static_assert(sizeof(ViRegisters) == 56);

// One copy of the video state.
struct ViState {
    const uint32_t* mode = nullptr;   // the game's mode record in game memory, or the default
    uint32_t origin = 0;
    uint32_t retrace_queue = 0;       // 0: no retrace message
    uint32_t retrace_message = 0;
    uint32_t features = 0;            // vi_feature_black
    uint32_t control = 0;
    int32_t retrace_count = 1;
};

inline constexpr uint32_t vi_feature_black = 0x20;
inline constexpr uint32_t placeholder_framebuffer_a = 0x8070'0000u;
inline constexpr uint32_t placeholder_framebuffer_b = 0x8072'5800u;
inline constexpr uint32_t default_vi_control = 0x311E;

// The 320-pixel-wide 16-bit mode shown while no game runs.
const uint32_t* default_vi_mode();

// osVirtualToPhysical: the KSEG0/KSEG1 windows map to physical memory; others stay.
constexpr uint32_t virtual_to_physical(uint32_t address) {
    return (address >= 0x8000'0000u && address <= 0xBFFF'FFFFu) ? (address & 0x1FFF'FFFFu) : address;
}

// Register values for a video state (a null mode reads as the default mode).
ViRegisters compute_vi_registers(const ViState& state);
// The special-features flags applied to a control word, in the hardware's order.
uint32_t apply_vi_special_features(uint32_t control, uint32_t flags, uint32_t mode_control);

// Counts interrupts between retrace messages. A retrace count of 0 or below counts as 1:
// the console would otherwise stop sending retraces for good.
struct RetraceCounter {
    int32_t remaining = 1;
    bool step(int32_t retrace_count);
};

// Start and stop, on the Game Start Thread and the main thread. `init_events` starts the Gfx
// and SP Task threads, waits for the renderer and starts the VI Thread; a renderer that fails
// to start ends the program with its message. `join_event_threads` needs the exit flag set
// and the stop semaphore signalled.
void init_events(uint8_t* rdram, WindowHandle window);
void join_event_threads();

// The system-routine side, on game threads.
void submit_rsp_task(uint8_t* rdram, GameAddress task);
void set_event_message(uint32_t event, GameAddress queue, uint32_t message);
void post_si_event();
void vi_set_event(GameAddress queue, uint32_t message, int32_t retrace_count);
void vi_swap_buffer(GameAddress framebuffer);
void vi_set_mode(uint8_t* rdram, GameAddress mode);
void vi_set_special_features(uint32_t flags);
void vi_black(bool on);
uint32_t vi_current_framebuffer();
uint32_t vi_next_framebuffer();
ViState vi_next_state();

// The registers of the last frame the Gfx Thread showed; the renderer reads them on that thread.
const ViRegisters* get_vi_registers();

// Renderer set-up outcome, written by the Gfx Thread before `init_events` reads it.
uint32_t renderer_setup_result();
uint32_t chosen_graphics_api();

// Empties the queues and the event table and forgets the video state (tests only, with the
// threads joined).
void reset_events_for_tests();

} // namespace ozarur
