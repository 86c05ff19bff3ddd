// A process collecting and buying is killed at random moments: document 0 always reads, and
// its "collectibles" is the value of the last step reported or of the one in flight.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "progress_crash_record.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/child_process.hpp"
#include "vessik/data_store.hpp"

namespace vessik::collectibles {
namespace {

TEST(ProgressCrashTest, CollectiblesSurviveAProcessKilledWhileSaving) {
    testing_support::ScopedDataFolder folder;
    std::mt19937 random(5);
    unsigned first = 1;
    for (int round = 0; round < 10; round++) {
        long last = testsupport::run_and_kill(VESSIK_PROGRESS_SAVE_HELPER, {folder.data().string(), std::to_string(first)},
                                              int(1 + random() % 8), std::chrono::microseconds(random() % 3000));
        ASSERT_GE(last, long(first)) << "the helper saved nothing";
        nlohmann::json document;
        ASSERT_TRUE(read_json_object_file(data_store_path(data_store_game), document)) << "round " << round;
        const nlohmann::json& stored = document["collectibles"];
        ASSERT_TRUE(stored.is_object()) << "round " << round;
        unsigned n = stored["profiles"][0]["pellix"][0].get<unsigned>();
        EXPECT_TRUE(n == unsigned(last) || n == unsigned(last) + 1) << n << " after " << last;
        EXPECT_EQ(stored, testing::crash_collectibles(n)) << "round " << round;
        first = n + 1;
    }
}

} // namespace
} // namespace vessik::collectibles
