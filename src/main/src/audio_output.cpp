#include "vessik/audio_output.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "audio/sample_mixer.hpp"
#include "ozarur/error.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/content/audiopellix.hpp"
#include "vessik/host_callbacks.hpp"
#include "vessik/race/simulation.hpp"
#include "zarnikui/config/settings.hpp"

namespace vessik {

namespace {

constexpr std::size_t tail_floats = 8;
constexpr float sample_scale = 1.0f / 65536.0f;  // the game's own scale, not 1/32768

// Loudness of each source in simulation mode, and its stem files.
struct Levels {
    bool measuring_started = false;
    bool stems_opened = false;
    std::FILE* stems[4] = {};  // vessik, wings, car_engines, pellix
    double game = 0, wings = 0, pellix = 0, music = 0, sfx = 0, engines = 0, car_engines = 0;
    float game_peak = 0, pellix_peak = 0;
    uint64_t frames = 0;
    std::vector<float> scratch;
};

struct AudioOutputState {
    SDL_AudioDeviceID device = 0;
    BlockResampler resampler;
    std::atomic<uint32_t> game_rate{48000};
    std::atomic<uint64_t> frames_queued_total{0};
    Levels levels;
};

AudioOutputState& output() {
    static AudioOutputState* s = new AudioOutputState();  // game threads may outlive statics
    return *s;
}

[[noreturn]] void converter_failed(const char* what, const std::string& error) {
    std::printf("%s: %s\n", what, error.c_str());
    ozarur::show_error_message(what);
    OZARUR_FATAL_EXIT(1);
}

double level_db(double sum, uint64_t samples) {
    return sum > 0 && samples > 0 ? 10.0 * std::log10(sum / double(samples)) : -999.0;
}
double peak_db(float peak) { return peak > 0 ? 20.0 * std::log10(peak) : -999.0; }

double sum_squares(const float* block, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(block[i]) * block[i];
    return sum;
}

void write_stem(std::FILE* file, const float* block, std::size_t count) {
    if (file != nullptr) {
        std::fwrite(block, sizeof(float), count, file);
        std::fflush(file);
    }
}

void open_stems(Levels& levels, const char* folder_text, uint32_t rate) {
    std::filesystem::path folder(reinterpret_cast<const char8_t*>(folder_text));
    try {
        std::filesystem::create_directories(folder);
    } catch (const std::filesystem::filesystem_error& e) {
        // No stems without their folder: the run ends with the file system's own words.
        std::fprintf(stderr, "%s\n", e.what());
        OZARUR_FATAL_EXIT(1);
    }
    const char* names[4] = {"vessik.f32", "wings.f32", "car_engines.f32", "pellix.f32"};
    for (int i = 0; i < 4; ++i) {
        levels.stems[i] = std::fopen((folder / names[i]).c_str(), "wb");
    }
    if (std::FILE* rate_file = std::fopen((folder / "rate.txt").c_str(), "w")) {
        std::fprintf(rate_file, "%u\n", rate);
        std::fclose(rate_file);
    }
    levels.stems_opened = true;
}

} // namespace

void measure_audio_levels(const int16_t* samples, std::size_t count, const char* setting) {
    if (setting == nullptr) {
        return;
    }
    AudioOutputState& s = output();
    Levels& l = s.levels;
    uint32_t rate = s.game_rate.load();
    if (!l.measuring_started) {
        audiopellix::enable_level_measure(true);
        l.measuring_started = true;
    }
    if (std::strcmp(setting, "1") != 0 && !l.stems_opened) {
        open_stems(l, setting, rate);
    }
    l.scratch.assign(count, 0.0f);
    float* block = l.scratch.data();
    for (std::size_t i = 0; i < count; ++i) {
        block[i] = float(samples[i]) * sample_scale;
        l.game_peak = std::max(l.game_peak, std::fabs(block[i]));
    }
    l.game += sum_squares(block, count);
    write_stem(l.stems[0], block, count);

    std::fill(block, block + count, 0.0f);
    wings::mix_sound(block, count / 2, rate, sample_scale);
    l.wings += sum_squares(block, count);
    write_stem(l.stems[1], block, count);

    std::fill(block, block + count, 0.0f);
    audiopellix::mix(block, count, rate, 0.5f);
    l.pellix += sum_squares(block, count);
    for (std::size_t i = 0; i < count; ++i) l.pellix_peak = std::max(l.pellix_peak, std::fabs(block[i]));
    write_stem(l.stems[3], block, count);
    audiopellix::PartLevels parts = audiopellix::last_part_levels();
    l.music += parts.music;
    l.sfx += parts.sfx;
    l.engines += parts.engines;

    std::fill(block, block + count, 0.0f);
    audio::mix_pc_samples(block, count, rate, sample_scale);
    l.car_engines += sum_squares(block, count);
    write_stem(l.stems[2], block, count);

    l.frames += count / 2;
    s.frames_queued_total += count / 2;
    if (l.frames >= rate) {
        uint64_t n = 2 * l.frames;
        std::printf("[levels] vessik %.1f (peak %.1f)  wings %.1f  Pellix all %.1f (peak %.1f): music %.1f  sfx %.1f  "
                    "engines %.1f  car engines %.1f dBFS\n",
                    level_db(l.game, n), peak_db(l.game_peak), level_db(l.wings, n), level_db(l.pellix, n),
                    peak_db(l.pellix_peak), level_db(l.music, n), level_db(l.sfx, n), level_db(l.engines, n),
                    level_db(l.car_engines, n));
        std::fflush(stdout);
        l.game = l.wings = l.pellix = l.music = l.sfx = l.engines = l.car_engines = 0;
        l.game_peak = l.pellix_peak = 0;
        l.frames = 0;
    }
}

// ---- the pieces ----

uint32_t frames_remaining_for(uint64_t queued_bytes, uint32_t game_rate) {
    // 64-bit: queued bytes times the rate passes 2^32 with well under a second queued.
    uint64_t b = queued_bytes * game_rate * 2 / audio_device_rate;
    uint64_t v = game_rate / 60;
    if (16 * v >= b / 2) {
        return 0;
    }
    return uint32_t((b / 2 - 16 * v) / 8);
}

void convert_game_samples(const int16_t* samples, std::size_t count, float volume, float* out) {
    float scale = sample_scale * volume;
    std::size_t pairs = count / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        out[2 * k] = float(samples[2 * k + 1]) * scale;
        out[2 * k + 1] = float(samples[2 * k]) * scale;
    }
    if (count % 2 != 0) {
        // The last pair is cut short: its first output would come from the sample past the end.
        out[count - 1] = 0.0f;
    }
}

std::size_t thin_for_latency(float* frames, std::size_t bytes, uint64_t queued_bytes) {
    uint64_t n = (queued_bytes / 8) / 4800;
    if (n == 0) {
        return bytes;
    }
    n = std::min<uint64_t>(n, 30);
    std::size_t step = std::size_t(1) << n;
    std::size_t kept = (bytes / 8) >> n;
    for (std::size_t j = 0; j < kept; ++j) {
        frames[2 * j] = frames[2 * j * step];
        frames[2 * j + 1] = frames[2 * j * step + 1];
    }
    return kept * 8;
}

BlockResampler::~BlockResampler() {
    delete static_cast<SDL_AudioCVT*>(cvt_);
    std::free(work_);
}

bool BlockResampler::set_rate(uint32_t game_rate, std::string& error) {
    auto* cvt = static_cast<SDL_AudioCVT*>(cvt_);
    if (cvt == nullptr) {
        cvt = new SDL_AudioCVT();
        cvt_ = cvt;
    }
    if (SDL_BuildAudioCVT(cvt, AUDIO_F32SYS, 2, int(game_rate), AUDIO_F32SYS, 2, int(audio_device_rate)) < 0) {
        error = SDL_GetError();
        return false;
    }
    game_rate_ = game_rate;
    return true;
}

float* BlockResampler::prepare(std::size_t count) {
    auto* cvt = static_cast<SDL_AudioCVT*>(cvt_);
    std::size_t factor = std::max(1, cvt->len_mult);
    std::size_t needed = (count + tail_floats) * factor;
    if (needed > work_floats_) {
        // Grows only; new space zeroed. SDL's converter wants 16-byte aligned buffers.
        float* grown = static_cast<float*>(std::aligned_alloc(64, ((needed * sizeof(float)) + 63) & ~std::size_t(63)));
        std::memset(grown, 0, needed * sizeof(float));
        std::free(work_);
        work_ = grown;
        work_floats_ = needed;
    }
    std::memcpy(work_, tail_, sizeof tail_);
    std::memset(work_ + tail_floats, 0, count * sizeof(float));
    return work_ + tail_floats;
}

const float* BlockResampler::finish(std::size_t count, std::size_t& bytes, std::string& error) {
    auto* cvt = static_cast<SDL_AudioCVT*>(cvt_);
    std::memcpy(tail_, work_ + count, sizeof tail_);
    std::size_t block_bytes = (count + tail_floats) * sizeof(float);
    std::size_t converted = block_bytes;
    if (cvt->needed) {
        cvt->buf = reinterpret_cast<Uint8*>(work_);
        cvt->len = int(block_bytes);
        if (SDL_ConvertAudio(cvt) < 0) {
            error = SDL_GetError();
            return nullptr;
        }
        converted = std::size_t(cvt->len_cvt);
    }
    uint32_t overlap = tail_overlap(game_rate_);
    std::size_t skip = overlap * 4;
    bytes = converted > std::size_t(overlap) * 8 ? converted - std::size_t(overlap) * 8 : 0;
    bytes &= ~std::size_t(7);  // whole stereo frames
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(work_) + skip);
}

// ---- the device ----

bool open_audio_output(uint32_t rate) {
    AudioOutputState& s = output();
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 256;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        // Before the runtime starts no error callback is registered: the box is shown directly.
        std::string text = std::string("No audio device could be found. Please make sure an audio device is "
                                       "available.\nError opening audio device: ") +
                           SDL_GetError();
        host_message_box(text.c_str());
        return false;
    }
    SDL_PauseAudioDevice(s.device, 0);
    std::string error;
    if (!s.resampler.set_rate(s.game_rate.load(), error)) {
        converter_failed("Error creating SDL audio converter", error);
    }
    return true;
}

void close_audio_output() {
    AudioOutputState& s = output();
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
}

void set_game_audio_rate(uint32_t rate) {
    if (rate == 0) {
        return;  // the game never asks for 0; the tail arithmetic would divide by it
    }
    AudioOutputState& s = output();
    s.game_rate = rate;
    std::string error;
    if (!s.resampler.set_rate(rate, error)) {
        converter_failed("Error creating SDL audio converter", error);
    }
}

uint32_t game_audio_rate() { return output().game_rate.load(); }
uint64_t audio_frames_queued_total() { return output().frames_queued_total.load(); }
// Full volume until the sound page has made its configuration.
float main_volume_gain() {
    return zarnikui::config::sound_config_exists() ? float(zarnikui::config::get_main_volume() / 100.0) : 1.0f;
}

std::size_t audio_frames_remaining() {
    AudioOutputState& s = output();
    uint64_t queued = s.device != 0 ? SDL_GetQueuedAudioSize(s.device) : 0;
    return frames_remaining_for(queued, s.game_rate.load());
}

void queue_game_samples(int16_t* samples, std::size_t count) {
    if (sim_enabled()) {
        measure_audio_levels(samples, count, std::getenv("VESSIK_AUDIO_LEVELS"));
        return;
    }
    AudioOutputState& s = output();
    uint32_t rate = s.game_rate.load();
    float volume = main_volume_gain();
    float* block = s.resampler.prepare(count);
    convert_game_samples(samples, count, volume, block);
    // The block goes on in whole stereo frames: a lone last sample would shift every later
    // frame's channels through the kept tail.
    std::size_t floats = count & ~std::size_t(1);
    wings::mix_sound(block, floats / 2, rate, sample_scale * volume);
    audiopellix::mix(block, floats, rate, 0.5f * volume);
    audio::mix_pc_samples(block, floats, rate, sample_scale * volume);
    if (count < 9 || floats < 9) {
        return;  // too short to carry a tail: mixed, never queued
    }
    std::size_t bytes = 0;
    std::string error;
    const float* part = s.resampler.finish(floats, bytes, error);
    if (part == nullptr) {
        converter_failed("Error using SDL audio converter", error);
    }
    if (s.device == 0) {
        return;
    }
    uint64_t queued = SDL_GetQueuedAudioSize(s.device);
    bytes = thin_for_latency(const_cast<float*>(part), bytes, queued);
    SDL_QueueAudio(s.device, part, Uint32(bytes));
}

} // namespace vessik
