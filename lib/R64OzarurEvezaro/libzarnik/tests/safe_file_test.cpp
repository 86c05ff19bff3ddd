#include "zarnik/safe_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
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
    void write_and_finalize(const std::string& text, bool expect = true) {
        {
            auto out = open_output_file_with_backup(path);
            ASSERT_TRUE(out.is_open());
            out << text;
        }
        EXPECT_EQ(finalize_output_file_with_backup(path), expect);
    }

    fs::path dir, path;
};

TEST_F(SafeFileTest, FirstWriteMakesNoBackupAndRemovesTheTemporaryTwin) {
    write_and_finalize("one");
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
}

TEST_F(SafeFileTest, MissingTemporaryTwinFailsAndKeepsTheFile) {
    write_and_finalize("one");
    EXPECT_FALSE(finalize_output_file_with_backup(path));
    EXPECT_EQ(read(path), "one");
    EXPECT_EQ(read(backup_twin(path)), "one");
}

TEST_F(SafeFileTest, ReadersFallBackToTheBackup) {
    write_and_finalize("12345678");
    write_and_finalize("abcdefgh");
    fs::remove(path);
    {
        auto in = open_input_file_with_backup(path);
        ASSERT_TRUE(in.is_open());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "12345678");
    }
    // A main file of the wrong size (a torn write) is passed over for the backup.
    std::ofstream(path, std::ios::binary) << "abc";
    auto in = open_input_file_with_backup(path, std::ios::binary, 8);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "12345678");
    fs::remove(backup_twin(path));
    fs::remove(path);
    EXPECT_FALSE(open_input_file_with_backup(path).is_open());
}

TEST_F(SafeFileTest, WriteFileReplacingLeavesNoTemporaryFile) {
    std::string text = "rom bytes";
    ASSERT_TRUE(write_file_replacing(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    EXPECT_EQ(read(path), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(write_file_replacing(dir / "missing" / "x.bin", {}));
}

// A writer killed at any point leaves either the old or the new contents readable, never a torn
// file: the child rewrites the file in a loop until it is killed.
TEST_F(SafeFileTest, KilledWriterNeverLeavesATornFile) {
    const std::string a(64 * 1024, 'a'), b(64 * 1024, 'b');
    write_and_finalize(a);
    for (int round = 0; round < 5; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; i++) {
                {
                    auto out = open_output_file_with_backup(path);
                    out << (i % 2 ? a : b);
                }
                finalize_output_file_with_backup(path);
            }
        }
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        auto in = open_input_file_with_backup(path, std::ios::binary, a.size());
        std::string got(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(got == a || got == b) << "round " << round << " size " << got.size();
    }
}

} // namespace
} // namespace zarnik
