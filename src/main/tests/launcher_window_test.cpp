// The program itself under a private X server with no ROM: its window shows the launcher as the
// golden picture has it, keys sent through XTest move the focus, and "Exit" ends it with 0.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "uiengine/cpu_rasteriser.hpp"
#include "x_server.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace vessik {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int width = 960;
constexpr int height = 540;

pid_t start_program(const std::string& display, const fs::path& home) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (name.rfind("VESSIK_", 0) != 0 && name != "DISPLAY" && name != "SDL_VIDEODRIVER" && name != "HOME" &&
            name != "XDG_DATA_HOME") {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(),
                       {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "HOME=" + home.string(),
                        "XDG_DATA_HOME=" + (home / "data").string(),
                        "VESSIK_TEST_WINDOW=" + std::to_string(width) + "x" + std::to_string(height)});
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(VESSIK_EXECUTABLE), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

// The program's top-level window once it is mapped, or 0.
Window find_window(Display* display, std::chrono::seconds timeout) {
    auto end = Clock::now() + timeout;
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    while (Clock::now() < end) {
        Window parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found == 0; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                    a.width == width && a.height == height) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        if (found != 0) return found;
        // Block until something on the screen changes (or a tenth of a second passes).
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, 100);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    return 0;
}

std::vector<uint8_t> grab(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    std::vector<uint8_t> rgba;
    if (image == nullptr) return rgba;
    rgba.reserve(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
        }
    }
    XDestroyImage(image);
    return rgba;
}

// Pixels further than `tolerance` from the golden in any channel; the focused entry's pulsing
// text is the only thing that changes from frame to frame.
size_t differing_pixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// The program's exit status, or -1 when it has not ended within the time.
int wait_for_exit(pid_t pid, std::chrono::seconds timeout) {
    int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, int(std::chrono::milliseconds(timeout).count()));
        close(fd);
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls the window's picture (a tenth of a second apart) until the test holds; false on timeout.
template <typename Test>
bool wait_for_picture(Display* display, Window window, std::chrono::seconds timeout, Test&& test) {
    auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (test(grab(display, window))) return true;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 100);
    }
    return false;
}

// Whether the entry whose text is centred on row `y` is lit: its box's left edge (inside the
// 50 % wide menu) no longer shows the background.
bool entry_lit(const std::vector<uint8_t>& shot, int y) {
    const int x = 256;
    const uint8_t* p = &shot[4 * (size_t(y) * width + x)];
    const uint8_t* background = &shot[4 * (size_t(y) * width + 8)];
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(background[c])));
    return d > 6;
}
constexpr int locate_rom_row = 344;
constexpr int exit_row = 382;

void press_key(Display* display, KeySym key) {
    KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
}

TEST(LauncherWindowTest, NoRomShowsTheLauncherAndExitEndsTheProgram) {
    test::PrivateXServer server;
    if (!server.ready()) GTEST_SKIP() << "Xvfb could not be started";
    fs::path home = fs::temp_directory_path() / ("vessik_launcher_window_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "data");
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);

    pid_t program = start_program(server.display(), home);
    ASSERT_GT(program, 0);
    Window window = find_window(display, std::chrono::seconds(60));
    if (window == 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        FAIL() << "the program's window never showed";
    }

    // The pointer enters the window away from the entries: the mouse is the input, and no entry
    // is lit until a key is pressed.
    XWarpPointer(display, 0, window, 0, 0, 0, 0, 40, 40);
    XFlush(display);

    // The launcher is drawn within a few frames; the comparison is retried until it holds.
    const std::string golden = std::string(VESSIK_GOLDEN_DIR) + "/launcher_window.png";
    std::vector<uint8_t> expected;
    int golden_width = 0, golden_height = 0;
    bool have_golden = uiengine::CpuRasteriser::read_png(golden, expected, golden_width, golden_height) &&
                       golden_width == width && golden_height == height;
    std::vector<uint8_t> shot;
    size_t differing = size_t(-1);
    const size_t allowed = size_t(width) * height / 100;
    auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        shot = grab(display, window);
        if (!have_golden) {
            // The first run makes the golden, to be looked at before it is committed.
            if (shot.size() == size_t(width) * height * 4 && shot[4 * (height / 2 * width + 8)] != 0) break;
        } else if ((differing = differing_pixels(shot, expected, 8)) <= allowed) {
            break;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 100);
    }
    if (!have_golden) {
        fs::create_directories(fs::path(golden).parent_path());
        uiengine::CpuRasteriser::write_png(golden, shot, width, height);
        ADD_FAILURE() << "no golden picture: the window's picture was written to " << golden;
    } else if (differing > allowed) {
        fs::path actual = fs::temp_directory_path() / "launcher_window.actual.png";
        uiengine::CpuRasteriser::write_png(actual.string(), shot, width, height);
        ADD_FAILURE() << differing << " pixels differ from the golden picture; the window's is in " << actual;
    }

    // The first key brings the focus to "Locate ROM", Down moves it to "Exit", which ends the
    // program.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    press_key(display, XK_Down);
    EXPECT_TRUE(wait_for_picture(display, window, std::chrono::seconds(10), [](const std::vector<uint8_t>& shot) {
        return entry_lit(shot, locate_rom_row) && !entry_lit(shot, exit_row);
    }));
    press_key(display, XK_Down);
    EXPECT_TRUE(wait_for_picture(display, window, std::chrono::seconds(10), [](const std::vector<uint8_t>& shot) {
        return !entry_lit(shot, locate_rom_row) && entry_lit(shot, exit_row);
    }));
    press_key(display, XK_Return);
    int status = wait_for_exit(program, std::chrono::seconds(30));
    if (status == -1) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    EXPECT_EQ(status, 0);
    XCloseDisplay(display);
    fs::remove_all(home);
}

} // namespace
} // namespace vessik
