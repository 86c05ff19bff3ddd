#pragma once
// The ghosts the crash test's helper saves: number i is a run whose time is i, large enough
// (about 1 MB) that a kill often lands in the middle of its write.
#include <cstring>
#include <filesystem>
#include <string>

#include "vessik/progress/ghost.hpp"

namespace vessik::ghost::testing {

inline Ghost crash_ghost(uint32_t i) {
    Ghost g;
    g.header.track = 3;
    g.header.laps = 3;
    std::memcpy(g.header.name, "JO", 2);
    g.header.time = float(i);
    uint32_t ticks = 3000 + i % 7;
    g.header.tick_count = ticks;
    g.ticks.resize(ticks);
    g.patch_starts.push_back(0);
    for (uint32_t t = 0; t < ticks; t++) {
        g.ticks[t].clock_a = float(t + i);
        for (uint32_t k = 0; k < 8; k++) g.patches.push_back(Patch{uint16_t(k + t % 500), 0, i * 7919 + t});
        g.patch_starts.push_back(uint32_t(g.patches.size()));
    }
    g.start_state.assign(state_words, i);
    return g;
}

inline std::filesystem::path crash_ghost_path(const std::filesystem::path& folder, uint32_t i) {
    return folder / ("track03_forward_3lap_JO_" + std::to_string(i % 5 + 1) + ".ghost");
}

} // namespace vessik::ghost::testing
