#pragma once
// Decisions of the Vulkan back end that depend only on what the driver reports, kept apart from
// the API calls so they can be checked against tables of adapters, families and surfaces.
#include <cstdint>
#include <string>
#include <vector>

#include "keel/render_records.hpp"
#include "../table_layout.hpp"


namespace keel::rules {

constexpr uint32_t NoChoice = 0xFFFFFFFFu;

struct AdapterInfo {
    std::string name;
    uint32_t deviceType = 0;  // VkPhysicalDeviceType
};

// The adapter named by preferredName, else the best by kind (discrete, integrated, virtual,
// CPU); ties keep the earlier one, and an adapter of kind "other" is taken only by name.
uint32_t chooseAdapter(const std::vector<AdapterInfo>& adapters, const std::string& preferredName);

struct QueueFamilyInfo {
    uint32_t flags = 0;  // VkQueueFlags
    uint32_t queueCount = 0;
};

// Graphics, compute and copy families in that order (flags 7, 6 and 4), each chosen with the
// fewest extra capabilities so that dedicated families serve dedicated work.
void chooseQueueFamilies(const std::vector<QueueFamilyInfo>& families, uint32_t out[3]);

// The next hardware queue for a new virtual queue: fewest attached, lowest index on ties.
uint32_t chooseHardwareQueue(const std::vector<uint32_t>& attachedCounts);

// Swap-chain image count: the request clamped to the surface limits, where a maximum below the
// minimum (0 means unlimited) counts as the minimum.
uint32_t clampImageCount(uint32_t requested, uint32_t minImageCount, uint32_t maxImageCount);

// A sample position in sixteenths of a pixel (-8..7) mapped into the device's coordinate range.
float sampleLocationCoordinate(int8_t sixteenths, float rangeMin, float rangeMax);

// Timestamp ticks to nanoseconds with the period truncated to 1/65536 ns.
uint64_t ticksToNanoseconds(uint64_t ticks, float periodNanoseconds);

// Levels or layers a view gets: no more than remain after its first one.
uint32_t viewCount(uint32_t textureCount, uint32_t first, uint32_t requested);

// Records of ray generation, miss, hit and callable programs in that order, each record the
// handle size rounded to the handle alignment and then to the base alignment; the table's size
// is rounded up to 256 bytes. Empty groups get zeros.
RenderShaderBindingTableLayout shaderBindingTableLayout(uint32_t handleSize, uint32_t handleAlignment,
                                                        uint32_t baseAlignment, uint32_t rayGenCount,
                                                        uint32_t missCount, uint32_t hitGroupCount,
                                                        uint32_t callableCount);

// True when every required extension is among the available ones; otherwise prints
// "Missing required extension: %s." for each missing name and then
// "Unable to create <what>. Required extensions are missing." to standard error.
bool requiredExtensionsPresent(const std::vector<std::string>& required, const std::vector<std::string>& available,
                               const char* what);

// Round up to a multiple of 256 (acceleration-structure sizes and binding tables).
inline uint64_t roundUp256(uint64_t size) { return roundUp(size, 256); }

} // namespace keel::rules
