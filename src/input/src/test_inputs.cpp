#include "vessik/input/test_inputs.hpp"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vessik::input {

namespace {

constexpr double default_duration = 0.15;
constexpr std::chrono::milliseconds update_interval{10};

struct ScriptPiece {
    double start = 0;
    std::string name;
    double duration = default_duration;
};

// Splits "start:NAME[:duration],..." into pieces; a piece without a colon is skipped.
std::vector<ScriptPiece> parse_pieces(std::string_view script) {
    std::vector<ScriptPiece> pieces;
    while (true) {
        std::size_t comma = script.find(',');
        std::string piece(script.substr(0, comma));
        std::size_t colon = piece.find(':');
        if (colon != std::string::npos) {
            ScriptPiece parsed;
            parsed.start = std::strtod(piece.c_str(), nullptr);  // stops at the colon
            std::size_t second = piece.find(':', colon + 1);
            parsed.name = piece.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
            if (second != std::string::npos) parsed.duration = std::strtod(piece.c_str() + second + 1, nullptr);
            pieces.push_back(std::move(parsed));
        }
        if (comma == std::string_view::npos) break;
        script.remove_prefix(comma + 1);
    }
    return pieces;
}

struct PadName {
    std::string_view name;
    int32_t button;
    int32_t axis;
    int16_t axis_value;
};

constexpr PadName pad_names[] = {
    {"A", SDL_CONTROLLER_BUTTON_A, -1, 0},
    {"B", SDL_CONTROLLER_BUTTON_B, -1, 0},
    {"X", SDL_CONTROLLER_BUTTON_X, -1, 0},
    {"Y", SDL_CONTROLLER_BUTTON_Y, -1, 0},
    {"BACK", SDL_CONTROLLER_BUTTON_BACK, -1, 0},
    {"START", SDL_CONTROLLER_BUTTON_START, -1, 0},
    {"LS", SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0},
    {"RS", SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1, 0},
    {"LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0},
    {"RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0},
    {"UP", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0},
    {"DOWN", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0},
    {"LEFT", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0},
    {"RIGHT", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0},
    {"SL", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768},
    {"SR", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767},
    {"SU", -1, SDL_CONTROLLER_AXIS_LEFTY, -32768},
    {"SD", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767},
    {"LT", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767},
    {"RT", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767},
};

bool is_running(double start, double duration, double elapsed) { return start <= elapsed && elapsed < start + duration; }

double seconds_since(const ScriptClock& clock, int64_t zero_ns) { return double(clock() - zero_ns) / 1e9; }

// Process-wide state of the set-up and the scripted keys.
struct TestInputs {
    std::mutex mutex;  // set-up and reset
    bool set_up = false;
    std::unique_ptr<VirtualTestPad> pad;
    std::unique_ptr<ScriptedKeys> keys;
    std::atomic<SDL_JoystickID> pad_id{-1};
    std::atomic<bool> keys_active{false};
    std::array<std::atomic<uint8_t>, scripted_key_count> key_down{};
};

TestInputs& test_inputs() {
    static TestInputs* instance = new TestInputs();  // the threads may outlive static destruction
    return *instance;
}

} // namespace

std::vector<ScriptedPadEvent> parse_pad_script(std::string_view script) {
    std::vector<ScriptedPadEvent> events;
    for (const ScriptPiece& piece : parse_pieces(script)) {
        for (const PadName& name : pad_names) {
            if (piece.name == name.name) {
                events.push_back({piece.start, piece.duration, name.button, name.axis, name.axis_value});
                break;
            }
        }
    }
    return events;
}

std::vector<ScriptedKeyPress> parse_key_script(std::string_view script) {
    std::vector<ScriptedKeyPress> events;
    for (const ScriptPiece& piece : parse_pieces(script)) {
        SDL_Scancode scancode = SDL_GetScancodeFromName(piece.name.c_str());
        if (scancode == SDL_SCANCODE_UNKNOWN) {
            std::printf("[Input] VESSIK_TEST_KEYS: no key named %s\n", piece.name.c_str());
            continue;
        }
        events.push_back({piece.start, piece.duration, int32_t(scancode)});
    }
    std::fflush(stdout);
    return events;
}

PadFrame pad_frame_at(std::span<const ScriptedPadEvent> events, double elapsed) {
    PadFrame frame;
    for (const ScriptedPadEvent& event : events) {
        if (!is_running(event.start, event.duration, elapsed)) continue;
        if (event.button >= 0 && event.button < test_pad_buttons) frame.buttons[event.button] = true;
        if (event.axis >= 0 && event.axis < test_pad_axes) frame.axes[event.axis] = event.axis_value;
    }
    return frame;
}

std::array<uint8_t, scripted_key_count> keys_at(std::span<const ScriptedKeyPress> events, double elapsed) {
    std::array<uint8_t, scripted_key_count> keys{};
    for (const ScriptedKeyPress& event : events) {
        if (event.scancode >= 0 && event.scancode < scripted_key_count && is_running(event.start, event.duration, elapsed)) {
            keys[event.scancode] = 1;
        }
    }
    return keys;
}

int64_t steady_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- ScriptThread ----

ScriptThread::ScriptThread(std::function<void()> step)
    : thread_([this, step = std::move(step)] {
          std::unique_lock lock(mutex_);
          while (!stop_) {
              lock.unlock();
              step();
              auto next = std::chrono::steady_clock::now() + update_interval;
              lock.lock();
              wake_.wait_until(lock, next, [this] { return stop_; });
          }
      }) {}

ScriptThread::~ScriptThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// ---- VirtualTestPad ----

std::unique_ptr<VirtualTestPad> VirtualTestPad::attach(std::vector<ScriptedPadEvent> events, ScriptClock clock) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = test_pad_axes;
    desc.nbuttons = test_pad_buttons;
    desc.nhats = 0;
    desc.button_mask = 0x7FFF;
    desc.axis_mask = 0x3F;
    desc.name = "Vessik Test Pad";
    int device_index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = device_index >= 0 ? SDL_JoystickOpen(device_index) : nullptr;
    if (joystick == nullptr) {
        std::printf("[Input] VESSIK_TEST_VPAD: no virtual controller (%s)\n", SDL_GetError());
        std::fflush(stdout);
        if (device_index >= 0) SDL_JoystickDetachVirtual(device_index);
        return nullptr;
    }
    std::unique_ptr<VirtualTestPad> pad(new VirtualTestPad());
    pad->events_ = std::move(events);
    pad->clock_ = std::move(clock);
    pad->zero_ns_ = pad->clock_();
    pad->device_index_ = device_index;
    pad->joystick_ = joystick;
    pad->instance_id_ = SDL_JoystickInstanceID(joystick);
    std::printf("[Input] VESSIK_TEST_VPAD: virtual controller attached\n");
    std::fflush(stdout);
    return pad;
}

VirtualTestPad::~VirtualTestPad() {
    thread_.reset();
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(device_index_);
    }
}

void VirtualTestPad::step() {
    PadFrame frame = pad_frame_at(events_, seconds_since(clock_, zero_ns_));
    for (int button = 0; button < test_pad_buttons; button++) {
        SDL_JoystickSetVirtualButton(joystick_, button, frame.buttons[button] ? SDL_PRESSED : SDL_RELEASED);
    }
    for (int axis = 0; axis < test_pad_axes; axis++) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, frame.axes[axis]);
    }
}

void VirtualTestPad::start_thread() { thread_ = std::make_unique<ScriptThread>([this] { step(); }); }

// ---- ScriptedKeys ----

ScriptedKeys::ScriptedKeys(std::vector<ScriptedKeyPress> events, ScriptClock clock)
    : events_(std::move(events)), clock_(std::move(clock)), zero_ns_(clock_()) {}

ScriptedKeys::~ScriptedKeys() { thread_.reset(); }

void ScriptedKeys::step() {
    std::array<uint8_t, scripted_key_count> keys = keys_at(events_, seconds_since(clock_, zero_ns_));
    TestInputs& inputs = test_inputs();
    for (int scancode = 0; scancode < scripted_key_count; scancode++) {
        inputs.key_down[scancode].store(keys[scancode], std::memory_order_relaxed);
    }
}

void ScriptedKeys::start_thread() { thread_ = std::make_unique<ScriptThread>([this] { step(); }); }

// ---- Process-wide ----

void setup_test_inputs() {
    TestInputs& inputs = test_inputs();
    std::lock_guard lock(inputs.mutex);
    if (inputs.set_up) return;
    inputs.set_up = true;
    if (const char* script = std::getenv("VESSIK_TEST_VPAD")) {
        inputs.pad = VirtualTestPad::attach(parse_pad_script(script), steady_clock_ns);
        if (inputs.pad) {
            inputs.pad_id = inputs.pad->instance_id();
            inputs.pad->start_thread();
        }
    }
    if (const char* script = std::getenv("VESSIK_TEST_KEYS")) {
        std::vector<ScriptedKeyPress> events = parse_key_script(script);
        inputs.keys_active = true;
        std::printf("[Input] VESSIK_TEST_KEYS: %zu key presses\n", events.size());
        std::fflush(stdout);
        inputs.keys = std::make_unique<ScriptedKeys>(std::move(events), steady_clock_ns);
        inputs.keys->start_thread();
    }
}

SDL_JoystickID test_pad_id() { return test_inputs().pad_id; }
bool test_keys_active() { return test_inputs().keys_active; }

bool is_scripted_key_down(int32_t scancode) {
    if (scancode < 0 || scancode >= scripted_key_count) return false;
    return test_inputs().key_down[scancode].load(std::memory_order_relaxed) != 0;
}

void set_test_keys_active_for_tests(bool active) { test_inputs().keys_active = active; }

void reset_test_inputs_for_tests() {
    TestInputs& inputs = test_inputs();
    std::lock_guard lock(inputs.mutex);
    inputs.pad.reset();
    inputs.keys.reset();
    inputs.set_up = false;
    inputs.pad_id = -1;
    inputs.keys_active = false;
    for (auto& key : inputs.key_down) key = 0;
}

} // namespace vessik::input
