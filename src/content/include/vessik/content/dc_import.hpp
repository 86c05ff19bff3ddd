#pragma once
// The Dreamcast disc import: lays out the picked image (a .gdi or .cue sheet, a .chd, or any
// single file holding the data track), makes sure it is the sequel's disc and the build the
// converters are written for, and copies the files the program needs into a new
// "pellix_dc.pak". The pack is written beside its place under the name + ".tmp" and moved over
// it at the end, so an existing pack is replaced whole or not at all.
//
// Contract: `import_disc` runs to its end on the caller's thread (one import at a time is the
// caller's business), reports progress through `ImportControl` and stops between files when asked.
// It shows nothing; the caller words the result code. Nothing throws out of it.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vessik::rompellix::dc {

// The fixed places of the expected executable: they exist only on the real disc, taken from the
// one build of the sequel's USA edition that the converters are written for.
struct ExecutableCheck {
    struct Name {
        uint32_t place;   // file offset of a 32-bit console address pointing at the name
        std::string name; // the asset name standing there, ended by a zero byte
    };
    uint64_t min_length = 0; // the file is longer than this
    std::array<Name, 3> names;
    uint32_t value_place = 0;
    std::array<uint8_t, 6> value{};
};
// The program's table: none until someone supplies the build's values, so every disc is then
// "the wrong version".
const ExecutableCheck* expected_build();
// 1ST_READ.BIN, loaded at 0x8C010000, is the expected build; false without a table.
bool is_expected_executable(const std::vector<uint8_t>& exe, const ExecutableCheck* check);
// Undoes the scrambling in which the boot ROM loads 1ST_READ.BIN from a CD.
std::vector<uint8_t> descramble_executable(const std::vector<uint8_t>& in);

enum ImportResult : uint32_t {
    import_done = 0,
    import_unreadable = 1,    // "Failed to open the disc image."
    import_not_pellix = 3,    // "This disc is not Pellix."
    import_wrong_version = 4, // "This disc is Pellix, but the wrong version. ..."
    import_write_failed = 5,  // "Failed to copy the Pellix disc's files into the app folder."
    import_cancelled = 6,     // stopped on request; no message
};

struct ImportControl {
    const ExecutableCheck* check = expected_build();
    // Bytes of the disc's files copied so far of their total, after each file.
    std::function<void(uint64_t copied, uint64_t total)> progress;
    // Read between files; set, the import stops with `import_cancelled`, the old pack kept.
    const std::atomic<bool>* cancel = nullptr;
};

uint32_t import_disc(const std::filesystem::path& image, const std::filesystem::path& pack, const ImportControl& control = {});

} // namespace vessik::rompellix::dc
