// The built-in game table. Kept alone in its file: the end-to-end test links its own table in
// place of this one (a test executable only; the program always has this table).
#include <vector>

#include "gamecode/boot/entry.hpp"
#include "vessik/host_callbacks.hpp"

namespace vessik {

namespace {

// The XXH3-64 digest of the one supported cartridge image (big-endian order), as the ROM checks
// compute it. The digest of that image has not been recorded here yet: this value is a stand-in
// that no real image matches, so a genuine cartridge is refused as "wrong version" until the real
// digest replaces it. The display name below is likewise a stand-in of the title's length.
constexpr uint64_t supported_rom_digest = 0x2B6E'1C4F'93A7'D508ull;

std::vector<zarnik::GameEntry> make_table() {
    zarnik::GameEntry entry;
    entry.rom_digest = supported_rom_digest;
    entry.internal_name = "VESSIK";
    entry.display_name = "Vessik: Racing Across Time";
    entry.game_id = game_id;
    entry.mod_game_id = mod_game_id;
    entry.save_type = zarnik::SaveType::none;  // the game saves on the Controller Pak
    entry.launcher_thumbnail = {};
    entry.launcher_flag = 1;
    entry.reserved_value = 0;
    entry.reserved_flag = 0;
    entry.entry_address = int64_t(int32_t(0x80000400));
    entry.entry_function = boot_entry_80000400;
    entry.pre_entry_callback = game_start_natives_reset;
    return {entry};
}

} // namespace

std::span<const zarnik::GameEntry> builtin_game_table() {
    static const std::vector<zarnik::GameEntry> table = make_table();
    return table;
}

} // namespace vessik
