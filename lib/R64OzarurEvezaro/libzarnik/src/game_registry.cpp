#include "zarnik/game_registry.hpp"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "ozarur/error.hpp"
#include "ozarur/platform/file_read.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/safe_file.hpp"

namespace zarnik {

namespace fs = std::filesystem;

namespace {

struct GameRegistry {
    std::mutex mutex;  // guards inserts into `games`
    std::unordered_map<std::string, GameEntry> games;
    std::mutex valid_mutex;
    std::unordered_set<std::string> valid_roms;
    std::vector<uint8_t> rom;
};

GameRegistry& registry() {
    static GameRegistry r;
    return r;
}

const GameEntry* lookup(const std::string& game_id) {
    auto& games = registry().games;
    auto it = games.find(game_id);
    return it == games.end() ? nullptr : &it->second;
}

enum class StoredRom { matches, differs, unreadable };

// Reads the stored copy. Only a copy that was read and really differs is deleted: a file that
// cannot be read may be fine on the next try, and a failed delete must never end the program.
StoredRom check_stored_copy(const GameEntry& entry, std::vector<uint8_t>& bytes) {
    fs::path path = stored_rom_path(entry);
    bytes = read_file_bytes(path);
    if (bytes.empty()) {
        return StoredRom::unreadable;
    }
    if (rom_digest_matches(bytes, entry.rom_digest)) {
        return StoredRom::matches;
    }
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) {
        std::fprintf(stderr, "Could not remove the stored ROM %s: %s\n", path.string().c_str(), ec.message().c_str());
    }
    return StoredRom::differs;
}

void mark_valid(const std::string& game_id) {
    std::lock_guard lock(registry().valid_mutex);
    registry().valid_roms.insert(game_id);
}

uint32_t first_word(const std::vector<uint8_t>& image) {
    return (uint32_t(image[0]) << 24) | (uint32_t(image[1]) << 16) | (uint32_t(image[2]) << 8) | image[3];
}

} // namespace

bool register_game(const GameEntry& entry) {
    if (entry.display_name.empty()) {
        ozarur::show_error_message("Game display name was not set.");
        OZARUR_FATAL_EXIT(1);
    }
    {
        std::lock_guard lock(registry().mutex);
        registry().games.try_emplace(entry.game_id, entry);
    }
    if (!entry.mod_game_id.empty()) {
        std::lock_guard lock(mods::mod_context_mutex());
        mods::mod_context().register_game(entry.mod_game_id);
    }
    return true;
}

std::optional<GameEntry> find_game(const std::string& game_id) {
    if (const GameEntry* entry = lookup(game_id)) {
        return *entry;
    }
    return std::nullopt;
}

bool is_rom_valid(const std::string& game_id) {
    std::lock_guard lock(registry().valid_mutex);
    return registry().valid_roms.contains(game_id);
}

void check_stored_roms() {
    for (const auto& [id, entry] : registry().games) {
        if (verify_stored_rom(entry)) {
            mark_valid(id);
        }
    }
}

bool verify_stored_rom(const GameEntry& entry) {
    std::vector<uint8_t> bytes;
    return check_stored_copy(entry, bytes) == StoredRom::matches;
}

bool normalize_rom_byte_order(std::vector<uint8_t>& image) {
    if (image.size() < 4) {
        return false;
    }
    image.resize((image.size() + 3) & ~std::size_t(3), 0);
    switch (first_word(image)) {
    case 0x80371240u:
        return true;
    case 0x37804012u:  // bytes swapped within each halfword
        for (std::size_t i = 0; i < image.size(); i += 2) {
            std::swap(image[i], image[i + 1]);
        }
        return true;
    case 0x40123780u:  // bytes reversed within each word
        for (std::size_t i = 0; i < image.size(); i += 4) {
            std::reverse(image.begin() + i, image.begin() + i + 4);
        }
        return true;
    default:
        return false;
    }
}

RomImportResult import_rom(const fs::path& path, const std::string& game_id, std::error_code* store_error) {
    const GameEntry* entry = lookup(game_id);
    if (entry == nullptr) {
        return RomImportResult::unknown_game;
    }
    ozarur::platform::FileBytes file = ozarur::platform::read_regular_file(path, max_rom_file_size);
    if (file.error == std::errc::file_too_large) {
        return RomImportResult::not_a_rom;
    }
    std::vector<uint8_t> image = std::move(file.bytes);
    if (image.empty()) {
        return RomImportResult::file_error;
    }
    if (!normalize_rom_byte_order(image)) {
        return RomImportResult::not_a_rom;
    }
    if (rom_digest_matches(image, entry->rom_digest)) {
        std::error_code error = write_file_replacing(stored_rom_path(*entry), image);
        if (store_error != nullptr) {
            *store_error = error;
        }
        return error ? RomImportResult::store_failed : RomImportResult::success;
    }
    if (entry->internal_name.empty()) {
        return RomImportResult::wrong_version;
    }
    const std::string& name = entry->internal_name;
    if (image.size() < rom_internal_name_offset + name.size()) {
        return RomImportResult::not_a_rom;
    }
    bool same_name = std::memcmp(image.data() + rom_internal_name_offset, name.data(), name.size()) == 0;
    return same_name ? RomImportResult::wrong_version : RomImportResult::wrong_game;
}

bool load_stored_rom(const std::string& game_id) {
    const GameEntry* entry = lookup(game_id);
    if (entry == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (check_stored_copy(*entry, bytes) != StoredRom::matches) {
        return false;
    }
    set_rom_contents(std::move(bytes));
    return true;
}

void set_rom_contents(std::vector<uint8_t>&& bytes) { registry().rom = std::move(bytes); }
std::span<const uint8_t> get_rom() { return registry().rom; }

std::string stored_rom_name(const GameEntry& entry) { return entry.game_id + ".z64"; }
fs::path stored_rom_path(const GameEntry& entry) { return get_data_folder() / stored_rom_name(entry); }

uint64_t rom_digest(std::span<const uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }
bool rom_digest_matches(std::span<const uint8_t> bytes, uint64_t digest) { return rom_digest(bytes) == digest; }

std::vector<uint8_t> read_file_bytes(const fs::path& path, std::size_t max_bytes) {
    return ozarur::platform::read_regular_file(path, max_bytes).bytes;
}

bool write_file_bytes(const fs::path& path, std::span<const uint8_t> bytes) { return !write_file_replacing(path, bytes); }

void reset_game_registry_for_tests() {
    auto& r = registry();
    r.games.clear();
    r.valid_roms.clear();
    r.rom.clear();
}

} // namespace zarnik
