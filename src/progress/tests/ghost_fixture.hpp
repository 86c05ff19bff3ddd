#pragma once
// A small hand-built ghost (the one the golden ".ghost" file holds) and a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/scratch_folder.hpp"
#include "vessik/progress/ghost.hpp"

namespace vessik::ghost::testing {

inline Ghost golden_ghost() {
    Ghost g;
    Header& h = g.header;
    h.track = 3;
    h.backward = 1;
    h.laps = 3;
    h.car = 5;
    for (int k = 0; k < 9; k++) h.car_setup[k] = uint8_t(k + 1);
    std::memcpy(h.name, "JO", 2);
    h.time = 61.5f;
    h.tick_count = 2;
    g.start_clock_a = 1.25f;
    g.start_clock_b = 2.5f;
    TickRecord first;
    first.controls[0] = 0.5f;
    first.controls[1] = -1.0f;
    first.controls[3] = 0.25f;
    first.wing_flags = 3;
    first.wing_values[0] = 0.75f;
    first.wing_values[1] = -0.5f;
    first.clock_a = 1.25f;
    first.clock_b = 2.5f;
    TickRecord second;
    second.controls[0] = 1.0f;
    second.control_word = 7;
    second.clock_a = 1.5f;
    second.clock_b = 2.75f;
    g.ticks = {first, second};
    g.patch_starts = {0, 2, 3};
    g.patches = {{10, 0, 0x3F800000}, {455, 0, 7}, {200, 0, 0xDEADBEEF}};
    g.start_state = {1, 2, 3};
    g.car_params = {0x11, 0x22};
    g.keyframes = {{9, 10}};
    return g;
}

// A fresh folder under the system's temporary folder, open to every user, removed afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override { ::chmod(root_.c_str(), 0777); }
    testsupport::ScratchFolder folder_{"vessik-ghosts"};
    const std::filesystem::path root_ = folder_.path();
};

} // namespace vessik::ghost::testing
