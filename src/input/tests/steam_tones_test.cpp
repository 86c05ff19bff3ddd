// Steam Controller tones: the channel passes on a test clock with recorded reports, the report
// length from a report descriptor, and a player writing to a stand-in hidraw node (a FIFO with
// its descriptor in a small sysfs tree) from its opening to the reaper's stop.
#include "vessik/input/steam_tones.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/scratch_folder.hpp"
#include "vessik/input/hid_device.hpp"

namespace vessik::input {
namespace {

constexpr int64_t ms = 1000000;

struct Recorder {
    std::vector<ToneReport> reports;
    std::function<bool(const ToneReport&)> writer() {
        return [this](const ToneReport& r) {
            reports.push_back(r);
            return true;
        };
    }
};

ToneReport tone(uint8_t channel, int32_t kind, int32_t level, int32_t frequency, int32_t a = 0, int32_t b = 0) {
    return {channel, kind, level, frequency, a, b};
}

TEST(ToneChannels, SteadyThumpOnTheLeftIsWrittenOnceThenEveryTwoSeconds) {
    ToneChannels channels(0x1302);
    Recorder out;
    RumbleLevels left_thump{.thump_left = 1.0f};
    int64_t t = 1000 * ms;
    ASSERT_TRUE(channels.pass({}, 55, 170, 95, t, out.writer()));
    EXPECT_TRUE(out.reports.empty()) << "silence after opening writes nothing";
    channels.pass(left_thump, 55, 170, 95, t += 5 * ms, out.writer());
    ASSERT_EQ(out.reports, (std::vector<ToneReport>{tone(3, 1, 0, 55)}));
    for (int i = 0; i < 399; i++) channels.pass(left_thump, 55, 170, 95, t += 5 * ms, out.writer());
    EXPECT_EQ(out.reports.size(), 1u) << "1.995 s later";
    channels.pass(left_thump, 55, 170, 95, t += 5 * ms, out.writer());
    EXPECT_EQ(out.reports, (std::vector<ToneReport>{tone(3, 1, 0, 55), tone(3, 1, 0, 55)}));
}

TEST(ToneChannels, LevelsKindsAndChannels) {
    struct Case {
        const char* name;
        int32_t product;
        RumbleLevels levels;
        std::vector<ToneReport> reports;
    };
    const Case cases[] = {
        {"0.009 is silent", 0x1302, {.thump_left = 0.009f}, {}},
        {"0.0101 plays at -40", 0x1302, {.thump_left = 0.0101f}, {tone(3, 1, -40, 55)}},
        {"0.5 plays at -6", 0x1302, {.grind_right = 0.5f}, {tone(4, 3, -6, 95, 30, 45)}},
        {"equal levels play the thump", 0x1302, {.thump_left = 0.5f, .screech_left = 0.5f, .grind_left = 0.5f},
         {tone(3, 1, -6, 55)}},
        {"equal screech and grind play the grind", 0x1302,
         {.thump_left = 0.2f, .screech_left = 0.5f, .grind_left = 0.5f}, {tone(3, 3, -6, 95, 30, 45)}},
        {"screech", 0x1304, {.screech_right = 1.0f}, {tone(4, 2, 0, 170, 63, 60)}},
        {"0x1303 screech on channels 0 and 1", 0x1303, {.thump_left = 0.3f, .screech_left = 1.0f, .screech_right = 1.0f},
         {tone(3, 1, -10, 55), tone(0, 2, 0, 170, 63, 60), tone(1, 2, 0, 170, 63, 60)}},
        {"0x1303 grind on channels 3 and 4", 0x1303, {.grind_left = 1.0f, .grind_right = 0.1f},
         {tone(3, 3, 0, 95, 30, 45), tone(4, 3, -20, 95, 30, 45)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToneChannels channels(c.product);
        Recorder out;
        channels.pass(c.levels, 55.9f, 170, 95, 1000 * ms, out.writer());
        EXPECT_EQ(out.reports, c.reports);
    }
}

TEST(ToneChannels, StepsOfOneDecibelAreNotSentAndChangesWaitThirtyMilliseconds) {
    ToneChannels channels(0x1302);
    Recorder out;
    auto at_db = [](float db) { return RumbleLevels{.thump_left = std::pow(10.0f, db / 20.0f)}; };
    int64_t t = 1000 * ms;
    channels.pass(at_db(-20), 55, 170, 95, t, out.writer());
    channels.pass(at_db(-21), 55, 170, 95, t += 100 * ms, out.writer());
    EXPECT_EQ(out.reports.size(), 1u) << "-20 to -21 dB";
    channels.pass(at_db(-22), 55, 170, 95, t += 10 * ms, out.writer());
    ASSERT_EQ(out.reports.size(), 2u) << "-20 to -22 dB, 110 ms after the last write";
    EXPECT_EQ(out.reports.back().level, -22);
    channels.pass(at_db(-30), 55, 170, 95, t += 29 * ms, out.writer());
    EXPECT_EQ(out.reports.size(), 2u) << "29 ms after the last write";
    channels.pass(at_db(-30), 55, 170, 95, t += 1 * ms, out.writer());
    EXPECT_EQ(out.reports.size(), 3u);
}

TEST(ToneReports, LayoutAndLengthFromTheDescriptor) {
    std::vector<uint8_t> bytes = encode_tone_report(tone(3, 1, -6, 0x1234, 0x5678, 9), 64);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11),
              (std::vector<uint8_t>{0x83, 3, 0xFA, 0x34, 0x12, 0xFF, 0x7F, 0x78, 0x56, 9, 0}));
    std::vector<uint8_t> quiet = encode_tone_report(tone(4, 0, 0x80, 0), 10);
    EXPECT_EQ(quiet, (std::vector<uint8_t>{0x83, 4, 0x80, 0, 0, 0x00, 0x80, 0, 0, 0}));

    // Vendor page; an input report of 64 bytes and output reports 1 (63 bytes) and 2 (2 x 16 bits).
    const std::vector<uint8_t> descriptor = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // usage page, usage, collection
        0x85, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02,  // id 1, 64 x 8 bits in
        0x95, 0x3F, 0x91, 0x02,                          // 63 x 8 bits out
        0xA4, 0x85, 0x02, 0x75, 0x10, 0x95, 0x02, 0x91, 0x02, 0xB4,  // pushed: id 2, 2 x 16 bits out
        0x95, 0x01, 0x91, 0x02,  // popped back to id 1, 8 bits: report 1 is now 64 bytes
        0xC0};
    EXPECT_EQ(hid_output_report_length(descriptor.data(), descriptor.size()), 65u);
    EXPECT_EQ(hid_output_report_length(descriptor.data(), 15), 0u) << "no output report";
    EXPECT_EQ(hid_output_report_length(descriptor.data(), 18), 0u) << "cut inside an item";
}

// A stand-in hidraw node: a FIFO at dev/hidraw5 with a report descriptor under sys.
struct StandInNode {
    testsupport::ScratchFolder folder{"vessik_hidraw"};
    std::string node;
    int reader = -1;
    size_t length;

    explicit StandInNode(uint8_t out_bytes) : length(size_t(out_bytes) + 1) {
        std::filesystem::create_directories(folder / "dev");
        node = (folder / "dev" / "hidraw5").string();
        EXPECT_EQ(::mkfifo(node.c_str(), 0600), 0);
        auto device = folder.path() / "sys" / "class" / "hidraw" / "hidraw5" / "device";
        std::filesystem::create_directories(device);
        const uint8_t descriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, out_bytes, 0x91, 0x02, 0xC0};
        std::ofstream(device / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor), sizeof descriptor);
    }
    ~StandInNode() {
        if (reader >= 0) ::close(reader);
    }
    std::string sysfs() const { return (folder / "sys").string(); }
    // The next report written to the node (blocks until it comes).
    std::vector<uint8_t> next_report() {
        if (reader < 0) reader = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<uint8_t> report(length);
        size_t got = 0;
        while (got < length) {
            ssize_t n = ::read(reader, report.data() + got, length - got);
            if (n <= 0) return {};
            got += size_t(n);
        }
        return report;
    }
};

std::atomic<int64_t> test_clock{0};

TEST(TonePlayer, OpensSilencesPlaysRefreshesAndIsReapedAfterTenSeconds) {
    StandInNode node(63);
    test_clock = 1000 * ms;
    set_tone_environment({node.sysfs(), [] { return test_clock.load(); }, false});
    std::vector<uint8_t> silence3 = encode_tone_report(tone(3, 0, 0x80, 0), node.length);
    std::vector<uint8_t> silence4 = encode_tone_report(tone(4, 0, 0x80, 0), node.length);
    std::vector<uint8_t> thump3 = encode_tone_report(tone(3, 1, 0, 55), node.length);

    ::testing::internal::CaptureStdout();
    keep_tone_players({{node.node, 0x1302}});
    EXPECT_EQ(node.next_report(), silence3);
    EXPECT_EQ(node.next_report(), silence4);
    set_tones(node.node, RumbleLevels{.thump_left = 1.0f}, 55, 170, 95);
    EXPECT_EQ(node.next_report(), thump3);
    EXPECT_TRUE(is_playing_tones(node.node));
    test_clock += 2000 * ms;
    EXPECT_EQ(node.next_report(), thump3) << "refreshed after 2 s";

    keep_tone_players({{node.node, 0x1302}});  // listed at 3 s
    EXPECT_EQ(reap_tone_players(test_clock + 10000 * ms), 0) << "exactly 10 s later: kept";
    EXPECT_EQ(reap_tone_players(test_clock + 10000 * ms + 1), 1);
    EXPECT_EQ(node.next_report(), silence3);
    EXPECT_EQ(node.next_report(), silence4);
    EXPECT_FALSE(is_playing_tones(node.node));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Haptics] Playing Steam Controller tones on " + node.node + "\n[Haptics] Stopped the tones on " +
                  node.node + "\n");
    set_tones(node.node, RumbleLevels{.thump_left = 1.0f}, 55, 170, 95);  // no player: ignored
    set_tone_environment({});
}

TEST(TonePlayer, SteamControllersByVendorAndProduct) {
    EXPECT_TRUE(is_steam_controller(0x28DE, 0x1302));
    EXPECT_TRUE(is_steam_controller(0x28DE, 0x1305));
    EXPECT_FALSE(is_steam_controller(0x28DE, 0x1306));
    EXPECT_FALSE(is_steam_controller(0x28DE, 0x11FF));
    EXPECT_FALSE(is_steam_controller(0x054C, 0x1302));
}

} // namespace
} // namespace vessik::input
