// DualSense haptics players: one thread per controller rendering to the controller's own USB
// sound card through ALSA, and a reaper.
#include "vessik/input/haptics.hpp"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "player_threads.hpp"
#include "vessik/input/hid_device.hpp"

namespace vessik::input {

namespace {

namespace fs = std::filesystem;

constexpr int64_t ms = 1000000;
constexpr int64_t forget_after = 10000 * ms;
constexpr int64_t retry_after = 2000 * ms;
constexpr unsigned int wanted_rate = 48000;
constexpr unsigned int buffer_us = 20000;  // 20 ms
constexpr int channels = 4;
constexpr double two_pi = 6.283185307179586;

struct HapticsPlayer {
    std::string path;
    HapticsRequest request;  // under the registry mutex
    HapticsVoice voice;      // the player's thread only; survives a restart of the device
    StopRequest stop;
    std::atomic<bool> ready{false};
    std::atomic<int64_t> last_seen{0};
    std::thread thread;
};

struct HapticsRegistry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<HapticsPlayer>> players;
    std::once_flag reaper_started;
    HapticsEnvironment environment;
};

HapticsRegistry& registry() {
    static auto* r = new HapticsRegistry();  // built before main, never destroyed
    return *r;
}

HapticsEnvironment environment() {
    std::lock_guard lock(registry().mutex);
    return registry().environment;
}

int64_t now_ns(const HapticsEnvironment& env) { return env.clock_ns != nullptr ? env.clock_ns() : steady_ns(); }

// The uniform draw in -1..1 of the next state of the noise generator.
float next_uniform(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return float(double(state >> 8) * (1.0 / 8388608.0) - 1.0);
}

void advance(double& phase, double hz, double rate) {
    phase += two_pi * hz / rate;
    if (phase >= two_pi) phase -= two_pi;
}

template <class Sample, class Store>
void render(HapticsVoice& v, const HapticsRequest& r, uint32_t rate, Sample* out, size_t frames, Store store) {
    const float k = float(1.0 - std::exp(-1.0 / (double(rate) * 0.008)));  // 8 ms time constant
    const int32_t chatter_period = int32_t(rate / 30);
    const float target[6] = {r.levels.thump_left,  r.levels.thump_right, r.levels.screech_left,
                             r.levels.screech_right, r.levels.grind_left, r.levels.grind_right};
    float* smoothed[6] = {&v.smoothed.thump_left,  &v.smoothed.thump_right, &v.smoothed.screech_left,
                          &v.smoothed.screech_right, &v.smoothed.grind_left,  &v.smoothed.grind_right};
    for (size_t f = 0; f < frames; f++) {
        for (int i = 0; i < 6; i++) *smoothed[i] += (target[i] - *smoothed[i]) * k;
        const double t = v.thump_phase, b = v.buzz_phase, b2 = v.buzz2_phase, g = v.grind_phase;
        const float thump_wave = float((std::sin(t) + 0.35 * std::sin(2 * t)) / 1.35);
        const float buzz_wave = float((std::sin(b) + 0.6 * std::sin(b2)) / 1.6);
        advance(v.thump_phase, r.thump_hz, rate);
        advance(v.buzz_phase, r.buzz_hz, rate);
        advance(v.buzz2_phase, r.buzz_hz * 1.3705882352941177, rate);
        advance(v.grind_phase, r.grind_hz, rate);
        if (--v.chatter_countdown <= 0) {
            v.chatter_countdown = chatter_period;
            v.chatter = next_uniform(v.noise_state) * 0.45f + 0.55f;
        }
        v.noise += (next_uniform(v.noise_state) - v.noise) * 0.05f;
        const float grind_wave = float((std::sin(g) * v.chatter + v.noise * 0.5f * 4.0f) / 1.5f);
        const RumbleLevels& s = v.smoothed;
        const float left = std::clamp(
            s.thump_left * thump_wave + 0.8f * s.screech_left * buzz_wave + 0.9f * s.grind_left * grind_wave, -1.0f, 1.0f);
        const float right = std::clamp(
            s.thump_right * thump_wave + 0.8f * s.screech_right * buzz_wave + 0.9f * s.grind_right * grind_wave, -1.0f,
            1.0f);
        Sample* frame = out + f * channels;
        frame[0] = store(0.0f);
        frame[1] = store(0.0f);
        frame[2] = store(left);
        frame[3] = store(right);
    }
}

// The device's parameters in the format it offers: 4 channels of 32-bit float or 16-bit integer.
struct OpenStream {
    snd_pcm_t* pcm = nullptr;
    bool floats = false;
    unsigned int rate = 0;
    snd_pcm_uframes_t buffer_frames = 0;
};

snd_pcm_t* open_pcm(const HapticsEnvironment& env, int card) {
    char name[128];
    std::snprintf(name, sizeof name, env.pcm_name_format.c_str(), card);
    snd_pcm_t* pcm = nullptr;
    if (env.alsa_config.empty()) {
        return snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, 0) == 0 ? pcm : nullptr;
    }
    snd_config_t* config = nullptr;
    snd_input_t* input = nullptr;
    bool loaded = snd_config_top(&config) == 0 &&
                  snd_input_buffer_open(&input, env.alsa_config.data(), ssize_t(env.alsa_config.size())) == 0 &&
                  snd_config_load(config, input) == 0;
    if (input != nullptr) snd_input_close(input);
    if (loaded && snd_pcm_open_lconf(&pcm, name, SND_PCM_STREAM_PLAYBACK, 0, config) != 0) pcm = nullptr;
    if (config != nullptr) snd_config_delete(config);
    return loaded ? pcm : nullptr;
}

// False when the device is unusable or fails to start (each with its message).
bool start_stream(const std::string& path, snd_pcm_t* pcm, OpenStream& out) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) {
        std::fprintf(stderr, "[Haptics] Couldn't start the sound device for %s\n", path.c_str());
        return false;
    }
    const bool four = snd_pcm_hw_params_test_channels(pcm, hw, channels) == 0;
    const bool floats = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_FLOAT_LE) == 0;
    const bool shorts = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0;
    if (!four || (!floats && !shorts)) {
        unsigned int most = 0;
        snd_pcm_hw_params_get_channels_max(hw, &most);
        int bits = 0;
        for (int f = 0; f <= SND_PCM_FORMAT_LAST && bits == 0; f++) {
            if (snd_pcm_hw_params_test_format(pcm, hw, snd_pcm_format_t(f)) == 0) {
                bits = snd_pcm_format_physical_width(snd_pcm_format_t(f));
            }
        }
        std::fprintf(stderr, "[Haptics] The sound device for %s has %d channels of %d bits; not using it\n",
                     path.c_str(), int(most), bits);
        return false;
    }
    unsigned int rate = wanted_rate;
    unsigned int buffer_time = buffer_us;
    snd_pcm_uframes_t buffer_frames = 0;
    if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, floats ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, channels) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer_time, nullptr) < 0 || snd_pcm_hw_params(pcm, hw) < 0 ||
        snd_pcm_hw_params_get_buffer_size(hw, &buffer_frames) < 0 || snd_pcm_prepare(pcm) < 0) {
        std::fprintf(stderr, "[Haptics] Couldn't start the sound device for %s\n", path.c_str());
        return false;
    }
    out = {pcm, floats, rate, buffer_frames};
    return true;
}

// Renders whenever the device has room, until stop or until the device is gone.
void play(HapticsPlayer& player, const OpenStream& stream) {
    std::vector<float> floats(stream.buffer_frames * channels);
    std::vector<int16_t> shorts(stream.floats ? 0 : stream.buffer_frames * channels);
    while (!player.stop.requested()) {
        if (snd_pcm_wait(stream.pcm, 200) < 0 && snd_pcm_recover(stream.pcm, -EPIPE, 1) < 0) return;
        snd_pcm_sframes_t room = snd_pcm_avail_update(stream.pcm);
        if (room < 0) {
            if (snd_pcm_recover(stream.pcm, int(room), 1) < 0) return;
            continue;
        }
        const size_t n = std::min<size_t>(size_t(room), stream.buffer_frames);
        if (n == 0) continue;
        HapticsRequest request;
        {
            std::lock_guard lock(registry().mutex);
            request = player.request;
        }
        snd_pcm_sframes_t written = 0;
        if (stream.floats) {
            render_haptics(player.voice, request, stream.rate, floats.data(), n);
            written = snd_pcm_writei(stream.pcm, floats.data(), n);
        } else {
            render_haptics(player.voice, request, stream.rate, shorts.data(), n);
            written = snd_pcm_writei(stream.pcm, shorts.data(), n);
        }
        if (written < 0 && snd_pcm_recover(stream.pcm, int(written), 1) < 0) return;
    }
}

void haptics_thread(HapticsPlayer* player) {
    while (!player->stop.requested()) {
        const HapticsEnvironment env = environment();
        const int card = haptics_sound_card(env.sysfs_root, player->path);
        snd_pcm_t* pcm = card >= 0 ? open_pcm(env, card) : nullptr;
        OpenStream stream;
        if (pcm != nullptr && start_stream(player->path, pcm, stream)) {
            player->ready = true;
            std::printf("[Haptics] Playing DualSense haptics on %s\n", player->path.c_str());
            std::fflush(stdout);
            play(*player, stream);
            player->ready = false;
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
            std::printf("[Haptics] Stopped DualSense haptics on %s\n", player->path.c_str());
            std::fflush(stdout);
        } else if (pcm != nullptr) {
            snd_pcm_close(pcm);
        }
        player->stop.wait(retry_after);
    }
}

void haptics_reaper() {
    for (;;) {
        reap_haptics_players(now_ns(environment()));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

} // namespace

void render_haptics(HapticsVoice& voice, const HapticsRequest& request, uint32_t rate, float* out, size_t frames) {
    render(voice, request, rate, out, frames, [](float x) { return x; });
}

void render_haptics(HapticsVoice& voice, const HapticsRequest& request, uint32_t rate, int16_t* out, size_t frames) {
    render(voice, request, rate, out, frames, [](float x) { return int16_t(x * 32767.0f); });
}

int haptics_sound_card(const std::string& sysfs_root, const std::string& hidraw_path) {
    std::error_code error;
    fs::path dir = fs::canonical(hidraw_device_folder(sysfs_root, hidraw_path), error);
    if (error) return -1;
    // Up from the HID device to the USB device (the folder with its vendor id), then across its
    // interfaces to the sound card.
    for (int up = 0; up < 4 && dir.has_relative_path(); up++, dir = dir.parent_path()) {
        if (!fs::is_regular_file(dir / "idVendor", error)) continue;
        for (const fs::directory_entry& interface : fs::directory_iterator(dir, error)) {
            for (const fs::directory_entry& card : fs::directory_iterator(interface.path() / "sound", error)) {
                const std::string name = card.path().filename().string();
                if (name.rfind("card", 0) == 0 && name.size() > 4 &&
                    name.find_first_not_of("0123456789", 4) == std::string::npos) {
                    return std::stoi(name.substr(4));
                }
            }
            error.clear();
        }
        return -1;
    }
    return -1;
}

void ensure_haptics_players(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    HapticsRegistry& r = registry();
    if (environment().reaper) {
        std::call_once(r.reaper_started, [] { std::thread(haptics_reaper).detach(); });
    }
    std::lock_guard lock(r.mutex);
    const int64_t now = now_ns(r.environment);
    for (const std::string& path : paths) {
        std::unique_ptr<HapticsPlayer>& player = r.players[path];
        if (!player) {
            player = std::make_unique<HapticsPlayer>();
            player->path = path;
            player->thread = std::thread(haptics_thread, player.get());
        }
        player->last_seen = now;
    }
}

bool is_haptics_ready(const std::string& path) {
    std::lock_guard lock(registry().mutex);
    auto found = registry().players.find(path);
    return found != registry().players.end() && found->second->ready.load();
}

void set_haptics_levels(const std::string& path, const RumbleLevels& levels, float thump_hz, float buzz_hz,
                        float grind_hz) {
    std::lock_guard lock(registry().mutex);
    auto found = registry().players.find(path);
    if (found != registry().players.end()) found->second->request = {levels, thump_hz, buzz_hz, grind_hz};
}

int reap_haptics_players(int64_t now) {
    HapticsRegistry& r = registry();
    return reap_stale_players(r.mutex, r.players, now, forget_after, &HapticsPlayer::last_seen);
}

void set_haptics_environment(const HapticsEnvironment& env) {
    std::lock_guard lock(registry().mutex);
    registry().environment = env;
}

void stop_haptics_players_for_tests() { reap_haptics_players(std::numeric_limits<int64_t>::max()); }

} // namespace vessik::input
