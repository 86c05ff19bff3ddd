#pragma once
// The rumble engine: what the game asks of its Rumble Pak and what the car code reports about
// crashes, slides and walls, turned into controller output once per tick of the runtime's VI
// Thread. "Original" profiles play the game's motor through a smoothed envelope on both motors;
// every other profile plays a thump (crash), a screech (slide) and a grind (wall), each split
// left and right, on whatever the controller offers: rumble motors, trigger motors, DualSense
// haptic channels (haptics.hpp) or Steam Controller tones (steam_tones.hpp).
//
// Slots 0 to 3 are the game's ports; slot 4 serves a controller that drives no port while the
// Controls page's rumble test plays on it. Feeds are single atomics written by any thread (the
// runtime's motor routines, the car natives, the touch overlay, the UI); `update_rumble` reads
// them on the VI Thread only, and all engine state is private to it.
#include <SDL2/SDL_gamecontroller.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "vessik/input/control_profiles.hpp"

namespace vessik::input {

// The Controls page's test buttons.
enum class RumbleTest : int32_t { left_crash = 0, right_crash = 1, screech = 2, grind = 3 };

// What a slot drives in a tick (names as the debug line prints them).
enum class RumbleOutput : int32_t {
    Haptics = 0,        // "haptics"
    SteamTones = 1,     // "steam tones"
    Triggers = 2,       // "triggers": trigger motors plus the body motors
    MatchedMotors = 3,  // "matched motors": two motors of one kind, one per side
    GripMotors = 4,     // "grip motors": heavy low-frequency and light high-frequency motor
    Xbox360Motors = 5,  // "xbox 360 motors": grip motors with the screech on the heavy one too
};

// The six effect levels, 0..1; they travel with the profile's thump, buzz and grind frequencies.
struct RumbleLevels {
    float thump_left = 0, thump_right = 0;
    float screech_left = 0, screech_right = 0;
    float grind_left = 0, grind_right = 0;
    friend bool operator==(const RumbleLevels&, const RumbleLevels&) = default;
};

// One Steam Controller the engine wants tones on: its device path (the player's key) and product.
struct SteamControllerDevice {
    std::string path;
    int32_t product = 0;
};

// The feeds of one slot. Crash word: low 32 bits the side as a float (+1 left, -1 right), bit 32
// present, bit 33 hard; a soft crash never replaces a pending hard one.
struct RumbleFeed {
    std::atomic<uint8_t> game_motor{0};
    std::atomic<uint64_t> crash{0};
    std::atomic<float> slide{0};
    std::atomic<float> touch_tick{0};
    std::atomic<float> wall_side{0};
    std::atomic<float> wall_strength{0};
    std::atomic<uint8_t> reset{0};  // raised while the slot is idle; taken by the car feed
};
inline constexpr int rumble_slot_count = 5;
inline constexpr uint64_t crash_present = uint64_t(1) << 32;
inline constexpr uint64_t crash_hard = uint64_t(1) << 33;
// The feeds of slot 0..4 (kept with the port table; the port operations of ports.hpp write them).
RumbleFeed& rumble_feed(int slot);

// ---- The engine (VI Thread) ----
void update_rumble();
// Under the test mutex: the test and its settings; 90 ticks from now (a running test restarts).
void start_rumble_test(RumbleTest test, const ProfileSettings& settings);
// Some port has an open controller in the enhanced model; the car feeds idle while it is clear.
bool is_rumble_feed_enabled();

// 0..1 to a motor value: trunc(x * 65535), saturating.
uint16_t motor_value(float x);

// ---- Outputs other than SDL motors, and the controller's device path (tests replace them) ----
struct RumbleDevices {
    std::string (*controller_path)(SDL_GameController* controller) = nullptr;
    void (*ensure_haptics_players)(const std::vector<std::string>& paths) = nullptr;
    bool (*is_haptics_ready)(const std::string& path) = nullptr;
    void (*set_haptics_levels)(const std::string& path, const RumbleLevels& levels, float thump_hz, float buzz_hz,
                               float grind_hz) = nullptr;
    void (*keep_tone_players)(const std::vector<SteamControllerDevice>& devices) = nullptr;
    bool (*is_playing_tones)(const std::string& path) = nullptr;
    void (*set_tones)(const std::string& path, const RumbleLevels& levels, float thump_hz, float buzz_hz,
                      float grind_hz) = nullptr;
};
// Entries left null keep the real ones.
void set_rumble_devices(const RumbleDevices& devices);
// Every slot, the test request and the Steam Deck flag back to their start (tests only).
void reset_rumble_for_tests();

} // namespace vessik::input

namespace vessik::rumble {
// The host's per-frame callback: `update_rumble`, then `update_controller_leds`.
void frame_step();
} // namespace vessik::rumble
