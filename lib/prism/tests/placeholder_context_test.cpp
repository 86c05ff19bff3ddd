#include "prism/placeholder_context.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ozarur/events.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/rsp.hpp"
#include "ozarur/runtime_state.hpp"

namespace Prism {
namespace {

PlaceholderContext* g_context = nullptr;

void keep_context(std::unique_ptr<ozarur::renderer::RendererContext>& out, uint8_t* rdram, ozarur::WindowHandle window,
                  bool developer_mode) {
    create_render_context(out, rdram, window, developer_mode);
    g_context = static_cast<PlaceholderContext*>(out.get());
}

TEST(PlaceholderContextTest, ConfigurationChangesAreAdoptedExceptTheApi) {
    ozarur::renderer::GraphicsConfig a, b;
    PlaceholderContext context(a);
    EXPECT_EQ(context.active_graphics_api(), uint32_t(ozarur::renderer::GraphicsApi::vulkan));
    EXPECT_FALSE(context.apply_config(a, b));
    b.api_option = 1;
    EXPECT_FALSE(context.apply_config(a, b));
    b.msaa_option = 4;
    EXPECT_TRUE(context.apply_config(a, b));
}

// The runtime's Gfx Thread drives the context: a display list is taken and acknowledged with
// RSP-done and RDP-done, and screen updates are presented.
TEST(PlaceholderContextTest, AcknowledgesDisplayListsAndScreenUpdates) {
    uint8_t* rdram = ozarur::reserve_game_memory();
    ASSERT_NE(rdram, nullptr);
    ozarur::set_callbacks(ozarur::RuntimeRspCallbacks{ozarur::rsp::init_rsp_tables, ozarur::rsp::run_rsp_task},
                          ozarur::RendererCallbacks{keep_context}, {}, {}, {}, {}, {});
    constexpr ozarur::GameAddress queue = 0x8010'0000u, task = 0x8010'1000u;
    ozarur::create_mesg_queue(rdram, queue, queue + 0x100, 4);
    ozarur::set_event_message(uint32_t(ozarur::HwEvent::sp), queue, 4);
    ozarur::set_event_message(uint32_t(ozarur::HwEvent::dp), queue, 9);
    ozarur::game_word(rdram, task) = ozarur::task_type_graphics;
    ozarur::game_word(rdram, task + 0x30) = 0x8012'3450u;

    ozarur::init_events(rdram, ozarur::no_window);
    ozarur::submit_rsp_task(rdram, task);
    ASSERT_TRUE(ozarur::deliver_host_message_timed(rdram, 20000));
    ASSERT_TRUE(ozarur::deliver_host_message_timed(rdram, 20000));
    EXPECT_EQ(ozarur::game_word(rdram, queue + 0x08), 2u);  // both messages arrived
    EXPECT_EQ(g_context->display_lists(), 1u);
    EXPECT_EQ(g_context->last_display_list(), 0x0012'3450u);

    // The launcher's frames keep coming at 60 Hz; wait for a few, at most 20 s.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_context->vi_frames() < 2 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(g_context->vi_frames(), 2u);
    EXPECT_GE(g_context->placeholder_frames(), 2u);

    ozarur::request_exit();
    ozarur::signal_stop_semaphore();
    ozarur::join_event_threads();
}

} // namespace
} // namespace Prism
