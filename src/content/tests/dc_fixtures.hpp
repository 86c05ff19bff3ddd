#pragma once
// The synthetic Dreamcast disc of the import tests: the sequel's identifying files, a music
// stream, files the pack leaves out and a subdirectory, laid out as a GD-ROM (its file system in
// the high-density area at 45000) and written as a .gdi sheet, a GD-ROM cue sheet, a GD-ROM CHD
// or a plain image of the data track. The executable check's table is a synthetic one.
#include "vessik/content/dc_import.hpp"

#include "disc_fixtures.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vessik::rompellix::dc::testing {

// A check table and an executable of `size` bytes that passes it.
const ExecutableCheck& synthetic_check();
std::vector<uint8_t> synthetic_executable(std::size_t size = 70000);
// The inverse of the boot ROM's descrambling.
std::vector<uint8_t> scramble_executable(const std::vector<uint8_t>& plain);
// A .STR music stream: 2048-byte header (16384 at byte 12, `channels` at 24), then the samples.
std::vector<uint8_t> music_stream(std::size_t size, uint32_t channels = 2);

struct DcDisc {
    std::map<std::string, std::vector<uint8_t>> root;   // root files by name
    std::map<std::string, std::vector<uint8_t>> nested; // "DATA/X.BIN" and the like
    uint32_t base = 45000;                               // disc address of the track's first sector
    std::string past_end;                                // a root file whose extent runs past the end
};
// The usual disc; `exe` as 1ST_READ.BIN.
DcDisc sample_dc_disc(const std::vector<uint8_t>& exe);
// The data track's 2048-byte sectors from disc address `base` on.
std::vector<uint8_t> dc_track(const DcDisc& disc);

// Writes the disc as "<stem>.gdi", "<stem>.cue", "<stem>.chd" or "<stem>.iso" (with its track
// files) into `folder` and gives the path to pick.
std::filesystem::path write_dc_form(const std::filesystem::path& folder, const std::string& form, const DcDisc& disc,
                                    const std::string& stem = "disc");

} // namespace vessik::rompellix::dc::testing
