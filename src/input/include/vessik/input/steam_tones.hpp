#pragma once
// Steam Controller tones: the rumble engine's thump, screech and grind played as tones through
// the controller's HID output reports. One player thread per controller path writes a channel's
// report only when what it plays changed (at most every 30 ms) or needs refreshing (every 2 s);
// a reaper thread stops players the engine has not listed for more than 10 seconds.
//
// On Linux the path is the controller's hidraw node; the output report length comes from its
// HID report descriptor (sysfs), and a report is one write() of that many bytes, byte 0 being
// the report number as on every hidraw write.
//
// Lock order: the players' mutex, then a player's request mutex; the player threads take only
// their own request mutex and never hold it while writing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vessik/input/rumble.hpp"

namespace vessik::input {

// Vendor 0x28DE, product 0x1302..0x1305.
bool is_steam_controller(uint16_t vendor, uint16_t product);
// Nothing for an empty list; else starts the reaper once and keeps (or starts) a player per path.
void keep_tone_players(const std::vector<SteamControllerDevice>& devices);
// Stored for the path's player; ignored without one.
void set_tones(const std::string& path, const RumbleLevels& levels, float thump_hz, float buzz_hz, float grind_hz);
// The player has its device open; false without a player.
bool is_playing_tones(const std::string& path);

// ---- The parts the players are made of ----

// One tone report of `length` bytes (at least 10): the channel, its level in dB (-40..0, 0x80
// silent), frequency and shapes.
struct ToneReport {
    uint8_t channel = 0;
    int32_t kind = 0;  // 0 silent, 1 thump, 2 screech, 3 grind
    int32_t level = 0x80;
    int32_t frequency = 0;
    int32_t shape_a = 0;
    int32_t shape_b = 0;
    friend bool operator==(const ToneReport&, const ToneReport&) = default;
};
std::vector<uint8_t> encode_tone_report(const ToneReport& report, size_t length);

// What a player thread writes on each channel, given the engine's request and the time; pure,
// so a test can drive it on its own clock. `write` returns false on a failed write, which ends
// the pass (the caller closes the device).
class ToneChannels {
public:
    explicit ToneChannels(int32_t product);
    // The channels of the product's table, in table order.
    const std::vector<uint8_t>& channels() const { return channel_bytes_; }
    // Every channel counts as silent again (after the device was opened); write times stay.
    void reset_written();
    bool pass(const RumbleLevels& levels, float thump_hz, float buzz_hz, float grind_hz, int64_t now_ns,
              const std::function<bool(const ToneReport&)>& write);

private:
    struct Channel {
        uint8_t channel;
        int side;  // 0 left, 1 right
        int effects;
        ToneReport written;
        int64_t written_at = 0;
    };
    std::vector<Channel> table_;
    std::vector<uint8_t> channel_bytes_;
};

// ---- Test seams ----
struct ToneEnvironment {
    std::string sysfs_root = "/sys";             // where class/hidraw/<node>/device/report_descriptor lives
    int64_t (*clock_ns)() = nullptr;             // steady clock by default
    bool reaper = true;                          // false: only `reap_tone_players` removes players
};
void set_tone_environment(const ToneEnvironment& environment);
// One sweep of the reaper at `now_ns`: players not listed for more than 10 s are stopped, joined
// and removed; returns how many.
int reap_tone_players(int64_t now_ns);
// Stops and joins every player (tests only).
void stop_tone_players_for_tests();

} // namespace vessik::input
