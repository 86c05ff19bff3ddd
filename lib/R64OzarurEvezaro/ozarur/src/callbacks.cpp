#include "ozarur/callbacks.hpp"

#include "ozarur/error.hpp"

namespace ozarur {

namespace {
HostCallbacks g_callbacks;
}

const HostCallbacks& callbacks() { return g_callbacks; }

void set_callbacks(const RuntimeRspCallbacks& runtime_rsp, const RendererCallbacks& renderer,
                   const AudioCallbacks& audio, const InputCallbacks& input, const EventsCallbacks& events,
                   const ErrorCallbacks& error, const ThreadsCallbacks& threads) {
    g_callbacks.runtime_rsp = runtime_rsp;
    g_callbacks.renderer = renderer;
    g_callbacks.audio = audio;
    g_callbacks.input = input;
    g_callbacks.events = events;
    set_error_callbacks(error);
    g_callbacks.threads = threads;
}

void set_rsp_callbacks(const RspCallbacks& rsp) { g_callbacks.rsp = rsp; }
void set_gfx_callbacks(const GfxCallbacks& gfx) { g_callbacks.gfx = gfx; }
void set_input_callbacks(const InputCallbacks& input) { g_callbacks.input = input; }
void set_error_callbacks(const ErrorCallbacks& error) { g_callbacks.error = error; }

} // namespace ozarur
