// The Steam Controller input filter: XInput2 raw events counted per key and button, and SDL's
// matching events swallowed as many times.
#include "vessik/input/steam_filter.hpp"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace vessik::input {

namespace {

constexpr uint32_t valve_vendor = 0x28DE;
constexpr uint8_t count_limit = 4;
constexpr int key_count = 512;  // SDL scan codes
constexpr int button_count = 6;  // SDL buttons 1..5

// The evdev key codes 1..127 of a PC keyboard and the USB usages SDL uses as scan codes.
constexpr std::array<uint16_t, 128> evdev_to_scancode = {
    0,   41,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  45,  46,  42,  43,   // 0-15
    20,  26,  8,   21,  23,  28,  24,  12,  18,  19,  47,  48,  40,  224, 4,   22,   // 16-31
    7,   9,   10,  11,  13,  14,  15,  51,  52,  53,  225, 49,  29,  27,  6,   25,   // 32-47
    5,   17,  16,  54,  55,  56,  229, 85,  226, 44,  57,  58,  59,  60,  61,  62,   // 48-63
    63,  64,  65,  66,  67,  83,  71,  95,  96,  97,  86,  92,  93,  94,  87,  89,   // 64-79
    90,  91,  98,  99,  0,   148, 100, 68,  69,  135, 146, 147, 138, 136, 139, 140,  // 80-95
    88,  228, 84,  70,  230, 0,   74,  82,  75,  80,  79,  77,  81,  78,  73,  76,   // 96-111
    0,   127, 129, 128, 102, 103, 0,   72,  0,   133, 144, 145, 137, 227, 231, 101,  // 112-127
};

struct Counts {
    std::array<uint8_t, key_count> key_press{};
    std::array<uint8_t, key_count> key_release{};
    std::array<uint8_t, button_count> button_press{};
    std::array<uint8_t, button_count> button_release{};
};

struct Filter {
    std::mutex mutex;
    Counts counts;
    std::atomic<bool> connected{false};
    // Our own X connection with raw events selected on the root window.
    Display* display = nullptr;
    int xi_opcode = 0;
    std::map<int, bool> valve_devices;  // by XInput device id
};

Filter& filter() {
    static auto* f = new Filter();
    return *f;
}

void bump(uint8_t& count) {
    if (count < count_limit) count++;
}

bool take(uint8_t& count) {
    if (count == 0) return false;
    count--;
    return true;
}

// The SDL button of an X button; 0 for the wheel and the rest.
int sdl_button_of_x(uint32_t button) {
    switch (button) {
        case 1: return SDL_BUTTON_LEFT;
        case 2: return SDL_BUTTON_MIDDLE;
        case 3: return SDL_BUTTON_RIGHT;
        case 8: return SDL_BUTTON_X1;
        case 9: return SDL_BUTTON_X2;
        default: return 0;
    }
}

void count_locked(Filter& f, const RawInputEvent& event) {
    if (!event.from_valve || !f.connected.load()) return;
    switch (event.kind) {
        case RawInputKind::key_down:
        case RawInputKind::key_up: {
            int scancode = event.detail >= 8 ? scancode_of_evdev(event.detail - 8) : 0;
            if (scancode == 0) return;
            bump(event.kind == RawInputKind::key_down ? f.counts.key_press[scancode] : f.counts.key_release[scancode]);
            return;
        }
        case RawInputKind::button_down:
        case RawInputKind::button_up: {
            int button = sdl_button_of_x(event.detail);
            if (button == 0) return;
            bump(event.kind == RawInputKind::button_down ? f.counts.button_press[button] : f.counts.button_release[button]);
            return;
        }
    }
}

bool is_valve_device(Filter& f, int device) {
    auto found = f.valve_devices.find(device);
    if (found != f.valve_devices.end()) return found->second;
    bool valve = false;
    Atom property = XInternAtom(f.display, "Device Product ID", True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (property != None &&
        XIGetProperty(f.display, device, property, 0, 2, False, XA_INTEGER, &type, &format, &items, &after, &data) ==
            Success &&
        data != nullptr && format == 32 && items >= 1) {
        valve = uint32_t(reinterpret_cast<uint32_t*>(data)[0]) == valve_vendor;
    }
    if (data != nullptr) XFree(data);
    f.valve_devices[device] = valve;
    return valve;
}

// Counts the raw events that arrived on our connection.
void read_raw_events(Filter& f) {
    if (f.display == nullptr) return;
    while (XPending(f.display) > 0) {
        XEvent event;
        XNextEvent(f.display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != f.xi_opcode || !XGetEventData(f.display, cookie)) {
            continue;
        }
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        RawInputEvent counted;
        bool known = true;
        switch (cookie->evtype) {
            case XI_RawKeyPress: counted.kind = RawInputKind::key_down; break;
            case XI_RawKeyRelease: counted.kind = RawInputKind::key_up; break;
            case XI_RawButtonPress: counted.kind = RawInputKind::button_down; break;
            case XI_RawButtonRelease: counted.kind = RawInputKind::button_up; break;
            case XI_HierarchyChanged: f.valve_devices.clear(); known = false; break;
            default: known = false; break;
        }
        if (known) {
            counted.detail = uint32_t(raw->detail);
            counted.from_valve = is_valve_device(f, raw->sourceid);
            count_locked(f, counted);
        }
        XFreeEventData(f.display, cookie);
    }
}

std::atomic<bool> selection_failed{false};
int note_error(Display*, XErrorEvent*) {
    selection_failed = true;
    return 0;
}

// 0 on success, else the reason as an errno value.
int open_raw_input(Filter& f) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return ENODEV;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return ENXIO;
    int event = 0, error = 0, major = 2, minor = 2;  // 2.1 on: raw events whatever the grabs
    if (!XQueryExtension(display, "XInputExtension", &f.xi_opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return ENOSYS;
    }
    unsigned char raw[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(raw, XI_RawKeyPress);
    XISetMask(raw, XI_RawKeyRelease);
    XISetMask(raw, XI_RawButtonPress);
    XISetMask(raw, XI_RawButtonRelease);
    unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy, XI_HierarchyChanged);  // only selectable for all devices
    XIEventMask masks[2] = {{XIAllMasterDevices, int(sizeof raw), raw}, {XIAllDevices, int(sizeof hierarchy), hierarchy}};
    // Xlib's default handler ends the program on an error; a refused selection only costs the filter.
    selection_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_error);
    XISelectEvents(display, DefaultRootWindow(display), masks, 2);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (selection_failed) {
        XCloseDisplay(display);
        return EINVAL;
    }
    f.display = display;
    return 0;
}

} // namespace

int scancode_of_evdev(uint32_t code) { return code < evdev_to_scancode.size() ? evdev_to_scancode[code] : 0; }

void register_steam_controller_raw_input(void*) {
    Filter& f = filter();
    std::lock_guard lock(f.mutex);
    if (f.display != nullptr) return;
    if (int error = open_raw_input(f); error != 0) {
        std::fprintf(stderr, "[Input] Couldn't register raw input for the Steam Controller filter (error %lu)\n",
                     static_cast<unsigned long>(error));
    }
}

void set_steam_controller_connected(bool connected) {
    if (!filter().connected.exchange(connected) && connected) {
        std::printf("[Input] Steam Controller connected: ignoring the keys and clicks Steam types for it\n");
        std::fflush(stdout);
    }
}

void count_raw_input(const RawInputEvent& event) {
    Filter& f = filter();
    std::lock_guard lock(f.mutex);
    count_locked(f, event);
}

bool take_injected_event(const SDL_Event& event) {
    Filter& f = filter();
    std::lock_guard lock(f.mutex);
    read_raw_events(f);
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) f.counts = {};
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int scancode = event.key.keysym.scancode;
            if (scancode <= 0 || scancode >= key_count) return false;
            return take(event.type == SDL_KEYDOWN ? f.counts.key_press[scancode] : f.counts.key_release[scancode]);
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = event.button.button;
            if (button <= 0 || button >= button_count) return false;
            return take(event.type == SDL_MOUSEBUTTONDOWN ? f.counts.button_press[button]
                                                          : f.counts.button_release[button]);
        }
        default: return false;
    }
}

void reset_steam_filter_for_tests() {
    Filter& f = filter();
    std::lock_guard lock(f.mutex);
    f.counts = {};
    f.connected = false;
}

} // namespace vessik::input
