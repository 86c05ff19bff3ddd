#pragma once
// What the crash test's helper stores: after step n, one profile with slot 7 holding n and the
// purchases 1..n (ids that grow the value, so that a kill often lands mid-write).
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace vessik::collectibles::testing {

inline std::string crash_unlock(unsigned n) {
    char id[32];
    std::snprintf(id, sizeof id, "crash_unlock_%06u", n);
    return id;
}

inline nlohmann::json crash_collectibles(unsigned n) {
    nlohmann::json unlocks = nlohmann::json::array();
    for (unsigned i = 1; i <= n; i++) unlocks.push_back(crash_unlock(i));
    nlohmann::json pellix = {n & 0xFFFF, 0, 0, 0, 0, 0};
    nlohmann::json profile = {{"name", "ANN"},
                              {"key", "414e4e"},
                              {"corvane", {0, 0, 0, 0, 0, 0, 0}},
                              {"pellix", pellix},
                              {"stuntpellix", {0, 0, 0, 0}},
                              {"corvane_ps1", {0}},
                              {"vessik_extra", nlohmann::json(std::vector<int>(12, 0))},
                              {"unlocks", unlocks}};
    return {{"version", 1}, {"profiles", {profile}}};
}

} // namespace vessik::collectibles::testing
