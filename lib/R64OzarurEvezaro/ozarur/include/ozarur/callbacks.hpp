#pragma once
// The host's callback sets, handed to the runtime's start and copied by value. An empty
// pointer means that the host does not provide that function.
#include <cstdint>
#include <memory>
#include <string>

#include "ozarur/game_context.hpp"

namespace ozarur {

namespace renderer { class RendererContext; }

// The console's 64-byte RSP task record, as sixteen words in game memory.
struct OSTask {
    uint32_t type;
    uint32_t flags;
    uint32_t ucode_boot;
    uint32_t ucode_boot_size;
    uint32_t ucode;
    uint32_t ucode_size;
    uint32_t ucode_data;
    uint32_t ucode_data_size;
    uint32_t dram_stack;
    uint32_t dram_stack_size;
    uint32_t output_buff;
    uint32_t output_buff_size;
    uint32_t data_ptr;
    uint32_t data_size;
    uint32_t yield_data_ptr;
    uint32_t yield_data_size;
};
static_assert(sizeof(OSTask) == 64);

inline constexpr uint32_t task_type_graphics = 1;
inline constexpr uint32_t task_type_audio = 2;

// The host window and the id of the thread that owns it. (0, 0xFFFFFFFF) means "no window yet".
struct WindowHandle {
    void* window = nullptr;
    uint32_t thread_id = 0xFFFFFFFFu;
    bool operator==(const WindowHandle&) const = default;
};
inline constexpr WindowHandle no_window{};

// The program's version: major.minor.patch and a suffix that is empty or begins with '-' or '+'.
struct ProjectVersion {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    std::string suffix;
    bool operator==(const ProjectVersion&) const = default;
};

// A native microcode: returns its exit reason (1 is a normal end).
using RspUcodeFunction = int(uint8_t* rdram, uint32_t ucode_address);

struct RspCallbacks {
    RspUcodeFunction* (*get_rsp_microcode)(const OSTask* task) = nullptr;
};

// The runtime's own pair, installed by its start rather than by the host.
struct RuntimeRspCallbacks {
    void (*init_rsp_tables)() = nullptr;
    bool (*run_rsp_task)(uint8_t* rdram, const OSTask* task) = nullptr;
};

struct RendererCallbacks {
    // Mandatory.
    void (*create_render_context)(std::unique_ptr<renderer::RendererContext>& out, uint8_t* rdram,
                                  WindowHandle window, bool developer_mode) = nullptr;
    void (*get_graphics_api_name)(std::string& out, uint32_t api) = nullptr;
};

struct AudioCallbacks {
    // One buffer of interleaved 16-bit stereo samples in game memory; count is in samples.
    void (*queue_samples)(int16_t* samples, std::size_t count) = nullptr;
    std::size_t (*get_frames_remaining)() = nullptr;
    void (*set_frequency)(uint32_t rate) = nullptr;
};

struct InputCallbacks {
    void (*poll_input)() = nullptr;
    bool (*get_input)(int port, uint16_t* buttons, float* stick_x, float* stick_y) = nullptr;
    void (*set_rumble)(int port, bool on) = nullptr;
    // Low 32 bits: device type (0 none, 1 standard controller); high 32 bits: 1 with a pak.
    uint64_t (*get_connected_device_info)(int port) = nullptr;
};

struct GfxCallbacks {
    using gfx_data_t = void*;
    gfx_data_t (*create_gfx)() = nullptr;
    WindowHandle (*create_window)(gfx_data_t) = nullptr;
    void (*update_gfx)(gfx_data_t) = nullptr;
};

struct EventsCallbacks {
    void (*vi_callback)() = nullptr;
    void (*gfx_init_callback)() = nullptr;
};

struct ErrorCallbacks {
    void (*message_box)(const char* text) = nullptr;
};

struct ThreadsCallbacks {
    // The host thread name of a game thread (given its thread record's game address).
    std::string (*get_game_thread_name)(uint32_t thread) = nullptr;
};

// Every set the runtime keeps, as copied by `set_callbacks`.
struct HostCallbacks {
    RuntimeRspCallbacks runtime_rsp;
    RspCallbacks rsp;
    RendererCallbacks renderer;
    AudioCallbacks audio;
    InputCallbacks input;
    GfxCallbacks gfx;
    EventsCallbacks events;
    ErrorCallbacks error;
    ThreadsCallbacks threads;
};

// Copies every set into the runtime (the runtime's RSP pair, then the host's sets).
void set_callbacks(const RuntimeRspCallbacks& runtime_rsp, const RendererCallbacks& renderer,
                   const AudioCallbacks& audio, const InputCallbacks& input, const EventsCallbacks& events,
                   const ErrorCallbacks& error, const ThreadsCallbacks& threads);
void set_rsp_callbacks(const RspCallbacks& rsp);
void set_gfx_callbacks(const GfxCallbacks& gfx);
// The input set alone, before any game thread reads the controllers (a test game's pre-entry
// callback, say): only game threads read it.
void set_input_callbacks(const InputCallbacks& input);

// The sets in force. Written only during start-up, before any runtime thread runs.
const HostCallbacks& callbacks();

} // namespace ozarur
