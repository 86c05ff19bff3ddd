#include "vessik/content/ps1_disc.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace vessik::corvane_ps1 {
namespace {

// A small ISO 9660 image in 2048-byte sectors, directories laid out by hand so tests can also
// build the damaged ones (loops, zero-length records, deep nesting).
class Iso {
public:
    struct Record {
        std::string name;
        uint32_t extent;
        uint32_t size;
        bool directory;
    };

    Iso() { sectors_.resize(18 * 2048, 0); }

    uint32_t add_file(const std::vector<uint8_t>& bytes) {
        const uint32_t lba = next();
        sectors_.resize(sectors_.size() + (bytes.size() + 2047) / 2048 * 2048, 0);
        std::memcpy(&sectors_[std::size_t(lba) * 2048], bytes.data(), bytes.size());
        return lba;
    }
    // A directory of the given records (after "." and ".."); `size` covers `sectors` sectors.
    uint32_t add_directory(const std::vector<Record>& records, uint32_t sectors = 1) {
        std::vector<uint8_t> data(std::size_t(sectors) * 2048, 0);
        std::size_t pos = 0;
        const uint32_t lba = next();
        std::vector<Record> all = {{std::string(1, '\0'), lba, sectors * 2048, true}, {std::string(1, '\1'), lba, sectors * 2048, true}};
        all.insert(all.end(), records.begin(), records.end());
        for (const Record& r : all) {
            const std::size_t length = (33 + r.name.size() + 1) & ~std::size_t(1);
            if (pos % 2048 + length > 2048) pos = (pos / 2048 + 1) * 2048;
            uint8_t* p = &data[pos];
            p[0] = uint8_t(length);
            put_both(p + 2, r.extent);
            put_both(p + 10, r.size);
            p[25] = r.directory ? 2 : 0;
            p[32] = uint8_t(r.name.size());
            std::memcpy(p + 33, r.name.data(), r.name.size());
            pos += length;
        }
        return add_file(data);
    }
    void set_root(uint32_t extent, uint32_t size) {
        uint8_t* d = &sectors_[16 * 2048];
        d[0] = 1;
        std::memcpy(d + 1, "CD001", 5);
        d[6] = 1;
        d[156] = 34;
        put_both(d + 158, extent);
        put_both(d + 166, size);
        d[181] = 2;
        d[188] = 1;
    }
    uint32_t next() const { return uint32_t(sectors_.size() / 2048); }
    std::vector<uint8_t>& bytes() { return sectors_; }

private:
    static void put_both(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            p[i] = uint8_t(v >> (8 * i));
            p[7 - i] = uint8_t(v >> (8 * i));
        }
    }
    std::vector<uint8_t> sectors_;
};

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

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

// The 2048-byte sectors as stored in each layout.
std::vector<uint8_t> wrap(const std::vector<uint8_t>& iso, uint32_t sector_size, uint32_t data_offset) {
    std::vector<uint8_t> out;
    for (std::size_t s = 0; s < iso.size() / 2048; ++s) {
        std::vector<uint8_t> sector(sector_size, 0);
        if (sector_size == 2352 && data_offset != 0) {
            std::memset(&sector[1], 0xff, 10);
            sector[15] = data_offset == 16 ? 1 : 2;
        }
        std::memcpy(&sector[data_offset], &iso[s * 2048], 2048);
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

class DiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vessik_disc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path save(const std::string& name, const std::vector<uint8_t>& bytes) {
        auto path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path dir_;
};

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
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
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
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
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
