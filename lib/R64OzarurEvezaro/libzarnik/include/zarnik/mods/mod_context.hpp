#pragma once
// The mod context: the registry of opened mods, the user's enabled set and mod order, the game
// mode, the block list, and the content and container types that decide what a mod package
// may hold.
//
// Every call from outside the mod system is made under `mod_context_mutex` (see
// zarnik/mod_wrappers.hpp), which is taken after the current-game mutex, never before it. The
// class itself takes no other lock, except its own `mod_config_mutex_` while it reads a mod's
// option value (mod code asks for those from game threads).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zarnik/mods/mod_errors.hpp"
#include "zarnik/mods/mod_manifest.hpp"
#include "zarnik/mods/mod_symbols.hpp"
#include "zarnik/mods/mod_version.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::mods {

class ModContext;

// What kind of content a mod carries, recognised by a file inside it.
struct ModContentType {
    std::string content_filename;
    bool allow_runtime_toggle = true;
    std::function<void(ModContext&, std::size_t mod_index)> on_enabled;
    std::function<void(ModContext&, std::size_t mod_index)> on_disabled;
    std::function<void(ModContext&)> on_reordered;
};

// A package file extension (with its dot) and the content types it may hold (empty: all).
struct ModContainerType {
    std::vector<std::size_t> supported_content_types;
    bool requires_manifest = true;
};

// One opened mod.
struct OpenedMod {
    std::filesystem::path path;
    std::string mod_id;
    std::string display_name;
    std::string description;
    ModVersion version;
    std::vector<std::string> game_ids;
    std::vector<std::size_t> game_indices;
    std::vector<std::size_t> content_types;
    std::string thumbnail_file;  // "thumb.dds" or "thumb.png" inside the mod; empty: none
    bool enabled_by_default = true;
    bool custom_gamemode = false;
    bool runtime_toggleable = true;
    std::vector<Dependency> dependencies;  // required, then optional, as the manifest lists them
    std::unordered_map<std::string, std::size_t> dependencies_by_id;  // first position of each id
    ModSymbolImports code_imports;  // from "mod_syms.bin"; empty for a mod without code
    // Shared so that a configuration handed out stays valid when the mods are closed.
    std::shared_ptr<config::Config> config = std::make_shared<config::Config>();
};

// Where one import of a code mod comes from.
struct ModImport {
    std::string dependency_id;
    std::string function_name;
    bool operator==(const ModImport&) const = default;
};

// The answer to a mod asking for one of its dependencies.
enum class DependencyStatus : uint32_t {
    met = 0,
    not_declared = 1,  // the asking mod's manifest does not list the id
    not_loaded = 2,    // listed, but no mod with that id is loaded for this run
    too_old = 3,       // loaded, but older than the version the asking mod lists
};

// What the mod menu lists of a mod.
struct ModDetails {
    std::string mod_id;
    std::string display_name;
    std::string description;
    ModVersion version;
    bool enabled = false;
    bool runtime_toggleable = true;
};

// Why a mod id (up to a version) should not be used.
struct ModBlockEntry {
    ModVersion up_to;       // all ones in each number: every version
    uint32_t reason = 0;    // 1 integrated, 2 this version has issues, 3 the mod has issues
};

class ModContext {
public:
    ModContext();

    // Games. Mod game ids are numbered in registration order; an id already present keeps its
    // number.
    void register_game_id(const std::string& mod_game_id);
    std::optional<std::size_t> game_id_number(const std::string& mod_game_id) const;

    void set_game_mode(const std::string& game_mode_id);
    std::string get_game_mode() const;

    // Files.
    void set_mods_folder(const std::filesystem::path& mod_list_path);  // the path of "mods.json"
    std::filesystem::path mod_list_path() const { return mod_list_path_; }
    void set_mod_config_folder(const std::filesystem::path& folder);
    std::filesystem::path mod_config_folder() const { return mod_config_folder_; }

    // Opening. A full scan closes every mod first; a rescan opens only new entries.
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& mods_folder, bool rescan);
    std::vector<ModOpenErrorDetails> scan_new_mods(const std::filesystem::path& mods_folder) {
        return scan_mod_folder(mods_folder, true);
    }
    ModOpenError open_mod_from_path(const std::filesystem::path& path, std::string& error_param,
                                    const std::vector<std::size_t>& content_types, bool requires_manifest);
    void close_all_mods();
    // Restores the enabled set, the order and the game mode from the mod list file: mods the
    // file does not order come first, enabled when they are enabled by default.
    void apply_mod_list();
    // Writes the mod list file now; true when it is in place.
    bool save_mod_list() const;

    // Content and container types.
    std::size_t register_content_type(const ModContentType& type);
    bool register_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                 bool requires_manifest);

    // The user's choices.
    void enable_mod(const std::string& mod_id, bool enabled, bool save);
    bool is_mod_enabled(const std::string& mod_id) const;
    bool is_mod_active(const std::string& mod_id) const;
    void set_mod_order(const std::string& mod_id, std::size_t position);

    // Queries by id and by index (index = position in opening order).
    bool find_mod_index(const std::string& mod_id, std::size_t& index) const;
    int64_t get_mod_index(const std::string& mod_id) const;
    std::size_t mod_count() const { return opened_mods_.size(); }
    std::string get_mod_id(std::size_t index) const;
    std::string get_mod_name(std::size_t index) const;
    std::filesystem::path get_mod_path(const std::string& mod_id) const;
    std::filesystem::path get_mod_path_by_index(std::size_t index) const;
    std::string get_mod_id_for_file(const std::filesystem::path& path) const;
    ModVersion get_mod_version(std::size_t index) const;
    // Read from the mod's files when asked (bounded); empty when there is none or it cannot be
    // read.
    std::vector<uint8_t> get_mod_thumbnail(const std::string& mod_id) const;
    std::vector<ModDetails> get_mod_details(const std::string& mod_game_id) const;
    std::size_t count_custom_game_mode_mods(const std::string& mod_game_id, bool include_disabled) const;
    std::vector<std::string> mod_order_ids() const;

    // Configuration. The schema of an unknown id is empty, its configuration null; a value of
    // an index past the opened mods or of an unknown option is none.
    const config::ConfigSchema& get_mod_config_schema(const std::string& mod_id) const;
    std::shared_ptr<config::Config> get_mod_config(const std::string& mod_id) const;
    config::ConfigValue get_mod_config_value(std::size_t index, const std::string& option_id) const;
    config::ConfigValue get_mod_config_value_by_id(const std::string& mod_id, const std::string& option_id) const;

    // Dependencies and imports. An index past the mod's imports, or an import whose
    // dependency the symbol file does not list, gives empty texts.
    ModImport get_mod_import(std::size_t index, std::size_t import_index) const;
    DependencyStatus is_dependency_met(std::size_t index, const std::string& dependency_id) const;

    // Mods loaded into the running game (recorded by mod loading; closing the mods keeps it).
    void record_loaded_mod(std::size_t index);
    void clear_loaded_mods();

    // Block list.
    void add_block_entry(const std::string& mod_id, const ModBlockEntry& entry);
    uint32_t get_block_reason(const std::string& mod_id) const;
    bool is_mod_blocked(const std::string& mod_id, const ModVersion& version) const;

private:
    ModOpenError open_mod(OpenedMod mod, std::string& error_param, const std::vector<std::size_t>& content_types,
                          bool requires_manifest);
    const OpenedMod* find(const std::string& mod_id) const;

    std::unordered_map<std::string, std::size_t> game_ids_;
    std::vector<std::string> game_id_order_;
    std::string game_mode_;
    std::filesystem::path mod_list_path_;
    std::filesystem::path mod_config_folder_;

    std::vector<ModContentType> content_types_;
    std::unordered_map<std::string, ModContainerType> container_types_;

    std::vector<OpenedMod> opened_mods_;
    std::unordered_map<std::string, std::size_t> mod_ids_;
    std::unordered_map<std::string, std::size_t> mod_filenames_;
    std::unordered_set<std::string> mod_ids_in_use_;
    std::vector<std::size_t> mod_order_;
    std::unordered_set<std::string> enabled_mods_;
    std::unordered_map<std::string, ModVersion> loaded_mods_;  // id -> version, for this run
    mutable std::mutex mod_config_mutex_;  // held while a mod's option value is read
    const config::ConfigSchema empty_config_schema_;
    std::unordered_map<std::string, ModBlockEntry> block_list_;
};

std::mutex& mod_context_mutex();
ModContext& mod_context();

} // namespace zarnik::mods
