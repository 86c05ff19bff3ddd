#include "vessik/race/simulation.hpp"

#include <gtest/gtest.h>

namespace vessik {
namespace {

TEST(SimulationTest, SwitchValues) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"00", false}, {"1", true}, {"yes", true}, {"10", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(sim_switch_on(c.value), c.on) << (c.value ? c.value : "(unset)");
    }
}

TEST(SimulationTest, DataFolderIsIgnoredOutsideSimulationMode) {
    // ctest runs without VESSIK_SIM; the folder must then stay empty whatever VESSIK_DATA_DIR says.
    if (sim_enabled()) GTEST_SKIP() << "VESSIK_SIM is set in this environment";
    setenv("VESSIK_DATA_DIR", "/tmp/somewhere", 1);
    EXPECT_TRUE(sim_data_dir().empty());
}

} // namespace
} // namespace vessik
