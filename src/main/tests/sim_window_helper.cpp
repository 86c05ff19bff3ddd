// Opens the program's window as simulation mode does, on the X display that DISPLAY names, and
// checks it through X: hidden, or shown when VESSIK_SIM_SHOW is set (even empty), and of the
// default size. Exit status 0 when so, 3 with the reason on standard error otherwise.
//
// A program of its own because simulation mode is read once per process: the window test starts
// it with the switches set, whatever the test process has read before.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "vessik/host_window.hpp"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

int main() {
    alarm(20);
    bool show = std::getenv("VESSIK_SIM_SHOW") != nullptr;
    vessik::create_gfx_sdl();
    ozarur::WindowHandle handle = vessik::create_window_sdl(nullptr);
    bool hidden = (SDL_GetWindowFlags(vessik::main_window()) & SDL_WINDOW_HIDDEN) != 0;
    Display* x = XOpenDisplay(std::getenv("DISPLAY"));
    if (x == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 3;
    }
    XWindowAttributes attributes{};
    auto window = Window(reinterpret_cast<uintptr_t>(handle.window));
    // A shown window becomes viewable once the server has mapped it: wait for its MapNotify,
    // however long a busy server takes (alarm() ends a run where it never comes). Listening
    // starts before the first look, so a map in between is not missed.
    XSelectInput(x, window, StructureNotifyMask);
    SDL_PumpEvents();
    while (XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsUnmapped && show) {
        XEvent event;
        XWindowEvent(x, window, StructureNotifyMask, &event);
    }
    bool sized = attributes.width == 1600 && attributes.height == 900;
    bool as_asked = show ? (!hidden && attributes.map_state == IsViewable) : (hidden && attributes.map_state == IsUnmapped);
    if (!sized || !as_asked) {
        std::fprintf(stderr, "window %dx%d, SDL %s, X map state %d\n", attributes.width, attributes.height,
                     hidden ? "hidden" : "shown", attributes.map_state);
        return 3;
    }
    return 0;
}
