#pragma once
// SDL with its dummy drivers, virtual pads opened by the event handler, scripted keys stepped by
// the test, a window focus and UI capture the test chooses, and every input store reset before
// and after each test.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vessik/input/bindings.hpp"
#include "vessik/input/pad_read.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input/test_inputs.hpp"

namespace vessik::input::testing {

// What a virtual pad offers and records: every rumble, trigger-rumble and light command that
// reaches it (SDL passes on only commands that change what the pad plays).
struct PadOutputs {
    bool rumble = true;
    bool triggers = false;
    bool led = false;
    bool reject_rumble = false;  // its rumble commands fail
    std::vector<std::pair<uint16_t, uint16_t>> rumble_log;
    std::vector<std::pair<uint16_t, uint16_t>> trigger_log;
    std::vector<std::array<uint8_t, 3>> led_log;
    int rumble_calls = 0;

    std::pair<uint16_t, uint16_t> motors() const { return rumble_log.empty() ? std::pair<uint16_t, uint16_t>{} : rumble_log.back(); }
    std::pair<uint16_t, uint16_t> trigger_motors() const {
        return trigger_log.empty() ? std::pair<uint16_t, uint16_t>{} : trigger_log.back();
    }
};

struct Pad {
    int device_index = -1;
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;

    void button(int b, bool down) const;
    void axis(int a, int16_t value) const;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A game controller the event handler has opened.
    Pad attach_pad(const char* name = "Pad", uint16_t vendor = 0, uint16_t product = 0, PadOutputs* outputs = nullptr);
    // A recorder that outlives the test's pads (SDL stops their rumble when it closes them).
    PadOutputs& recorder() { return recorders_.emplace_back(); }
    // A pad that joins the first free port.
    Pad join_pad(uint16_t vendor, uint16_t product, PadOutputs* outputs);
    void unplug(Pad& pad);
    // Holds keys through the scripted key array, as `VESSIK_TEST_KEYS` does.
    void hold_keys(const char* script);
    void release_keys();
    // Game memory with the state word and pause byte, known to the input code.
    uint8_t* race_memory(uint32_t state_word, uint8_t pause = 0);

    static inline bool focus = true;
    static inline bool capturing = false;
    static inline int32_t rumble_option = 100;

private:
    std::unique_ptr<ScriptedKeys> keys_;
    std::deque<PadOutputs> recorders_;
};

// The lines a call prints.
template <class F>
std::string printed_by(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace vessik::input::testing
