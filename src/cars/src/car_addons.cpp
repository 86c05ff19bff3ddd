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
