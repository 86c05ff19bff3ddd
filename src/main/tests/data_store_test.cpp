#include "vessik/data_store.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <vector>

#include "temp_data_folder.hpp"
#include "vessik/data_store_writer.hpp"

namespace vessik {
namespace {

using testing_support::read_json;
using testing_support::read_text;
using testing_support::write_text;
namespace fs = std::filesystem;

class DataStoreTest : public testing_support::TempDataFolder {};

TEST_F(DataStoreTest, FirstSetCreatesDocumentWithVersion) {
    EXPECT_EQ(data_store_get(data_store_players, "bindings"), "");
    ASSERT_TRUE(data_store_set(data_store_players, "bindings", R"({"a": [1, 2]})"));
    EXPECT_EQ(data_store_get(data_store_players, "bindings"), R"({"a":[1,2]})");
    ASSERT_TRUE(data_store_flush());
    fs::path path = data_ / "players.json";
    EXPECT_EQ(read_text(path), "{\n  \"bindings\": {\n    \"a\": [\n      1,\n      2\n    ]\n  },\n  \"version\": 1\n}\n");
    EXPECT_EQ(data_store_path(data_store_game), data_ / "saves" / "vessik.n64.us.json");
}

TEST_F(DataStoreTest, ValuesTravelAsJsonText) {
    EXPECT_FALSE(data_store_set(data_store_game, "cars", R"({"open": 1)"));
    EXPECT_FALSE(data_store_set(data_store_game, "cars", "// comment\n1"));
    EXPECT_FALSE(data_store_set(data_store_game, std::string("bad\xFF", 4), "1"));
    EXPECT_FALSE(data_store_set(2, "cars", "1"));
    EXPECT_EQ(data_store_get(data_store_game, "cars"), "");
    ASSERT_TRUE(data_store_set(data_store_game, "paint", R"("say \"hi\" ü")"));
    EXPECT_EQ(data_store_get(data_store_game, "paint"), "\"say \\\"hi\\\" ü\"");
    ASSERT_TRUE(data_store_flush());
    EXPECT_NE(read_text(data_store_path(data_store_game)).find("ü"), std::string::npos);
}

// Nesting deep enough to overflow the stack while parsing or saving is refused as unreadable.
TEST_F(DataStoreTest, DeeplyNestedTextIsRefused) {
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(data_store_set(data_store_game, "cars", deep));
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(data_store_set(data_store_game, "cars", fine));
    EXPECT_TRUE(data_store_set(data_store_game, "text", R"("[[[[ \" {{{{")"));
    nlohmann::json out;
    EXPECT_FALSE(parse_json_object("{\"a\":" + deep + "}", out));
    EXPECT_TRUE(parse_json_object("{\"a\":" + fine + "}", out));
}

TEST_F(DataStoreTest, BrokenDocumentFallsBackToBackupSilently) {
    fs::path path = data_store_path(data_store_game);
    write_text(path, "[1, 2]");
    write_text(fs::path(path.string() + ".bak"), R"({"cars": 5})");
    testing::internal::CaptureStdout();
    EXPECT_EQ(data_store_get(data_store_game, "cars"), "5");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_text(path), "[1, 2]");
}

TEST_F(DataStoreTest, BrokenDocumentWithoutBackupIsSetAside) {
    fs::path path = data_store_path(data_store_game);
    write_text(path, "{ broken");
    testing::internal::CaptureStdout();
    EXPECT_EQ(data_store_get(data_store_game, "cars"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Data] Couldn't read " + path.string() + "\n");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(read_text(fs::path(path.string() + ".corrupt")), "{ broken");
}

TEST_F(DataStoreTest, WriteKeepsPreviousVersionAsBackup) {
    fs::path path = data_store_path(data_store_players);
    write_text(path, R"({"setup": 1})");
    write_text(fs::path(path.string() + ".bak"), R"({"setup": 0})");
    ASSERT_TRUE(data_store_set(data_store_players, "setup", "2"));
    ASSERT_TRUE(data_store_flush());
    EXPECT_EQ(read_json(path)["setup"], 2);
    EXPECT_EQ(read_text(fs::path(path.string() + ".bak")), R"({"setup": 1})");
    EXPECT_FALSE(fs::exists(fs::path(path.string() + ".tmp")));
}

// Counts, through inotify, the files moved into place in some folders: one per write of a
// document, whose new text is renamed over it.
class ReplacementCounter {
public:
    ReplacementCounter() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~ReplacementCounter() {
        if (fd_ >= 0) close(fd_);
    }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    bool watch(const fs::path& folder) { return fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO) >= 0; }
    // The replacements of each name since the last call (renames queue their events at once).
    std::map<std::string, int> take() {
        std::map<std::string, int> counts;
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) counts[event->name]++;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

private:
    int fd_;
};

TEST_F(DataStoreTest, ManySetsCoalesceAndEndWithTheLastValue) {
    fs::path game_path = data_store_path(data_store_game), players_path = data_store_path(data_store_players);
    fs::create_directories(game_path.parent_path());
    ReplacementCounter replacements;
    ASSERT_TRUE(replacements.watch(game_path.parent_path()));
    ASSERT_TRUE(replacements.watch(players_path.parent_path()));
    constexpr int sets_per_thread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < sets_per_thread; i++) {
                data_store_set(t % 2, "k" + std::to_string(t), std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(data_store_flush());
    nlohmann::json game = read_json(game_path);
    nlohmann::json players = read_json(players_path);
    EXPECT_EQ(game["k0"], 199);
    EXPECT_EQ(game["k2"], 199);
    EXPECT_EQ(players["k1"], 199);
    EXPECT_EQ(players["k3"], 199);
    // Each document was set 400 times, far faster than files are written: a write takes the
    // newest text, so most sets are never written on their own (a writer that wrote every set
    // would move 400 files into place).
    std::map<std::string, int> writes = replacements.take();
    for (const fs::path& path : {game_path, players_path}) {
        int n = writes[path.filename().string()];
        EXPECT_GE(n, 1) << path;
        EXPECT_LE(n, sets_per_thread) << path;
    }
}

// A failed write is reported, stays pending and is written on the next cycle; the file that
// was there is untouched meanwhile.
TEST_F(DataStoreTest, FailedWriteIsReportedAndRetried) {
    fs::path path = data_store_path(data_store_players);
    write_text(path, R"({"setup": 1})");
    fs::path tmp = path.string() + ".tmp";
    fs::create_directories(tmp);  // the temporary file cannot be created
    testing::internal::CaptureStdout();
    ASSERT_TRUE(data_store_set(data_store_players, "setup", "2"));
    EXPECT_FALSE(data_store_flush());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Data] Couldn't write " + tmp.string() + "\n");
    EXPECT_EQ(read_json(path)["setup"], 1);
    fs::remove(tmp);
    ASSERT_TRUE(data_store_set(data_store_game, "cars", "1"));
    EXPECT_TRUE(data_store_flush());
    EXPECT_EQ(read_json(path)["setup"], 2);
}

TEST_F(DataStoreTest, FailedReplaceNamesThePathAndKeepsTheText) {
    fs::path path = data_store_path(data_store_players);
    EXPECT_EQ(data_store_get(data_store_players, "setup"), "");  // loaded before the folders appear
    fs::create_directories(path / "x");                       // a folder stands under the name
    fs::create_directories(fs::path(path.string() + ".bak") / "y");  // and cannot become the backup
    testing::internal::CaptureStdout();
    ASSERT_TRUE(data_store_set(data_store_players, "setup", "3"));
    EXPECT_FALSE(data_store_flush());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("[Data] Couldn't replace " + path.string() + ": ", 0), 0u) << out;
    EXPECT_EQ(read_json(fs::path(path.string() + ".tmp"))["setup"], 3);
    fs::remove_all(path);
    fs::remove_all(fs::path(path.string() + ".bak"));
}

TEST_F(DataStoreTest, StoppingTheWriterWritesWhatIsPending) {
    DataStoreWriter writer;
    fs::path a = data_ / "a.json";
    fs::path b = data_ / "b.json";
    writer.queue(b, "2\n");
    writer.queue(a, "1\n");
    writer.stop();
    EXPECT_EQ(read_text(a), "1\n");
    EXPECT_EQ(read_text(b), "2\n");
}

} // namespace
} // namespace vessik
