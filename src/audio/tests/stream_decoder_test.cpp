// Song decoders: raw PCM, WAV files (chunk walk, sample formats, downmix) and Ogg Vorbis.
#include "audio/stream_decoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ogg_encoder.hpp"

namespace vessik::audiopellix {
namespace {

void put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void put32(std::vector<uint8_t>& b, uint32_t v) { put16(b, uint16_t(v)), put16(b, uint16_t(v >> 16)); }
void put_id(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::vector<uint8_t> audio;
    uint16_t sub_format = 0;     // extensible files: the sub-format's first two bytes
    bool odd_chunk_first = false;
    bool data_first = false;
    int64_t data_size = -1;      // as written in the header (-1: the real size)
};

std::vector<uint8_t> make_wav(const WavSpec& s) {
    std::vector<uint8_t> b;
    put_id(b, "RIFF");
    put32(b, 0);
    put_id(b, "WAVE");
    if (s.odd_chunk_first) {
        put_id(b, "LIST");
        put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
    }
    auto fmt = [&] {
        put_id(b, "fmt ");
        bool ext = s.tag == 0xFFFE;
        put32(b, ext ? 40 : 16);
        put16(b, s.tag);
        put16(b, s.channels);
        put32(b, s.rate);
        put32(b, s.rate * s.channels * s.bits / 8);
        put16(b, uint16_t(s.channels * s.bits / 8));
        put16(b, s.bits);
        if (ext) {
            put16(b, 22);
            put16(b, s.bits);
            put32(b, 0);
            put16(b, s.sub_format);
            for (int i = 0; i < 14; i++) b.push_back(0);
        }
    };
    auto data = [&] {
        put_id(b, "data");
        put32(b, s.data_size < 0 ? uint32_t(s.audio.size()) : uint32_t(s.data_size));
        b.insert(b.end(), s.audio.begin(), s.audio.end());
    };
    if (s.data_first) data(), fmt();
    else fmt(), data();
    return b;
}

std::unique_ptr<StreamDecoder> wav_decoder(const WavSpec& s, std::string& error) {
    StreamSong song;
    song.kind = StreamSong::wav;
    return make_stream_decoder(song, make_wav(s), error);
}

std::vector<int16_t> read_all(StreamDecoder& d, uint64_t n = 64) {
    std::vector<int16_t> out(2 * n);
    uint64_t got = d.read_frames(out.data(), n);
    out.resize(2 * got);
    return out;
}

TEST(WavDecoderTest, SampleFormats) {
    struct Case { const char* what; WavSpec spec; std::vector<int16_t> expect; };
    auto f32 = [](std::initializer_list<float> values) {
        std::vector<uint8_t> b;
        for (float v : values) { uint32_t u; std::memcpy(&u, &v, 4); put32(b, u); }
        return b;
    };
    WavSpec u8{1, 1, 8000, 8, {128, 255, 0}};
    WavSpec s24{1, 2, 8000, 24, {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}};
    WavSpec s32{1, 1, 8000, 32, {0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFE, 0xFF}};
    WavSpec fl{3, 2, 8000, 32, f32({0.5f / 32768, -0.5f / 32768, 2.0f, -2.0f})};
    WavSpec ext{0xFFFE, 1, 8000, 32, f32({0.25f}), 3};
    std::vector<Case> cases = {
        {"8-bit", u8, {0, 0, 32512, 32512, -32768, -32768}},
        {"24-bit keeps the upper two bytes", s24, {0x1234, -1}},
        {"32-bit integer shifted by 16", s32, {1, 1, -2, -2}},
        {"float rounds halves away from zero and clamps", fl, {1, -1, 32767, -32768}},
        {"extensible with a float sub-format", ext, {8192, 8192}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto d = wav_decoder(c.spec, error);
        ASSERT_NE(d, nullptr) << c.what << ": " << error;
        EXPECT_EQ(d->sample_rate, 8000);
        EXPECT_EQ(read_all(*d), c.expect) << c.what;
    }
}

TEST(WavDecoderTest, SixChannelsMixDownWithoutTheLowFrequencyChannel) {
    WavSpec s{1, 6, 48000, 16, {}};
    for (int16_t v : {32767, 0, 0, 32767, 0, 0}) put16(s.audio, uint16_t(v));   // FL and LFE
    for (int16_t v : {0, 0, 1000, 0, 0, 2000}) put16(s.audio, uint16_t(v));     // C and BR
    std::string error;
    auto d = wav_decoder(s, error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_FLOAT_EQ(d->gain, 2.4142137f);
    auto out = read_all(*d);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], int16_t(std::round(32767.0f * 0.41421354f)));
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], int16_t(std::round((0.70710677f * 1000.0f) * 0.41421354f)));
    EXPECT_EQ(out[3], int16_t(std::round((0.70710677f * 1000.0f + 0.70710677f * 2000.0f) * 0.41421354f)));
}

TEST(WavDecoderTest, ChunkWalk) {
    WavSpec odd{1, 1, 8000, 16, {0x10, 0x00, 0x20, 0x00}};
    odd.odd_chunk_first = true;
    std::string error;
    auto d = wav_decoder(odd, error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->frame_count, 2u);

    WavSpec late_fmt = odd;
    late_fmt.data_first = true;
    EXPECT_EQ(wav_decoder(late_fmt, error), nullptr);
    EXPECT_EQ(error, "a WAV file this player can't read (it reads 8/16/24/32-bit PCM or 32-bit float, mono, stereo or 5.1)");

    // A data size beyond the file is cut to what is there, to whole frames.
    WavSpec truncated{1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}};
    truncated.data_size = 1000;
    d = wav_decoder(truncated, error);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frame_count, 1u);
    EXPECT_EQ(read_all(*d), (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(read_all(*d), std::vector<int16_t>{});
    EXPECT_TRUE(static_cast<PcmDecoder&>(*d).data.empty());
}

TEST(WavDecoderTest, RefusedFiles) {
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* error; };
    const char* formats = "a WAV file this player can't read (it reads 8/16/24/32-bit PCM or 32-bit float, mono, stereo or 5.1)";
    auto wav = [](WavSpec s) { return make_wav(s); };
    std::vector<uint8_t> riff_only = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    std::vector<Case> cases = {
        {"empty", {}, "not a WAV file"},
        {"eleven bytes", std::vector<uint8_t>(riff_only.begin(), riff_only.begin() + 11), "not a WAV file"},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0}, "not a WAV file"},
        {"no chunks", riff_only, formats},
        {"four channels", wav({1, 4, 8000, 16, {0, 0}}), formats},
        {"12-bit", wav({1, 1, 8000, 12, {0, 0}}), formats},
        {"16-bit float", wav({3, 1, 8000, 16, {0, 0}}), formats},
        {"rate 0", wav({1, 1, 0, 16, {0, 0}}), formats},
        {"ADPCM tag", wav({2, 1, 8000, 16, {0, 0}}), formats},
    };
    for (const auto& c : cases) {
        StreamSong song;
        song.kind = StreamSong::wav;
        std::string error;
        EXPECT_EQ(make_stream_decoder(song, c.bytes, error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(RawPcmDecoderTest, OffsetsFramesAndLoop) {
    StreamSong song;
    song.kind = StreamSong::raw_stereo;
    song.pcm_rate = 32000;
    song.pcm_offset = 4;
    song.pcm_loop_start = 1;
    std::vector<uint8_t> bytes = {9, 9, 9, 9, 1, 0, 2, 0, 3, 0, 4, 0, 5};
    std::string error;
    auto d = make_stream_decoder(song, bytes, error);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frame_count, 2u);
    EXPECT_EQ(d->loop_start, 1u);
    EXPECT_EQ(d->sample_rate, 32000);
    EXPECT_EQ(read_all(*d), (std::vector<int16_t>{1, 2, 3, 4}));

    song.pcm_loop_start = 2;  // at the end: ignored
    d = make_stream_decoder(song, bytes, error);
    EXPECT_EQ(d->loop_start, 0u);

    song.pcm_offset = bytes.size();
    EXPECT_EQ(make_stream_decoder(song, bytes, error), nullptr);
    EXPECT_EQ(error, "no frames");

    song.kind = StreamSong::raw_six_channel;
    song.pcm_offset = 4;
    d = make_stream_decoder(song, bytes, error);  // 9 bytes: less than one six-channel frame
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frame_count, 0u);
    EXPECT_EQ(read_all(*d), std::vector<int16_t>{});
}

TEST(StreamDecoderFactoryTest, ProvidedDecodersAndUnknownKinds) {
    StreamSong song;
    song.make_decoder = [] { return std::unique_ptr<StreamDecoder>(); };
    std::string error;
    EXPECT_EQ(make_stream_decoder(song, {1, 2, 3}, error), nullptr);
    EXPECT_EQ(error, "its data isn't loaded");
    song.make_decoder = [] {
        auto d = std::make_unique<PcmDecoder>();
        d->frame_count = 7;
        return std::unique_ptr<StreamDecoder>(std::move(d));
    };
    auto d = make_stream_decoder(song, {}, error);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frame_count, 7u);

    StreamSong other;
    other.kind = 9;
    EXPECT_EQ(make_stream_decoder(other, {}, error), nullptr);
    EXPECT_EQ(error, "unknown format");
}

std::vector<float> tone(int frames, int channels) {
    std::vector<float> v(size_t(frames * channels));
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++) v[size_t(i * channels + c)] = 0.5f * std::sin(0.05f * float(i) * float(c + 1));
    return v;
}

TEST(OggDecoderTest, LengthRateAndLoopComments) {
    auto bytes = test::encode_ogg(tone(5000, 2), 2, 22050,
                                  {"LOOPSTART=1000", "LoopStart=3000", "loopstart=2000", "LOOPSTART=5000"});
    StreamSong song;
    song.kind = StreamSong::ogg_vorbis;
    std::string error;
    auto d = make_stream_decoder(song, bytes, error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->sample_rate, 22050);
    EXPECT_EQ(d->frame_count, 5000u);
    EXPECT_EQ(d->loop_start, 2000u);
    EXPECT_FLOAT_EQ(d->gain, 1.0f);
    std::vector<int16_t> out(2 * 6000);
    uint64_t got = d->read_frames(out.data(), 3000);
    got += d->read_frames(out.data() + 2 * got, 3000);
    EXPECT_EQ(got, 5000u);
    // The decoded tone is near the encoded one (lossy coding).
    double err = 0;
    auto ref = tone(5000, 2);
    for (size_t i = 1000; i < 2000; i++) err = std::max(err, std::abs(out[i] / 32768.0 - ref[i]));
    EXPECT_LT(err, 0.05);
    EXPECT_EQ(d->read_frames(out.data(), 10), 0u);
    EXPECT_EQ(static_cast<OggDecoder&>(*d).vorbis, nullptr);
}

TEST(OggDecoderTest, MonoStreamsComeOutAsStereo) {
    auto bytes = test::encode_ogg(tone(3000, 1), 1, 44100, {});
    StreamSong song;
    song.kind = StreamSong::ogg_vorbis;
    std::string error;
    auto d = make_stream_decoder(song, bytes, error);
    ASSERT_NE(d, nullptr) << error;
    std::vector<int16_t> out(2 * 3000);
    ASSERT_EQ(d->read_frames(out.data(), 3000), 3000u);
    for (int i = 0; i < 3000; i += 97) EXPECT_EQ(out[2 * i], out[2 * i + 1]);
}

TEST(OggDecoderTest, BadBytesAreRefusedWithTheLibrarysNumber) {
    StreamSong song;
    song.kind = StreamSong::ogg_vorbis;
    std::string error;
    std::vector<uint8_t> junk(200, 0x41);
    EXPECT_EQ(make_stream_decoder(song, junk, error), nullptr);
    EXPECT_EQ(error.rfind("not an Ogg Vorbis file (stb_vorbis error ", 0), 0u) << error;
    EXPECT_EQ(error.back(), ')');
    std::string number = error.substr(41, error.size() - 42);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;

    // A real stream cut short still opens or is refused, never crashes.
    auto bytes = test::encode_ogg(tone(4000, 2), 2, 22050, {});
    bytes.resize(bytes.size() / 2);
    auto d = make_stream_decoder(song, bytes, error);
    if (d) {
        std::vector<int16_t> out(2 * 4096);
        while (d->read_frames(out.data(), 4096) == 4096) {
        }
    }
}

} // namespace
} // namespace vessik::audiopellix
