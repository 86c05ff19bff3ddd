#include "ozarur/platform/file_read.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace ozarur::platform {
namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ozarur_file_read_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Whatever stands in place of the file, the read ends at once with a reason; only a regular
// file within the bound is read.
TEST_F(FileReadTest, OnlyARegularFileWithinTheBoundIsRead) {
    std::ofstream(dir_ / "file", std::ios::binary) << "12345678";
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero");
    fs::create_symlink(dir_ / "loop", dir_ / "loop");
    fs::create_symlink(dir_ / "file", dir_ / "link");

    struct Case {
        const char* name;
        std::size_t bound;
        std::error_code error;
        const char* text;
    };
    const Case cases[] = {
        {"file", 8, {}, "12345678"},
        {"link", 100, {}, "12345678"},
        {"file", 7, std::make_error_code(std::errc::file_too_large), ""},
        {"missing", 8, std::make_error_code(std::errc::no_such_file_or_directory), ""},
        {"folder", 8, std::make_error_code(std::errc::is_a_directory), ""},
        {"fifo", 8, make_error_code(FileReadError::not_regular_file), ""},
        {"zero", 1 << 20, make_error_code(FileReadError::not_regular_file), ""},
        {"loop", 8, std::make_error_code(std::errc::too_many_symbolic_link_levels), ""},
    };
    for (const Case& c : cases) {
        FileText text = read_regular_text(dir_ / c.name, c.bound);
        EXPECT_EQ(text.error, c.error) << c.name << ": " << text.error.message();
        EXPECT_EQ(text.text, c.text) << c.name;
        FileBytes bytes = read_regular_file(dir_ / c.name, c.bound);
        EXPECT_EQ(bytes.error, c.error) << c.name;
        EXPECT_EQ(bytes.bytes.size(), std::string(c.text).size()) << c.name;
    }
    EXPECT_EQ(make_error_code(FileReadError::not_regular_file).message(), "Not a regular file");

    // Only the start of a longer file, and a shorter file whole.
    FileBytes start = read_regular_file_start(dir_ / "file", 3);
    EXPECT_EQ(std::string(start.bytes.begin(), start.bytes.end()), "123");
    EXPECT_EQ(read_regular_file_start(dir_ / "file", 100).bytes.size(), 8u);
    EXPECT_EQ(read_regular_file_start(dir_ / "zero", 3).error, make_error_code(FileReadError::not_regular_file));
}

// A file whose reported size says nothing of its contents (the kernel's own files report 0) is
// still read, and still stops at the bound.
TEST_F(FileReadTest, TheBoundHoldsWhenTheSizeIsNotKnown) {
    FileText status = read_regular_text("/proc/self/status", 1 << 20);
    ASSERT_FALSE(status.error) << status.error.message();
    EXPECT_NE(status.text.find("Name:"), std::string::npos);
    EXPECT_EQ(read_regular_text("/proc/self/status", 16).error, std::errc::file_too_large);
    EXPECT_EQ(read_regular_file_start("/proc/self/status", 5).bytes.size(), 5u);

    std::uintmax_t size = 0;
    EXPECT_EQ(regular_file_size("/proc/self/status", size), std::error_code{});
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(regular_file_size(dir_, size), std::errc::is_a_directory);
}

} // namespace
} // namespace ozarur::platform
