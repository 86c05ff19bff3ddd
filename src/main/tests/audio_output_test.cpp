#include "vessik/audio_output.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "zarnikui/config/registry.hpp"
#include "zarnikui/config/settings.hpp"

namespace vessik {
namespace {

TEST(AudioOutputTest, FramesRemainingIn64Bits) {
    // Reference: the same formula in wide arithmetic.
    auto reference = [](uint64_t q, uint32_t rate) -> uint32_t {
        unsigned __int128 b = (unsigned __int128)q * rate * 2 / 48000;
        uint64_t v = rate / 60;
        return 16 * v >= b / 2 ? 0 : uint32_t((b / 2 - 16 * v) / 8);
    };
    for (uint32_t rate : {22050u, 32000u, 44100u, 48000u}) {
        for (uint64_t q : {0ull, 1000ull, 12800ull, 44739ull, 44740ull, 50000ull, 100000ull, 1000000ull, 9600000ull}) {
            EXPECT_EQ(frames_remaining_for(q, rate), reference(q, rate)) << q << " bytes at " << rate;
        }
        // Two video frames' worth or less is nothing.
        uint64_t two_frames_bytes = uint64_t(rate / 60) * 16 * 2 * 48000 / rate;
        EXPECT_EQ(frames_remaining_for(two_frames_bytes / 2, rate), 0u);
    }
    // 50000 bytes at 48000 Hz: 6250 frames queued, less two video frames (2 * 800).
    EXPECT_EQ(frames_remaining_for(50000, 48000), 6250u - 1600u);
}

TEST(AudioOutputTest, ConversionExchangesHalvesAndScales) {
    const int16_t samples[4] = {1000, -2000, 32767, -32768};
    float out[4];
    convert_game_samples(samples, 4, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0], -2000.0f / 65536 * 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1000.0f / 65536 * 0.5f);
    EXPECT_FLOAT_EQ(out[2], -32768.0f / 65536 * 0.5f);
    EXPECT_FLOAT_EQ(out[3], 32767.0f / 65536 * 0.5f);
    convert_game_samples(samples, 4, 0.0f, out);
    for (float f : out) EXPECT_EQ(f, 0.0f);
}

TEST(AudioOutputTest, TheGainFollowsTheSettingsMainVolume) {
    EXPECT_FLOAT_EQ(main_volume_gain(), 1.0f);  // no sound page yet
    auto& sound = zarnikui::config::register_config("Sound", "sound", false);
    zarnikui::config::add_sound_options(sound);
    for (double percent : {0.0, 37.0, 100.0}) {
        sound.store_option_value("main_volume", percent);
        EXPECT_FLOAT_EQ(main_volume_gain(), float(percent / 100));
    }
    zarnikui::config::reset_config_registry();
}

TEST(AudioOutputTest, OneSampleNeverReadsPastTheBuffer) {
    // The sample sits on the last bytes of a page whose neighbour is unmapped.
    long page = sysconf(_SC_PAGESIZE);
    auto* pages = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    auto* sample = reinterpret_cast<int16_t*>(pages + page - 2);
    *sample = 1234;
    float out[2] = {7, 7};
    convert_game_samples(sample, 1, 1.0f, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 7.0f);
    munmap(pages, 2 * page);
}

TEST(AudioOutputTest, LatencyThinning) {
    std::vector<float> frames(2 * 100);
    for (int i = 0; i < 200; ++i) frames[i] = float(i);
    // Less than a tenth of a second queued: unchanged.
    EXPECT_EQ(thin_for_latency(frames.data(), 800, 4799 * 8), 800u);
    // A quarter of a second (n = 2): a quarter of the length, every fourth frame.
    std::size_t bytes = thin_for_latency(frames.data(), 800, 12000 * 8);
    ASSERT_EQ(bytes, 200u);
    for (int j = 0; j < 25; ++j) {
        EXPECT_EQ(frames[2 * j], float(8 * j));
        EXPECT_EQ(frames[2 * j + 1], float(8 * j + 1));
    }
}

TEST(AudioOutputTest, TailOverlap) {
    EXPECT_EQ(tail_overlap(48000), 4u);
    EXPECT_EQ(tail_overlap(32000), 6u);
    EXPECT_EQ(tail_overlap(44100), 4u);
}

// Feeds a stream in uneven blocks; returns what would be queued.
std::vector<float> resample_stream(BlockResampler& resampler, const std::vector<float>& stream) {
    std::vector<float> queued;
    std::size_t at = 0;
    std::size_t sizes[] = {1600, 1066, 10, 2000, 1200};
    for (int i = 0; at < stream.size(); ++i) {
        std::size_t count = std::min(sizes[i % 5], stream.size() - at);
        float* block = resampler.prepare(count);
        std::copy(stream.begin() + at, stream.begin() + at + count, block);
        at += count;
        if (count < 9) continue;
        std::size_t bytes = 0;
        std::string error;
        const float* part = resampler.finish(count, bytes, error);
        EXPECT_NE(part, nullptr) << error;
        queued.insert(queued.end(), part, part + bytes / 4);
    }
    return queued;
}

TEST(AudioOutputTest, AtTheDeviceRateTheQueuedStreamIsTheInputDelayedTwoFrames) {
    BlockResampler resampler;
    std::string error;
    ASSERT_TRUE(resampler.set_rate(48000, error)) << error;
    std::vector<float> stream(2 * 3000);
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = float(i + 1);
    // The 4-sample block is skipped, its samples lost as in the game's own path, so feed only
    // blocks of 9 or more here.
    std::vector<float> queued;
    std::size_t at = 0;
    for (std::size_t count : {1600u, 1066u, 2000u, 1334u}) {
        float* block = resampler.prepare(count);
        std::copy(stream.begin() + at, stream.begin() + at + count, block);
        at += count;
        std::size_t bytes = 0;
        const float* part = resampler.finish(count, bytes, error);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(bytes, (count + 8) * 4 - 32);
        queued.insert(queued.end(), part, part + bytes / 4);
    }
    ASSERT_EQ(queued.size(), stream.size());
    EXPECT_EQ(queued[0], 0.0f);
    EXPECT_EQ(queued[3], 0.0f);
    for (std::size_t i = 4; i < queued.size(); ++i) ASSERT_EQ(queued[i], stream[i - 4]) << i;
}

TEST(AudioOutputTest, ResamplingIsContinuousAcrossBlocks) {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    BlockResampler resampler;
    std::string error;
    ASSERT_TRUE(resampler.set_rate(32000, error)) << error;
    // A 440 Hz sine at 32000 Hz, stereo.
    std::vector<float> stream(2 * 32000);
    for (std::size_t f = 0; f < 32000; ++f) {
        stream[2 * f] = stream[2 * f + 1] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(f) / 32000.0));
    }
    std::vector<float> queued = resample_stream(resampler, stream);
    // About 1.5 times as many frames, and no frame dropped or repeated where blocks meet: that
    // would step twice as far as the sine ever moves in one frame at 48000 Hz. (The resampler's
    // own edge ripple over the short tail stays well below that.)
    EXPECT_NEAR(double(queued.size()) / double(stream.size()), 1.5, 0.01);
    float max_step = 0;
    for (std::size_t i = 2 * 200; i + 2 < queued.size(); i += 2) max_step = std::max(max_step, std::fabs(queued[i + 2] - queued[i]));
    EXPECT_LT(max_step, 0.5f * float(2 * M_PI * 440.0 / 48000.0) * 1.6f);
    SDL_Quit();
}

// The output's device: the one audio device open.
SDL_AudioDeviceID open_audio_device() {
    for (SDL_AudioDeviceID id = 1; id < 32; ++id) {
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    }
    return 0;
}

TEST(AudioOutputTest, DeviceOpensAndShortBuffersAreNeverQueued) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_TRUE(open_audio_output(48000));
    SDL_AudioDeviceID device = open_audio_device();
    ASSERT_NE(device, 0u);
    SDL_PauseAudioDevice(device, 1);  // nothing drains the queue while the test reads it
    // Fewer than 9 samples in whole frames cannot carry the resampler's tail: mixed, never
    // queued (an odd count's lone last sample does not count).
    struct Case {
        std::size_t count;
        bool queued;
    } cases[] = {{1, false}, {2, false}, {8, false}, {9, false}, {10, true}, {1066, true}, {1067, true}};
    for (const Case& c : cases) {
        Uint32 before = SDL_GetQueuedAudioSize(device);
        std::vector<int16_t> samples(c.count, 1000);
        queue_game_samples(samples.data(), samples.size());
        EXPECT_EQ(SDL_GetQueuedAudioSize(device) > before, c.queued) << c.count << " samples";
    }
    set_game_audio_rate(32000);
    EXPECT_EQ(game_audio_rate(), 32000u);
    // Malformed lengths (a lone sample, an odd count) go through without reading or writing
    // past their buffers.
    std::vector<int16_t> odd(1067, 1000);
    queue_game_samples(odd.data(), odd.size());
    queue_game_samples(odd.data(), 1);
    set_game_audio_rate(48000);
    close_audio_output();
    SDL_Quit();
}

TEST(AudioOutputTest, LevelsLogAndStems) {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("vessik_levels_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::path stems = root / "stems";
    set_game_audio_rate(1000);
    std::vector<int16_t> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2) ? -16384 : 16384;
    testing::internal::CaptureStdout();
    uint64_t before = audio_frames_queued_total();
    measure_audio_levels(samples.data(), samples.size(), stems.c_str());
    measure_audio_levels(samples.data(), samples.size(), stems.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(audio_frames_queued_total() - before, 1000u);
    // 16384 / 65536 = 0.25 in every sample: 10 log10(0.0625) = -12.0 dBFS, peak the same.
    EXPECT_NE(out.find("[levels] vessik -12.0 (peak -12.0)  wings -999.0  Pellix all -999.0 (peak -999.0): music "
                       "-999.0  sfx -999.0  engines -999.0  car engines -999.0 dBFS\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(std::filesystem::file_size(stems / "vessik.f32"), 2000u * 4);
    EXPECT_EQ(std::filesystem::file_size(stems / "wings.f32"), 2000u * 4);
    EXPECT_TRUE(std::filesystem::exists(stems / "car_engines.f32"));
    EXPECT_TRUE(std::filesystem::exists(stems / "pellix.f32"));
    std::ifstream rate(stems / "rate.txt");
    std::string line;
    std::getline(rate, line);
    EXPECT_EQ(line, "1000");
    set_game_audio_rate(48000);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace vessik

namespace vessik {
namespace {

// The stems are opened once per process, and an earlier test may have opened them: the child
// must be a fresh process, since a forked one would find them open and never make the folder.
TEST(AudioOutputTest, AStemFolderThatCannotBeMadeEndsTheRunWithTheFileSystemsError) {
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<int16_t> samples(64, 0);
    EXPECT_EXIT(measure_audio_levels(samples.data(), samples.size(), "/proc/no-stems-here/stems"),
                ::testing::ExitedWithCode(1), "cannot create directories");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace vessik
