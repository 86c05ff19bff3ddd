#pragma once
// Song decoders: songs played beside the game's own music are streamed as 16-bit stereo frames
// from a decoder made by `make_stream_decoder`. A decoder is used by one thread at a time (the
// song loader that created it); nothing here keeps shared state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct stb_vorbis;

namespace vessik::audiopellix {

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    // Writes up to n interleaved stereo frames into out (2 * n values); fewer than n means the
    // song has ended.
    virtual uint64_t read_frames(int16_t* out, uint64_t n) = 0;

    uint64_t frame_count = 0;  // all ones: an endless stream
    int32_t sample_rate = 0;
    uint64_t loop_start = 0;   // below frame_count, or 0
    float gain = 1.0f;
};

// The description of one streamed song (the fields the decoders read).
struct StreamSong {
    enum Kind : int32_t { raw_stereo = 0, raw_six_channel = 1, wav = 2, ogg_vorbis = 3 };
    int32_t kind = raw_stereo;
    std::function<bool(std::vector<uint8_t>&)> read_data;
    std::function<std::unique_ptr<StreamDecoder>()> make_decoder;
    uint64_t pcm_offset = 0;
    int32_t pcm_rate = 0;
    uint64_t pcm_loop_start = 0;
    float volume = 1.0f;
};

// Raw PCM and WAV files: 8/16/24/32-bit integer or 32-bit float, one, two or six channels.
class PcmDecoder : public StreamDecoder {
public:
    uint64_t read_frames(int16_t* out, uint64_t n) override;

    std::vector<uint8_t> data;
    uint64_t cursor = 0;
    uint64_t position = 0;
    int32_t channels = 2;
    int32_t bits = 16;
    bool is_float = false;
};

class OggDecoder : public StreamDecoder {
public:
    OggDecoder();
    ~OggDecoder() override;
    uint64_t read_frames(int16_t* out, uint64_t n) override;

    std::vector<uint8_t> data;  // read in place by the Vorbis decoder
    stb_vorbis* vorbis = nullptr;
    uint64_t position = 0;
};

// A decoder for the song, or none with `error` set to the reason. The bytes are taken over by
// the decoder or freed before returning.
std::unique_ptr<StreamDecoder> make_stream_decoder(const StreamSong& song, std::vector<uint8_t> bytes,
                                                   std::string& error);

// The WAV reading alone (used by the factory and the fuzzer): a PcmDecoder or the error text.
std::unique_ptr<PcmDecoder> read_wav(std::vector<uint8_t> bytes, std::string& error);

} // namespace vessik::audiopellix
