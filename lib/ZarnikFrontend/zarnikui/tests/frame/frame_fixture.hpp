#pragma once
// The UI set up as the renderer's set-up hook sets it up (the program's contexts included), on a
// CPU rasteriser, with a scratch data folder, the runtime's state reset, the message boxes
// captured and the frame's clock in the test's hands. frame() runs one UI frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ozarur/runtime_state.hpp"
#include "uiengine/context.hpp"
#include "uiengine/cpu_rasteriser.hpp"
#include "uiengine/document.hpp"
#include "uiengine/font_engine.hpp"
#include "zarnik/data_folder.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnikinput/players.hpp"
#include "zarnikinput/profiles.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/frame/frame.hpp"
#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/launcher/launcher.hpp"
#include "zarnikui/message_box.hpp"
#include "zarnikui/mod_ui/mod_menu.hpp"
#include "zarnikui/program_config.hpp"
#include "zarnikui/ui_fonts.hpp"

namespace zarnikui::test {

// Boxes shown by any thread, in order.
// Boxes asked for on the presentation thread show from threads of their own: wait_for blocks
// until that many have been shown (or a generous time has passed) and takes them.
struct ShownBoxes {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    static ShownBoxes& get() {
        static ShownBoxes instance;
        return instance;
    }
    static void record(const std::string&, const std::string& text) {
        {
            std::lock_guard lock(get().mutex);
            get().texts.push_back(text);
        }
        get().changed.notify_all();
    }
    static std::vector<std::string> wait_for(size_t count) {
        std::unique_lock lock(get().mutex);
        get().changed.wait_for(lock, std::chrono::seconds(30), [&] { return get().texts.size() >= count; });
        return std::exchange(get().texts, {});
    }
    static std::vector<std::string> take() {
        std::lock_guard lock(get().mutex);
        return std::exchange(get().texts, {});
    }
};

inline int64_t g_test_ticks = 0;
inline int64_t test_clock() { return g_test_ticks; }

class UiFrameTest : public ::testing::Test {
protected:
    explicit UiFrameTest(int width = 960, int height = 540) : raster(width, height), width_(width), height_(height) {}

    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(ZARNIKUI_SOURCE_DIR);
        folder = std::filesystem::temp_directory_path() /
                 ("zarnikui_frame_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        zarnik::set_data_folder(folder);
        programconfig::set_program_name("Vessik");
        set_message_box_handler(ShownBoxes::record);
        ShownBoxes::take();
        register_primary_font("Inter-Regular.otf", "Inter");
        g_test_ticks = 1'000'000'000;
        set_ui_clock_for_tests(test_clock);
        before_set_up();
        config::finalize();
        set_up_ui(&raster, make_fonts(), {width_, height_});
    }

    void TearDown() override {
        try_close_current_context();
        shut_down_ui();
        config::reset_config_modal();
        set_mod_menu_source({});
        reset_launcher_for_tests();
        reset_player_assignment_for_tests();
        zarnik::input::reset_input_profiles_for_tests();
        zarnik::reset_game_registry_for_tests();
        ozarur::reset_runtime_state_for_tests();
        reset_ui_frame_for_tests();
        set_ui_clock_for_tests(nullptr);
        SDL_Event event;
        while (dequeue_sdl_event(event)) {
        }
        std::function<void()> callback;
        while (dequeue_ui_callback(callback)) {
        }
        set_message_box_handler(nullptr);
        unmark_presentation_thread_for_tests();
        zarnik::set_data_folder({});
        std::filesystem::remove_all(folder);
        std::filesystem::current_path(old_cwd_);
    }

    // Work before the UI is set up (registrations that set-up reads).
    virtual void before_set_up() {}
    virtual std::unique_ptr<uiengine::FontEngine> make_fonts() { return std::make_unique<uiengine::FixedFontEngine>(); }

    void frame(int height = 0) {
        UiFrameTarget target;
        target.width = width_;
        target.height = height != 0 ? height : height_;
        target.start = [this] { raster.clear({0, 0, 0, 255}); };
        run_ui_frame(target);
    }

    UiState& state() { return *get_ui_state(); }
    uiengine::Context& engine() { return *get_ui_state()->context; }

    static void advance_ms(int64_t ms) { g_test_ticks += ms * 10'000; }

    uiengine::CpuRasteriser raster;
    std::filesystem::path folder;

private:
    int width_, height_;
    std::filesystem::path old_cwd_;
};

} // namespace zarnikui::test
