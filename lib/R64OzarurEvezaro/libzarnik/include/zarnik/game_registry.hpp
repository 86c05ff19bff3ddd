#pragma once
// The games the runtime can run, the checks of a user's cartridge image, the stored copy of it in
// the data folder, and the ROM image that cartridge reads come from.
//
// Registration happens on the main thread during start-up, before any reader runs; readers take
// no lock. The ROM image is replaced only while no cartridge read is in flight.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "ozarur/game_context.hpp"
#include "zarnik/data_folder.hpp"
#include "zarnik/save_type.hpp"

namespace zarnik {

struct GameEntry {
    uint64_t rom_digest = 0;          // XXH3-64 of the whole big-endian image
    std::string internal_name;        // expected at ROM offset 0x20
    std::string display_name;         // must not be empty
    std::string game_id;              // registry key, stored ROM and save file base name
    std::string mod_game_id;          // empty: the game takes no mods
    SaveType save_type = SaveType::none;
    std::array<uint8_t, 16> launcher_thumbnail{};  // handed to the launcher's game options menu
    uint8_t launcher_flag = 0;        // handed to the launcher with the thumbnail field
    uint64_t reserved_value = 0;
    uint8_t reserved_flag = 0;
    int64_t entry_address = 0;        // sign-extended game address
    ozarur::GameFunction* entry_function = nullptr;
    ozarur::GameFunction* thread_start_callback = nullptr;
    ozarur::GameFunction* pre_entry_callback = nullptr;
};

enum class RomImportResult : int {
    success = 0,          // the file is the game and has been stored
    file_error = 1,       // cannot be read, or empty
    not_a_rom = 2,        // none of the three byte orders, too short for a header, or too large
    wrong_game = 3,       // another game's image
    reserved = 4,         // never produced here
    wrong_version = 5,    // this game, not the accepted version
    unknown_game = 6,     // no game registered under the id
    store_failed = 7,     // the image is right but could not be stored in the data folder
};

// No cartridge image is larger; bigger files are refused, whether or not their size is known
// before they are read.
inline constexpr std::uintmax_t max_rom_file_size = 64ull * 1024 * 1024;
inline constexpr uint32_t rom_internal_name_offset = 0x20;
inline constexpr uint32_t rom_big_endian_magic = 0x80371240u;

bool register_game(const GameEntry& entry);
// A copy of the registered entry, if any.
std::optional<GameEntry> find_game(const std::string& game_id);

bool is_rom_valid(const std::string& game_id);
void check_stored_roms();
bool verify_stored_rom(const GameEntry& entry);
// On `store_failed` the system's reason goes to `store_error` when one is given.
RomImportResult import_rom(const std::filesystem::path& path, const std::string& game_id,
                           std::error_code* store_error = nullptr);
bool load_stored_rom(const std::string& game_id);

// The ROM image in big-endian order, indexed by physical address - 0x10000000.
void set_rom_contents(std::vector<uint8_t>&& bytes);
std::span<const uint8_t> get_rom();

std::string stored_rom_name(const GameEntry& entry);
std::filesystem::path stored_rom_path(const GameEntry& entry);
bool rom_digest_matches(std::span<const uint8_t> bytes, uint64_t digest);
uint64_t rom_digest(std::span<const uint8_t> bytes);

// The whole file, or nothing when it is not a regular file, cannot be read or is larger than
// the bound.
std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes = max_rom_file_size);
// Replaces the file through a temporary file; true once the new contents are in place.
bool write_file_bytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Normalises a cartridge image to big-endian order in place (padding it to whole words first).
// False when its first word is none of the three byte orders.
bool normalize_rom_byte_order(std::vector<uint8_t>& image);

// Forgets every registration, the valid set and the ROM image (tests only).
void reset_game_registry_for_tests();

} // namespace zarnik
