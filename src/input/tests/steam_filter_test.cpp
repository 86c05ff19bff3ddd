// The Steam Controller input filter: which raw events count, which SDL events they swallow, and
// the registration's failure without X11.
#include "vessik/input/steam_filter.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vessik::input {
namespace {

constexpr uint32_t x_space = 57 + 8, x_right_alt = 100 + 8;

RawInputEvent raw(RawInputKind kind, uint32_t detail, bool valve = true) { return {kind, detail, valve}; }

SDL_Event key(uint32_t type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event click(uint32_t type, uint8_t button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    return e;
}

SDL_Event focus_lost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

struct FilterCase {
    const char* name;
    bool connected;
    std::vector<RawInputEvent> counted;
    std::vector<SDL_Event> events;
    std::vector<bool> swallowed;
};

TEST(SteamFilter, CountsTypedEventsAndSwallowsAsManyMatchingOnes) {
    const SDL_Event space_down = key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), space_up = key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    const FilterCase cases[] = {
        {"no Steam Controller", false, {raw(RawInputKind::key_down, x_space)}, {space_down}, {false}},
        {"typed Space", true,
         {raw(RawInputKind::key_down, x_space), raw(RawInputKind::key_up, x_space)},
         {space_down, space_up, space_down},
         {true, true, false}},
        {"physical keyboard", true, {raw(RawInputKind::key_down, x_space, false)}, {space_down}, {false}},
        {"right Alt only", true,
         {raw(RawInputKind::key_down, x_right_alt)},
         {key(SDL_KEYDOWN, SDL_SCANCODE_LALT), key(SDL_KEYDOWN, SDL_SCANCODE_RALT)},
         {false, true}},
        {"X2 click", true,
         {raw(RawInputKind::button_down, 9), raw(RawInputKind::button_up, 9)},
         {click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2),
          click(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2)},
         {false, true, true}},
        {"wheel steps are not counted", true, {raw(RawInputKind::button_down, 4)},
         {click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)}, {false}},
        {"five presses before any event: four swallowed", true,
         std::vector<RawInputEvent>(5, raw(RawInputKind::key_down, x_space)),
         {space_down, space_down, space_down, space_down, space_down},
         {true, true, true, true, false}},
        {"focus lost between the raw event and its event", true, {raw(RawInputKind::key_down, x_space)},
         {focus_lost(), space_down}, {false, false}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_steam_filter_for_tests();
        ::testing::internal::CaptureStdout();
        set_steam_controller_connected(c.connected);
        ::testing::internal::GetCapturedStdout();
        for (const RawInputEvent& e : c.counted) count_raw_input(e);
        std::vector<bool> swallowed;
        for (const SDL_Event& e : c.events) swallowed.push_back(take_injected_event(e));
        EXPECT_EQ(swallowed, c.swallowed);
    }
    reset_steam_filter_for_tests();
}

TEST(SteamFilter, ConnectedLineOnEachChangeToTrue) {
    reset_steam_filter_for_tests();
    const std::string line = "[Input] Steam Controller connected: ignoring the keys and clicks Steam types for it\n";
    ::testing::internal::CaptureStdout();
    set_steam_controller_connected(true);
    set_steam_controller_connected(true);
    set_steam_controller_connected(false);
    set_steam_controller_connected(true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), line + line);
    reset_steam_filter_for_tests();
}

TEST(SteamFilter, RegistrationFailsWithoutX11) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);  // the dummy video driver
    ::testing::internal::CaptureStderr();
    register_steam_controller_raw_input(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Input] Couldn't register raw input for the Steam Controller filter (error 19)\n");
    SDL_Quit();
}

TEST(SteamFilter, EvdevKeysToScanCodes) {
    EXPECT_EQ(scancode_of_evdev(1), SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(scancode_of_evdev(30), SDL_SCANCODE_A);
    EXPECT_EQ(scancode_of_evdev(103), SDL_SCANCODE_UP);
    EXPECT_EQ(scancode_of_evdev(125), SDL_SCANCODE_LGUI);
    EXPECT_EQ(scancode_of_evdev(84), 0);
    EXPECT_EQ(scancode_of_evdev(600), 0);
}

} // namespace
} // namespace vessik::input
