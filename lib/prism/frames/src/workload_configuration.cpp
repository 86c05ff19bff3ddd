#include "prism/frames/workload_configuration.hpp"

#include <algorithm>

namespace Prism {

WorkloadConfiguration deriveWorkloadConfiguration(uint32_t viWidth, uint32_t viHeight, const UserConfiguration& user,
                                                  const DisplayInfo& display) {
    using Config = UserConfiguration;
    WorkloadConfiguration c;
    const uint32_t w = display.windowWidth, h = display.windowHeight, d = display.refreshRate;
    const bool windowKnown = w != 0 && h != 0;

    uint32_t baseHeight = 240;
    c.gameAspect = 1.3333334f;
    if (viHeight != 0) {
        c.gameAspect = float(viWidth) / float(viHeight);
        baseHeight = std::max(viHeight, 60u);
    }

    c.targetAspect = c.gameAspect;
    if (user.aspectRatio == Config::AspectRatio::Manual) {
        c.targetAspect = float(user.aspectTarget);
    } else if (user.aspectRatio == Config::AspectRatio::Expand && windowKnown) {
        c.targetAspect = std::max(c.gameAspect, float(w) / float(h));
    }

    c.extAspectPercentage = 0.0f;
    if (user.extAspectRatio == Config::AspectRatio::Expand) {
        c.extAspectPercentage = 1.0f;
    } else if (user.extAspectRatio == Config::AspectRatio::Manual && windowKnown) {
        const float wanted = float(user.extAspectTarget) - c.gameAspect;
        const float widened = c.targetAspect - c.gameAspect;
        if (wanted > 0.0f && widened > 0.0f) {
            c.extAspectPercentage = std::min(1.0f, wanted / widened);
        }
    }

    float multiplier = 1.0f;
    if (user.resolution == Config::Resolution::Manual) {
        multiplier = float(user.resolutionMultiplier);
    } else if (user.resolution == Config::Resolution::WindowIntegerScale && h != 0) {
        multiplier = float(std::max(1u, (baseHeight + h - 1) / baseHeight));
    }
    c.aspectScale = c.targetAspect / c.gameAspect;
    c.resolutionScale[0] = c.aspectScale * multiplier;
    c.resolutionScale[1] = multiplier;
    c.downsampleMultiplier = user.downsampleMultiplier;

    switch (user.refreshRate) {
    case Config::RefreshRate::Display:
    case Config::RefreshRate::Variable:
        c.targetRate = d;
        break;
    case Config::RefreshRate::Manual:
        c.targetRate = uint32_t(user.refreshRateTarget);
        if (d != 0) {
            c.targetRate = std::min(c.targetRate, d);
        }
        break;
    default:
        c.targetRate = 0;
        break;
    }
    c.targetRateIsDisplay = user.refreshRate == Config::RefreshRate::Variable;
    return c;
}

} // namespace Prism
