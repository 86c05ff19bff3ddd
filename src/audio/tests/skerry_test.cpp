// The Skerry arcade music player: the image from its four files, processor floats, instrument
// samples, the sequencer's timing and operations, and the mixed stream.
#include "audio/skerry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "skerry_image.hpp"

namespace vessik::audiopellix {
namespace {

using skerry::TrackStart;
using test::SkerryImage;

constexpr uint32_t commands = skerry::word_base + 0x100000;

class SkerryTest : public testing::Test {
protected:
    void SetUp() override { skerry::publish_rom(nullptr); }
    void TearDown() override { skerry::publish_rom(nullptr); }

    // A decoder of one track at `commands` on voice 1.
    SkerryDecoder one_track() {
        rom = image.build();
        return SkerryDecoder(rom, tracks);
    }

    SkerryImage image;
    std::shared_ptr<const skerry::Rom> rom;
    std::vector<TrackStart> tracks = {{commands, 1}};
};

TEST(SkerryRomTest, ProcessorFloats) {
    struct Case {
        uint32_t word;
        float value;
    };
    for (Case c : {Case{0x80000000, 0.0f}, {0x80FFFFFF, 0.0f}, {0x00000000, 1.0f}, {0x00800000, -2.0f},
                   {0x01400000, 3.0f}, {0xFF000000, 0.5f}, {0x02C00000, -6.0f}}) {
        EXPECT_EQ(skerry::processor_float(c.word), c.value) << std::hex << c.word;
    }
    for (float value : {1.0f, -1.0f, 0.70710677f, -0.3f, 1500.25f, -2.0f}) {
        EXPECT_EQ(skerry::processor_float(test::to_processor_float(value)), value) << value;
    }
}

TEST_F(SkerryTest, InstrumentSamplesAndLoops) {
    const uint32_t data = skerry::word_base + 0x40000;
    image.put(data, 0x80FF7F01);      // 8-bit: most significant byte first
    image.put(data + 1, 0x8000FFFF);  // 16-bit: high half first
    image.instrument(0, skerry::word_base + 0x50000, {.type = 3, .first_word = data, .count = 4, .loop_start = 1, .loop_end = 4});
    image.instrument(1, skerry::word_base + 0x50020, {.type = 1, .first_word = data + 1, .count = 2, .loop_start = 0, .loop_end = 3});
    image.instrument(2, skerry::word_base + 0x50040, {.type = 2, .first_word = data, .count = 4});
    // Samples past the image's end read as 0.
    image.put(skerry::word_base + skerry::word_count - 1, 0x00010002);
    image.instrument(3, skerry::word_base + 0x50060, {.type = 1, .first_word = skerry::word_base + skerry::word_count - 1, .count = 4});
    rom = image.build();
    ASSERT_NE(rom, nullptr);
    const auto& ins = rom->instruments;
    EXPECT_EQ(ins[0].samples, (std::vector<float>{-32768, -256, 32512, 256}));
    EXPECT_TRUE(ins[0].looping);
    EXPECT_EQ(ins[0].loop_begin, 1u);
    EXPECT_EQ(ins[1].samples, (std::vector<float>{-32768, -1}));
    EXPECT_FALSE(ins[1].looping);  // its loop ends past its samples
    EXPECT_TRUE(ins[2].samples.empty());
    EXPECT_EQ(ins[3].samples, (std::vector<float>{1, 2, 0, 0}));
    EXPECT_EQ(ins[4].samples.size(), 0u);  // no record: the defaults read from outside the image
    EXPECT_FLOAT_EQ(ins[0].attack, -1.0f);
    EXPECT_EQ(ins[0].root_note, 60);
}

TEST_F(SkerryTest, DamagedImageThatClaimsTooManySamplesIsRefused) {
    for (int i = 0; i < 256; i++) {
        image.instrument(i, skerry::word_base + 0x50000 + 32 * uint32_t(i), {.type = 3, .count = 0xFFFFFFFF});
    }
    EXPECT_EQ(image.build(), nullptr);
}

TEST_F(SkerryTest, LoadsTheFourFilesInOrderAndStopsAtTheFirstBadOne) {
    image.put(skerry::word_base + 5, 0x12345678);
    image.put(skerry::word_base + 0x100000 + 7, 0x9ABCDEF0);
    auto files = image.files();
    std::vector<std::string> opened;
    std::map<std::string, std::vector<uint8_t>> folder = {
        {"audio.u62", files[0]}, {"audio.u61", files[1]}, {"audio.u53", files[2]}, {"audio.u49", files[3]}};
    auto reader = [&](const std::filesystem::path& path, bool& ok) {
        std::string name = path.filename().string();
        opened.push_back(name);
        auto found = folder.find(name);
        ok = found != folder.end();
        return ok ? found->second : std::vector<uint8_t>{};
    };

    folder["audio.u53"].pop_back();
    EXPECT_FALSE(load_skerry_roms("arcade", reader));
    EXPECT_EQ(opened, (std::vector<std::string>{"audio.u62", "audio.u61", "audio.u53"}));
    EXPECT_EQ(make_skerry_decoder(0), nullptr);

    folder["audio.u53"] = files[2];
    folder.erase("audio.u49");
    EXPECT_FALSE(load_skerry_roms("arcade", reader));

    folder["audio.u49"] = files[3];
    opened.clear();
    ASSERT_TRUE(load_skerry_roms("arcade", reader));
    EXPECT_EQ(opened.size(), 4u);
    auto published = skerry::published_rom();
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->words[5], 0x12345678u);
    EXPECT_EQ(published->words[0x100000 + 7], 0x9ABCDEF0u);
    opened.clear();
    EXPECT_TRUE(load_skerry_roms("elsewhere", reader));  // published once: nothing is read
    EXPECT_TRUE(opened.empty());

    for (int song : {0, 6}) EXPECT_NE(make_skerry_decoder(song), nullptr) << song;
    for (int song : {-1, 7}) EXPECT_EQ(make_skerry_decoder(song), nullptr) << song;
}

TEST_F(SkerryTest, FolderReaderTakesOnlyRegularFilesOfTheExactSize) {
    auto folder = std::filesystem::temp_directory_path() / ("skerry_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto files = image.files();
    const char* names[4] = {"audio.u62", "audio.u61", "audio.u53", "audio.u49"};
    for (int i = 0; i < 3; i++) {
        std::ofstream(folder / names[i], std::ios::binary).write(reinterpret_cast<const char*>(files[i].data()),
                                                                 std::streamsize(files[i].size()));
    }
    std::filesystem::create_directory(folder / names[3]);  // a folder where a file belongs
    EXPECT_FALSE(load_skerry_roms(folder));
    std::filesystem::remove(folder / names[3]);
    files[3].push_back(0);
    std::ofstream(folder / names[3], std::ios::binary).write(reinterpret_cast<const char*>(files[3].data()),
                                                             std::streamsize(files[3].size()));
    EXPECT_FALSE(load_skerry_roms(folder));
    std::filesystem::resize_file(folder / names[3], skerry::file_size);
    EXPECT_TRUE(load_skerry_roms(folder));
    std::filesystem::remove_all(folder);
}

// The tick at which each note of a track starts, over `ticks` ticks.
std::vector<int> note_ticks(SkerryDecoder& decoder, int ticks) {
    std::vector<int> starts;
    int64_t last_wait = decoder.tracks()[0].wait;
    for (int t = 1; t <= ticks; t++) {
        decoder.tick();
        int64_t wait = decoder.tracks()[0].wait;
        if (wait > last_wait) starts.push_back(t);  // an event added its length
        last_wait = wait;
    }
    return starts;
}

TEST_F(SkerryTest, LengthCodesKeepTheTimeLeftOver) {
    image.put_words(commands, {0x9D, 0, 1, 3, 2, 0x43, 3, 3, 0, 0});
    SkerryDecoder decoder = one_track();
    decoder.tick();
    EXPECT_EQ(decoder.tracks()[0].wait, 0xF0000 - 4096);
    // At tempo 4096 code 3 lasts 240 ticks and 0x43 (half as long again) 360.
    EXPECT_EQ(note_ticks(decoder, 700), (std::vector<int>{240, 600}));
    EXPECT_EQ(decoder.voices()[1].note, 3 + 11);
}

TEST_F(SkerryTest, NoteOffFollowsTheLengthCode) {
    struct Case {
        uint32_t code;
        int64_t note_off;  // after the note's first tick
    };
    const int64_t wait = 0xF0000 - 4096;
    for (Case c : {Case{0x03, wait - 4 * 4096 - 4096}, Case{0x13, ((wait - 4 * 4096) >> 1) - 4096},
                   Case{0x83, 2147483647 - 4096}}) {
        image.put_words(commands, {1, c.code, 0, 0});
        SkerryDecoder decoder = one_track();
        decoder.tick();
        EXPECT_EQ(decoder.tracks()[0].note_off, c.note_off) << c.code;
    }
}

TEST_F(SkerryTest, LoopsRepeatTheirBodyOrForever) {
    // Tempo equal to the note's length: one note a tick.
    for (uint32_t count : {1u, 3u, 0u}) {
        image.put_words(commands, {0x80, 0x3C0000, 0x8E, count, 1, 1, 0x8F, 0, 0, 0});
        SkerryDecoder decoder = one_track();
        int ticks = 0;
        while (decoder.tracks()[0].active && ticks < 1000) {
            decoder.tick();
            ticks++;
        }
        EXPECT_EQ(ticks, count == 0 ? 1000 : int(count) + 1) << count;
    }
}

TEST_F(SkerryTest, AccumulatorStoresAndAdds) {
    struct Case {
        uint32_t operation;
        uint32_t d;
        int32_t fine, tempo, reg;
    };
    // fine = 50, acc = 7, then the operation, then a rest.
    for (Case c : {Case{0xB1, 4, 43, 4096, 0}, Case{0xB0, 4, 7, 4096, 0}, Case{0xB0, 5, 7, 4096, 0},
                   Case{0xB1, 1, 50, 4103, 0}, Case{0xB0, 8, 50, 4096, 7}, Case{0xB1, 3, 50, 4096, 0}}) {
        image.put_words(commands, {0xA6, 50, 0xA9, 7, c.operation, c.d, 0, 1});
        SkerryDecoder decoder = one_track();
        decoder.tick();
        const auto& t = decoder.tracks()[0];
        EXPECT_EQ(t.fine, c.fine) << std::hex << c.operation << " " << c.d;
        EXPECT_EQ(t.tempo, c.tempo) << std::hex << c.operation << " " << c.d;
        EXPECT_EQ(decoder.registers()[2], c.reg) << std::hex << c.operation << " " << c.d;
    }
}

TEST_F(SkerryTest, CallsBranchesTablesAndSharedRegisters) {
    const uint32_t sub = commands + 0x100;
    const uint32_t pointer = commands + 0x200;
    image.put(pointer, sub);
    // Track 0: call sub (transpose 5), back; acc = 2; table jump picks entry 2; register 30 = acc.
    image.put_words(commands, {0x8D, pointer, 0xA9, 2, 0xAE, commands + 0x50, commands + 0x50, commands + 0x60});
    image.put_words(sub, {0x84, 5, 0, 0});
    image.put_words(commands + 0x60, {0xB0, 36, 0xB5, 254, commands + 0x70, 0xB6, 254, commands + 0x80});
    image.put_words(commands + 0x70, {0x85, 100, 0, 1});           // not taken (acc 2 is not 0)
    image.put_words(commands + 0x80, {0xA7, 9, 0, 1});             // taken
    image.put_words(commands + 0x50, {0x85, 1000, 0, 1});          // entry 1: not taken
    // Track 1 reads register 30 through operand 36 once track 0 has stored it.
    const uint32_t second = commands + 0x400;
    image.put_words(second, {0xB2, 36, 0, 1});
    tracks = {{commands, 1}, {second, 2}};
    SkerryDecoder decoder = one_track();
    decoder.tick();
    const auto& t = decoder.tracks()[0];
    EXPECT_EQ(t.transpose, 5);
    EXPECT_EQ(t.fine, 9);
    EXPECT_TRUE(t.returns.empty());
    EXPECT_EQ(decoder.registers()[30], 2);
    EXPECT_EQ(decoder.tracks()[1].acc, 2);
}

TEST_F(SkerryTest, TrackOutsideTheImageEndsAtOnce) {
    tracks = {{0x100, 1}, {skerry::word_base + skerry::word_count, 2}};
    SkerryDecoder decoder = one_track();
    decoder.tick();
    EXPECT_FALSE(decoder.tracks()[0].active);
    EXPECT_FALSE(decoder.tracks()[1].active);
    std::vector<int16_t> out(2 * 200, 1);
    EXPECT_EQ(decoder.read_frames(out.data(), 200), 200u);  // the stream goes on in silence
    EXPECT_EQ(out, std::vector<int16_t>(400, 0));
}

// A started voice on a ramp of samples (value 1000 k): tables at 1.0 and the sound's root note.
struct RampVoice {
    static constexpr uint32_t data = skerry::word_base + 0x40000;
    static void write(SkerryImage& image, float pitch, uint32_t loop_start, uint32_t loop_end) {
        std::vector<int16_t> ramp(16);
        for (int k = 0; k < 16; k++) ramp[std::size_t(k)] = int16_t(1000 * k);
        image.samples16(data, ramp);
        image.instrument(0, skerry::word_base + 0x50000,
                         {.type = 1, .pitch = pitch, .first_word = data, .count = 16, .loop_start = loop_start,
                          .loop_end = loop_end});
    }
};

TEST_F(SkerryTest, VoicesInterpolateAndWrapTheirLoop) {
    struct Case {
        float pitch;
        uint32_t loop_start, loop_end;
        std::vector<std::pair<int, int16_t>> frames;  // (frame of the second block, left value)
    };
    // The note starts at the first tick, in the second block: 0.2 x the interpolated sample.
    for (const Case& c : {Case{0.5f, 0, 0, {{0, 0}, {1, 100}, {7, 700}, {29, 2900}, {30, 0}, {63, 0}}},
                          Case{1.0f, 8, 16, {{14, 2800}, {15, 0}, {17, 1800}, {23, 0}, {24, 1600}}}}) {
        RampVoice::write(image, c.pitch, c.loop_start, c.loop_end);
        image.put_words(commands, {0x9D, 0, 49, 0x83, 0, 0});  // 49 + 11 = the root note, held
        SkerryDecoder decoder = one_track();
        std::vector<int16_t> out(2 * 128);
        decoder.read_frames(out.data(), 128);
        EXPECT_EQ(out[0], 0);
        for (auto [frame, value] : c.frames) {
            EXPECT_EQ(out[2 * std::size_t(64 + frame)], value) << c.pitch << " frame " << frame;
            EXPECT_EQ(out[2 * std::size_t(64 + frame) + 1], value) << c.pitch << " frame " << frame;
        }
        EXPECT_EQ(decoder.voices()[1].active, c.loop_end != 0);  // an unlooped ramp ran out
    }
}

TEST_F(SkerryTest, PanSplitsTheVoiceBetweenTheSides) {
    RampVoice::write(image, 0.0f, 0, 0);  // step 0: the voice stays on its first sample
    image.samples16(RampVoice::data, {10000, 10000});
    for (int x = 0; x <= 128; x++) image.pan_curve(x, 0.25f + float(x) / 256.0f);
    struct Case {
        uint32_t pan;
        int16_t left, right;
    };
    const float c64 = 0.5f;
    // pan 0: both sides the curve's entry 64; 128 (or 384, -128 in nine bits) one side silent.
    for (Case c : {Case{0, int16_t(2000 * c64), int16_t(2000 * c64)},
                   Case{128, 0, int16_t(std::round(2000 * c64 * 1.70710677f))},
                   Case{384, int16_t(std::round(2000 * c64 * 1.70710677f)), 0}}) {
        image.put_words(commands, {0xBF, c.pan, 0x9D, 0, 49, 0x83, 0, 0});
        SkerryDecoder decoder = one_track();
        std::vector<int16_t> out(2 * 128);
        decoder.read_frames(out.data(), 128);
        EXPECT_EQ(out[2 * 64 + 10], c.left) << c.pan;
        EXPECT_EQ(out[2 * 64 + 11], c.right) << c.pan;
    }
}

TEST_F(SkerryTest, ASongRenderedTwiceGivesTheSameFrames) {
    auto song = test::sixteen_voice_song(image);
    rom = image.build();
    auto render = [&] {
        SkerryDecoder decoder(rom, song);
        std::vector<int16_t> out(2 * 22050);
        // Read in uneven pieces: the blocks underneath are the same.
        for (uint64_t done = 0, piece = 1; done < 22050; done += piece, piece = piece * 3 % 997 + 1) {
            piece = std::min<uint64_t>(piece, 22050 - done);
            decoder.read_frames(out.data() + 2 * done, piece);
        }
        return out;
    };
    auto first = render();
    EXPECT_EQ(first, render());
    int loud = 0;
    for (int16_t s : first) loud += s > 1000 || s < -1000;
    EXPECT_GT(loud, 1000);  // the song is heard
}

} // namespace
} // namespace vessik::audiopellix
