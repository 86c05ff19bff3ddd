// A process killed in the middle of writing the data store loses nothing it had written.
#include <gtest/gtest.h>

#include <random>

#include "testsupport/child_process.hpp"
#include "temp_data_folder.hpp"
#include "vessik/data_store.hpp"

namespace vessik {
namespace {

class DataStoreCrashTest : public testing_support::TempDataFolder {};

TEST_F(DataStoreCrashTest, KilledWriterLosesNothingWrittenBefore) {
    std::mt19937 random(7);
    for (int round = 0; round < 6; round++) {
        long last = testsupport::run_and_kill(VESSIK_DATA_STORE_CRASH_HELPER, {data_.string()},
                                                  int(1 + random() % 20), std::chrono::microseconds(random() % 3000));
        ASSERT_GE(last, 0) << "helper did not start";
        data_store_reset_for_tests();
        nlohmann::json doc;
        ASSERT_TRUE(read_json_object_file(data_ / "players.json", doc)) << "round " << round;
        ASSERT_TRUE(doc.contains("counter"));
        EXPECT_GE(doc["counter"].get<long>(), last) << "round " << round;
        EXPECT_EQ(doc["payload"].get<std::string>().size(), 256u * 1024);
    }
}

} // namespace
} // namespace vessik
