#include <gtest/gtest.h>

#include "prism/frames/workload_configuration.hpp"

namespace Prism {
namespace {

using Config = UserConfiguration;

TEST(WorkloadConfigurationTest, ScaleAndAspectFromWindowAndPicture) {
    struct Case {
        const char* name;
        uint32_t viWidth, viHeight;
        Config::AspectRatio aspect;
        double aspectTarget;
        Config::Resolution resolution;
        double multiplier;
        DisplayInfo display;
        float gameAspect, targetAspect, scaleX, scaleY;
    };
    const Case cases[] = {
        {"integer scale", 320, 240, Config::AspectRatio::Original, 0, Config::Resolution::WindowIntegerScale, 0,
         {1600, 900, 60}, 4 / 3.0f, 4 / 3.0f, 4, 4},
        {"expand to the window", 320, 240, Config::AspectRatio::Expand, 0, Config::Resolution::WindowIntegerScale, 0,
         {1600, 900, 60}, 4 / 3.0f, 16 / 9.0f, 16 / 3.0f, 4},
        {"expand never narrows", 320, 240, Config::AspectRatio::Expand, 0, Config::Resolution::Original, 0,
         {900, 900, 60}, 4 / 3.0f, 4 / 3.0f, 1, 1},
        {"expand without a window", 320, 240, Config::AspectRatio::Expand, 0, Config::Resolution::WindowIntegerScale,
         0, {0, 0, 0}, 4 / 3.0f, 4 / 3.0f, 1, 1},
        {"manual aspect and scale", 320, 240, Config::AspectRatio::Manual, 2.0, Config::Resolution::Manual, 3,
         {1600, 900, 60}, 4 / 3.0f, 2.0f, 4.5f, 3},
        {"no picture", 0, 0, Config::AspectRatio::Original, 0, Config::Resolution::WindowIntegerScale, 0,
         {1600, 900, 60}, 1.3333334f, 1.3333334f, 4, 4},
        {"short picture counts as 60 rows", 320, 40, Config::AspectRatio::Original, 0,
         Config::Resolution::WindowIntegerScale, 0, {640, 130, 60}, 8.0f, 8.0f, 3, 3},
    };
    for (const Case& c : cases) {
        Config user;
        user.aspectRatio = c.aspect;
        user.aspectTarget = c.aspectTarget;
        user.resolution = c.resolution;
        user.resolutionMultiplier = c.multiplier;
        WorkloadConfiguration w = deriveWorkloadConfiguration(c.viWidth, c.viHeight, user, c.display);
        EXPECT_FLOAT_EQ(w.gameAspect, c.gameAspect) << c.name;
        EXPECT_FLOAT_EQ(w.targetAspect, c.targetAspect) << c.name;
        EXPECT_FLOAT_EQ(w.resolutionScale[0], c.scaleX) << c.name;
        EXPECT_FLOAT_EQ(w.resolutionScale[1], c.scaleY) << c.name;
    }
}

TEST(WorkloadConfigurationTest, TargetRateAndExtendedAspect) {
    struct Case {
        Config::RefreshRate mode;
        int32_t manual;
        uint32_t display;
        uint32_t rate;
        bool isDisplay;
    };
    const Case cases[] = {
        {Config::RefreshRate::Original, 120, 144, 0, false}, {Config::RefreshRate::Display, 120, 144, 144, false},
        {Config::RefreshRate::Manual, 240, 144, 144, false}, {Config::RefreshRate::Manual, 90, 0, 90, false},
        {Config::RefreshRate::Variable, 120, 144, 144, true},
    };
    for (const Case& c : cases) {
        Config user;
        user.refreshRate = c.mode;
        user.refreshRateTarget = c.manual;
        WorkloadConfiguration w = deriveWorkloadConfiguration(320, 240, user, {1600, 900, c.display});
        EXPECT_EQ(w.targetRate, c.rate) << int(c.mode);
        EXPECT_EQ(w.targetRateIsDisplay, c.isDisplay) << int(c.mode);
    }

    Config user;
    user.aspectRatio = Config::AspectRatio::Expand;
    user.extAspectRatio = Config::AspectRatio::Manual;
    user.extAspectTarget = 16.0 / 9.0;
    // A 2.4 window: the extended widening goes (16/9 - 4/3) of the way to (2.4 - 4/3).
    WorkloadConfiguration w = deriveWorkloadConfiguration(320, 240, user, {2400, 1000, 60});
    EXPECT_NEAR(w.extAspectPercentage, (16 / 9.0 - 4 / 3.0) / (2.4 - 4 / 3.0), 1e-5);
    // Narrower than the target: all of it; no widening at all: none.
    EXPECT_FLOAT_EQ(deriveWorkloadConfiguration(320, 240, user, {1600, 1000, 60}).extAspectPercentage, 1.0f);
    user.aspectRatio = Config::AspectRatio::Original;
    EXPECT_FLOAT_EQ(deriveWorkloadConfiguration(320, 240, user, {2400, 1000, 60}).extAspectPercentage, 0.0f);
    user.extAspectRatio = Config::AspectRatio::Expand;
    EXPECT_FLOAT_EQ(deriveWorkloadConfiguration(320, 240, user, {2400, 1000, 60}).extAspectPercentage, 1.0f);
}

} // namespace
} // namespace Prism
