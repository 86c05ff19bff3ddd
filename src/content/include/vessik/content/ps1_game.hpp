#pragma once
// The first game's PlayStation disc: the check that a picked image is that disc, its executable
// with the call targets found in it, and the PSV mesh format of its models.
//
// Contract: plain functions over an open `Disc` or a byte vector; no shared state, any thread.
// All three give false on failure without a message (their callers word it).
#include "vessik/content/ps1_disc.hpp"

#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace vessik::corvane_ps1 {

// True when the image opens and holds the game's boot file, executable and two data files.
bool is_corvane_disc(const std::filesystem::path& path);

// The executable "EXE/DRAVEX.EXE" as loaded at 0x80010000.
struct Exe {
    static constexpr uint32_t load_address = 0x80010000;
    std::vector<uint8_t> text;
    std::set<uint32_t> call_targets; // targets of the jump-and-link instructions in `text`

    // Where the function starting at `address` ends: the next call target above it, else the
    // end of the text.
    uint32_t function_end(uint32_t address) const;
};
// The Exe is left as it was on failure.
bool read_exe(Exe& exe, const Disc& disc);
// The same over the executable's bytes (its PS-X EXE header and text).
bool parse_exe(Exe& exe, const std::vector<uint8_t>& file);

// PSV models: 16.16 fixed-point vertices and textured triangles and quads.
struct PsvVertex {
    double x = 0, y = 0, z = 0;
};
struct PsvPolygon {
    uint32_t head = 0; // passed on unchanged
    std::vector<uint32_t> indices;
    std::vector<std::pair<double, double>> uvs; // integer parts of the stored coordinates
    uint32_t tail = 0; // passed on unchanged
};
// Appends to both vectors; on false they keep what was appended before the fault.
bool read_psv_model(const std::vector<uint8_t>& bytes, std::vector<PsvVertex>& vertices, std::vector<PsvPolygon>& polygons);

} // namespace vessik::corvane_ps1
