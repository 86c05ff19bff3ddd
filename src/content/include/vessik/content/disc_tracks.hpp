#pragma once
// The CD-audio tracks of a disc image the user picked (a .chd, a .ccd with its .img, an .img with
// a .ccd beside it, a cue sheet, or a data file that a cue sheet in its folder names first), for
// the music page: list them once, keep the records, read one when its song is wanted. Data tracks
// are never listed.
//
// Contract: no state survives a call; each call opens what it needs and closes it, so any thread
// may call. Sheets and images are outside input: sheets are read as bounded regular files, and a
// track is sized only after it is known to lie inside its file.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vessik::corvane_ps1 {

struct DiscTrack {
    std::filesystem::path path; // the .chd, the .img or the FILE of the cue sheet
    uint64_t offset = 0;        // byte offset in the file; for a CHD track its first frame
    uint64_t length = 0;        // bytes, 2352 a frame
    int32_t number = 0;         // the sheet's or the CHD metadata's track number
    bool from_chd = false;
};

// In the order of the sheet, or of the CHD's track table; empty when nothing is found and on
// every failure.
std::vector<DiscTrack> read_disc_tracks(const std::filesystem::path& path);
// The tracks of a CloneCD sheet, over the .img beside it.
std::vector<DiscTrack> read_ccd_tracks(const std::filesystem::path& sheet);
// The track's stored bytes (CHD audio comes little-endian, as the CHD reader hands it out); false
// when it can't be read whole, `out` then holding part of it.
bool read_disc_track(const DiscTrack& track, std::vector<uint8_t>& out);

} // namespace vessik::corvane_ps1
