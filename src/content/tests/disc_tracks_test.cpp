#include "vessik/content/disc_tracks.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"
#include "disc_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace vessik::corvane_ps1 {
namespace {

using content::testing::bytes_of;
constexpr uint64_t F = 2352;

class DiscTracksTest : public content::testing::ScratchTest {
protected:
    // `count` frames whose bytes name their frame, so a wrong offset shows.
    std::vector<uint8_t> frames(uint32_t count, uint8_t seed) {
        std::vector<uint8_t> out(count * F);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i / F * 3 + seed + i % 5);
        return out;
    }
    using Want = std::array<uint64_t, 3>; // number, offset, length
    static std::vector<Want> summary(const std::vector<DiscTrack>& tracks) {
        std::vector<Want> out;
        for (const DiscTrack& t : tracks) out.push_back({uint64_t(t.number), t.offset, t.length});
        return out;
    }
};

TEST_F(DiscTracksTest, SheetsListTheirAudioTracks) {
    // One image: a Mode 2 data track, then audio 2 (frames 20-29), 3 with a pregap (index 00 at
    // 30, index 01 at 32) and 4 with only an index 01 (40 up to the end at 50).
    const std::string one_file = "FILE \"disc image.bin\" BINARY\n"
                                 "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 01 00:00:20\n"
                                 "  TRACK 03 AUDIO\r\n    INDEX 00 00:00:30\r\n    INDEX 01 00:00:32\r\n"
                                 "\t\n  track 04 audio\n    INDEX 01 00:00:40\n    INDEX 01 00:00\n";
    const std::vector<Want> one_file_tracks = {{2, 20 * F, 10 * F}, {3, 32 * F, 8 * F}, {4, 40 * F, 10 * F}};
    // One file per track; index 01 at two seconds lies 150 frames into its file.
    const std::string per_file = "FILE \"a.bin\" BINARY\n TRACK 1 MODE1/2352\n INDEX 1 00:00:00\n"
                                 "FILE \"b.bin\" BINARY\n TRACK 2 AUDIO\n INDEX 1 00:00:00\n"
                                 "FILE \"c.bin\" BINARY\n TRACK 3 AUDIO\n INDEX 0 00:00:00\n INDEX 1 00:02:00\n";
    const std::string ccd = "[CloneCD]\nVersion=3\n[TRACK 1]\nMODE=2\nINDEX 1=0\n[TRACK 2]\nMODE=0\nINDEX 0=18\r\nINDEX 1=20\n"
                            "[TRACK 3]\nmode=0\nINDEX 1=30\n[TRACK 4]\nMODE=0\n[Session 2]\nINDEX 1=45\n";
    const std::vector<Want> ccd_tracks = {{2, 20 * F, 10 * F}, {3, 30 * F, 20 * F}};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::string picked;
        std::vector<Want> want;
    };
    const std::vector<Case> cases = {
        {"cue picked", {{"disc.cue", bytes_of(one_file)}, {"disc image.bin", frames(50, 1)}}, "disc.cue", one_file_tracks},
        {"bin picked", {{"disc.cue", bytes_of(one_file)}, {"disc image.bin", frames(50, 1)}}, "disc image.bin", one_file_tracks},
        {"bin only a later FILE names", {{"disc.cue", bytes_of(per_file)}, {"b.bin", frames(5, 1)}}, "b.bin", {}},
        {"file per track", {{"d.cue", bytes_of(per_file)}, {"a.bin", frames(4, 1)}, {"b.bin", frames(5, 2)}, {"c.bin", frames(160, 3)}},
         "d.cue", {{2, 0, 5 * F}, {3, 352800, 10 * F}}},
        {"index past its file", {{"d.cue", bytes_of(per_file)}, {"b.bin", frames(5, 2)}, {"c.bin", frames(150, 3)}}, "d.cue",
         {{2, 0, 5 * F}}},
        {"img without ccd", {{"x.cue", bytes_of("FILE \"x.img\" BINARY\nTRACK 1 AUDIO\nINDEX 1 00:00:00\n")}, {"x.img", frames(3, 1)}},
         "x.img", {{1, 0, 3 * F}}},
        {"ccd picked", {{"cd.ccd", bytes_of(ccd)}, {"cd.img", frames(50, 1)}}, "cd.ccd", ccd_tracks},
        {"img beside its ccd", {{"cd.ccd", bytes_of(ccd)}, {"cd.img", frames(50, 1)}}, "cd.img", ccd_tracks},
        {"ccd with an empty img", {{"cd.ccd", bytes_of(ccd)}, {"cd.img", {}}}, "cd.ccd", {}},
        {"ccd without img", {{"cd.ccd", bytes_of(ccd)}}, "cd.ccd", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        for (const auto& [name, bytes] : c.files) save(name, bytes);
        const std::vector<DiscTrack> tracks = read_disc_tracks(dir_ / c.picked);
        EXPECT_EQ(summary(tracks), c.want);
        for (const DiscTrack& t : tracks) {
            EXPECT_FALSE(t.from_chd);
            std::vector<uint8_t> out;
            ASSERT_TRUE(read_disc_track(t, out));
            std::vector<uint8_t> file = frames(uint32_t(std::filesystem::file_size(t.path) / F), 0);
            std::ifstream(t.path, std::ios::binary).read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
            EXPECT_TRUE(std::equal(out.begin(), out.end(), file.begin() + std::ptrdiff_t(t.offset)));
        }
    }
    // A track record reaching past its file's end.
    save("short.bin", frames(2, 1));
    std::vector<uint8_t> out;
    EXPECT_FALSE(read_disc_track({dir_ / "short.bin", F, 2 * F, 1, false}, out));
    EXPECT_FALSE(read_disc_track({dir_ / "short.bin", ~uint64_t(0), 2 * F, 1, false}, out));
}

TEST_F(DiscTracksTest, ChdAudioTracksStartAfterAStoredPregap) {
    chd::testing::ChdSpec spec;
    spec.codec = "cdzl";
    spec.frames = chd::testing::mode1_frames(8, 0, 1);
    const std::vector<uint8_t> audio = chd::testing::audio_frames(12, 2);
    spec.frames.insert(spec.frames.end(), audio.begin(), audio.end());
    spec.metadata = {{"CHT2", "TRACK:1 TYPE:MODE1_RAW FRAMES:8 PREGAP:0 PGTYPE:MODE1"},
                     {"CHT2", "TRACK:2 TYPE:AUDIO FRAMES:12 PREGAP:2 PGTYPE:VAUDIO"}};
    const auto path = save("disc.chd", chd::testing::write_chd(spec).bytes);
    const std::vector<DiscTrack> tracks = read_disc_tracks(path);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_TRUE(tracks[0].from_chd);
    EXPECT_EQ(summary(tracks), (std::vector<Want>{{2, 10, 10 * F}}));
    std::vector<uint8_t> out;
    ASSERT_TRUE(read_disc_track(tracks[0], out));
    ASSERT_EQ(out.size(), 10 * F);
    for (uint32_t f = 0; f < 10; ++f) {
        const uint8_t* want = &spec.frames[(10 + f) * chd::cd_frame_size];
        for (uint32_t i = 0; i < F; i += 2) {
            ASSERT_EQ(out[f * F + i], want[i + 1]) << f; // little-endian after the read
            ASSERT_EQ(out[f * F + i + 1], want[i]) << f;
        }
    }
    // A record naming frames the image doesn't hold.
    EXPECT_FALSE(read_disc_track({path, 15, 10 * F, 2, true}, out));

    spec.metadata = {{"CHT2", "TRACK:1 TYPE:MODE1_RAW FRAMES:20 PREGAP:0 PGTYPE:MODE1"}};
    EXPECT_TRUE(read_disc_tracks(save("data.chd", chd::testing::write_chd(spec).bytes)).empty());
    EXPECT_TRUE(read_disc_tracks(save("bad.chd", bytes_of("MComprHD"))).empty());
}

} // namespace
} // namespace vessik::corvane_ps1
