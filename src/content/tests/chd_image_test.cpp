#include "vessik/content/chd_image.hpp"

#include "chd/chd_file.hpp"
#include "chd_writer.hpp"
#include "disc_fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

namespace vessik::chd {
namespace {

using testing::ChdBytes;
using testing::ChdSpec;

class ChdImageTest : public content::testing::ScratchTest {
protected:
    std::filesystem::path save(const std::vector<uint8_t>& bytes, const std::string& name = "disc.chd") {
        return ScratchTest::save(name, bytes);
    }
};

std::vector<uint8_t> frame_of(const std::vector<uint8_t>& frames, uint32_t index) {
    auto begin = frames.begin() + std::ptrdiff_t(index) * cd_frame_size;
    return {begin, begin + Image::frame_bytes};
}

// A data track of 21 frames (padded to 24) and an audio track of 19, with a repeated hunk so the
// compressed map carries a self reference.
ChdSpec two_track_disc(const std::string& codec) {
    ChdSpec spec;
    spec.codec = codec;
    spec.frames = testing::mode1_frames(21, 0, 1);
    spec.frames.resize(24 * cd_frame_size, 0);
    auto audio = testing::audio_frames(8, 2);
    spec.frames.insert(spec.frames.end(), audio.begin(), audio.end());
    spec.frames.insert(spec.frames.end(), audio.begin(), audio.end()); // hunk 4 repeats hunk 3
    auto tail = testing::audio_frames(3, 3);
    spec.frames.insert(spec.frames.end(), tail.begin(), tail.end());
    spec.frames.resize(44 * cd_frame_size, 0);
    spec.metadata = {{"CHT2", "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:21 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"},
                     {"CHT2", "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:19 PREGAP:0 PGTYPE:VAUDIO PGSUB:NONE POSTGAP:0"}};
    return spec;
}

TEST_F(ChdImageTest, EveryCodecGivesBackEveryFrame) {
    for (std::string codec : {"", "cdzl", "cdlz", "cdzs", "cdfl"}) {
        SCOPED_TRACE("codec " + codec);
        ChdSpec spec = two_track_disc(codec);
        const ChdBytes chd = testing::write_chd(spec);
        if (!codec.empty()) {
            EXPECT_LT(chd.bytes.size(), spec.frames.size() * 3 / 4); // the codec really ran
        }
        Image image;
        ASSERT_TRUE(image.open(save(chd.bytes)));
        ASSERT_EQ(image.tracks.size(), 2u);
        EXPECT_FALSE(image.is_gdrom);
        EXPECT_EQ(image.tracks[1].first_frame, 24u);
        uint8_t out[Image::frame_bytes];
        // Read out of order, so hunk 0's frame 7 and hunk 1's frame 8 each come from a fresh hunk.
        for (uint32_t f : {8u, 7u}) {
            ASSERT_TRUE(image.read_frame(f, out));
            EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), frame_of(spec.frames, f)) << "frame " << f;
        }
        for (uint32_t f = 0; f < 44; ++f) {
            ASSERT_TRUE(image.read_frame(f, out)) << f;
            auto want = frame_of(spec.frames, f);
            if (f >= 24 && f < 43)
                for (std::size_t i = 0; i < want.size(); i += 2) std::swap(want[i], want[i + 1]); // audio little-endian
            ASSERT_EQ(std::vector<uint8_t>(out, out + sizeof out), want) << "frame " << f;
        }
        EXPECT_FALSE(image.read_frame(48, out)); // past the last hunk
    }
}

TEST_F(ChdImageTest, TrackTablesFollowTheMetadata) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> metadata;
        bool gdrom;
        std::vector<std::array<uint32_t, 5>> want; // number, first_frame, frames, lba, data_offset
    };
    const std::vector<Case> cases = {
        {"stored pregap", {{"CHT2", "TRACK:1 TYPE:MODE1_RAW FRAMES:4000 PREGAP:150 PGTYPE:MODE1"},
                           {"CHT2", "TRACK:2 TYPE:AUDIO FRAMES:1000 PREGAP:150 PGTYPE:VAUDIO"}},
         false, {{1, 0, 4000, 0, 16}, {2, 4150, 850, 4150, 0}}},
        {"pregap not stored", {{"CHT2", "TRACK:1 TYPE:MODE1_RAW FRAMES:4000 PREGAP:150 PGTYPE:MODE1"},
                               {"CHT2", "TRACK:2 TYPE:AUDIO FRAMES:1000 PREGAP:150 PGTYPE:AUDIO"}},
         false, {{1, 0, 4000, 0, 16}, {2, 4000, 1000, 4150, 0}}},
        {"old track texts", {{"CHTR", "TRACK:1 TYPE:MODE2_RAW FRAMES:1001"}, {"CHTR", "TRACK:2 TYPE:MODE2 FRAMES:30"},
                             {"CHTR", "TRACK:3 TYPE:MODE2_FORM1 FRAMES:10"}},
         false, {{1, 0, 1001, 0, 24}, {2, 1004, 30, 1001, 8}, {3, 1036, 10, 1031, 0}}},
        {"GD-ROM", {{"CHGD", "TRACK:1 TYPE:MODE1_RAW FRAMES:600 PAD:0 PREGAP:0 PGTYPE:MODE1"},
                    {"CHGD", "TRACK:2 TYPE:AUDIO FRAMES:1000 PAD:0 PREGAP:150 PGTYPE:AUDIO"},
                    {"CHGD", "TRACK:3 TYPE:MODE1_RAW FRAMES:500 PAD:0 PREGAP:0 PGTYPE:MODE1"},
                    {"CHGD", "TRACK:4 TYPE:AUDIO FRAMES:100 PAD:0 PREGAP:150 PGTYPE:AUDIO"}},
         true, {{1, 0, 600, 0, 16}, {2, 600, 1000, 750, 0}, {3, 1600, 500, 45000, 16}, {4, 2100, 100, 45650, 0}}},
        {"out of order", {{"CHT2", "TRACK:2 TYPE:AUDIO FRAMES:10 PREGAP:0 PGTYPE:AUDIO"},
                          {"CHT2", "TRACK:1 TYPE:MODE1_RAW FRAMES:20 PREGAP:0 PGTYPE:MODE1"}},
         false, {{1, 12, 20, 10, 16}, {2, 0, 10, 0, 0}}},
        {"first tag wins", {{"CHTR", "TRACK:9 TYPE:AUDIO FRAMES:4"}, {"CHT2", "TRACK:1 TYPE:AUDIO FRAMES:8"}},
         false, {{1, 0, 8, 0, 0}}},
        {"frames past the image are cut", {{"CHT2", "TRACK:1 TYPE:MODE1_RAW FRAMES:4000000000"},
                                           {"CHT2", "TRACK:2 TYPE:AUDIO FRAMES:4000000000"}},
         false, {{1, 0, 8000, 0, 16}, {2, 8000, 0, 8000, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChdSpec spec;
        spec.codec = "cdzl";
        spec.frames.assign(8000 * cd_frame_size, 0); // every hunk a reference to the first
        spec.metadata = c.metadata;
        Image image;
        ASSERT_TRUE(image.open(save(testing::write_chd(spec).bytes)));
        EXPECT_EQ(image.is_gdrom, c.gdrom);
        ASSERT_EQ(image.tracks.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const Track& t = image.tracks[i];
            EXPECT_EQ((std::array<uint32_t, 5>{t.number, t.first_frame, t.frames, t.lba, t.data_offset}), c.want[i])
                << "track " << i;
        }
    }
}

// The parity the codecs regenerate, checked against the code's own definition: every P codeword
// (26 bytes) and Q codeword (45 bytes) has a zero syndrome under the check matrix
// [1 ... 1; a^(n-1) ... a 1] over GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1.
TEST(ChdSectorParity, RegeneratedParityHasZeroSyndromes) {
    auto times_alpha = [](uint8_t v) { return uint8_t(v << 1 ^ (v & 0x80 ? 0x1d : 0)); };
    auto syndromes_vanish = [&](const std::vector<uint8_t>& word) {
        uint8_t sum = 0, weighted = 0;
        for (uint8_t b : word) { // Horner: weighted = weighted * a + b
            sum ^= b;
            weighted = uint8_t(times_alpha(weighted) ^ b);
        }
        return sum == 0 && weighted == 0;
    };
    auto frames = testing::mode1_frames(3, 1234, 9);
    for (int f = 0; f < 3; ++f) {
        const uint8_t* s = &frames[std::size_t(f) * cd_frame_size];
        for (int m = 0; m < 86; ++m) {
            std::vector<uint8_t> word;
            for (int k = 0; k < 24; ++k) word.push_back(s[12 + m + 86 * k]);
            word.push_back(s[0x81c + m]);
            word.push_back(s[0x81c + 86 + m]);
            ASSERT_TRUE(syndromes_vanish(word)) << "P " << m;
        }
        for (int n = 0; n < 52; ++n) {
            std::vector<uint8_t> word;
            for (int k = 0; k < 43; ++k) word.push_back(s[12 + ((n / 2) * 86 + (n % 2) + 88 * k) % 2236]);
            word.push_back(s[0x8c8 + n]);
            word.push_back(s[0x8c8 + 52 + n]);
            ASSERT_TRUE(syndromes_vanish(word)) << "Q " << n;
        }
    }
}

TEST(ChdMetadataValue, KeysCountOnlyAfterABlank) {
    EXPECT_EQ(metadata_value("TRACK:3 TYPE:AUDIO", "TRACK"), "3");
    EXPECT_EQ(metadata_value("TRACK:3 TYPE:AUDIO", "TYPE"), "AUDIO");
    EXPECT_EQ(metadata_value("TRACK:3 PGTYPE:VAUDIO TYPE:AUDIO", "TYPE"), ""); // first occurrence is inside PGTYPE
    EXPECT_EQ(metadata_value("TRACK:3", "FRAMES"), "");
}

// Byte patches that each corrupt one part of an otherwise good image.
TEST_F(ChdImageTest, CorruptImagesDoNotOpen) {
    ChdSpec spec = two_track_disc("cdzl");
    const ChdBytes good = testing::write_chd(spec);
    auto put32 = [](std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> patch;
    };
    const std::vector<Case> cases = {
        {"wrong magic", [](auto& b) { b[0] = 'X'; }},
        {"version 4", [&](auto& b) { put32(b, 12, 4); }},
        {"unknown codec", [&](auto& b) { put32(b, 16, make_tag('a', 'v', 'h', 'u')); }},
        {"hunk size 0", [&](auto& b) { put32(b, 56, 0); }},
        {"hunk size 2352", [&](auto& b) { put32(b, 56, 2352); }},
        {"hunk size over 1 MiB", [&](auto& b) { put32(b, 56, 2448 * 429); }},
        {"logical size not whole frames", [&](auto& b) { b[39] ^= 1; }},
        {"logical size far past the map", [&](auto& b) { b[34] = 0x40; }},
        {"map offset past the end", [&](auto& b) { b[40] = 0x7f; }},
        {"map CRC", [&](auto& b) { b[good.map_offset + 10] ^= 0x55; }},
        {"map longer than the file", [&](auto& b) { put32(b, good.map_offset, 0x7fffffff); }},
        {"hunk past the end", [&](auto& b) { b[good.map_offset + 4] = 0x40; }},
        {"huffman tree", [&](auto& b) { b[good.map_offset + 16] = 0xff; }},
        {"truncated map", [&](auto& b) { b.resize(good.map_offset + 20); }},
        {"metadata past the end", [&](auto& b) { b[48] = 0x7f; }},
        {"metadata loop", [&](auto& b) { std::fill(b.end() - 80, b.end(), 0); b.resize(good.meta_offset + 16);
                                         put32(b, good.meta_offset, make_tag('C','H','T','2'));
                                         for (int i = 0; i < 8; ++i) b[good.meta_offset + 8 + i] = uint8_t(good.meta_offset >> (56 - 8 * i)); }},
        {"metadata length past the end", [&](auto& b) { b[good.meta_offset + 5] = 0x7f; }},
        {"no track metadata", [&](auto& b) { b[good.meta_offset] = 'X'; b[std::size_t(good.meta_offset) + 16 + 90] = 0; }},
        {"truncated header", [](auto& b) { b.resize(100); }},
        {"empty file", [](auto& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good.bytes;
        c.patch(bytes);
        Image image;
        EXPECT_FALSE(image.open(save(bytes)));
        EXPECT_TRUE(image.tracks.empty());
        uint8_t out[Image::frame_bytes];
        EXPECT_FALSE(image.read_frame(0, out));
    }
    Image image;
    EXPECT_TRUE(image.open(save(good.bytes)));
}

TEST_F(ChdImageTest, ParentImagesAndSpecialFilesDoNotOpen) {
    ChdSpec spec = two_track_disc("cdzs");
    spec.parent_reference = true;
    Image child;
    EXPECT_FALSE(child.open(save(testing::write_chd(spec).bytes)));

    Image folder;
    EXPECT_FALSE(folder.open(dir_));
    ASSERT_EQ(::mkfifo((dir_ / "fifo.chd").c_str(), 0600), 0);
    Image fifo;
    EXPECT_FALSE(fifo.open(dir_ / "fifo.chd")); // refused, never waited on
    Image missing;
    EXPECT_FALSE(missing.open(dir_ / "missing.chd"));
}

TEST_F(ChdImageTest, AHunkFailingItsCheckIsReadAgainNextTime) {
    // The raw map carries no check, so only compressed maps can tell a flipped byte.
    for (std::string codec : {"cdzl", "cdlz", "cdfl"}) {
        SCOPED_TRACE("codec " + codec);
        ChdSpec spec = two_track_disc(codec);
        ChdBytes chd = testing::write_chd(spec);
        auto path = save(chd.bytes);
        Image image;
        ASSERT_TRUE(image.open(path));
        uint8_t out[Image::frame_bytes];
        ASSERT_TRUE(image.read_frame(0, out)); // hunk 0 cached
        // Flip a byte of hunk 1 in place; the image keeps its file open and sees it.
        const uint64_t at = chd.hunk_offsets[1] + 40;
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(at));
        file.put(char(chd.bytes[at] ^ 0x20));
        file.flush();
        EXPECT_FALSE(image.read_frame(9, out));
        EXPECT_FALSE(image.read_frame(9, out));
        file.seekp(std::streamoff(at));
        file.put(char(chd.bytes[at]));
        file.flush();
        ASSERT_TRUE(image.read_frame(9, out));
        EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), frame_of(spec.frames, 9));
    }
}

TEST_F(ChdImageTest, ThreadsShareOneImage) {
    ChdSpec spec = two_track_disc("cdzl");
    Image image;
    ASSERT_TRUE(image.open(save(testing::write_chd(spec).bytes)));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            uint8_t out[Image::frame_bytes];
            for (int i = 0; i < 200; ++i) {
                uint32_t f = uint32_t((i * 7 + t * 5) % 24); // data frames only: no swap
                if (!image.read_frame(f, out) || std::memcmp(out, &spec.frames[std::size_t(f) * cd_frame_size], sizeof out) != 0)
                    ++mismatches;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace vessik::chd
