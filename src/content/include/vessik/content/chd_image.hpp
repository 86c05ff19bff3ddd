#pragma once
// A CHD disc image (version 5, as chdman writes it) of a CD or a GD-ROM: its track table and its
// frames, one 2352-byte frame at a time. Every reader of .chd files goes through it: the disc
// reader, the CD-audio track reader and the Dreamcast import.
//
// Contract: construct, call `open` once, then read `tracks` and `is_gdrom` and call `read_frame`
// from any number of threads (one hunk is cached behind the image's own mutex). A failed open
// leaves the image empty and every read false. The image is outside input: every size and offset
// in it is checked, and a corrupt header, hunk map, metadata chain or hunk is a false result,
// never an abort.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vessik::chd {

struct Track {
    uint32_t number = 0;
    std::string type;        // the TYPE value as stored ("MODE1_RAW", "AUDIO", ...)
    bool audio = false;      // TYPE is exactly "AUDIO"
    uint32_t data_offset = 0; // where the 2048 user-data bytes start inside a frame
    uint32_t first_frame = 0; // index among the stored frames, a stored pregap skipped
    uint32_t frames = 0;      // frames of the track, a stored pregap not counted
    uint32_t lba = 0;         // disc address of the frame at first_frame
};

class Image {
public:
    static constexpr uint32_t frame_bytes = 2352;

    Image();
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // True when the image is open and its track table is built.
    bool open(const std::filesystem::path& path);
    // One frame (`frame_bytes` bytes into `out`) by its index among the stored frames; audio comes
    // out little-endian. False past the last hunk or when the hunk can't be read (retried on the
    // next call).
    bool read_frame(uint32_t frame, uint8_t* out);

    std::vector<Track> tracks; // sorted by number
    bool is_gdrom = false;     // the table came from GD-ROM track metadata

private:
    struct OpenState;
    std::unique_ptr<OpenState> state_;
};

// The value of `key` in a track metadata text ("TRACK:3 TYPE:AUDIO ..."): the first occurrence of
// "key:" counts only at the start of the text or after a blank; empty when missing.
std::string metadata_value(const std::string& text, const std::string& key);

} // namespace vessik::chd
