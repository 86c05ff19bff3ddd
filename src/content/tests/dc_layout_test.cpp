#include "dc/sector_map.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"
#include "dc_fixtures.hpp"

#include <gtest/gtest.h>

#include <array>

namespace vessik::rompellix::dc {
namespace {

using content::testing::bytes_of;
using content::testing::wrap;
using testing::DcDisc;

class DcLayoutTest : public content::testing::ScratchTest {
protected:
    DcDisc disc = testing::sample_dc_disc(testing::synthetic_executable(3000));
};

TEST_F(DcLayoutTest, PlainImagesAreFoundByTheirDescriptor) {
    disc.base = 0;
    const std::vector<uint8_t> track = testing::dc_track(disc);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t file_offset;
        uint32_t sector_size, data_offset;
    };
    std::vector<uint8_t> after_junk(3 * 2352, 0x01); // ones everywhere: many false starts
    const std::vector<uint8_t> raw = wrap(track, 2352, 16);
    after_junk.insert(after_junk.end(), raw.begin(), raw.end());
    const std::vector<Case> cases = {
        {"user data only (h = 32768)", track, 0, 2048, 0},
        {"raw Mode 1 (h = 37648)", raw, 0, 2352, 16},
        {"raw Mode 2 (h = 37656)", wrap(track, 2352, 24), 0, 2352, 24},
        {"Mode 2 without sync (h = 37384)", wrap(track, 2336, 8), 0, 2336, 8},
        {"raw Mode 1 after other bytes", after_junk, 3 * 2352, 2352, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectorMap map;
        FileMap files;
        ASSERT_TRUE(find_iso_in_image(save("disc.bin", c.bytes), map, files));
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map[0].file_offset, c.file_offset);
        EXPECT_EQ(map[0].sector_size, c.sector_size);
        EXPECT_EQ(map[0].data_offset, c.data_offset);
        EXPECT_EQ(map[0].start, 0u);
        EXPECT_TRUE(files.contains("DATA/CAR.BIN"));
        std::vector<uint8_t> out;
        ASSERT_TRUE(read_disc_sectors(map, files.at("1ST_READ.BIN").lba, 2, out));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 3000, disc.root.at("1ST_READ.BIN").begin()));
    }
}

TEST_F(DcLayoutTest, AFileSystemRecordedLaterIsPlacedByItsRoot) {
    disc.base = 11702; // the image holds the track from its first sector
    SectorMap map;
    FileMap files;
    ASSERT_TRUE(find_iso_in_image(save("disc.iso", testing::dc_track(disc)), map, files));
    EXPECT_EQ(map[0].start, 11702u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(read_disc_sectors(map, files.at("TRACK1.LZS").lba, 1, out));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 9), "track one");

    for (auto damage : {0, 1}) {
        DcDisc broken = disc;
        if (damage == 0) broken.root.erase("TRACK1.LZS");
        else broken.past_end = "SELTRK.LZS";
        EXPECT_FALSE(find_iso_in_image(save("broken.iso", testing::dc_track(broken)), map, files)) << damage;
    }
}

TEST_F(DcLayoutTest, TheWalkReadsEachDirectoryOnceAndSkipsHugeOnes) {
    using content::testing::Iso;
    Iso iso;
    const uint32_t a = iso.add_file(bytes_of("a"));
    const uint32_t b = iso.add_file(bytes_of("b"));
    const uint32_t data = iso.add_directory({{"GAME.BIN;1", b, 1, false}});
    const uint32_t huge = iso.add_directory({{"LOST.BIN;1", a, 1, false}});
    // DATA twice (and the root through itself), a directory claiming 1048577 bytes, two records
    // of one name in two cases.
    const uint32_t root = iso.next();
    iso.add_directory({{"DATA", data, 2048, true}, {"AGAIN", data, 2048, true}, {"SELF", root, 2048, true},
                       {"HUGE", huge, 1048577, true}, {"game.bin;1", a, 1, false}, {"GAME.BIN", b, 1, false}});
    iso.set_root(root, 2048);
    SectorMap map = {{ImageFile::open(save("x.iso", iso.bytes())), 0, 0, 2048, 0, iso.bytes().size() / 2048}};
    FileMap files;
    ASSERT_TRUE(walk_iso9660(map, 16, files));
    std::vector<std::string> keys;
    for (const auto& [key, extent] : files) keys.push_back(key);
    // AGAIN is walked last-first, so DATA is the one already walked.
    EXPECT_EQ(keys, (std::vector<std::string>{"AGAIN/GAME.BIN", "GAME.BIN"}));
    EXPECT_EQ(files.at("GAME.BIN").lba, b);
}

TEST_F(DcLayoutTest, LaterRegionsServeSharedAddressesAndRunsCrossRegions) {
    std::vector<uint8_t> first(4 * 2048), second(2 * 2352);
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i / 2048 + 1);
    for (std::size_t s = 0; s < 2; ++s) std::fill_n(&second[s * 2352 + 16], 2048, uint8_t(0x80 + s));
    auto f1 = ImageFile::open(save("a.iso", first));
    auto f2 = ImageFile::open(save("b.bin", second));
    const SectorMap map = {{f1, 100, 0, 2048, 0, 4}, {f2, 102, 0, 2352, 16, 2}};
    std::vector<uint8_t> out = {9};
    ASSERT_TRUE(read_disc_sectors(map, 100, 4, out));
    ASSERT_EQ(out.size(), 1 + 4 * 2048u);
    EXPECT_EQ((std::vector<uint8_t>{out[0], out[1], out[1 + 2048], out[1 + 4096], out[1 + 6144]}),
              (std::vector<uint8_t>{9, 1, 2, 0x80, 0x81}));
    out.clear();
    EXPECT_FALSE(read_disc_sectors(map, 103, 2, out));      // 104 lies in no region
    EXPECT_FALSE(read_disc_sectors(map, 99, 0x7fffffff, out)); // refused before anything is sized
}

TEST(DcSheetLine, TokensSplitOnBlanksAndQuotes) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"3 45000 4 2352 \"track 03.bin\" 0\r", {"3", "45000", "4", "2352", "track 03.bin", "0"}},
        {"  FILE \"a b.bin\"BINARY", {"FILE", "a b.bin", "BINARY"}},
        {"FILE \"open ended", {"FILE", "open ended"}},
        {" \t\r", {}},
    };
    for (const auto& [line, tokens] : cases) EXPECT_EQ(split_sheet_line(line), tokens) << line;
}

TEST_F(DcLayoutTest, SheetsAndChdImagesPlaceTheHighDensityArea) {
    for (std::string form : {"gdi", "cue", "chd"}) {
        SCOPED_TRACE(form);
        clear();
        SectorMap map;
        FileMap files;
        const auto picked = testing::write_dc_form(dir_, form, disc);
        const bool ok = form == "gdi" ? find_gdi_layout(picked, map, files)
                        : form == "cue" ? find_cue_layout(picked, map, files)
                                        : find_chd_layout(picked, map, files);
        ASSERT_TRUE(ok);
        EXPECT_EQ(map.back().start, 45000u);
        EXPECT_EQ(map.back().data_offset, 16u);
        EXPECT_TRUE(files.contains("MUSIC.STR"));
    }
}

TEST_F(DcLayoutTest, SheetLinesAndTheirFaults) {
    save("track03.bin", wrap(testing::dc_track(disc), 2352, 16));
    struct Case {
        const char* name;
        std::string gdi;
        int want; // 1 found, 0 not found, -1 an error
    };
    const std::vector<Case> cases = {
        {"data line", "1\n3 45000 4 2352 track03.bin 0\n", 1},
        {"audio type", "1\n3 45000 0 2352 track03.bin 0\n", 0},
        {"sector size 2340", "1\n3 45000 4 2340 track03.bin 0\n", 0},
        {"missing track file", "1\n3 45000 4 2352 gone.bin 0\n", 0},
        {"letter address", "1\n3 X 4 2352 track03.bin 0\n", -1},
        {"letter address, missing file", "1\n3 X 4 2352 gone.bin 0\n", 0},
        {"size past 32 bits", "1\n3 45000 4 4294969648 track03.bin 0\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectorMap map;
        FileMap files;
        const auto sheet = save("disc.gdi", bytes_of(c.gdi));
        if (c.want < 0) EXPECT_THROW(find_gdi_layout(sheet, map, files), SheetError);
        else EXPECT_EQ(find_gdi_layout(sheet, map, files), c.want == 1);
    }
}

TEST_F(DcLayoutTest, CueSheetsPlaceEachHighDensityFileAfterTheLast) {
    // Track 3 holds the file system; tracks 4 (audio, 7 frames) and 5 (data, its index 01 150
    // frames into its file) follow; track 5's file holds a track 6 whose pregap ends track 5's
    // region and whose index 01 lies past the file.
    const std::vector<uint8_t> t3 = wrap(testing::dc_track(disc), 2352, 16);
    save("t1.bin", wrap(std::vector<uint8_t>(20 * 2048, 0), 2352, 16));
    save("t3.bin", t3);
    save("t4.raw", std::vector<uint8_t>(7 * 2352, 0));
    save("t5.bin", std::vector<uint8_t>((150 + 40 + 30) * 2352, 0));
    const auto sheet = save("gd.cue", bytes_of("REM SINGLE-DENSITY\nFILE \"t1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                                                "REM HIGH-DENSITY\nFILE \"t3.bin\" BINARY\nTRACK 03 MODE1/2352\nINDEX 01 00:00:00\n"
                                                "FILE \"t4.raw\" BINARY\nTRACK 04 AUDIO\nINDEX 01 00:00:00\n"
                                                "FILE \"t5.bin\" BINARY\nTRACK 05 MODE2/2352\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n"
                                                "TRACK 06 MODE1/2352\nINDEX 00 00:02:40\nINDEX 01 00:59:00\n"));
    SectorMap map;
    FileMap files;
    ASSERT_TRUE(find_cue_layout(sheet, map, files));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ((std::array<uint64_t, 3>{map[0].start, map[0].file_offset, map[0].count}),
              (std::array<uint64_t, 3>{45000, 0, t3.size() / 2352}));
    EXPECT_EQ((std::array<uint64_t, 4>{map[1].start, map[1].file_offset, map[1].count, map[1].data_offset}),
              (std::array<uint64_t, 4>{45000 + t3.size() / 2352 + 7 + 150, 150 * 2352, 40, 24}));

    // A CD sheet: only the data track's file is scanned.
    disc.base = 0;
    save("cd.bin", testing::dc_track(disc));
    save("cd.raw", std::vector<uint8_t>(2352, 0));
    const auto cd = save("cd.cue", bytes_of("FILE \"cd.raw\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                            "FILE \"cd.bin\" BINARY\nTRACK 02 MODE1/2048\nINDEX 01 00:00:00\n"));
    ASSERT_TRUE(find_cue_layout(cd, map, files));
    EXPECT_EQ(map[0].stream->size(), testing::dc_track(disc).size());
    EXPECT_THROW(find_cue_layout(save("bad.cue", bytes_of("FILE \"cd.bin\" BINARY\nTRACK 1 MODE1/2048\nINDEX x 00:00:00\n")), map, files),
                 SheetError);
}

TEST_F(DcLayoutTest, ChdImagesFallBackToTheirOwnTracks) {
    // A CD image whose one data track holds the file system, and a GD-ROM image whose
    // high-density track doesn't: both mount their data track by itself.
    disc.base = 0;
    const std::vector<uint8_t> sectors = wrap(testing::dc_track(disc), 2352, 16);
    for (std::string tag : {"CHT2", "CHGD"}) {
        SCOPED_TRACE(tag);
        chd::testing::ChdSpec spec;
        spec.codec = "cdlz";
        for (std::size_t s = 0; s < sectors.size() / 2352; ++s) {
            spec.frames.insert(spec.frames.end(), sectors.begin() + std::ptrdiff_t(s * 2352), sectors.begin() + std::ptrdiff_t((s + 1) * 2352));
            spec.frames.resize(spec.frames.size() + chd::cd_frame_size - 2352, 0);
        }
        const uint32_t frames = uint32_t(sectors.size() / 2352);
        spec.frames.resize((frames + 3) / 4 * 4 * chd::cd_frame_size, 0);
        spec.metadata = {{tag, "TRACK:1 TYPE:MODE1_RAW FRAMES:" + std::to_string(frames) + " PAD:0 PREGAP:0 PGTYPE:MODE1"}};
        SectorMap map;
        FileMap files;
        ASSERT_TRUE(find_chd_layout(save("disc.chd", chd::testing::write_chd(spec).bytes), map, files));
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map[0].start, 0u);
    }
    SectorMap map;
    FileMap files;
    EXPECT_FALSE(find_chd_layout(save("bad.chd", bytes_of("MComprHD")), map, files));
}

} // namespace
} // namespace vessik::rompellix::dc
