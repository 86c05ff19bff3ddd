#pragma once
// DualSense haptics: the rumble engine's effects played as waveforms on the third and fourth
// channels of the controller's own USB audio device (its two haptic actuators). One player
// thread per controller path searches the device, renders while it runs and retries every 2
// seconds when it cannot; a reaper thread stops players the engine has not listed for more than
// 10 seconds. Over Bluetooth there is no audio device: the player never becomes ready and the
// engine keeps driving the motors.
//
// On Linux the audio device is the USB sound card beside the controller's HID interface, found
// from its hidraw path through sysfs, and played through ALSA in 4 channels of 32-bit float or
// 16-bit integer samples, whichever the device offers.
#include <cstdint>
#include <string>
#include <vector>

#include "vessik/input/rumble.hpp"

namespace vessik::input {

// Nothing for an empty list; else starts the reaper once and keeps (or starts) a player per path.
void ensure_haptics_players(const std::vector<std::string>& paths);
bool is_haptics_ready(const std::string& path);
void set_haptics_levels(const std::string& path, const RumbleLevels& levels, float thump_hz, float buzz_hz,
                        float grind_hz);

// ---- The synthesis: a pure function of the player's state ----
struct HapticsVoice {
    RumbleLevels smoothed;
    double thump_phase = 0, buzz_phase = 0, buzz2_phase = 0, grind_phase = 0;
    uint32_t noise_state = 0x12345678;
    float noise = 0;
    float chatter = 1.0f;
    int32_t chatter_countdown = 0;
};
struct HapticsRequest {
    RumbleLevels levels;
    double thump_hz = 55, buzz_hz = 170, grind_hz = 95;
};
// Renders `frames` frames of 4 channels (0 and 1 silent, 2 left, 3 right) at `rate`.
void render_haptics(HapticsVoice& voice, const HapticsRequest& request, uint32_t rate, float* out, size_t frames);
void render_haptics(HapticsVoice& voice, const HapticsRequest& request, uint32_t rate, int16_t* out, size_t frames);

// The sound card number of the USB device that holds the hidraw node, or -1.
int haptics_sound_card(const std::string& sysfs_root, const std::string& hidraw_path);

// ---- Test seams ----
struct HapticsEnvironment {
    std::string sysfs_root = "/sys";
    std::string pcm_name_format = "hw:%d,0";  // given the card number
    std::string alsa_config;                  // ALSA configuration text to open the PCM with; empty: the system's
    int64_t (*clock_ns)() = nullptr;          // steady clock by default
    bool reaper = true;                       // false: only `reap_haptics_players` removes players
};
void set_haptics_environment(const HapticsEnvironment& environment);
// One sweep of the reaper at `now_ns`; returns how many players were removed.
int reap_haptics_players(int64_t now_ns);
void stop_haptics_players_for_tests();

} // namespace vessik::input
