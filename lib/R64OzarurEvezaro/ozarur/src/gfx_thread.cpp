// The Gfx Thread: owns the renderer context from creation to destruction.
#include <memory>

#include "event_threads.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/profile_hooks.hpp"
#include "ozarur/renderer.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {

namespace {

// The registers of the last frame shown; the renderer reads them on this thread only.
ViRegisters g_shown_registers{};

void profile(bool drawing) {
    if (auto hook = gfx_task_profile_hook.load()) {
        hook(drawing ? 1 : 0);
    }
}

} // namespace

const ViRegisters* get_vi_registers() { return &g_shown_registers; }

void gfx_thread_func(uint8_t* rdram, moodycamel::LightweightSemaphore* started, WindowHandle window) {
    set_host_thread_name("Gfx Thread");
    set_host_thread_priority(1);
    auto& s = events_state();

    renderer::GraphicsConfig applied = renderer::get_graphics_config();
    std::unique_ptr<renderer::RendererContext> context =
        renderer::create_render_context(rdram, window, applied.developer_mode);
    if (context == nullptr || !context->is_ready()) {
        if (context != nullptr) {
            s.graphics_api = context->active_graphics_api();
            s.setup_result = context->startup_error();
        }
        s.renderer_ready = false;
        started->signal();
        return;
    }
    s.graphics_api = context->active_graphics_api();
    s.renderer_ready = true;
    if (auto init = callbacks().events.gfx_init_callback) {
        init();
    }
    if (auto init = callbacks().runtime_rsp.init_rsp_tables) {
        init();
    }
    started->signal();

    g_shown_registers = ViRegisters{};
    GfxAction action;
    while (!exit_requested()) {
        context->service();
        if (!s.gfx_actions.wait_dequeue_timed(action, 1000)) {
            continue;
        }
        if (auto* task = std::get_if<SpTaskAction>(&action)) {
            // The game learns that the RSP is done before the frame is drawn, the RDP after.
            {
                std::lock_guard lock(s.lock);
                post_event_locked(s.sp, true);
            }
            profile(true);
            if (!is_turbo_time()) {
                context->process_graphics_task(task->task);
            }
            profile(false);
            std::lock_guard lock(s.lock);
            post_event_locked(s.dp, true);
        } else if (auto* update = std::get_if<ScreenUpdateAction>(&action)) {
            g_shown_registers = update->registers;
            context->present_vi_frame();
        } else if (std::holds_alternative<UpdateConfigAction>(action)) {
            renderer::GraphicsConfig latest = renderer::get_graphics_config();
            // A refused change is offered again, against the same old copy, next time.
            if (context->apply_config(applied, latest)) {
                applied = latest;
            }
        } else if (auto* dummy = std::get_if<DummyWorkloadAction>(&action)) {
            context->present_placeholder_frame(dummy->framebuffer);
        }
    }
    wait_stop_semaphore();
    context->stop_renderer();
    context.reset();
}

} // namespace ozarur
