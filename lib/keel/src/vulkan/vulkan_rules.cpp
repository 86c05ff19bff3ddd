#include "vulkan_rules.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace keel::rules {

uint32_t chooseAdapter(const std::vector<AdapterInfo>& adapters, const std::string& preferredName) {
    // Score by VkPhysicalDeviceType: other 0, integrated 3, discrete 4, virtual 2, CPU 1.
    static constexpr uint32_t kindScore[5] = {0, 3, 4, 2, 1};
    uint32_t chosen = NoChoice;
    uint32_t bestScore = 0;
    for (uint32_t i = 0; i < adapters.size(); i++) {
        const AdapterInfo& adapter = adapters[i];
        if (adapter.deviceType > 4) {
            continue;
        }
        if (adapter.name == preferredName) {
            return i;
        }
        const uint32_t score = kindScore[adapter.deviceType];
        if (score > bestScore) {
            bestScore = score;
            chosen = i;
        }
    }
    return chosen;
}

void chooseQueueFamilies(const std::vector<QueueFamilyInfo>& families, uint32_t out[3]) {
    static constexpr uint32_t wanted[3] = {0x7, 0x6, 0x4};
    std::vector<bool> used(families.size(), false);
    for (int role = 0; role < 3; role++) {
        uint32_t choice = NoChoice;
        int choiceBits = 0;
        for (uint32_t i = 0; i < families.size(); i++) {
            const QueueFamilyInfo& family = families[i];
            if ((family.flags & wanted[role]) != wanted[role]) {
                continue;
            }
            const int bits = std::popcount(family.flags);
            if (choice == NoChoice || bits < choiceBits) {
                choice = i;
                choiceBits = bits;
                continue;
            }
            if (bits == choiceBits) {
                const QueueFamilyInfo& current = families[choice];
                if (family.queueCount > current.queueCount || (!used[i] && used[choice])) {
                    choice = i;
                }
            }
        }
        if (choice == NoChoice) {
            choice = 0;
        }
        out[role] = choice;
        if (choice < used.size()) {
            used[choice] = true;
        }
    }
}

uint32_t chooseHardwareQueue(const std::vector<uint32_t>& attachedCounts) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < attachedCounts.size(); i++) {
        if (attachedCounts[i] < attachedCounts[best]) {
            best = i;
        }
    }
    return best;
}

uint32_t clampImageCount(uint32_t requested, uint32_t minImageCount, uint32_t maxImageCount) {
    const uint32_t maximum = maxImageCount < minImageCount ? minImageCount : maxImageCount;
    return std::clamp(requested, minImageCount, maximum);
}

float sampleLocationCoordinate(int8_t sixteenths, float rangeMin, float rangeMax) {
    return rangeMin + float(sixteenths + 8) * (rangeMax - rangeMin) / 15.0f;
}

uint64_t ticksToNanoseconds(uint64_t ticks, float periodNanoseconds) {
    const uint64_t k = uint64_t(double(periodNanoseconds) * 65536.0);
    const unsigned __int128 product = (unsigned __int128)ticks * k;
    return uint64_t(product >> 16);
}

uint32_t viewCount(uint32_t textureCount, uint32_t first, uint32_t requested) {
    const uint32_t remaining = first < textureCount ? textureCount - first : 0;
    return std::min(remaining, requested);
}

bool requiredExtensionsPresent(const std::vector<std::string>& required, const std::vector<std::string>& available,
                               const char* what) {
    bool complete = true;
    for (const std::string& name : required) {
        if (std::find(available.begin(), available.end(), name) == available.end()) {
            std::fprintf(stderr, "Missing required extension: %s.\n", name.c_str());
            complete = false;
        }
    }
    if (!complete) {
        std::fprintf(stderr, "Unable to create %s. Required extensions are missing.\n", what);
    }
    return complete;
}

RenderShaderBindingTableLayout shaderBindingTableLayout(uint32_t handleSize, uint32_t handleAlignment,
                                                        uint32_t baseAlignment, uint32_t rayGenCount,
                                                        uint32_t missCount, uint32_t hitGroupCount,
                                                        uint32_t callableCount) {
    const uint32_t stride = uint32_t(roundUp(roundUp(handleSize, handleAlignment), baseAlignment));
    return bindingTableLayout(stride, rayGenCount, missCount, hitGroupCount, callableCount);
}

} // namespace keel::rules
