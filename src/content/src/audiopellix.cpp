#include "vessik/content/audiopellix.hpp"

#include <atomic>

namespace vessik::audiopellix {

namespace {
std::atomic<bool> g_measure{false};
}

// Nothing of the sequel plays yet, so the block stays as it is.
void mix(float*, std::size_t, uint32_t, float) {}

void enable_level_measure(bool on) { g_measure.store(on); }
PartLevels last_part_levels() { return {}; }

} // namespace vessik::audiopellix
