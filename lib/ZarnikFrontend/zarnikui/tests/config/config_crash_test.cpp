// A process killed while it saves a configuration leaves a file that loads with the last value
// it finished saving (or the one it was saving), never the defaults.
#include <gtest/gtest.h>

#include <random>

#include "config_fixture.hpp"
#include "testsupport/child_process.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::config {
namespace {

class ConfigCrashTest : public ConfigFolderTest {};

TEST_F(ConfigCrashTest, KilledSaverLeavesAReadableFile) {
    std::mt19937 random(41);
    for (int round = 0; round < 8; round++) {
        long last = testsupport::run_and_kill(ZARNIKUI_CONFIG_CRASH_HELPER, {folder.string()}, int(1 + random() % 20),
                                              std::chrono::microseconds(random() % 3000));
        ASSERT_GT(last, 0);
        Config config("Crash", "crash", false);
        config.add_number_option("counter", "", "", 0, 1e9, 1, 0, false, 0, false);
        config.add_string_option("padding", "", "", "", false);
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(parse_config_storage(config, {}));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "round " << round;
        double counter = std::get<double>(config.get_option_value("counter"));
        EXPECT_GE(counter, double(last)) << "round " << round;
        EXPECT_LE(counter, double(last + 1)) << "round " << round;
        EXPECT_EQ(std::get<std::string>(config.get_option_value("padding")).size(), 3000u);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
}

} // namespace
} // namespace zarnik::config
