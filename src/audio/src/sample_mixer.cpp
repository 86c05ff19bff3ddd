#include "audio/sample_mixer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "vessik/content/audiopellix.hpp"

namespace vessik::audio {

std::mutex mixer_mutex;

PcSampleMixer& pc_sample_mixer() {
    static PcSampleMixer mixer;
    return mixer;
}

void clear_layer(VoiceLayer& layer) {
    layer = VoiceLayer{};
}

void assign_layer(VoiceLayer& layer, SampleRef sample) {
    if (layer.sample == sample) {
        return;
    }
    clear_layer(layer);
    layer.sample = std::move(sample);
}

int64_t steady_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void note_engine_update(uint8_t* rdram) {
    auto& m = pc_sample_mixer();
    m.last_engine_update_memory.exchange(rdram);
    m.last_engine_update_ms.exchange(steady_now_ms());
}

MixedClock& mixed_clock() {
    static MixedClock clock;
    return clock;
}

namespace {

void update_step(VoiceLayer& layer, uint32_t rate, bool apply_rate_scale) {
    if (rate != 0 && layer.sample && layer.sample->rate > 0.0f) {
        float scale = apply_rate_scale ? layer.rate_scale : 1.0f;
        layer.step = layer.sample->rate * scale / float(rate);
    }
}

bool playable(const VoiceLayer& layer) {
    return layer.sample && layer.sample->samples.size() >= 2;
}

void mix_engine_voice(EngineVoice& voice, float* out, std::size_t frames, uint32_t rate, float gain) {
    for (auto& layer : voice.layers) {
        if (!playable(layer)) {
            continue;
        }
        update_step(layer, rate, true);
        if (frames > 0) {
            mix_layer(layer, out, frames, rate, gain, true);
        }
    }
}

void mix_one_shot(VoiceLayer& layer, float* out, std::size_t frames, uint32_t rate, float gain) {
    if (!layer.sample) {
        return;
    }
    // The one-shot voice takes the sample's rate as it is: its rate scale is not applied.
    update_step(layer, rate, false);
    const auto& s = layer.sample->samples;
    for (std::size_t f = 0; f < frames; f++) {
        auto i = std::size_t(layer.position);
        if (i + 1 >= s.size()) {
            clear_layer(layer);
            return;
        }
        float frac = float(layer.position - double(i));
        float v = float(s[i]) + float(s[i + 1] - s[i]) * frac;
        out[2 * f] += layer.gain_left * v * gain;
        out[2 * f + 1] += v * layer.gain_right * gain;
        layer.position += double(layer.step);
    }
}

// Fades over 0.12 s once its time is up, in blocks of 64 frames.
void mix_timed(PcSampleMixer& m, float* out, std::size_t frames, uint32_t rate, float gain) {
    VoiceLayer& layer = m.timed;
    std::size_t done = 0;
    while (done < frames && layer.sample) {
        std::size_t n = std::min<std::size_t>(frames - done, 64);
        float seconds = float(n) / float(rate);
        m.timed_remaining -= seconds;
        if (m.timed_remaining < 0.0f) {
            float fall = seconds * layer.target_left / 0.12f;
            layer.gain_left = std::max(0.0f, layer.gain_left - fall);
            layer.gain_right = std::max(0.0f, layer.gain_right - fall);
            if (layer.gain_left <= 0.0f) {
                clear_layer(layer);
                break;
            }
        }
        update_step(layer, rate, true);
        if (!mix_layer(layer, out + 2 * done, n, rate, gain, false)) {
            clear_layer(layer);
            break;
        }
        done += n;
    }
}

} // namespace

bool mix_layer(VoiceLayer& layer, float* out, std::size_t frames, uint32_t rate, float gain, bool ramp) {
    if (!playable(layer)) {
        return false;
    }
    const Sample& sample = *layer.sample;
    const auto& s = sample.samples;
    const std::size_t last = s.size() - 1;
    const double loop_length = double(sample.loop_end) - double(sample.loop_start);
    for (std::size_t f = 0; f < frames; f++) {
        // The ramp runs first, so it moves even on the frame at which the layer stops.
        if (ramp) {
            layer.gain_left += (layer.target_left - layer.gain_left) * (1.0f / 256.0f);
            layer.gain_right += (layer.target_right - layer.gain_right) * (1.0f / 256.0f);
        }
        if (sample.loop_end != 0) {
            // A large step may have carried it several loop lengths past the end; a runaway
            // position is brought near the loop in one step before the exact subtraction.
            double over = layer.position - double(sample.loop_end);
            if (over / loop_length > 64.0) {
                layer.position -= loop_length * std::floor(over / loop_length);
            }
            while (layer.position >= double(sample.loop_end)) {
                layer.position -= loop_length;
            }
        } else if (layer.position >= double(last)) {
            return false;
        }
        std::size_t i = std::min<std::size_t>(std::size_t(layer.position), last);
        std::size_t next = (sample.loop_end != 0 && i + 1 >= sample.loop_end) ? sample.loop_start : i + 1;
        next = std::min(next, last);
        float frac = float(layer.position - double(i));
        float v = float(s[i]) + float(s[next] - s[i]) * frac;
        out[2 * f] += layer.gain_left * v * gain;
        out[2 * f + 1] += v * layer.gain_right * gain;
        layer.position += double(layer.step);
    }
    return true;
}

void mix_pc_samples(float* out, std::size_t count, uint32_t rate, float gain) {
    std::lock_guard lock(mixer_mutex);
    auto& m = pc_sample_mixer();
    std::size_t frames = count / 2;
    mixed_clock().frames += frames;
    mixed_clock().rate = rate;
    if (frames == 0 && rate == 0) {
        return;
    }
    if (frames > 0) {
        mix_one_shot(m.one_shot, out, frames, rate, gain);
    }
    if (frames > 0 && rate != 0) {
        mix_timed(m, out, frames, rate, gain);
    }
    for (auto& voice : m.warp) {
        mix_engine_voice(voice, out, frames, rate, gain);
    }
    // Engines fall silent, and hold their place, while the game stops updating them.
    if (audiopellix::stale(m.last_engine_update_memory.load(), m.last_engine_update_ms.load(), steady_now_ms())) {
        return;
    }
    for (auto& voice : m.engines) {
        mix_engine_voice(voice, out, frames, rate, gain);
    }
}

} // namespace vessik::audio
