#include "vessik/cars/car_addons.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace vessik::cars {

namespace {
struct UfoSlots {
    std::mutex mutex;
    std::map<uint32_t, bool> fancy;  // record address -> fancy UFO chosen
};
UfoSlots& ufo() {
    static UfoSlots instance;
    return instance;
}
} // namespace

void ufo_set_slot(uint32_t record_address, bool fancy) {
    std::lock_guard lock(ufo().mutex);
    ufo().fancy[record_address] = fancy;
}

bool ufo_slot(uint32_t record_address) {
    std::lock_guard lock(ufo().mutex);
    auto it = ufo().fancy.find(record_address);
    return it != ufo().fancy.end() && it->second;
}

void reset_ufo_slot(uint32_t record_address) {
    std::lock_guard lock(ufo().mutex);
    ufo().fancy.erase(record_address);
}

} // namespace vessik::cars

void ufo_reset_slot(uint8_t*, uint32_t record_address) { vessik::cars::reset_ufo_slot(record_address); }

namespace vessik::fancy_ufo {

namespace {
struct EngineSound {
    std::mutex mutex;
    Pcm hum = std::make_shared<const std::vector<int16_t>>();
    Pcm whine = hum;
};
EngineSound& engine_sound() {
    static EngineSound instance;
    return instance;
}
} // namespace

bool enabled() { return false; }
bool is_ufo_car(int32_t) { return false; }

Pcm hum_pcm() {
    std::lock_guard lock(engine_sound().mutex);
    return engine_sound().hum;
}

Pcm whine_pcm() {
    std::lock_guard lock(engine_sound().mutex);
    return engine_sound().whine;
}

void set_engine_pcm(std::vector<int16_t> hum, std::vector<int16_t> whine) {
    std::lock_guard lock(engine_sound().mutex);
    engine_sound().hum = std::make_shared<const std::vector<int16_t>>(std::move(hum));
    engine_sound().whine = std::make_shared<const std::vector<int16_t>>(std::move(whine));
}

void engine_levels(float x, float out[4]) {
    x = std::clamp(x, 0.0f, 1.0f);
    out[0] = 0.9f + 0.45f * x;
    out[1] = 0.8f + 0.2f * x;
    out[2] = 0.7f + 0.9f * x;
    out[3] = 0.1f + 0.6f * x;
}

} // namespace vessik::fancy_ufo

namespace vessik::wings {

namespace {
struct Voice {
    std::vector<float> frames;
    std::size_t position = 0;  // in samples
    float volume = 1.0f;
};
struct WingSound {
    std::mutex mutex;
    std::vector<Voice> voices;
};
WingSound& sound() {
    static WingSound instance;
    return instance;
}
} // namespace

void play(std::vector<float> frames, float volume) {
    std::lock_guard lock(sound().mutex);
    sound().voices.push_back({std::move(frames), 0, volume});
}

void mix_sound(float* block, std::size_t count, uint32_t, float gain) {
    std::lock_guard lock(sound().mutex);
    auto& voices = sound().voices;
    for (Voice& voice : voices) {
        std::size_t samples = std::min(count * 2, voice.frames.size() - voice.position);
        for (std::size_t i = 0; i < samples; i++) {
            block[i] += voice.frames[voice.position + i] * voice.volume * gain;
        }
        voice.position += samples;
    }
    std::erase_if(voices, [](const Voice& v) { return v.position >= v.frames.size(); });
}

void stop_all() {
    std::lock_guard lock(sound().mutex);
    sound().voices.clear();
}

} // namespace vessik::wings
