#pragma once
// SDL with its dummy drivers, virtual pads opened by the event handler, scripted keys stepped by
// the test, a window focus and UI capture the test chooses, and every input store reset before
// and after each test.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vessik/input/bindings.hpp"
#include "vessik/input/pad_read.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input/test_inputs.hpp"

namespace vessik::input::testing {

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
    Pad attach_pad(const char* name = "Pad", uint16_t vendor = 0, uint16_t product = 0);
    void unplug(Pad& pad);
    // Holds keys through the scripted key array, as `VESSIK_TEST_KEYS` does.
    void hold_keys(const char* script);
    void release_keys();
    // Game memory with the state word and pause byte, known to the input code.
    uint8_t* race_memory(uint32_t state_word, uint8_t pause = 0);

    static inline bool focus = true;
    static inline bool capturing = false;

private:
    std::unique_ptr<ScriptedKeys> keys_;
};

// The lines a call prints.
template <class F>
std::string printed_by(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace vessik::input::testing
