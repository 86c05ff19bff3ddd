#pragma once
// Test inputs that drive the game without a person: `VESSIK_TEST_VPAD` attaches a virtual
// game controller (through SDL's virtual joystick API) that presses its buttons and sticks on
// a timed script, and `VESSIK_TEST_KEYS` presses keyboard keys on a timed script, merged into
// every keyboard read.
//
// A script is a comma-separated list of "start:NAME" or "start:NAME:duration" pieces, times in
// seconds (C floating-point text), 0.15 s by default; pieces without a colon or with an unknown
// name are skipped. The scripts count from the first controller poll of the game, which runs
// the set-up once per process; each then runs on a thread of its own that updates the pad or
// the key array every 10 ms until the process ends.
#include <SDL2/SDL_joystick.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace vessik::input {

struct ScriptedPadEvent {
    double start = 0;     // seconds
    double duration = 0;  // seconds
    int32_t button = -1;  // SDL game-controller button, -1 for none
    int32_t axis = -1;    // SDL game-controller axis, -1 for none
    int16_t axis_value = 0;
};

struct ScriptedKeyPress {
    double start = 0;
    double duration = 0;
    int32_t scancode = 0;
};

inline constexpr int test_pad_buttons = 15;
inline constexpr int test_pad_axes = 6;
inline constexpr int scripted_key_count = 512;

// What the pad shows at a moment: buttons released, sticks centred and triggers released, then
// each event running at that moment presses its button and sets its axis (a later event wins).
struct PadFrame {
    std::array<bool, test_pad_buttons> buttons{};
    std::array<int16_t, test_pad_axes> axes{0, 0, 0, 0, -32768, -32768};
};

std::vector<ScriptedPadEvent> parse_pad_script(std::string_view script);
// A name SDL does not know prints "[Input] VESSIK_TEST_KEYS: no key named ...".
std::vector<ScriptedKeyPress> parse_key_script(std::string_view script);
PadFrame pad_frame_at(std::span<const ScriptedPadEvent> events, double elapsed);
// 1 for every scancode that an event holds down at that moment.
std::array<uint8_t, scripted_key_count> keys_at(std::span<const ScriptedKeyPress> events, double elapsed);

// The clock the scripts run on, in nanoseconds: the steady clock, or a test's own.
using ScriptClock = std::function<int64_t()>;
int64_t steady_clock_ns();

// A thread that calls a step, then sleeps until 10 ms after it, until told to stop.
class ScriptThread {
public:
    explicit ScriptThread(std::function<void()> step);
    ~ScriptThread();  // stops and joins
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

// The virtual test pad and its script. Time zero is the clock's value when it is attached.
class VirtualTestPad {
public:
    // Null after printing "[Input] VESSIK_TEST_VPAD: no virtual controller (...)" when SDL
    // cannot attach or open it.
    static std::unique_ptr<VirtualTestPad> attach(std::vector<ScriptedPadEvent> events, ScriptClock clock);
    // Stops the thread; detaches the pad while SDL's joystick subsystem still runs.
    ~VirtualTestPad();

    SDL_JoystickID instance_id() const { return instance_id_; }
    // Sets every button and axis as the script says at the clock's present.
    void step();
    void start_thread();

private:
    VirtualTestPad() = default;

    std::vector<ScriptedPadEvent> events_;
    ScriptClock clock_;
    int64_t zero_ns_ = 0;
    int device_index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_id_ = -1;
    std::unique_ptr<ScriptThread> thread_;  // destroyed first
};

// The key script; its steps write the process-wide scripted key array.
class ScriptedKeys {
public:
    ScriptedKeys(std::vector<ScriptedKeyPress> events, ScriptClock clock);
    ~ScriptedKeys();  // stops the thread

    void step();
    void start_thread();

private:
    std::vector<ScriptedKeyPress> events_;
    ScriptClock clock_;
    int64_t zero_ns_ = 0;
    std::unique_ptr<ScriptThread> thread_;
};

// ---- Process-wide ----

// Once per process, by the first controller poll: reads both variables, attaches the pad,
// starts the threads. Later calls and later changes of the variables do nothing.
void setup_test_inputs();
// The virtual pad's joystick instance id, -1 without one.
SDL_JoystickID test_pad_id();
// The key script has been read (also when it holds no valid event).
bool test_keys_active();
// The key script holds the key down now. Each byte is consistent; a reader may see the array
// updated halfway.
bool is_scripted_key_down(int32_t scancode);
// Stops and forgets both scripts, so that the next set-up reads the variables again (tests only).
void reset_test_inputs_for_tests();
// Marks the key script as read without starting it, so a test steps its own `ScriptedKeys`.
void set_test_keys_active_for_tests(bool active);

} // namespace vessik::input
