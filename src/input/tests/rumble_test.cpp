// The rumble engine tick by tick on virtual pads that record every command reaching them: the
// crash confirmation, the screech mute, the side split, the "Original" envelope, a pad that
// rejects rumble, the Controls page's test on the spare slot, the idle path and the touch pulse.
#include "vessik/input/rumble.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "temp_data_folder.hpp"
#include "vessik/input/control_profiles.hpp"

namespace vessik::input::testing {
namespace {

using testing_support::ScopedDataFolder;

constexpr uint16_t valve = 0x28DE, valve_wired = 0x1102;
constexpr uint16_t microsoft = 0x045E, xbox360 = 0x028E;
constexpr uint16_t sony = 0x054C, dualsense = 0x0CE6;

// The engine works in single precision; so do the expectations.
uint16_t u16(float x) { return x <= 0 ? 0 : x >= 1 ? 65535 : uint16_t(x * 65535.0f); }

// A stand-in for the DualSense haptics and the Steam Controller tones.
struct SpecialLog {
    static inline std::vector<std::string> calls;
    static inline RumbleLevels last;
};
RumbleDevices recording_devices() {
    RumbleDevices d;
    d.controller_path = [](SDL_GameController*) { return std::string("/dev/hidraw7"); };
    d.is_haptics_ready = [](const std::string&) { return true; };
    d.ensure_haptics_players = [](const std::vector<std::string>& paths) {
        SpecialLog::calls.push_back("ensure " + std::to_string(paths.size()));
    };
    d.set_haptics_levels = [](const std::string& path, const RumbleLevels& levels, float thump, float, float) {
        SpecialLog::calls.push_back("haptics " + path + " " + std::to_string(int(thump)));
        SpecialLog::last = levels;
    };
    d.keep_tone_players = [](const std::vector<SteamControllerDevice>&) {};
    return d;
}

class RumbleTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        SpecialLog::calls.clear();
    }
    // A race under way (state word 3, not paused).
    void start_race() { race_memory(3); }
    void tick(int n = 1) {
        for (int i = 0; i < n; i++) update_rumble();
    }
    void use_profile(const ProfileSettings& settings) {
        if (!folder_) folder_.emplace();
        set_profile_settings("", settings);
    }

private:
    std::optional<ScopedDataFolder> folder_;
};

TEST_F(RumbleTest, HardCrashThumpsOnlyWhenTheGameMotorConfirmsIt) {
    // Grip motors: heavy = T, light = 0.8 T while the screech is muted after the crash.
    struct Case {
        const char* name;
        int motor_delay;  // ticks after the crash until the game's motor comes on; -1 never
        std::vector<float> thump;  // V on the ticks from the crash
    };
    const float k = 0.86f;
    const Case cases[] = {
        {"motor already on", 0, {1.0, k, k * k}},
        {"motor 3 ticks late", 3, {0, 0, 0, k * k * k, k * k * k * k}},
        {"motor never", -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // dropped after 9 ticks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_rumble_for_tests();
        PadOutputs& out = recorder();
        Pad pad = join_pad(microsoft, xbox360, &out);
        start_race();
        tick();
        set_port_rumble(0, c.motor_delay == 0);
        post_port_thump(0, 1.0f, true);
        for (size_t i = 0; i < c.thump.size(); i++) {
            if (int(i) == c.motor_delay) set_port_rumble(0, true);
            tick();
            EXPECT_EQ(out.motors(), std::make_pair(u16(c.thump[i]), u16(0.8f * c.thump[i]))) << "tick " << i;
        }
        set_port_rumble(0, false);
        unplug(pad);
        poll_input();
    }
}

TEST_F(RumbleTest, SoftCrashesWithinTwentyTicksOfAHardOneAreIgnored) {
    PadOutputs& out = recorder();
    join_pad(microsoft, xbox360, &out);
    start_race();
    set_debug_rumble(true);
    set_port_rumble(0, true);
    ::testing::internal::CaptureStderr();
    post_port_thump(0, -1.0f, true);
    tick();
    post_port_thump(0, 0.02f, false);  // held off by the hard crash
    tick(20);                          // the hold counts down on ticks without a crash
    post_port_thump(0, 0.5f, false);   // still held: one tick left
    tick(2);
    post_port_thump(0, 0.0f, false);  // the hold is over
    tick();
    std::string printed = ::testing::internal::GetCapturedStderr();
    std::string lines;  // the crash lines among the level lines
    for (size_t at = 0, end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1) {
        if (printed.find(" hit ", at) < end) lines += printed.substr(at, end + 1 - at);
    }
    EXPECT_EQ(lines,
              "rumble slot 0: HARD hit RIGHT (side -1.00)\n"
              "rumble slot 0: soft hit HEAD ON (side +0.00)\n")
        << lines;
}

TEST_F(RumbleTest, ScreechIsMutedForTwelveTicksAfterAHardCrash) {
    ProfileSettings p;
    p.crash_strength = 0;  // only the screech reaches the motors
    use_profile(p);
    PadOutputs& out = recorder();
    join_pad(microsoft, xbox360, &out);
    start_race();
    set_port_rumble(0, true);
    tick(12);  // the envelope is full
    ASSERT_GT(out.motors().second, 0);
    post_port_thump(0, 1.0f, true);
    for (int i = 1; i <= 11; i++) {  // the crash's tick counts 1
        tick();
        EXPECT_EQ(out.motors(), std::make_pair(uint16_t(0), uint16_t(0))) << "tick " << i;
    }
    tick();
    EXPECT_EQ(out.motors().second, u16(0.35f * 0.7f));  // light motor: 0.35 S with S = E * 70 %
}

TEST_F(RumbleTest, FarSideCutSplitsTheThumpBetweenMatchedMotors) {
    struct Case {
        float side, cut;
        float left, right;
    };
    const Case cases[] = {{1, 100, 1, 0}, {-1, 100, 0, 1}, {0, 100, 1, 1}, {0.5f, 40, 1, 0.8f}, {-0.5f, 40, 0.8f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        ProfileSettings p;
        p.far_side_cut = c.cut;
        use_profile(p);
        reset_rumble_for_tests();
        PadOutputs& out = recorder();
        Pad pad = join_pad(valve, valve_wired, &out);
        start_race();
        set_port_rumble(0, true);
        post_port_thump(0, c.side, true);
        tick();
        EXPECT_EQ(out.motors(), std::make_pair(u16(c.left), u16(c.right)));
        set_port_rumble(0, false);
        unplug(pad);
        poll_input();
    }
}

TEST_F(RumbleTest, OriginalModeFollowsTheGameMotorThroughItsEnvelope) {
    ProfileSettings p;
    p.rumble_mode = int32_t(RumbleMode::original);
    use_profile(p);
    PadOutputs& out = recorder();
    join_pad(0, 0, &out);  // in the menus: no race needed
    float envelope = 0;
    auto expect_tick = [&](bool motor) {
        set_port_rumble(0, motor);
        envelope = motor ? std::min(1.0f, envelope + 0.17f) : std::max(0.0f, envelope * 0.92f - 0.01f);
        tick();
        uint16_t v = u16((3.0f - 2.0f * envelope) * envelope * envelope);
        EXPECT_EQ(out.motors(), std::make_pair(v, v)) << "envelope " << envelope;
    };
    for (int i = 0; i < 6; i++) expect_tick(true);
    EXPECT_EQ(out.motors().first, 65535) << "full after 6 ticks";
    for (int i = 0; i < 20; i++) expect_tick(false);
}

TEST_F(RumbleTest, APadThatRejectsRumbleIsRetriedEvery120Ticks) {
    PadOutputs& out = recorder();
    out.reject_rumble = true;
    join_pad(microsoft, xbox360, &out);
    set_port_rumble(0, true);  // in the menus the game's motor plays as the screech
    tick(250);
    EXPECT_EQ(out.rumble_calls, 3);  // ticks 1, 122 and 243
}

TEST_F(RumbleTest, ScreechTestPlaysOnTheSpareSlotLeftThenRight) {
    PadOutputs& out = recorder();
    attach_pad("Spare", valve, valve_wired, &out);  // drives no port
    start_rumble_test(vessik::input::RumbleTest::screech, ProfileSettings{});
    tick(45);
    EXPECT_GT(out.motors().first, out.motors().second) << "leans left for the first 45 ticks";
    tick(45);
    EXPECT_LT(out.motors().first, out.motors().second) << "then right";
    tick(60);
    EXPECT_EQ(out.motors(), std::make_pair(uint16_t(0), uint16_t(0))) << "fades out";
    size_t commands = out.rumble_log.size();
    start_rumble_test(vessik::input::RumbleTest::grind, ProfileSettings{});
    tick();
    EXPECT_GT(out.rumble_log.size(), commands) << "the spare slot keeps its controller";
    EXPECT_GT(out.motors().first, 0);
}

TEST_F(RumbleTest, CrashTestThumpsOnceOnItsSide) {
    PadOutputs& out = recorder();
    attach_pad("Spare", valve, valve_wired, &out);
    start_rumble_test(vessik::input::RumbleTest::right_crash, ProfileSettings{});
    tick();
    EXPECT_EQ(out.motors(), std::make_pair(uint16_t(0), uint16_t(65535)));
    tick();
    EXPECT_EQ(out.motors(), std::make_pair(uint16_t(0), u16(0.86f)));
}

TEST_F(RumbleTest, IdlePathStopsEveryOutputOnceAndResumes) {
    struct Case {
        const char* name;
        void (*stop)();
        void (*resume)();
    };
    const Case cases[] = {
        {"focus lost", [] { focus = false; }, [] { focus = true; }},
        {"scripted input", [] { set_scripted_input_mode(true); }, [] { set_scripted_input_mode(false); }},
        {"rumble option 0", [] { rumble_option = 0; }, [] { rumble_option = 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_rumble_for_tests();
        set_rumble_devices(recording_devices());
        SpecialLog::calls.clear();
        PadOutputs& rumble_pad = recorder();
        rumble_pad.triggers = true;
        Pad first = join_pad(0, 0, &rumble_pad);
        PadOutputs& haptics_pad = recorder();
        Pad second = join_pad(sony, dualsense, &haptics_pad);
        start_race();
        set_port_rumble(0, true);
        set_port_rumble(1, true);
        set_port_grind(0, 1.0f, 1.0f);
        tick(3);
        ASSERT_GT(rumble_pad.motors().first, 0);
        ASSERT_GT(rumble_pad.trigger_motors().first, 0);
        ASSERT_EQ(SpecialLog::calls.back(), "haptics /dev/hidraw7 55");
        ASSERT_EQ(haptics_pad.motors(), std::make_pair(uint16_t(0), uint16_t(0))) << "haptics replace the motors";

        c.stop();
        SpecialLog::calls.clear();
        size_t rumbles = rumble_pad.rumble_log.size(), triggers = rumble_pad.trigger_log.size();
        tick(5);
        EXPECT_EQ(rumble_pad.motors(), std::make_pair(uint16_t(0), uint16_t(0)));
        EXPECT_EQ(rumble_pad.trigger_motors(), std::make_pair(uint16_t(0), uint16_t(0)));
        EXPECT_EQ(rumble_pad.rumble_log.size(), rumbles + 1) << "stopped once";
        EXPECT_EQ(rumble_pad.trigger_log.size(), triggers + 1);
        EXPECT_EQ(SpecialLog::calls, (std::vector<std::string>{"haptics /dev/hidraw7 0", "ensure 0"}));
        EXPECT_EQ(SpecialLog::last, RumbleLevels{});

        c.resume();
        tick();
        EXPECT_GT(rumble_pad.motors().first, 0) << "resumes on the next tick";
        EXPECT_EQ(SpecialLog::calls.back(), "haptics /dev/hidraw7 55");
        set_port_rumble(0, false);
        set_port_rumble(1, false);
        set_port_grind(0, 0, 0);
        unplug(second);  // the later pad first: device indices close up behind a removed pad
        unplug(first);
        poll_input();
    }
}

TEST_F(RumbleTest, TouchPulsePlaysTwoTicksOnBothMotors) {
    PadOutputs& out = recorder();
    join_pad(microsoft, xbox360, &out);
    tick();
    set_port_touch_tick(0, 0.5f);
    tick();
    EXPECT_EQ(out.motors(), std::make_pair(uint16_t(32767), uint16_t(32767)));
    tick();
    EXPECT_EQ(out.motors(), std::make_pair(uint16_t(32767), uint16_t(32767)));
    tick();
    EXPECT_EQ(out.motors(), std::make_pair(uint16_t(0), uint16_t(0)));
}

TEST(RumbleMotorValue, SaturatesAndTruncates) {
    EXPECT_EQ(motor_value(-0.5f), 0);
    EXPECT_EQ(motor_value(0.5f), 32767);
    EXPECT_EQ(motor_value(1.5f), 65535);
    EXPECT_EQ(motor_value(std::nanf("")), 0);
}

} // namespace
} // namespace vessik::input::testing
