// The song decoder factory and the Ogg Vorbis decoder.
#include <cstring>

#include "audio/stream_decoder.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace vessik::audiopellix {

OggDecoder::OggDecoder() {
    sample_rate = 44100;
}

OggDecoder::~OggDecoder() {
    if (vorbis != nullptr) {
        stb_vorbis_close(vorbis);
    }
}

uint64_t OggDecoder::read_frames(int16_t* out, uint64_t n) {
    uint64_t written = 0;
    while (written < n && position < frame_count && vorbis != nullptr) {
        int want = int(std::min<uint64_t>(n - written, 4096));
        int got = stb_vorbis_get_samples_short_interleaved(vorbis, 2, out + 2 * written, 2 * want);
        if (got <= 0) {
            // Decoding stopped early: the song ends here.
            frame_count = position;
            break;
        }
        written += uint64_t(got);
        position += uint64_t(got);
    }
    if (position >= frame_count) {
        if (vorbis != nullptr) {
            stb_vorbis_close(vorbis);
            vorbis = nullptr;
        }
        std::vector<uint8_t>().swap(data);
    }
    return written;
}

namespace {

std::unique_ptr<StreamDecoder> open_ogg(std::vector<uint8_t> bytes, std::string& error) {
    auto decoder = std::make_unique<OggDecoder>();
    decoder->data = std::move(bytes);
    int code = 0;
    if (decoder->data.size() > uint64_t(INT32_MAX)) {
        error = "not an Ogg Vorbis file (stb_vorbis error " + std::to_string(int(VORBIS_outofmem)) + ")";
        return nullptr;
    }
    decoder->vorbis = stb_vorbis_open_memory(decoder->data.data(), int(decoder->data.size()), &code, nullptr);
    if (decoder->vorbis == nullptr) {
        error = "not an Ogg Vorbis file (stb_vorbis error " + std::to_string(code) + ")";
        return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(decoder->vorbis);
    decoder->sample_rate = int32_t(info.sample_rate);
    decoder->frame_count = stb_vorbis_stream_length_in_samples(decoder->vorbis);
    if (decoder->sample_rate == 0 || decoder->frame_count == 0) {
        error = "an Ogg Vorbis file with no samples";
        return nullptr;
    }
    stb_vorbis_comment comments = stb_vorbis_get_comment(decoder->vorbis);
    for (int i = 0; i < comments.comment_list_length; i++) {
        const char* c = comments.comment_list[i];
        if (std::strncmp(c, "LOOPSTART=", 10) != 0 && std::strncmp(c, "loopstart=", 10) != 0) {
            continue;
        }
        // A decimal number; a later comment wins over an earlier one.
        uint64_t value = 0;
        bool overflow = false;
        for (const char* p = c + 10; *p >= '0' && *p <= '9'; p++) {
            if (value > (UINT64_MAX - 9) / 10) overflow = true;
            value = value * 10 + uint64_t(*p - '0');
        }
        if (!overflow && value < decoder->frame_count) {
            decoder->loop_start = value;
        }
    }
    return decoder;
}

std::unique_ptr<StreamDecoder> open_raw(const StreamSong& song, std::vector<uint8_t> bytes, std::string& error) {
    int32_t channels = song.kind == StreamSong::raw_stereo ? 2 : 6;
    if (song.pcm_offset >= bytes.size()) {
        error = "no frames";
        return nullptr;
    }
    auto decoder = std::make_unique<PcmDecoder>();
    decoder->channels = channels;
    decoder->bits = 16;
    decoder->cursor = song.pcm_offset;
    decoder->frame_count = (bytes.size() - song.pcm_offset) / uint64_t(channels * 2);
    decoder->sample_rate = song.pcm_rate;
    decoder->loop_start = song.pcm_loop_start < decoder->frame_count ? song.pcm_loop_start : 0;
    decoder->gain = channels == 6 ? 2.4142137f : 1.0f;
    decoder->data = std::move(bytes);
    return decoder;
}

} // namespace

std::unique_ptr<StreamDecoder> make_stream_decoder(const StreamSong& song, std::vector<uint8_t> bytes,
                                                   std::string& error) {
    if (song.make_decoder) {
        auto decoder = song.make_decoder();
        if (!decoder) {
            error = "its data isn't loaded";
        }
        return decoder;
    }
    switch (song.kind) {
    case StreamSong::raw_stereo:
    case StreamSong::raw_six_channel:
        return open_raw(song, std::move(bytes), error);
    case StreamSong::wav:
        return read_wav(std::move(bytes), error);
    case StreamSong::ogg_vorbis:
        return open_ogg(std::move(bytes), error);
    default:
        error = "unknown format";
        return nullptr;
    }
}

} // namespace vessik::audiopellix
