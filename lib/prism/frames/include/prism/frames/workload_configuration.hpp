#pragma once
// The render scale, aspect ratios and display rate a workload is drawn with, derived from the
// user's configuration, the window and the picture the game set up on the VI.
#include <cstdint>

#include "prism/render/configuration.hpp"

namespace Prism {

struct WorkloadConfiguration {
    float resolutionScale[2] = {1.0f, 1.0f};
    int32_t downsampleMultiplier = 1;
    float gameAspect = 1.0f;
    float targetAspect = 1.0f;
    float aspectScale = 1.0f;
    float extAspectPercentage = 1.0f;
    uint32_t targetRate = 0; // display frames a second, 0 for the game's own rate
    bool targetRateIsDisplay = false;
    bool enhancementFlagA = false, enhancementFlagB = false;
};

// The window and display as the application last saw them; zero when unknown.
struct DisplayInfo {
    uint32_t windowWidth = 0, windowHeight = 0;
    uint32_t refreshRate = 0;
};

// The configuration of a workload whose VI shows a picture of viWidth x viHeight (0 high: none).
// Values are used as they are: only a zero window size and a zero picture height are guarded.
WorkloadConfiguration deriveWorkloadConfiguration(uint32_t viWidth, uint32_t viHeight, const UserConfiguration& user,
                                                  const DisplayInfo& display);

} // namespace Prism
