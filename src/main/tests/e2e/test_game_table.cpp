// The end-to-end executable's game: the real boot code, on the synthetic cartridge's digest. A
// watcher stops the run once the boot has reached the game's main routine and the routine
// follows the scheduler's retraces.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "e2e/synthetic_cartridge.hpp"
#include "gamecode/boot/entry.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/runtime_state.hpp"
#include "vessik/host_callbacks.hpp"

namespace vessik {

namespace {

// The scheduler's record: its client list and its count of retraces.
constexpr uint32_t scheduler_record = 0x800230A0;
constexpr uint32_t scheduler_clients = scheduler_record + 0x260;
constexpr uint32_t scheduler_retraces = scheduler_record + 0x27C;
constexpr uint32_t retraces_to_see = 10;

void watch_the_boot(uint8_t* rdram, ozarur::GameContext* context) {
    game_start_natives_reset(rdram, context);
    std::thread([rdram] {
        // Read-only looks at two words the game's threads write.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            uint32_t client = ozarur::game_word(rdram, scheduler_clients);
            uint32_t retraces = ozarur::game_word(rdram, scheduler_retraces);
            if (client != 0 && ozarur::game_word(rdram, client + 4) == gamecode::boot::main_client_queue &&
                retraces >= retraces_to_see) {
                std::printf("[e2e] main routine running, %u retraces\n", retraces);
                std::fflush(stdout);
                ozarur::request_exit();
                return;
            }
        }
    }).detach();
}

std::vector<zarnik::GameEntry> make_table() {
    zarnik::GameEntry entry;
    entry.rom_digest = zarnik::rom_digest(e2e::synthetic_cartridge());
    entry.internal_name = "VESSIK";
    entry.display_name = "Vessik end-to-end test";
    entry.game_id = game_id;
    entry.mod_game_id = mod_game_id;
    entry.entry_address = int64_t(int32_t(0x80000400));
    entry.entry_function = boot_entry_80000400;
    entry.pre_entry_callback = watch_the_boot;
    return {entry};
}

} // namespace

std::span<const zarnik::GameEntry> builtin_game_table() {
    static const std::vector<zarnik::GameEntry> table = make_table();
    return table;
}

} // namespace vessik
