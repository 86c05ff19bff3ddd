// The end-to-end executable's game: the real boot code and the game's flow on the synthetic
// cartridge's digest, with the run's stand-ins, checks and probe (game_run.hpp).
#include <vector>

#include "e2e/game_run.hpp"
#include "e2e/synthetic_cartridge.hpp"
#include "gamecode/boot/entry.hpp"
#include "vessik/host_callbacks.hpp"

namespace vessik {

namespace {

std::vector<zarnik::GameEntry> make_table() {
    zarnik::GameEntry entry;
    entry.rom_digest = zarnik::rom_digest(e2e::synthetic_cartridge());
    entry.internal_name = "VESSIK";
    entry.display_name = "Vessik end-to-end test";
    entry.game_id = game_id;
    entry.mod_game_id = mod_game_id;
    entry.entry_address = int64_t(int32_t(0x80000400));
    entry.entry_function = boot_entry_80000400;
    entry.pre_entry_callback = e2e::prepare_game_run;
    return {entry};
}

} // namespace

std::span<const zarnik::GameEntry> builtin_game_table() {
    static const std::vector<zarnik::GameEntry> table = make_table();
    return table;
}

} // namespace vessik
