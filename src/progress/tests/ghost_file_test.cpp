// The ".ghost" file: the byte form against a golden file built apart from the writer, and what
// the readers accept and refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "ghost_fixture.hpp"
#include "ozarur/platform/file_read.hpp"

namespace vessik::ghost {
namespace {

namespace fs = std::filesystem;
using testing::golden_ghost;

std::vector<uint8_t> golden_bytes() {
    auto file = ozarur::platform::read_regular_file(fs::path(VESSIK_GHOST_GOLDEN_DIR) / "golden.ghost", 4096);
    EXPECT_TRUE(file) << file.error.message();
    return file.bytes;
}

void put_u32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

class GhostFileTest : public testing::ScratchFolder {};

TEST_F(GhostFileTest, AHandBuiltRecordIsWrittenAsTheGoldenFileAndReadBackEqual) {
    std::vector<uint8_t> golden = golden_bytes();
    EXPECT_EQ(encode_file(golden_ghost()), golden);
    fs::path path = root_ / "made" / "track03_backward_3lap_JO_1.ghost";
    ASSERT_TRUE(write_file(path, golden_ghost()));
    EXPECT_EQ(ozarur::platform::read_regular_file(path, 4096).bytes, golden);
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    Ghost read;
    ASSERT_TRUE(read_file(path, read));
    EXPECT_TRUE(read == golden_ghost());
    Header header;
    ASSERT_TRUE(read_header(path, header));
    Header golden_header = golden_ghost().header;
    EXPECT_EQ(std::memcmp(&header, &golden_header, sizeof header), 0);
}

TEST_F(GhostFileTest, AKeptEmptyRunRoundTripsAndANeverOpenedRecordIsRefused) {
    Ghost kept;
    Header key;
    key.track = 12;
    start_recording(kept, key, 100);
    ASSERT_TRUE(stop_recording(kept, true, 1.0f));
    EXPECT_EQ(kept.patch_starts, std::vector<uint32_t>{0});
    ASSERT_TRUE(write_file(root_ / "empty.ghost", kept));
    Ghost read;
    ASSERT_TRUE(read_file(root_ / "empty.ghost", read));
    EXPECT_TRUE(read == kept);

    ASSERT_TRUE(write_file(root_ / "never.ghost", Ghost{}));
    Ghost untouched = golden_ghost();
    EXPECT_FALSE(read_file(root_ / "never.ghost", untouched));
    EXPECT_TRUE(untouched == golden_ghost()) << "a refused file leaves the record as it was";
}

TEST(GhostReaderTest, WhatTheFullReaderAcceptsAndRefuses) {
    // Offsets in the golden file: tick_count 52, tick count 64, patch starts 144, start state
    // count 184.
    auto words = [](std::size_t n) {
        Ghost g = golden_ghost();
        g.start_state.assign(n, 1);
        return encode_file(g);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        bool readable;
    };
    const Case cases[] = {
        {"the golden file", [](auto&) {}, true},
        {"bytes after the last keyframe", [](auto& b) { b.insert(b.end(), {1, 2, 3, 4, 5}); }, true},
        {"another magic", [](auto& b) { b[7] = '2'; }, false},
        {"tick_count not the ticks", [](auto& b) { put_u32(b, 52, 3); }, false},
        {"last patch start not the patches", [](auto& b) { put_u32(b, 152, 2); }, false},
        {"falling patch starts", [](auto& b) { put_u32(b, 148, 0); put_u32(b, 144, 1); }, false},
        {"a patch start above the patches", [](auto& b) { put_u32(b, 148, 4); }, false},
        {"67,108,864 ticks declared", [](auto& b) { put_u32(b, 64, 0x4000000); }, false},
        {"a start state count past the end", [](auto& b) { put_u32(b, 184, 0x1000); }, false},
        {"4096 words of start state", [&](auto& b) { b = words(4096); }, true},
        {"4097 words of start state", [&](auto& b) { b = words(4097); }, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = golden_bytes();
        c.change(bytes);
        Ghost read;
        EXPECT_EQ(decode_file(bytes, read), c.readable) << c.what;
        if (c.readable && bytes.size() < 4096) {
            EXPECT_TRUE(read == golden_ghost()) << c.what;
        }
    }
    std::vector<uint8_t> golden = golden_bytes();
    for (std::size_t cut = 0; cut < golden.size(); cut++) {
        Ghost read;
        EXPECT_FALSE(decode_file(std::span(golden).first(cut), read)) << "cut at " << cut;
        Header header;
        EXPECT_EQ(decode_header(std::span(golden).first(cut), header), cut >= file_header_bytes) << "cut at " << cut;
    }
}

TEST(GhostReaderTest, ANameEndsAtItsZeroOrAfterSixteenBytes) {
    Ghost g = golden_ghost();
    std::memcpy(g.header.name, "ABCDEFGHIJKLMNO", 16);
    EXPECT_EQ(encode_file(g)[8 + 30], 0) << "a 15-character name ends with its zero at offset 30";
    EXPECT_EQ(header_name(g.header), "ABCDEFGHIJKLMNO");
    std::memcpy(g.header.name, "ABCDEFGHIJKLMNOP", 16);
    g.header.padding = 'Z';
    EXPECT_EQ(header_name(g.header), "ABCDEFGHIJKLMNOP");
}

TEST_F(GhostFileTest, AFolderFifoOrMissingFileInPlaceOfAGhostIsUnreadable) {
    fs::create_directory(root_ / "folder.ghost");
    ASSERT_EQ(::mkfifo((root_ / "fifo.ghost").c_str(), 0600), 0);
    for (const char* name : {"folder.ghost", "fifo.ghost", "missing.ghost"}) {
        Ghost read;
        Header header;
        std::string why;
        EXPECT_FALSE(read_file(root_ / name, read, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_FALSE(read_header(root_ / name, header)) << name;
    }
}

} // namespace
} // namespace vessik::ghost
