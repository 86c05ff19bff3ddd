// DualSense haptics: the synthesis as a pure function of the player's state, the sound card found
// beside a hidraw node in a small sysfs tree, and a player streaming through a real ALSA PCM (the
// "file" plugin over the "null" device, writing into a FIFO the test reads) until it is reaped.
#include "vessik/input/haptics.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "testsupport/scratch_folder.hpp"

namespace vessik::input {
namespace {

namespace fs = std::filesystem;
constexpr int64_t ms = 1000000;

std::vector<float> render_float(HapticsVoice& voice, const HapticsRequest& request, size_t frames) {
    std::vector<float> out(frames * 4);
    render_haptics(voice, request, 48000, out.data(), frames);
    return out;
}

TEST(HapticsSynthesis, SilenceSmoothingAndChatter) {
    HapticsVoice voice;
    std::vector<float> quiet = render_float(voice, {}, 4800);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float x) { return x == 0.0f; })) << "all levels 0";

    // A step from 0 to 1 reaches 63 % after 8 ms (384 frames at 48 kHz).
    HapticsVoice step;
    HapticsRequest full{.levels = {.thump_left = 1.0f}};
    render_float(step, full, 384);
    EXPECT_NEAR(step.smoothed.thump_left, 1.0 - std::exp(-1.0), 0.002);
    EXPECT_EQ(step.smoothed.thump_right, 0.0f);

    // Channels 0 and 1 stay silent; 16-bit samples are the float ones times 32767, truncated.
    HapticsVoice a, b;
    HapticsRequest busy{.levels = {.thump_left = 1, .screech_right = 1, .grind_left = 1, .grind_right = 0.5f}};
    std::vector<float> floats = render_float(a, busy, 2000);
    std::vector<int16_t> shorts(2000 * 4);
    render_haptics(b, busy, 48000, shorts.data(), 2000);
    for (size_t f = 0; f < 2000; f++) {
        ASSERT_EQ(floats[4 * f], 0.0f);
        ASSERT_EQ(floats[4 * f + 1], 0.0f);
        ASSERT_LE(std::fabs(floats[4 * f + 2]), 1.0f);
        ASSERT_EQ(shorts[4 * f + 3], int16_t(floats[4 * f + 3] * 32767.0f));
    }

    // The grind's chatter takes a new value every rate / 30 = 1600 samples.
    HapticsVoice chatter;
    std::vector<int> changes;
    float last = chatter.chatter;
    for (int f = 0; f < 5000; f++) {
        render_float(chatter, busy, 1);
        if (chatter.chatter != last) changes.push_back(f);
        last = chatter.chatter;
    }
    EXPECT_EQ(changes, (std::vector<int>{0, 1600, 3200, 4800}));
}

// A sysfs tree: hidraw3's HID device in interface 1-2:1.3 of USB device 1-2, whose interface
// 1-2:1.0 holds sound card 7.
struct SysfsTree {
    testsupport::ScratchFolder folder{"vessik_sysfs"};
    explicit SysfsTree(bool with_card = true) {
        fs::path usb = folder / "devices/pci0000:00/usb1/1-2";
        fs::create_directories(usb / "1-2:1.3/0003:054C:0CE6.0001");
        std::ofstream(usb / "idVendor") << "054c\n";
        if (with_card) fs::create_directories(usb / "1-2:1.0/sound/card7");
        fs::create_directories(folder / "class/hidraw/hidraw3");
        fs::create_directory_symlink("../../../devices/pci0000:00/usb1/1-2/1-2:1.3/0003:054C:0CE6.0001",
                                     folder / "class/hidraw/hidraw3/device");
    }
    std::string root() const { return folder.path().string(); }
};

TEST(HapticsDevice, SoundCardBesideTheHidrawNode) {
    SysfsTree tree;
    EXPECT_EQ(haptics_sound_card(tree.root(), "/dev/hidraw3"), 7);
    EXPECT_EQ(haptics_sound_card(tree.root(), "/dev/hidraw4"), -1) << "no such node";
    SysfsTree bluetooth(false);
    EXPECT_EQ(haptics_sound_card(bluetooth.root(), "/dev/hidraw3"), -1) << "no sound card";
}

std::atomic<int64_t> test_clock{0};

TEST(HapticsPlayer, StreamsThroughAlsaUntilReaped) {
    SysfsTree tree;
    fs::path fifo = tree.folder / "haptics.raw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string config = "pcm.vessik_haptics_7 { type file slave { pcm { type null } } file \"" +
                               fifo.string() + "\" format \"raw\" }\n";
    test_clock = 1000 * ms;
    set_haptics_environment({tree.root(), "vessik_haptics_%d", config, [] { return test_clock.load(); }, false});
    const std::string path = "/dev/hidraw3";

    ::testing::internal::CaptureStdout();
    ensure_haptics_players({path});
    set_haptics_levels(path, RumbleLevels{.thump_left = 1.0f}, 55, 170, 95);
    // A reader thread opens the FIFO (which waits for the player's PCM to open it) and drains it
    // until the player closes it, so the player never blocks on a full pipe.
    std::vector<float> samples;
    std::mutex samples_mutex;
    std::condition_variable enough;
    std::thread drain([&] {
        int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<float> chunk(4096);
        for (;;) {
            ssize_t n = ::read(reader, chunk.data(), chunk.size() * sizeof(float));
            if (n <= 0) break;
            std::lock_guard lock(samples_mutex);
            if (samples.size() < 4 * 48000) samples.insert(samples.end(), chunk.begin(), chunk.begin() + n / 4);
            enough.notify_all();
        }
        ::close(reader);
    });
    bool streamed = false;
    {
        std::unique_lock lock(samples_mutex);
        streamed = enough.wait_for(lock, std::chrono::seconds(30), [&] { return samples.size() >= 4 * 9600; });
    }
    if (!streamed) {
        ADD_FAILURE() << "nothing streamed";
        stop_haptics_players_for_tests();
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));  // lets the reader's open return
        drain.join();
        ::testing::internal::GetCapturedStdout();
        set_haptics_environment({});
        return;
    }
    EXPECT_TRUE(is_haptics_ready(path));
    ensure_haptics_players({path});  // listed again at 1 s
    test_clock += 9000 * ms;
    EXPECT_EQ(reap_haptics_players(test_clock), 0) << "9 s after the last listing";
    test_clock += 2000 * ms;
    EXPECT_EQ(reap_haptics_players(test_clock), 1) << "11 s after";
    drain.join();
    EXPECT_FALSE(is_haptics_ready(path));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Haptics] Playing DualSense haptics on " + path + "\n[Haptics] Stopped DualSense haptics on " + path +
                  "\n");

    // 4 float channels: only the left actuator (channel 2) plays the thump.
    ASSERT_EQ(samples.size() % 4, 0u);
    float loudest = 0;
    for (size_t i = 0; i < samples.size(); i += 4) {
        ASSERT_EQ(samples[i], 0.0f);
        ASSERT_EQ(samples[i + 1], 0.0f);
        ASSERT_EQ(samples[i + 3], 0.0f);
        loudest = std::max(loudest, std::fabs(samples[i + 2]));
    }
    EXPECT_GT(loudest, 0.5f);
    EXPECT_LE(loudest, 1.0f);
    set_haptics_environment({});
}

} // namespace
} // namespace vessik::input
