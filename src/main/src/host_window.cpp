#include "vessik/host_window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <tuple>

#include "ozarur/error.hpp"
#include "ozarur/runtime_state.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input/steam_filter.hpp"
#include "vessik/race/simulation.hpp"
#include "vessik/version.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikui/frame/handoff.hpp"

namespace vessik {

namespace {

constexpr SDL_Scancode escape_scancode = SDL_SCANCODE_ESCAPE;  // 41
constexpr Uint8 back_mouse_button = SDL_BUTTON_X2;             // 5
constexpr int escape_peek_limit = 32;

struct HostWindow {
    SDL_Window* window = nullptr;
    std::atomic<bool> pump_started{false};
    std::atomic<bool (*)()> settings_modal_shown{nullptr};
    std::atomic<void (*)()> frame_hook{nullptr};
};
HostWindow g_window;

[[noreturn]] void exit_error() { ozarur::fatal_exit("src/main", 87, "exit_error", 1); }

} // namespace

SDL_Window* main_window() { return g_window.window; }
void set_settings_modal_query(bool (*query)()) { g_window.settings_modal_shown = query; }
void set_pump_frame_hook(void (*hook)()) { g_window.frame_hook = hook; }

void* create_gfx_sdl() {
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "0");
    SDL_SetHint("SDL_JOYSTICK_HIDAPI_PS4_RUMBLE", "1");
    SDL_SetHint("SDL_JOYSTICK_HIDAPI_PS5_RUMBLE", "1");
    SDL_SetHint("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    SDL_SetHint("SDL_JOYSTICK_RAWINPUT", "0");
    SDL_SetHint("SDL_JOYSTICK_THREAD", "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Failed to initialize SDL2: %s\n", SDL_GetError());
        exit_error();
    }
    std::printf("SDL Video Driver: %s\n", SDL_GetCurrentVideoDriver());
    return nullptr;
}

std::optional<std::pair<int, int>> parse_test_window_size(const char* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    int width = 0, height = 0;
    if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width < 320 || height < 240) {
        return std::nullopt;
    }
    return std::make_pair(width, height);
}

ozarur::WindowHandle create_window_sdl(void*) {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (sim_enabled()) {
        if (std::getenv("VESSIK_SIM_SHOW") != nullptr) {
            SDL_SetHint("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN", "1");
        } else {
            flags |= SDL_WINDOW_HIDDEN;
        }
    }
    int width = default_window_width, height = default_window_height;
    if (auto size = parse_test_window_size(std::getenv("VESSIK_TEST_WINDOW"))) {
        std::tie(width, height) = *size;
    }
    std::string title(program_name);
    // The renderer presents into the window through Vulkan; where SDL's video driver has no
    // Vulkan (the headless drivers) the window is made without it and frames are drawn offscreen.
    g_window.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       flags | SDL_WINDOW_VULKAN);
    if (g_window.window == nullptr) {
        g_window.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                           flags);
    }
    if (g_window.window == nullptr) {
        std::fprintf(stderr, "Failed to create window: %s\n", SDL_GetError());
        exit_error();
    }
    zarnikui::set_main_window(g_window.window);
    // The native handle: the X11 window where there is one; with SDL's headless drivers the
    // SDL window itself stands for it.
    void* native = g_window.window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(g_window.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        native = reinterpret_cast<void*>(info.info.x11.window);
    }
    vessik::input::register_steam_controller_raw_input(native);
    return ozarur::WindowHandle{native, uint32_t(syscall(SYS_gettid))};
}

bool push_escape_as_back_button() {
    bool (*modal)() = g_window.settings_modal_shown.load();
    if (!ozarur::is_game_started() || (modal != nullptr && modal())) {
        return false;
    }
    SDL_PumpEvents();
    SDL_Event events[escape_peek_limit];
    int count = SDL_PeepEvents(events, escape_peek_limit, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int i = 0; i < count; ++i) {
        const SDL_KeyboardEvent& key = events[i].key;
        if (key.keysym.scancode != escape_scancode || key.repeat != 0) {
            continue;
        }
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.windowID = key.windowID;
        press.button.which = 0;
        press.button.button = back_mouse_button;
        press.button.state = SDL_PRESSED;
        SDL_Event release = press;
        release.type = SDL_MOUSEBUTTONUP;
        release.button.state = SDL_RELEASED;
        SDL_PushEvent(&press);
        SDL_PushEvent(&release);
        return true;
    }
    return false;
}

void pump_host_events(void*) {
    g_window.pump_started = true;
    {
        std::lock_guard lock(vessik::input::get_controller_mutex());
        push_escape_as_back_button();
        zarnik::input::poll_sdl_events();
        vessik::touch::update_touch_overlay();
    }
    if (void (*hook)() = g_window.frame_hook.load()) {
        hook();
    }
}

} // namespace vessik
