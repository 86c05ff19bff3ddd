#include "zarnik/safe_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <optional>
#include <string>

namespace zarnik {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_safe_file_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "slot.bin";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string text_of(const FixedFileRead& file) { return {file.bytes.begin(), file.bytes.end()}; }
    bool write_and_finalize(const std::string& text, const BackupCheck& check = {}) {
        {
            auto out = open_output_file_with_backup(path);
            EXPECT_TRUE(out.is_open());
            out << text;
        }
        return finalize_output_file_with_backup(path, check);
    }

    fs::path dir, path;
};

TEST_F(SafeFileTest, FirstWriteMakesNoBackupAndRemovesTheTemporaryTwin) {
    ASSERT_TRUE(write_and_finalize("one"));
    EXPECT_EQ(read(path), "one");
    EXPECT_FALSE(fs::exists(backup_twin(path)));
    EXPECT_FALSE(fs::exists(temporary_twin(path)));
    EXPECT_EQ(temporary_twin(path).filename(), "slot.bin.temp");
    EXPECT_EQ(backup_twin(path).filename(), "slot.bin.bak");
}

TEST_F(SafeFileTest, BackupHoldsThePreviousContents) {
    write_and_finalize("one");
    write_and_finalize("two");
    write_and_finalize("three");
    EXPECT_EQ(read(path), "three");
    EXPECT_EQ(read(backup_twin(path)), "two");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
}

TEST_F(SafeFileTest, MissingTemporaryTwinFailsAndKeepsTheFile) {
    write_and_finalize("one");
    EXPECT_FALSE(finalize_output_file_with_backup(path));
    EXPECT_EQ(read(path), "one");
    EXPECT_EQ(read(backup_twin(path)), "one");
}

// A damaged file (short or long) never becomes the backup: the good backup stays while the new
// contents take the file's place.
TEST_F(SafeFileTest, ADamagedFileNeverReplacesAGoodBackup) {
    for (const char* damaged : {"abc", "abcdefghijk"}) {
        put(path, damaged);
        put(backup_twin(path), "12345678");
        ASSERT_TRUE(write_and_finalize("ABCDEFGH", backup_of_size(8)));
        EXPECT_EQ(read(path), "ABCDEFGH");
        EXPECT_EQ(read(backup_twin(path)), "12345678") << damaged;
    }
}

// What a fixed-size reader takes, for each state of the file and its backup. A file that is
// neither whole nor missing is kept aside as "<name>.corrupt" when no whole backup stands in.
TEST_F(SafeFileTest, FixedSizeReadsTakeTheWholeCopy) {
    struct Case {
        const char* name;
        std::optional<std::string> file, backup;  // none: missing; "<folder>", "<fifo>": that object
        FixedFileSource source;
        std::string bytes;
        std::optional<std::string> kept;  // what "<name>.corrupt" holds afterwards
    };
    const std::string good = "12345678", old = "abcdefgh";
    const std::string z(8, '\0');
    const Case cases[] = {
        {"whole file", good, old, FixedFileSource::file, good, {}},
        {"short file, whole backup", "1234", old, FixedFileSource::backup, old, {}},
        {"long file, whole backup", good + "9", old, FixedFileSource::backup, old, {}},
        {"missing file, whole backup", {}, old, FixedFileSource::backup, old, {}},
        {"short file, short backup", "1234", "ab", FixedFileSource::damaged, std::string("1234") + z.substr(4), "1234"},
        {"long file, no backup", good + "9", {}, FixedFileSource::damaged, good, good + "9"},
        {"no file, short backup", {}, "ab", FixedFileSource::damaged, std::string("ab") + z.substr(2), {}},
        {"folder in place, whole backup", "<folder>", old, FixedFileSource::backup, old, {}},
        {"FIFO in place, no backup", "<fifo>", {}, FixedFileSource::none, z, {}},
        {"nothing", {}, {}, FixedFileSource::none, z, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (auto [text, at] : {std::pair{c.file, path}, std::pair{c.backup, backup_twin(path)}}) {
            if (!text) continue;
            if (*text == "<folder>") fs::create_directories(at / "x");
            else if (*text == "<fifo>") ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
            else put(at, *text);
        }
        FixedFileRead got = read_fixed_size_file(path, 8, "test file");
        EXPECT_EQ(got.source, c.source);
        EXPECT_EQ(text_of(got), c.bytes);
        if (c.kept) {
            EXPECT_EQ(read(corrupt_twin(path)), *c.kept);
        }
        // Whatever stood in place of the file is out of the way of the next write.
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(fs::symlink_status(path, ec)) || fs::is_regular_file(path));
    }
}

TEST_F(SafeFileTest, WriteFileReplacingLeavesNoTemporaryFile) {
    std::string text = "rom bytes";
    ASSERT_FALSE(write_file_replacing(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    EXPECT_EQ(read(path), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_EQ(write_file_replacing(dir / "missing" / "x.bin", {}), std::errc::no_such_file_or_directory);
}

ReplaceStep g_kill_at;
void kill_at_step(ReplaceStep step) {
    if (step == g_kill_at) ::raise(SIGKILL);
}

// A writer killed right after each step of the replacement, from each starting state, leaves the
// old or the new contents for the reader, and never a partial backup.
TEST_F(SafeFileTest, AWriterKilledBetweenAnyTwoStepsLeavesTheOldOrNewContents) {
    const std::string old_values = "oldvalue", new_values = "NEWVALUE";
    struct Start {
        const char* name;
        std::optional<std::string> file, backup;
    };
    const Start starts[] = {
        {"file only", old_values, {}},
        {"file and backup", old_values, "olderval"},
        {"short file, backup", "old", old_values},
        {"long file, backup", "oldvalue+", old_values},
    };
    for (const Start& start : starts) {
        for (ReplaceStep step : {ReplaceStep::backup_copied, ReplaceStep::backup_in_place, ReplaceStep::file_in_place}) {
            SCOPED_TRACE(std::string(start.name) + ", killed after step " + std::to_string(int(step)));
            fs::remove_all(dir);
            fs::create_directories(dir);
            if (start.file) put(path, *start.file);
            if (start.backup) put(backup_twin(path), *start.backup);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_kill_at = step;
                set_replace_step_hook(kill_at_step);
                write_and_finalize(new_values, backup_of_size(8));
                std::_Exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            FixedFileRead got = read_fixed_size_file(path, 8, "test file");
            EXPECT_TRUE(text_of(got) == old_values || text_of(got) == new_values) << text_of(got);
            EXPECT_NE(got.source, FixedFileSource::damaged);
            std::string backup = read(backup_twin(path));
            EXPECT_TRUE(backup.empty() || backup.size() == 8) << backup;
        }
    }
}

} // namespace
} // namespace zarnik
