// A process killed in the middle of writing the data store loses nothing it had written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "testsupport/child_process.hpp"
#include "temp_data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/data_store_writer.hpp"

namespace vessik {
namespace {

namespace fs = std::filesystem;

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

DataWriteStep g_kill_at;
void kill_at_step(DataWriteStep step) {
    if (step == g_kill_at) ::raise(SIGKILL);
}

// The writer killed right after each step of its replace, from each state the files can be in
// (a damaged document whose backup the loader fell back to among them): the loader then finds the
// old or the new value, and says nothing, since a readable copy always stood under a name it tries.
TEST_F(DataStoreCrashTest, AWriterKilledAfterAnyStepLeavesTheOldOrNewValue) {
    struct Start {
        const char* name;
        const char* file;    // null: missing
        const char* backup;  // null: missing
    };
    const Start starts[] = {
        {"document and backup", R"({"counter": 1})", R"({"counter": 0})"},
        {"document alone", R"({"counter": 1})", nullptr},
        {"damaged document, backup", "{ garbage", R"({"counter": 1})"},
        {"missing document, backup", nullptr, R"({"counter": 1})"},
    };
    fs::path path = data_store_path(data_store_players);
    fs::path backup = path.string() + ".bak";
    for (const Start& start : starts) {
        for (DataWriteStep step :
             {DataWriteStep::temporary_written, DataWriteStep::file_moved_to_backup, DataWriteStep::file_in_place}) {
            SCOPED_TRACE(std::string(start.name) + ", killed after step " + std::to_string(int(step)));
            data_store_reset_for_tests();  // no writer thread while the child is made
            fs::remove_all(data_);
            if (start.file) testing_support::write_text(path, start.file);
            if (start.backup) testing_support::write_text(backup, start.backup);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_kill_at = step;
                set_data_write_step_hook(kill_at_step);
                data_store_set(data_store_players, "counter", "2");
                data_store_flush();
                std::_Exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            data_store_reset_for_tests();
            testing::internal::CaptureStdout();
            std::string value = data_store_get(data_store_players, "counter");
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_TRUE(value == "1" || value == "2") << value;
        }
    }
}

} // namespace
} // namespace vessik
