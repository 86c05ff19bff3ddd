// Steam Controller tone players: one thread per hidraw node writing tone reports, and a reaper.
#include "vessik/input/steam_tones.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "player_threads.hpp"
#include "vessik/input/hid_device.hpp"

namespace vessik::input {

namespace {

constexpr int64_t ms = 1000000;
constexpr int64_t refresh_after = 2000 * ms;
constexpr int64_t change_after = 30 * ms;
constexpr int64_t forget_after = 10000 * ms;
constexpr size_t shortest_report = 10;

struct ToneRequest {
    RumbleLevels levels;
    float thump_hz = 55, buzz_hz = 170, grind_hz = 95;
};

struct TonePlayer {
    std::string path;
    int32_t product = 0;
    StopRequest stop;
    std::atomic<bool> active{false};
    std::atomic<int64_t> last_refresh{0};
    std::thread thread;
    std::mutex request_mutex;
    ToneRequest request;
};

struct TonePlayers {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<TonePlayer>> players;
    std::once_flag reaper_started;
    ToneEnvironment environment;
};

TonePlayers& tone_players() {
    static auto* t = new TonePlayers();  // created before main, never destroyed
    return *t;
}

ToneEnvironment environment() {
    std::lock_guard lock(tone_players().mutex);
    return tone_players().environment;
}

int64_t now_ns(const ToneEnvironment& env) { return env.clock_ns != nullptr ? env.clock_ns() : steady_ns(); }

ToneReport silent(uint8_t channel) { return ToneReport{channel}; }

bool write_report(const HidOutput& device, const ToneReport& report, int& error) {
    std::vector<uint8_t> bytes = encode_tone_report(report, device.report_length);
    if (::write(device.fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())) return true;
    error = errno;
    return false;
}

// Opens the device and silences every channel; false (and the error) when any of it fails.
bool open_player_device(const TonePlayer& player, const ToneChannels& channels, const ToneEnvironment& env,
                        HidOutput& device, int& error) {
    if (!open_hid_output(env.sysfs_root, player.path, device, error)) return false;
    if (device.report_length < shortest_report) {
        error = EMSGSIZE;
        return false;
    }
    for (uint8_t channel : channels.channels()) {
        if (!write_report(device, silent(channel), error)) return false;
    }
    return true;
}

void tone_player_thread(TonePlayer* player) {
    ToneChannels channels(player->product);
    HidOutput device;
    while (!player->stop.requested()) {
        const ToneEnvironment env = environment();
        int error = 0;
        if (!player->active) {
            if (open_player_device(*player, channels, env, device, error)) {
                player->active = true;
                channels.reset_written();
                std::printf("[Haptics] Playing Steam Controller tones on %s\n", player->path.c_str());
                std::fflush(stdout);
                continue;
            }
            close_hid_output(device);
            std::fprintf(stderr, "[Haptics] Couldn't play tones on %s (error %lu)\n", player->path.c_str(),
                         static_cast<unsigned long>(error));
            player->stop.wait(refresh_after);
            continue;
        }
        ToneRequest request;
        {
            std::lock_guard lock(player->request_mutex);
            request = player->request;
        }
        bool written = channels.pass(request.levels, request.thump_hz, request.buzz_hz, request.grind_hz, now_ns(env),
                                     [&](const ToneReport& r) { return write_report(device, r, error); });
        if (!written) {
            std::fprintf(stderr, "[Haptics] Tone write to %s failed (error %lu)\n", player->path.c_str(),
                         static_cast<unsigned long>(error));
            player->active = false;
            close_hid_output(device);
            continue;
        }
        player->stop.wait(5 * ms);
    }
    if (player->active) {
        int ignored = 0;
        for (uint8_t channel : channels.channels()) write_report(device, silent(channel), ignored);
        std::printf("[Haptics] Stopped the tones on %s\n", player->path.c_str());
        std::fflush(stdout);
    }
    player->active = false;
    close_hid_output(device);
}

void tone_reaper_thread() {
    for (;;) {
        const ToneEnvironment env = environment();
        reap_tone_players(now_ns(env));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// The channel's level of one effect it plays, 0 for an effect it does not play.
float effect_level(int effects, int effect, int side, float left, float right) {
    return (effects & effect) != 0 ? (side == 0 ? left : right) : 0.0f;
}

} // namespace

bool is_steam_controller(uint16_t vendor, uint16_t product) {
    return vendor == 0x28DE && product >= 0x1302 && product <= 0x1305;
}

std::vector<uint8_t> encode_tone_report(const ToneReport& r, size_t length) {
    std::vector<uint8_t> bytes(std::max(length, shortest_report), 0);
    const bool playing = r.kind != 0;
    bytes[0] = 0x83;
    bytes[1] = r.channel;
    bytes[2] = uint8_t(r.level);
    bytes[3] = uint8_t(r.frequency);
    bytes[4] = uint8_t(r.frequency >> 8);
    bytes[5] = playing ? 0xFF : 0x00;
    bytes[6] = playing ? 0x7F : 0x80;
    bytes[7] = uint8_t(r.shape_a);
    bytes[8] = uint8_t(r.shape_a >> 8);
    bytes[9] = uint8_t(r.shape_b);
    return bytes;
}

ToneChannels::ToneChannels(int32_t product) {
    constexpr int thump = 1, screech = 2, grind = 4;
    if (product == 0x1303) {
        table_ = {{3, 0, thump | grind, {}}, {4, 1, thump | grind, {}}, {0, 0, screech, {}}, {1, 1, screech, {}}};
    } else {
        table_ = {{3, 0, thump | screech | grind, {}}, {4, 1, thump | screech | grind, {}}};
    }
    for (Channel& c : table_) {
        c.written = silent(c.channel);
        channel_bytes_.push_back(c.channel);
    }
}

void ToneChannels::reset_written() {
    for (Channel& c : table_) c.written = silent(c.channel);
}

bool ToneChannels::pass(const RumbleLevels& l, float thump_hz, float buzz_hz, float grind_hz, int64_t now,
                        const std::function<bool(const ToneReport&)>& write) {
    for (Channel& c : table_) {
        const float t = effect_level(c.effects, 1, c.side, l.thump_left, l.thump_right);
        const float s = effect_level(c.effects, 2, c.side, l.screech_left, l.screech_right);
        const float g = effect_level(c.effects, 4, c.side, l.grind_left, l.grind_right);
        const float m = std::max({t, s, g});
        ToneReport want = silent(c.channel);
        const float db = m > 0 ? 20.0f * std::log10(m) : -1000.0f;
        if (!(m < 0.01f) && !(db < -40.0f)) {
            want.level = int32_t(std::lround(std::min(0.0f, db)));
            if (t >= s && t >= g) {
                want.kind = 1;
                want.frequency = int32_t(thump_hz);
            } else if (g >= s) {
                want.kind = 3;
                want.frequency = int32_t(grind_hz);
                want.shape_a = 30;
                want.shape_b = 45;
            } else {
                want.kind = 2;
                want.frequency = int32_t(buzz_hz);
                want.shape_a = int32_t(std::lround(buzz_hz * 0.37058818f));
                want.shape_b = 60;
            }
        }
        const ToneReport& was = c.written;
        const bool changed = !(want.kind == was.kind && want.frequency == was.frequency &&
                               want.shape_a == was.shape_a && std::abs(want.level - was.level) <= 1);
        const int64_t since = now - c.written_at;
        if (!((changed && since >= change_after) || (want.kind != 0 && since >= refresh_after))) continue;
        if (!write(want)) return false;
        c.written = want;
        c.written_at = now;
    }
    return true;
}

void keep_tone_players(const std::vector<SteamControllerDevice>& devices) {
    if (devices.empty()) return;
    TonePlayers& t = tone_players();
    bool reaper = environment().reaper;
    if (reaper) {
        std::call_once(t.reaper_started, [] { std::thread(tone_reaper_thread).detach(); });
    }
    std::lock_guard lock(t.mutex);
    const int64_t now = now_ns(t.environment);
    for (const SteamControllerDevice& d : devices) {
        std::unique_ptr<TonePlayer>& player = t.players[d.path];
        if (!player) {
            player = std::make_unique<TonePlayer>();
            player->path = d.path;
            player->product = d.product;
            player->thread = std::thread(tone_player_thread, player.get());
        }
        player->last_refresh = now;
    }
}

void set_tones(const std::string& path, const RumbleLevels& levels, float thump_hz, float buzz_hz, float grind_hz) {
    TonePlayers& t = tone_players();
    std::lock_guard lock(t.mutex);
    auto found = t.players.find(path);
    if (found == t.players.end()) return;
    std::lock_guard request_lock(found->second->request_mutex);
    found->second->request = {levels, thump_hz, buzz_hz, grind_hz};
}

bool is_playing_tones(const std::string& path) {
    TonePlayers& t = tone_players();
    std::lock_guard lock(t.mutex);
    auto found = t.players.find(path);
    return found != t.players.end() && found->second->active.load();
}

int reap_tone_players(int64_t now) {
    TonePlayers& t = tone_players();
    return reap_stale_players(t.mutex, t.players, now, forget_after, &TonePlayer::last_refresh);
}

void set_tone_environment(const ToneEnvironment& env) {
    std::lock_guard lock(tone_players().mutex);
    tone_players().environment = env;
}

void stop_tone_players_for_tests() { reap_tone_players(std::numeric_limits<int64_t>::max()); }

} // namespace vessik::input
