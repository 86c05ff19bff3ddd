// The per-frame engine voices of the race's 8 cars, and the engine models behind them.
#include "audio/engine_voices.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "audio/bank_samples.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/cars/pellix_cars.hpp"
#include "vessik/content/audiopellix.hpp"
#include "vessik/online/race_players.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik::audio {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr float quarter_pi = 0.78539816f;
constexpr float spatial_range = 400.0f;
constexpr float near_gain = 0.4f;

// Fields of a car record and of the second per-car table.
namespace car {
constexpr uint32_t position = 0x224;   // three floats
constexpr uint32_t load = 0x3F4;       // float
constexpr uint32_t silenced = 0x648;   // byte: non-zero, no engine sound
constexpr uint32_t sound_word = 0x7E4; // half: 0, no engine sound
constexpr uint32_t control = 0x7E8;    // byte: 2 for a human driver
constexpr uint32_t id = 0x7EA;         // byte
constexpr uint32_t revs = 0x7F0;       // signed half
constexpr uint32_t extra_quiet = 0x263;  // second table: a signed byte above 0, no engine sound
} // namespace car

// The game's engine tables.
namespace engine_table {
constexpr uint32_t sounds = 0x800BD1FC;       // word per engine and layer
constexpr uint32_t pitch_revs = 0x800BD15C;   // float per engine and layer
constexpr uint32_t gain_by_revs = 0x800BD338; // 11 floats per layer
constexpr uint32_t gain_by_load = 0x800BD29C; // 13 floats per layer
constexpr uint32_t revs_scale = 0x800E7BA4;
constexpr uint32_t load_scale = 0x800E7BAC;
} // namespace engine_table

constexpr uint32_t view_facing = 0x800E79E8;  // three floats, + 64 per view
constexpr uint32_t view_up = 0x800E79DC;
constexpr uint32_t mute_byte = 0x800E7BCE;

// Toward zero, as the game's conversions; what does not fit gives the processor's 0x7FFFFFFF.
int32_t to_s32(float value) {
    if (!(value > -2147483649.0f && value < 2147483648.0f)) {
        return 0x7FFFFFFF;
    }
    return int32_t(value);
}

void read_floats(uint8_t* rdram, uint32_t address, float out[3]) {
    for (uint32_t i = 0; i < 3; i++) out[i] = game_float(rdram, address + 4 * i);
}

// The game's engine volume setting over 40 (not held: the game's own arithmetic takes it as it is).
float engine_volume(uint8_t* rdram) { return float(int8_t(game_byte(rdram, race::engine_volume))) / 40.0f; }

std::atomic<bool>& pc_engine_switch() {
    static std::atomic<bool> on{true};
    return on;
}

void stop_handle(int32_t& handle) {
    if (handle >= 0) {
        audiopellix::stop_effect(handle);
    }
    handle = -1;
}

// Changes a playing sequel voice or starts a new one, which the engine then follows.
void set_or_start(int32_t& handle, int32_t sound, float volume, float pan, float pitch, float front) {
    if (handle >= 0 && audiopellix::effect_playing(handle)) {
        audiopellix::set_effect(handle, volume, pan, pitch, front);
        return;
    }
    handle = audiopellix::play_effect(sound, volume, pan, pitch, front);
    if (handle >= 0) {
        audiopellix::track_voice(handle);
    }
}

// Which views a car is the own car of.
struct CarMark {
    bool own_a = false;  // view 0 or 1: the game's own engine slots
    bool own_b = false;  // view 2 or 3
    int pair = 0;        // view & 1
    int view = 0;
};

} // namespace

SpatialWeight spatial_weight(const float source[3], std::span<const Listener> listeners, float near_level) {
    float sum = 0.0f, pan = 0.0f, front = 0.0f;
    for (const Listener& l : listeners) {
        audiopellix::Spatial s = audiopellix::spatialize(source, l.position, l.facing, l.up, spatial_range, near_level, 0.0f);
        sum += s.gain;
        pan += s.gain * s.pan;
        front += s.gain * s.front;
    }
    if (sum <= 0.0f) {
        return {};
    }
    return {std::min(sum, 1.0f), pan / sum, front / sum};
}

void equal_power_pan(float pan, float gain, float& left, float& right) {
    float angle = pan > 1.0f ? 2.0f * quarter_pi : (std::max(pan, -1.0f) + 1.0f) * quarter_pi;
    left = std::cos(angle) * gain;
    right = std::sin(angle) * gain;
}

bool pellix_engine_layers(int32_t level, float revs, float load, PellixLayers& out) {
    cars::PellixEngineDescription description;
    if (!cars::pellix_engine_description(level, description)) {
        return false;
    }
    float s = std::fabs(revs);
    float f = (load + 200.0f) / 900.0f * 0.15f + 0.85f;
    for (int k = 0; k < 2; k++) {
        const auto& d = description.layers[k];
        PellixLayers::Layer& o = out.layers[k];
        if (d.sound < 0 || d.revs_span <= 0.0f) {
            o = {};
            continue;
        }
        o.sound = d.sound;
        o.pitch = std::clamp((s - d.base_revs) / d.revs_span + 1.0f, 0.0f, 2.0f);
        const float* t = d.thresholds;
        const float* v = d.volumes;
        float curve;
        if (s < t[0]) {
            curve = v[0];
        } else if (s < t[1]) {
            curve = v[0] + (v[1] - v[0]) * (s - t[0]) / (t[1] - t[0]);
        } else if (s < t[2]) {
            curve = v[1] + (v[2] - v[1]) * (s - t[1]) / (t[2] - t[1]);
        } else {
            curve = v[2];
        }
        o.volume = std::max(curve * f, 0.0f);
    }
    return true;
}

EngineVoiceState& engine_voice_state() {
    static EngineVoiceState state;
    return state;
}

SampleRef ufo_layer_sample(int n) {
    SampleRef& built = engine_voice_state().ufo_samples[n];
    if (!built) {
        fancy_ufo::Pcm pcm = n == 0 ? fancy_ufo::hum_pcm() : fancy_ufo::whine_pcm();
        if (pcm && pcm->size() >= 2) {
            auto sample = std::make_shared<Sample>();
            sample->samples = *pcm;
            sample->loop_end = uint32_t(pcm->size());
            sample->rate = 32000.0f;
            built = sample;
        }
    }
    return built;
}

void set_warp_core_slot(uint32_t slot, bool on) {
    if (slot > 1) {
        return;
    }
    std::lock_guard lock(mixer_mutex);
    engine_voice_state().warp_core_slots[slot] = on;
}

bool warp_core_slot(uint32_t slot) {
    if (slot > 1) {
        return false;
    }
    std::lock_guard lock(mixer_mutex);
    return engine_voice_state().warp_core_slots[slot];
}

void set_pc_engine_sounds(bool on) {
    pc_engine_switch().exchange(on);
    if (!on) {
        stop_all_engine_voices();
    }
}

bool pc_engine_sounds() { return pc_engine_switch().load(); }

void clear_engine_voice(int n) {
    for (VoiceLayer& layer : pc_sample_mixer().engines[n].layers) {
        clear_layer(layer);
    }
    EngineVoiceState& state = engine_voice_state();
    stop_handle(state.pellix_handles[n][0]);
    stop_handle(state.pellix_handles[n][1]);
    state.pellix_level[n] = -1;
}

void stop_all_engine_voices() {
    std::lock_guard lock(mixer_mutex);
    for (int n = 0; n < 8; n++) {
        clear_engine_voice(n);
    }
}

zq::EngineEntry game_engine_entry(uint8_t* rdram, int engine) {
    zq::EngineEntry entry;
    auto e = uint32_t(engine);
    for (uint32_t k = 0; k < 2; k++) {
        zq::EngineEntry::Layer& layer = entry.layers[k];
        layer.pitch_revs = game_float(rdram, engine_table::pitch_revs + 8 * e + 4 * k);
        for (uint32_t i = 0; i < 11; i++) layer.gain_by_revs[i] = game_float(rdram, engine_table::gain_by_revs + 44 * k + 4 * i);
        for (uint32_t i = 0; i < 13; i++) layer.gain_by_load[i] = game_float(rdram, engine_table::gain_by_load + 52 * k + 4 * i);
        uint32_t word = game_word(rdram, engine_table::sounds + 8 * e + 4 * k);
        uint32_t n = word & ~0x8000'0200u;
        if (int32_t(word) >= 0 && n != 12) {
            layer.sample = game_sound(rdram, zarnik::get_rom(), int(n));
        }
    }
    entry.gain_scale = 2000.0f;
    entry.gain_offset = 24000.0f;
    entry.revs_scale = game_float(rdram, engine_table::revs_scale);
    entry.load_scale = game_float(rdram, engine_table::load_scale);
    return entry;
}

void drive_engine_voice(uint8_t* rdram, int n, const zq::EngineEntry& entry, uint32_t car_address, const float source[3],
                        std::span<const Listener> listeners, bool own) {
    if (engine_voice_state().pellix_level[n] >= 0) {
        clear_engine_voice(n);  // it played through the sequel's engine until now
    }
    auto revs16 = int16_t(game_half(rdram, car_address + car::revs));
    float load = game_float(rdram, car_address + car::load);
    float r = float(to_s32(std::fabs(float(revs16) * entry.revs_scale)) & 0x7FFF);
    int load_index = std::clamp(to_s32(float((to_s32(load * entry.load_scale) & 0x7FFF) + 80) * 0.025f), 0, 12);
    int revs_index = std::clamp(to_s32(r / 1000.0f), 0, 10);
    float g = engine_volume(rdram);
    float gain = 1.0f, pan = 0.0f;
    if (!own) {
        SpatialWeight w = listeners.empty() ? SpatialWeight{} : spatial_weight(source, listeners, near_gain);
        gain = w.gain;
        pan = w.pan;
    }
    for (int k = 0; k < 2; k++) {
        const zq::EngineEntry::Layer& layer = entry.layers[k];
        VoiceLayer& voice = pc_sample_mixer().engines[n].layers[k];
        if (!layer.sample) {
            clear_layer(voice);
            continue;
        }
        float pitch = layer.pitch_revs > 0.0f ? std::min(2.0f, r / layer.pitch_revs) : 1.0f;
        float c = layer.gain_by_revs[revs_index] * layer.gain_by_load[load_index] * entry.gain_scale + entry.gain_offset;
        float e = std::clamp(float(to_s32(float(to_s32(c)) * g)) / 32767.0f, 0.0f, 1.0f) * layer.sample->level;
        assign_layer(voice, layer.sample);
        voice.step = pitch * layer.sample->pitch;
        equal_power_pan(pan, gain * e, voice.target_left, voice.target_right);
    }
}

namespace {

// The warp core of car n from the UFO add-on's hum and whine, driven by the car's drive value.
void drive_warp_voice(uint8_t* rdram, int n, const float source[3], std::span<const Listener> listeners, bool own) {
    if (engine_voice_state().pellix_level[n] >= 0) {
        clear_engine_voice(n);
    }
    auto drive = int16_t(game_half(rdram, race::car_extras + race::car_extras_stride * uint32_t(n)));
    float levels[4];
    fancy_ufo::engine_levels(float(std::abs(drive >> 2)) / 170.0f, levels);
    float g = std::clamp(engine_volume(rdram), 0.0f, 1.0f);
    SpatialWeight w = own ? SpatialWeight{1.0f, 0.0f, 0.0f} : spatial_weight(source, listeners, near_gain);
    for (int k = 0; k < 2; k++) {
        VoiceLayer& voice = pc_sample_mixer().engines[n].layers[k];
        assign_layer(voice, ufo_layer_sample(k));
        voice.rate_scale = levels[2 * k];
        equal_power_pan(w.pan, levels[2 * k + 1] * 0.85f * g * w.gain, voice.target_left, voice.target_right);
    }
}

// Car n through the sequel's engine at its level: close cars unplaced, the others placed.
void drive_pellix_voice(uint8_t* rdram, int n, int32_t level, uint32_t car_address, const float source[3],
                        std::span<const Listener> listeners, bool close) {
    EngineVoiceState& state = engine_voice_state();
    auto revs = float(int16_t(game_half(rdram, car_address + car::revs)));
    float load = game_float(rdram, car_address + car::load);
    PellixLayers layers;
    if (!audiopellix::ensure_loaded() || !pellix_engine_layers(level, revs, load, layers)) {
        clear_engine_voice(n);
        return;
    }
    if (level != state.pellix_level[n]) {
        clear_engine_voice(n);
        state.pellix_level[n] = level;
    }
    for (int k = 0; k < 2; k++) {
        const PellixLayers::Layer& layer = layers.layers[k];
        int32_t& handle = state.pellix_handles[n][k];
        if (layer.sound < 0) {
            continue;
        }
        if (close) {
            if (layer.volume <= 0.0f) {
                stop_handle(handle);
            } else {
                set_or_start(handle, layer.sound, layer.volume, 0.0f, layer.pitch, -1.0f);
            }
            continue;
        }
        SpatialWeight w = spatial_weight(source, listeners, layer.volume * near_gain);
        if (w.gain <= 0.0f || listeners.empty()) {
            stop_handle(handle);
        } else {
            set_or_start(handle, layer.sound, w.gain, w.pan, layer.pitch, w.front);
        }
    }
    audiopellix::update_from_game(rdram);
}

} // namespace

int local_view_count(uint8_t* rdram) {
    int32_t online_players = online::race_player_count();
    return std::clamp(online_players > 0 ? online_players : int32_t(int16_t(game_half(rdram, race::player_count))), 1, 4);
}

void update_car_engine_voices(uint8_t* rdram) {
    bool online = online::race_player_count() > 0;
    int views = local_view_count(rdram);
    Listener listeners[4];
    std::size_t listener_count = 0;
    CarMark marks[8];
    for (int i = 0; i < views; i++) {
        auto view = uint32_t(i);
        int32_t car = online ? online::race_player_of_local(i) : game_byte(rdram, race::view_cars + 40 * view);
        if (car < 0) {
            continue;  // an online view without a race player
        }
        Listener& l = listeners[listener_count++];
        read_floats(rdram, race::car_record(uint32_t(car)) + car::position, l.position);
        read_floats(rdram, view_facing + 64 * view, l.facing);
        read_floats(rdram, view_up + 64 * view, l.up);
        if (car <= 7) {
            CarMark& mark = marks[car];
            (i < 2 ? mark.own_a : mark.own_b) = true;
            mark.pair = i & 1;
            mark.view = i;
        }
    }
    std::span<const Listener> heard(listeners, listener_count);
    bool muted = game_byte(rdram, mute_byte) != 0;

    std::lock_guard lock(mixer_mutex);
    EngineVoiceState& state = engine_voice_state();
    for (int n = 0; n < 8; n++) {
        uint32_t address = race::car_record(uint32_t(n));
        BrimlowBankHolder holder;  // keeps the bank while the car is handled
        int brimlow = brimlow_engine_bank(rdram, address, holder);
        uint8_t id = game_byte(rdram, address + car::id);
        const CarMark& mark = marks[n];
        bool warp = false, own = false, close = false;
        if (mark.own_a) {
            warp = state.warp_core_slots[mark.pair];
            own = mark.own_b || warp || brimlow >= 0;
            close = mark.own_b;
        } else if (mark.own_b) {
            warp = game_byte(rdram, race::car_engine_table + 121 * uint32_t(mark.view + 1) + id) >= 10;
            own = close = true;
        } else if (fancy_ufo::enabled()) {
            warp = fancy_ufo::is_ufo_car(id);
        }
        bool human = !online && game_byte(rdram, address + car::control) == 2;
        uint32_t extras = race::car_extras + race::car_extras_stride * uint32_t(n);
        if ((!own && (mark.own_a || human || !pc_engine_sounds())) || game_half(rdram, address + car::sound_word) == 0 ||
            muted || game_byte(rdram, address + car::silenced) != 0 || int8_t(game_byte(rdram, extras + car::extra_quiet)) > 0) {
            clear_engine_voice(n);
            continue;
        }
        float source[3];
        read_floats(rdram, address + car::position, source);
        if (warp) {
            drive_warp_voice(rdram, n, source, heard, own);
            continue;
        }
        int32_t level = cars::pellix_engine_level(rdram, address);
        if (level >= 0) {
            drive_pellix_voice(rdram, n, level, address, source, heard, close);
        } else if (brimlow >= 0) {
            // The own car of local player 1 or 3 has its own set of Brimlow entries.
            int entry = brimlow + (own && mark.pair == 1 ? 9 : 0);
            drive_engine_voice(rdram, n, holder.bank->entries[entry], address, source, heard, own);
        } else {
            int engine = id <= 120 ? game_byte(rdram, race::car_engine_table + id) : 10;
            if (engine < 10) {
                drive_engine_voice(rdram, n, game_engine_entry(rdram, engine), address, source, heard, own);
            } else {
                clear_engine_voice(n);
            }
        }
    }
    note_engine_update(rdram);
}

} // namespace vessik::audio
