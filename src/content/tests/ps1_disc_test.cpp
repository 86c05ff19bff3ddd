#include "vessik/content/ps1_disc.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"
#include "disc_fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace vessik::corvane_ps1 {
namespace {

using content::testing::bytes_of;
using content::testing::Iso;
using content::testing::wrap;

// The usual small disc: SYSTEM.CNF;1 in the root, EXE/DRAVEX.EXE;1 (3000 bytes, two sectors), and
// a chunked file.
Iso sample_disc() {
    Iso iso;
    const uint32_t cnf = iso.add_file(bytes_of("BOOT = cdrom:\\EXE\\DRAVEX.EXE;1\n"));
    std::vector<uint8_t> exe(3000);
    for (std::size_t i = 0; i < exe.size(); ++i) exe[i] = uint8_t(i * 7);
    const uint32_t exe_lba = iso.add_file(exe);
    const uint32_t dat = iso.add_file(bytes_of("0123456789ABCDEFGHIJ"));
    const uint32_t siz = iso.add_file({10, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0xee});
    const uint32_t sub = iso.add_directory({{"dravex.exe;1", exe_lba, 3000, false}});
    const uint32_t root = iso.add_directory({{"SYSTEM.CNF;1", cnf, 31, false}, {"EXE", sub, 2048, true},
                                             {"CARS.DAT;1", dat, 20, false}, {"CARS.SIZ;1", siz, 13, false}});
    iso.set_root(root, 2048);
    return iso;
}

using DiscTest = content::testing::ScratchTest;

TEST_F(DiscTest, EveryFormMountsWithTheLayoutThatFits) {
    Iso iso = sample_disc();
    struct Case {
        std::string picked;
        std::string data_name;
        uint32_t sector_size, data_offset;
        std::string sheet;
    };
    const std::vector<Case> cases = {
        {"game.iso", "game.iso", 2048, 0, ""},
        {"game.BIN", "game.BIN", 2352, 24, ""},
        {"game.img", "game.img", 2336, 8, ""},
        {"game.Cue", "track 01.bin", 2352, 16, "REM x\n  file \"track 01.bin\" BINARY\nFILE \"other.bin\" BINARY\n"},
        {"game.ccd", "game.img", 2352, 24, "[CloneCD]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        clear();
        save(c.data_name, c.sector_size == 2048 ? iso.bytes() : wrap(iso.bytes(), c.sector_size, c.data_offset));
        if (!c.sheet.empty()) save(c.picked, bytes_of(c.sheet));
        Disc disc;
        std::string error;
        ASSERT_TRUE(disc.open(dir_ / c.picked, error)) << error;
        EXPECT_EQ(disc.path, dir_ / c.data_name);
        EXPECT_EQ(disc.sector_size, c.sector_size);
        EXPECT_EQ(disc.data_offset, c.data_offset);
        std::vector<uint8_t> out;
        ASSERT_TRUE(disc.read("exe/dravex.exe", out));
        ASSERT_EQ(out.size(), 3000u);
        EXPECT_EQ(out[2999], uint8_t(2999 * 7));
        ASSERT_TRUE(disc.read("SYSTEM.CNF", out));
        EXPECT_EQ(std::string(out.begin(), out.end()), "BOOT = cdrom:\\EXE\\DRAVEX.EXE;1\n");
        EXPECT_FALSE(disc.read("/EXE/DRAVEX.EXE", out));
        EXPECT_FALSE(disc.read("EXE\\DRAVEX.EXE", out));
        std::vector<std::vector<uint8_t>> chunks;
        ASSERT_TRUE(read_chunked_file(disc, "CARS", chunks));
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(std::string(chunks[2].begin(), chunks[2].end()), "ABCDE");
    }
}

TEST_F(DiscTest, ChdDiscsReadTheirDataTrack) {
    Iso iso = sample_disc();
    for (std::string type : {"MODE1_RAW", "MODE2_RAW", "MODE1"}) {
        SCOPED_TRACE(type);
        const uint32_t offset = type == "MODE1_RAW" ? 16 : type == "MODE2_RAW" ? 24 : 0;
        // An audio track first, so the data track starts at stored frame 4.
        chd::testing::ChdSpec spec;
        spec.codec = "cdzl";
        spec.frames = chd::testing::audio_frames(4, 1);
        // A cooked track keeps its 2048 bytes at the start of the frame.
        const std::vector<uint8_t> sectors = offset == 0 ? wrap(iso.bytes(), 2352, 0) : wrap(iso.bytes(), 2352, offset);
        const std::size_t count = iso.bytes().size() / 2048;
        for (std::size_t s = 0; s < count; ++s) {
            std::vector<uint8_t> frame(chd::cd_frame_size, 0);
            std::memcpy(frame.data(), &sectors[s * 2352], 2352);
            spec.frames.insert(spec.frames.end(), frame.begin(), frame.end());
        }
        spec.frames.resize((4 + (count + 3) / 4 * 4) * chd::cd_frame_size, 0);
        spec.metadata = {{"CHT2", "TRACK:1 TYPE:AUDIO FRAMES:4 PREGAP:0 PGTYPE:AUDIO"},
                         {"CHT2", "TRACK:2 TYPE:" + type + " FRAMES:" + std::to_string(count) + " PREGAP:0 PGTYPE:MODE1"}};
        auto path = save("game.Chd", chd::testing::write_chd(spec).bytes);
        Disc disc;
        std::string error;
        ASSERT_TRUE(disc.open(path, error)) << error;
        EXPECT_EQ(disc.first_frame, 4u);
        EXPECT_EQ(disc.data_offset, offset);
        std::vector<uint8_t> out;
        ASSERT_TRUE(disc.read("EXE/DRAVEX.EXE", out));
        EXPECT_EQ(out[1234], uint8_t(1234 * 7));
    }
}

TEST_F(DiscTest, DamagedDiscsFailWithTheirMessage) {
    auto loop_disc = [] {
        Iso iso;
        const uint32_t root = iso.next();
        iso.add_directory({{"SELF", root, 2048, true}, {"A.BIN;1", 0, 10, false}});
        iso.set_root(root, 2048);
        return iso.bytes();
    };
    auto nested = [](int levels) {
        Iso iso;
        uint32_t file = iso.add_file(bytes_of("x"));
        uint32_t dir = iso.add_directory({{"F.BIN;1", file, 1, false}});
        for (int i = 1; i < levels; ++i) dir = iso.add_directory({{"D", dir, 2048, true}});
        uint32_t root = iso.add_directory({{"D", dir, 2048, true}});
        iso.set_root(root, 2048);
        return iso.bytes();
    };
    auto directories_only = [] {
        Iso iso;
        uint32_t empty = iso.add_directory({});
        uint32_t root = iso.add_directory({{"EMPTY", empty, 2048, true}});
        iso.set_root(root, 2048);
        return iso.bytes();
    };
    auto huge_file = [] {
        Iso iso;
        uint32_t root = iso.add_directory({{"BIG.BIN;1", 20, 0xfffff000u, false}});
        iso.set_root(root, 2048);
        return iso.bytes();
    };
    auto huge_directory = [] {
        Iso iso;
        uint32_t root = iso.next();
        iso.add_directory({{"A.BIN;1", 0, 1, false}});
        iso.set_root(root, 0xfffff000u);
        return iso.bytes();
    };
    // Every directory points twice at the one below it: 2^8 paths to the bottom without a loop.
    auto fan_out = [] {
        Iso iso;
        uint32_t file = iso.add_file(bytes_of("x"));
        uint32_t dir = iso.add_directory({{"F.BIN;1", file, 1, false}});
        for (int i = 0; i < 8; ++i) dir = iso.add_directory({{"A", dir, 2048, true}, {"B", dir, 2048, true},
                                                             {"C", dir, 2048, true}, {"D", dir, 2048, true}});
        iso.set_root(dir, 2048);
        return iso.bytes();
    };
    struct Case {
        const char* name;
        std::string picked;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::string message;
    };
    const std::string fs_error = "the disc's file system couldn't be read";
    const std::vector<Case> cases = {
        {"loop", "a.iso", {{"a.iso", loop_disc()}}, fs_error},
        {"9 levels", "a.iso", {{"a.iso", nested(9)}}, fs_error},
        {"directories only", "a.iso", {{"a.iso", directories_only()}}, fs_error},
        {"directory longer than the image", "a.iso", {{"a.iso", huge_directory()}}, fs_error},
        {"fan-out past the read budget", "a.iso", {{"a.iso", fan_out()}}, fs_error},
        {"no descriptor", "a.iso", {{"a.iso", std::vector<uint8_t>(40000, 0)}}, "not a CD data track"},
        {"missing data file", "a.cue", {{"a.cue", bytes_of("FILE \"gone.bin\" BINARY\n")}}, "not a CD data track"},
        {"cue without quotes", "a.cue", {{"a.cue", bytes_of("FILE gone.bin BINARY\nTRACK 01 MODE1/2352\n")}},
         "the .cue names no data track"},
        {"ccd alone", "a.ccd", {{"a.ccd", bytes_of("[CloneCD]")}, {"A.img", nested(1)}}, "no .img next to the .ccd"},
        {"corrupt chd", "a.chd", {{"a.chd", bytes_of("MComprHD")}}, "the .chd couldn't be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        for (const auto& [name, bytes] : c.files) save(name, bytes);
        Disc disc;
        std::string error;
        EXPECT_FALSE(disc.open(dir_ / c.picked, error));
        EXPECT_EQ(error, c.message);
    }

    // Eight levels are read; a file longer than the image is listed but never read.
    save("8.iso", nested(8));
    Disc disc;
    std::string error;
    ASSERT_TRUE(disc.open(dir_ / "8.iso", error)) << error;
    EXPECT_EQ(disc.entries.begin()->first, "D/D/D/D/D/D/D/D/F.BIN");
    save("big.iso", huge_file());
    ASSERT_TRUE(disc.open(dir_ / "big.iso", error)) << error;
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(disc.read("BIG.BIN", out));
}

TEST_F(DiscTest, ChunkSizesMustStayInsideTheData) {
    for (auto [sizes, ok] : std::vector<std::pair<std::vector<uint8_t>, bool>>{
             {{20, 0, 0, 0}, true}, {{0xff, 0xff, 0xff, 0xff}, false}, {{15, 0, 0, 0, 6, 0, 0, 0}, false}}) {
        Iso iso;
        const uint32_t dat = iso.add_file(bytes_of("0123456789ABCDEFGHIJ"));
        const uint32_t siz = iso.add_file(sizes);
        const uint32_t root = iso.add_directory({{"X.DAT;1", dat, 20, false}, {"X.SIZ;1", siz, uint32_t(sizes.size()), false}});
        iso.set_root(root, 2048);
        Disc disc;
        std::string error;
        ASSERT_TRUE(disc.open(save("x.iso", iso.bytes()), error)) << error;
        std::vector<std::vector<uint8_t>> chunks;
        EXPECT_EQ(read_chunked_file(disc, "X", chunks), ok);
    }
}

TEST_F(DiscTest, SpecialFilesInPlaceOfAnImageAreRefused) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.iso").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.cue").c_str(), 0600), 0);
    std::filesystem::create_directories(dir_ / "folder.bin");
    for (std::string name : {"pipe.iso", "pipe.cue", "folder.bin"}) {
        Disc disc;
        std::string error;
        EXPECT_FALSE(disc.open(dir_ / name, error)) << name;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace vessik::corvane_ps1
