#include "vessik/host_window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ozarur/runtime_state.hpp"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace vessik {
namespace {

TEST(HostWindowTest, TestWindowSize) {
    struct Case {
        const char* value;
        int width, height;  // 0: ignored
    } cases[] = {{"1280x720", 1280, 720}, {"320x240", 320, 240}, {"300x720", 0, 0}, {"1280", 0, 0},
                 {"1280x200", 0, 0},      {"x720", 0, 0},        {"", 0, 0},         {"-5x-5", 0, 0}};
    for (const Case& c : cases) {
        auto size = parse_test_window_size(c.value);
        if (c.width == 0) {
            EXPECT_FALSE(size.has_value()) << c.value;
        } else {
            ASSERT_TRUE(size.has_value()) << c.value;
            EXPECT_EQ(*size, std::make_pair(c.width, c.height)) << c.value;
        }
    }
    EXPECT_FALSE(parse_test_window_size(nullptr).has_value());
}

// An X server of this test's own; Xvfb picks a free display itself (tests may run side by side)
// and tells its number through a pipe. Stopped by the destructor.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && poll(&wait, 1, 5000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        if (Display* d = XOpenDisplay(display_.c_str())) {
            XCloseDisplay(d);
            ready_ = true;
        }
    }
    ~PrivateXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(HostWindowTest, RealWindowUnderXvfbHasTheTitleAndTestSize) {
    PrivateXServer server;
    if (!server.ready()) GTEST_SKIP() << "Xvfb could not be started";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("VESSIK_TEST_WINDOW", "1280x720", 1);
    create_gfx_sdl();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ozarur::WindowHandle handle = create_window_sdl(nullptr);
    ASSERT_NE(main_window(), nullptr);
    EXPECT_EQ(handle.thread_id, uint32_t(gettid()));

    // Read back through X itself, not through SDL.
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    auto window = Window(reinterpret_cast<uintptr_t>(handle.window));
    char* name = nullptr;
    ASSERT_NE(XFetchName(display, window, &name), 0);
    EXPECT_STREQ(name, "Vessik: Zarniked");
    XFree(name);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 1280);
    EXPECT_EQ(attributes.height, 720);
    XCloseDisplay(display);

    SDL_DestroyWindow(main_window());
    SDL_Quit();
    unsetenv("VESSIK_TEST_WINDOW");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

[[noreturn]] void window_in_simulation_mode(const char* display, bool show) {
    alarm(20);
    setenv("DISPLAY", display, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("VESSIK_SIM", "1", 1);
    if (show) {
        setenv("VESSIK_SIM_SHOW", "", 1);
    } else {
        unsetenv("VESSIK_SIM_SHOW");
    }
    unsetenv("VESSIK_TEST_WINDOW");
    create_gfx_sdl();
    ozarur::WindowHandle handle = create_window_sdl(nullptr);
    bool hidden = (SDL_GetWindowFlags(main_window()) & SDL_WINDOW_HIDDEN) != 0;
    Display* x = XOpenDisplay(display);
    XWindowAttributes attributes{};
    auto window = Window(reinterpret_cast<uintptr_t>(handle.window));
    // A shown window becomes viewable once the server has mapped it.
    for (int i = 0; i < 100; ++i) {
        SDL_PumpEvents();
        if (x == nullptr || !XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsUnmapped || !show) break;
        usleep(10000);
    }
    bool sized = attributes.width == 1600 && attributes.height == 900;
    bool as_asked = show ? (!hidden && attributes.map_state == IsViewable) : (hidden && attributes.map_state == IsUnmapped);
    std::_Exit(sized && as_asked ? 0 : 3);
}

TEST(HostWindowTest, InSimulationModeTheWindowStaysHiddenUnlessAskedToShow) {
    PrivateXServer server;
    if (!server.ready()) GTEST_SKIP() << "Xvfb could not be started";
    EXPECT_EXIT(window_in_simulation_mode(server.display().c_str(), false), ::testing::ExitedWithCode(0), "");
    // VESSIK_SIM_SHOW (set, even empty) shows it.
    EXPECT_EXIT(window_in_simulation_mode(server.display().c_str(), true), ::testing::ExitedWithCode(0), "");
}

int count_back_button_events() {
    SDL_PumpEvents();
    SDL_Event events[64];
    int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
    int back = 0;
    for (int i = 0; i < n; ++i) back += events[i].button.button == SDL_BUTTON_X2;
    return back;
}

void push_escape(bool repeat) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&key);
}

TEST(HostWindowTest, EscapeBecomesOneBackButtonPairWhileTheGameRuns) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ozarur::reset_runtime_state_for_tests();

    // Before the game starts: nothing.
    push_escape(false);
    EXPECT_FALSE(push_escape_as_back_button());
    EXPECT_EQ(count_back_button_events(), 0);

    // Running: two queued presses and a repeat give one pair; the keys stay queued.
    ozarur::set_start_request("vessik.n64.us", "");
    push_escape(true);
    push_escape(false);
    EXPECT_TRUE(push_escape_as_back_button());
    EXPECT_EQ(count_back_button_events(), 2);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 3);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // Only repeats: none.
    push_escape(true);
    EXPECT_FALSE(push_escape_as_back_button());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // The settings modal shown: none.
    set_settings_modal_query([] { return true; });
    push_escape(false);
    EXPECT_FALSE(push_escape_as_back_button());
    set_settings_modal_query(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    ozarur::reset_runtime_state_for_tests();
    SDL_Quit();
}

} // namespace
} // namespace vessik
