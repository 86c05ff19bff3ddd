// The file picker: the request, its thread, the order of attempts and the result hand-back.
#include "zarnikui/files/file_picker.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "gtk_pickers.hpp"
#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/message_box.hpp"

namespace zarnikui {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_file_picker_open{false};
std::atomic<PickerImplementation> g_modern{nullptr};
std::atomic<PickerImplementation> g_legacy{nullptr};
std::atomic<int64_t> g_owner_override{-1};
std::atomic<bool> g_fail_thread_start{false};

// Picker threads still running (their results not yet queued), for tests that wait for them.
std::mutex g_running_mutex;
std::condition_variable g_running_changed;
int g_running = 0;

struct PickerRequest {
    uint64_t owner = 0;
    bool multiple = false;
    std::function<void(bool, std::vector<fs::path>)> callback;
};

const char* outcome_word(PickerOutcome outcome) {
    switch (outcome) {
    case PickerOutcome::Picked: return "Picked";
    case PickerOutcome::Cancelled: return "Cancelled";
    default: return "Couldn't open";
    }
}

uint64_t owner_window() {
    if (int64_t o = g_owner_override.load(); o >= 0) return static_cast<uint64_t>(o);
    SDL_Window* window = get_main_window();
    if (window == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<uint64_t>(info.info.x11.window);
}

void run_request(std::unique_ptr<PickerRequest> request) {
    std::printf("[file picker] Opening (%s)\n", request->owner != 0 ? "owned by the game window" : "no game window");
    std::fflush(stdout);
    PickerImplementation modern = g_modern.load() ? g_modern.load() : pick_modern_gtk;
    PickerImplementation legacy = g_legacy.load() ? g_legacy.load() : pick_legacy_gtk;
    std::vector<fs::path> paths;
    PickerOutcome outcome = PickerOutcome::Failed;
    uint32_t first_error = 0;
    bool any_failure = false;
    for (uint64_t owner : {request->owner, uint64_t{0}}) {
        for (auto [impl, name] : {std::pair{modern, "Modern"}, std::pair{legacy, "Legacy"}}) {
            if (outcome != PickerOutcome::Failed) break;
            paths.clear();
            uint32_t error = 0;
            outcome = impl(owner, request->multiple, paths, error);
            if (outcome == PickerOutcome::Failed) {
                std::printf("[file picker] %s picker%s failed: 0x%08lX\n", name,
                            owner != 0 ? " owned by the game window" : "", static_cast<unsigned long>(error));
                if (!any_failure) first_error = error;
                any_failure = true;
            }
        }
        if (request->owner == 0) break;  // no second round without an owner
    }
    g_file_picker_open.store(false);
    std::printf("[file picker] %s\n", outcome_word(outcome));
    std::fflush(stdout);
    if (outcome == PickerOutcome::Failed) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The file picker couldn't open (error 0x%08lX).\nPlease try again, or restart the game if it "
                      "keeps happening.",
                      static_cast<unsigned long>(first_error));
        show_message_box("File picker", text);
    }
    bool picked = outcome == PickerOutcome::Picked;
    queue_ui_callback([callback = std::move(request->callback), picked, paths = std::move(paths)]() mutable {
        callback(picked, std::move(paths));
    });
    {
        std::lock_guard lock(g_running_mutex);
        --g_running;
    }
    g_running_changed.notify_all();
}

} // namespace

void pick_files(bool multiple, std::function<void(bool, std::vector<fs::path>)> callback) {
    uint64_t owner = owner_window();
    if (g_file_picker_open.exchange(true)) {
        std::printf("[file picker] Already open, bringing it to the front\n");
        std::fflush(stdout);
        raise_open_gtk_picker();
        return;  // the request is dropped: its callback is never called
    }
    auto request = std::make_unique<PickerRequest>(PickerRequest{owner, multiple, std::move(callback)});
    {
        std::lock_guard lock(g_running_mutex);
        ++g_running;
    }
    try {
        if (g_fail_thread_start.load()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(run_request, std::move(request)).detach();
    } catch (...) {
        {
            std::lock_guard lock(g_running_mutex);
            --g_running;
        }
        // Left set, every later request would be refused for the rest of the run.
        g_file_picker_open.store(false);
        throw;
    }
}

bool is_file_picker_open() { return g_file_picker_open.load(); }

void set_picker_implementations_for_tests(PickerImplementation modern, PickerImplementation legacy) {
    g_modern.store(modern);
    g_legacy.store(legacy);
}
void set_picker_owner_for_tests(int64_t owner) { g_owner_override.store(owner); }
void fail_picker_thread_start_for_tests(bool fail) { g_fail_thread_start.store(fail); }

bool wait_for_file_pickers_for_tests() {
    std::unique_lock lock(g_running_mutex);
    return g_running_changed.wait_for(lock, std::chrono::seconds(30), [] { return g_running == 0; });
}

} // namespace zarnikui

namespace zarnikui::file {

void open_file_dialog(std::function<void(bool, const std::filesystem::path&)> callback) {
    pick_files(false, [callback = std::move(callback)](bool picked, std::vector<std::filesystem::path> paths) {
        callback(picked, picked && !paths.empty() ? paths.front() : std::filesystem::path());
    });
}

void open_file_dialog_multiple(std::function<void(bool, const std::vector<std::filesystem::path>&)> callback) {
    pick_files(true, [callback = std::move(callback)](bool picked, std::vector<std::filesystem::path> paths) {
        callback(picked, paths);
    });
}

} // namespace zarnikui::file
