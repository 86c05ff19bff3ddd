// Rewrites one of the runtime's files again and again, printing a counter once each version is
// in place. The crash test kills this process at a random moment.
//   crash_helper pak <folder>      the counter in the first file of the Controller Pak
//   crash_helper modlist <folder>  the counter as the mod list's game mode
//   crash_helper registry <folder> the same through the mod registry of a data folder, whose
//                                  mods folder holds the mods "a" and "b"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "zarnik/controller_pak.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/mods/mod_list.hpp"

namespace {

constexpr uint32_t record = 0x80001000;
constexpr uint32_t stack = 0x80002000;
constexpr uint32_t name = 0x80003000;
constexpr uint32_t ext = 0x80003010;
constexpr uint32_t out = 0x80003020;
constexpr uint32_t buffer = 0x80004000;

uint32_t call(uint8_t* rdram, void (*native)(uint8_t*, ozarur::GameContext*), std::vector<uint32_t> args) {
    ozarur::GameContext context{};
    ozarur::set_gpr32(context, ozarur::reg::sp, stack);
    for (std::size_t i = 0; i < args.size(); i++) {
        if (i < 4) ozarur::set_gpr32(context, ozarur::reg::a0 + int(i), args[i]);
        else ozarur::game_word(rdram, stack + 16 + 4 * uint32_t(i - 4)) = args[i];
    }
    native(rdram, &context);
    return uint32_t(context.gpr[ozarur::reg::v0]);
}

int run_pak(const std::string& folder) {
    std::vector<uint8_t> memory(0x10000);
    uint8_t* rdram = memory.data();
    zarnik::set_pak_save_path_source([folder] { return std::filesystem::path(folder) / "saves" / "game.bin"; });
    ozarur::copy_to_game(rdram, name, "CRASH TEST\0\0\0\0\0", 16);
    if (call(rdram, zarnik::cpak_open_file, {0, record, 0}) != 0) return 1;
    uint32_t result = call(rdram, zarnik::cpak_allocate_file, {record, 0x3031, 0x4E514C45, name, ext, 4096, out});
    if (result != 0 && result != 9) return 1;
    for (uint32_t i = 1;; i++) {
        // The counter at the start and the end of a 4 KiB write: a torn write shows as a mismatch.
        ozarur::game_word(rdram, buffer) = i;
        ozarur::game_word(rdram, buffer + 4092) = i;
        if (call(rdram, zarnik::cpak_manager_request, {record, 0, 1, 0, 4096, buffer}) != 0) return 1;
        std::printf("%u\n", i);
        std::fflush(stdout);
    }
}

int run_mod_list(const std::string& folder) {
    std::filesystem::path path = std::filesystem::path(folder) / "mods.json";
    std::vector<std::string> order(2000, "some-mod-with-a-long-id");
    for (long i = 1;; i++) {
        if (!zarnik::mods::write_mod_list_config(path, std::to_string(i), {"a", "b"}, order)) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}

int run_registry(const std::string& folder) {
    zarnik::set_data_folder(folder);
    zarnik::init_mod_folders();
    zarnik::open_mods();
    for (long i = 1;; i++) {
        zarnik::enable_mod("a", i % 2 == 0);
        {
            std::lock_guard lock(zarnik::mods::mod_context_mutex());
            zarnik::mods::mod_context().set_game_mode(std::to_string(i));
        }
        zarnik::flush_mod_list();
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (std::strcmp(argv[1], "pak") == 0) return run_pak(argv[2]);
    if (std::strcmp(argv[1], "modlist") == 0) return run_mod_list(argv[2]);
    if (std::strcmp(argv[1], "registry") == 0) return run_registry(argv[2]);
    return 2;
}
