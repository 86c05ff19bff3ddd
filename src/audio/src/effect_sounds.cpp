// The one-shot and timed voices' producers.
#include "audio/effect_sounds.hpp"

#include <algorithm>

#include "audio/bank_samples.hpp"
#include "ozarur/game_memory.hpp"

namespace vessik::audio {

namespace {

constexpr float centre = 0.70710677f;  // each side of an equal-power centre

// The game's sound-effects volume setting as a factor, held to 0..1 (a setting of 50 is full).
float sound_volume(uint8_t* rdram) {
    return std::clamp(float(int8_t(ozarur::game_byte(rdram, 0x800D5774))) / 40.0f, 0.0f, 1.0f);
}

void set_gains(VoiceLayer& layer, float gain) {
    layer.gain_left = layer.gain_right = layer.target_left = layer.target_right = gain;
}

// The voice lets its sound go and takes the new one from its start.
void restart(VoiceLayer& layer, SampleRef sample) {
    clear_layer(layer);
    assign_layer(layer, std::move(sample));
}

std::shared_ptr<Sample> copy_pcm(std::span<const int16_t> pcm, uint32_t rate) {
    auto sample = std::make_shared<Sample>();
    sample->samples.assign(pcm.begin(), pcm.end());
    sample->rate = float(rate);
    return sample;
}

} // namespace

EffectSamples& effect_samples() {
    static EffectSamples samples;
    return samples;
}

bool play_brimlow_sound(uint8_t* rdram, int n, float pitch_factor) {
    SampleRef sample = brimlow_sound(n);  // under brimlow_bank_mutex, released before the mixer's
    if (!sample) {
        return false;
    }
    float volume = sound_volume(rdram) * 32760.0f / 32767.0f;
    std::lock_guard lock(mixer_mutex);
    VoiceLayer& voice = pc_sample_mixer().one_shot;
    restart(voice, sample);
    // Brimlow samples carry no rate, so the mixer keeps this step.
    voice.step = pitch_factor * sample->pitch;
    set_gains(voice, sample->level * volume * centre);
    return true;
}

bool time_sprint_clock_sound(uint8_t* rdram, const std::string& name, std::span<const int16_t> pcm, uint32_t rate,
                             float volume) {
    if (pcm.size() < 2 || rate == 0) {
        return false;
    }
    std::lock_guard lock(mixer_mutex);
    SampleRef& cached = effect_samples().named[name];
    if (!cached || cached->samples.size() != pcm.size() || cached->rate != float(rate)) {
        cached = copy_pcm(pcm, rate);
    }
    VoiceLayer& voice = pc_sample_mixer().one_shot;
    restart(voice, cached);
    set_gains(voice, volume * sound_volume(rdram) * centre);
    return true;
}

bool play_timed_sample(uint8_t* rdram, std::span<const int16_t> pcm, uint32_t rate, float volume, uint32_t loop_start,
                       float seconds) {
    if (pcm.size() < 2 || rate == 0) {
        return false;
    }
    std::lock_guard lock(mixer_mutex);
    PcSampleMixer& m = pc_sample_mixer();
    m.timed_remaining = std::max(m.timed_remaining, seconds);
    VoiceLayer& voice = m.timed;
    // A sound of the same length goes on from where it is (pressing the horn again holds it).
    if (!voice.sample || voice.sample->samples.size() != pcm.size()) {
        SampleRef& held = effect_samples().timed;
        if (!held || held->samples.size() != pcm.size()) {
            auto sample = copy_pcm(pcm, rate);
            auto count = uint32_t(pcm.size());
            sample->loop_start = std::min(loop_start, count - 2);
            sample->loop_end = count;
            held = sample;
        }
        restart(voice, held);
        m.timed_remaining = seconds;
    }
    set_gains(voice, volume * sound_volume(rdram) * centre);
    return true;
}

} // namespace vessik::audio
