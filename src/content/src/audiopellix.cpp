#include "vessik/content/audiopellix.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ozarur/game_memory.hpp"

namespace vessik::audiopellix {

namespace {
std::atomic<bool> g_measure{false};
}

// Nothing of the sequel plays yet, so the block stays as it is.
void mix(float*, std::size_t, uint32_t, float) {}

void enable_level_measure(bool on) { g_measure.store(on); }
PartLevels last_part_levels() { return {}; }

bool ensure_loaded() { return false; }
bool banks_loaded() { return false; }
void update_from_game(uint8_t*) {}
void stop_music() {}
int32_t play_effect(int32_t, float, float, float, float) { return -1; }
void set_effect(int32_t, float, float, float, float) {}
bool effect_playing(int32_t) { return false; }
void stop_effect(int32_t) {}
void track_voice(int32_t) {}
bool sample_pcm(int32_t, std::vector<int16_t>&, uint32_t&) { return false; }

Spatial spatialize(const float source[3], const float listener[3], const float facing[3], const float up[3], float range,
                   float near_gain, float far_gain) {
    float d[3] = {source[0] - listener[0], source[1] - listener[1], source[2] - listener[2]};
    float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float u[3] = {1.0f, 0.0f, 0.0f};
    if (distance > 0.0f) {
        for (int i = 0; i < 3; i++) u[i] = d[i] / distance;
    }
    float c = std::clamp(near_gain, 0.0f, 1.0f);
    float gain = c;
    if (range > 0.0f) {
        gain -= distance / range * (c - std::clamp(far_gain, 0.0f, 1.0f));
    }
    Spatial out;
    out.gain = std::clamp(gain, 0.0f, 1.0f);
    if (out.gain == 0.0f) {
        return out;
    }
    // Right is up x facing.
    float right[3] = {up[1] * facing[2] - up[2] * facing[1], up[2] * facing[0] - up[0] * facing[2],
                      up[0] * facing[1] - up[1] * facing[0]};
    float side = right[0] * u[0] + right[1] * u[1] + right[2] * u[2];
    float ahead = facing[0] * u[0] + facing[1] * u[1] + facing[2] * u[2];
    out.pan = std::clamp(side * (1.0f - out.gain), -1.0f, 1.0f);
    out.front = std::clamp(ahead * (1.0f - out.gain), -1.0f, 1.0f);
    return out;
}

bool stale(uint8_t* rdram, int64_t time_ms, int64_t now_ms) {
    int64_t age = now_ms - time_ms;
    if (age > 1000) {
        return true;
    }
    return age > 100 && rdram != nullptr && ozarur::game_byte(rdram, 0x8002305C) != 0;
}

} // namespace vessik::audiopellix
