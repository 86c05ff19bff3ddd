#include "vessik/host_window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ozarur/runtime_state.hpp"

// Last: X11's macros (None, Bool, Status) would break the headers above.
#include "x_server.hpp"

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

using test::PrivateXServer;

// Sets variables for one test and puts back what was there, however the test ends.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(HostWindowTest, RealWindowUnderXvfbHasTheTitleAndTestSize) {
    PrivateXServer server;
    if (!server.ready()) GTEST_SKIP() << "Xvfb could not be started";
    ScopedEnvironment environment;
    environment.set("DISPLAY", server.display());
    environment.set("SDL_VIDEODRIVER", "x11");
    environment.set("VESSIK_TEST_WINDOW", "1280x720");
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
}

// Runs the simulation-mode window helper on the display, with simulation mode on and
// VESSIK_SIM_SHOW set or not; returns its exit status (-1 when it did not exit by itself).
int run_sim_window_helper(const std::string& display, bool show) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "SDL_VIDEODRIVER" && name != "VESSIK_SIM" && name != "VESSIK_SIM_SHOW" &&
            name != "VESSIK_TEST_WINDOW") {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(), {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "VESSIK_SIM=1"});
    if (show) environment.push_back("VESSIK_SIM_SHOW=");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(VESSIK_SIM_WINDOW_HELPER), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a process of its own: simulation mode is read once per process.
TEST(HostWindowTest, InSimulationModeTheWindowStaysHiddenUnlessAskedToShow) {
    PrivateXServer server;
    if (!server.ready()) GTEST_SKIP() << "Xvfb could not be started";
    EXPECT_EQ(run_sim_window_helper(server.display(), false), 0);
    // VESSIK_SIM_SHOW (set, even empty) shows it.
    EXPECT_EQ(run_sim_window_helper(server.display(), true), 0);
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
