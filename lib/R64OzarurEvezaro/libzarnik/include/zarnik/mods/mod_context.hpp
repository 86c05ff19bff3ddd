#pragma once
// The mod registry: every opened mod, the user's choices about mods (enabled, auto-enabled
// because an enabled mod requires them, the mod order, the game mode chosen last), the tables
// of what a mod may contain (content types), which files are mod packages (container types)
// and which games mods may target, and which mods are loaded into the running game.
//
// Locks: every call from outside the mod system is made under `mod_context_mutex()` (see
// zarnik/mod_wrappers.hpp). Inside it the registry takes its own `mod_ops_mutex_` where it
// changes what the mod list file records (adding and closing mods, enabling, ordering, the game
// mode); the mod list writer takes that mutex alone to copy the state it writes. Content-type
// callbacks run with both held and must not call back into the wrappers, `enable_mod` or
// `set_mod_order`.
#include <chrono>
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
#include "zarnik/mods/mod_handle.hpp"
#include "zarnik/mods/mod_version.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::mods {

class ModContext;
class ModListWriter;

// A kind of content a mod can carry, recognised by one file inside it.
struct ModContentType {
    std::string content_filename;
    // Mods made only of content types with this flag may be switched while the game runs.
    bool allow_runtime_toggle = true;
    // Called when a mod with this content type is loaded for a game, and when such a mod is
    // enabled while mods are loaded.
    std::function<void(ModContext&, std::size_t mod_index)> on_enabled;
    // Called when such a mod is disabled, or stops being auto-enabled, while mods are loaded.
    std::function<void(ModContext&, std::size_t mod_index)> on_disabled;
    // Called when such a mod changes its place in the mod order.
    std::function<void(ModContext&)> on_reordered;
};

// A kind of package file: the content types it may hold (empty: all) and whether a package
// without "mod.json" is refused.
struct ModContainerType {
    std::vector<std::size_t> supported_content_types;
    bool requires_manifest = true;
};

// A copy of a mod's description for the user interface.
struct ModDetails {
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    Version version;
    std::vector<std::string> authors;
    std::vector<Dependency> dependencies;
    bool runtime_toggleable = true;
    bool enabled_by_default = true;
    bool custom_gamemode = false;
    std::vector<std::string> notes;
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

// Why a mod id (up to a version) should not be used.
struct ModBlockEntry {
    Version up_to;        // all ones in each number: every version
    uint32_t reason = 0;  // 1 integrated, 2 this version has issues, 3 the mod has issues
};

class ModContext {
public:
    static constexpr std::size_t none = SIZE_MAX;
    // The mod list is written once requests have stopped coming for this long.
    static constexpr std::chrono::microseconds mod_list_quiet_period{1'000'000};

    // Registers the content types "mod_syms.bin" and "patch.bps" and the container ".nzm",
    // then starts the mod list writer.
    ModContext();
    // Stops the writer (writing a change still pending) before anything else goes.
    ~ModContext();
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;

    // ---- Types and games ----
    std::size_t register_content_type(const ModContentType& type);
    // Refused (false, nothing changed) for an index past the content types, an extension with
    // a "." anywhere, or one registered before.
    bool register_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                 bool requires_manifest);
    // Games are numbered in registration order; an id registered before keeps its number.
    void register_game(const std::string& game_id);
    std::optional<std::size_t> game_id_number(const std::string& game_id) const;
    std::size_t mod_syms_content_type() const { return mod_syms_content_type_; }
    std::size_t patch_bps_content_type() const { return patch_bps_content_type_; }

    // ---- Files ----
    void set_mods_config_path(const std::filesystem::path& path) { mods_config_path_ = path; }
    const std::filesystem::path& mods_config_path() const { return mods_config_path_; }
    void set_mod_config_folder(const std::filesystem::path& folder) { mod_config_folder_ = folder; }
    const std::filesystem::path& mod_config_folder() const { return mod_config_folder_; }

    // ---- Opening (mod_opening.cpp) ----
    // A full scan closes every mod first; a rescan opens only entries whose file names are
    // new. Entries come in the file system's order; each failure is one entry of the result.
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& mods_folder, bool rescan);
    // 0 when the mod opened and was registered; nothing in the folder is ever written.
    ModOpenError open_mod_from_path(const std::filesystem::path& path, std::string& error_param,
                                    const std::vector<std::size_t>& content_types, bool requires_manifest);
    ModOpenError open_mod(ModHandle handle, std::string& error_param, const std::vector<std::size_t>& content_types,
                          bool requires_manifest);
    void add_opened_mod(ModHandle handle);
    // Forgets every opened mod and the enabled and auto-enabled sets; types, games, the
    // loaded state and the game mode stay.
    void close_mods();

    // ---- State from the mod list file ----
    // After a full scan: the enabled set, the order and the game mode from "mods.json". Mods
    // the file does not order come first (enabled when enabled by default), then the listed
    // ones in the file's order.
    void init_mod_state_from_config();
    // Opens new mods and enables those the file enables or does not know (by default).
    std::vector<ModOpenErrorDetails> rescan_mods(const std::filesystem::path& mods_folder);

    // ---- The user's choices (each change is queued for the mod list writer) ----
    // Enabling pulls in, as auto-enabled, every mod the mod requires, directly or through
    // others; disabling recomputes that set. While mods are loaded only runtime-toggleable
    // mods of the loaded game change. With `save` a write is queued unless the id is unknown
    // or the mod may not change now.
    void enable_mod(const std::string& mod_id, bool enabled, bool save);
    bool is_mod_enabled(const std::string& mod_id) const;
    bool is_mod_auto_enabled(const std::string& mod_id) const;
    // Moves the mod so that it becomes visible entry `target` among the mods of `game_id`
    // (every mod with an empty id); a target past them moves it to the very end.
    void set_mod_order(const std::string& game_id, const std::string& mod_id, std::size_t target);
    std::size_t get_mod_order_index(const std::string& mod_id) const;  // `none` when unknown
    std::size_t get_mod_order_position(std::size_t mod_index) const;
    std::vector<std::string> mod_order_ids() const;
    std::string get_game_mode() const;
    void set_game_mode(const std::string& game_mode_id);

    // ---- The mod list writer ----
    // Writes a change still waiting for its quiet second now, and returns once it is on disk
    // (or failed). Safe from any thread that does not hold `mod_ops_mutex_`.
    void flush_mod_list();
    // Writes of the mod list so far, and waiting for a number of them (false on time-out).
    uint64_t mod_list_writes() const;
    bool wait_for_mod_list_writes(uint64_t count, std::chrono::milliseconds timeout) const;

    // ---- Queries. By id: an unknown id gives the empty answer. By index: the index must be
    // valid, except where noted. ----
    std::size_t mod_count() const { return opened_mods_.size(); }
    bool find_mod_index(const std::string& mod_id, std::size_t& index) const;
    int64_t get_mod_index(const std::string& mod_id) const;  // -1 when unknown
    std::vector<ModDetails> get_mod_details(const std::string& game_id) const;  // in mod order
    std::optional<ModDetails> get_details_for_mod(const std::string& mod_id) const;
    // Game-mode mods of the game (every game with an empty id); without `include_disabled`
    // only those enabled or auto-enabled.
    std::size_t get_custom_gamemode_count(const std::string& game_id, bool include_disabled) const;
    // Empty texts and 0.0.0 for an index past the opened mods.
    std::string get_mod_id(std::size_t index) const;
    std::string get_mod_display_name(std::size_t index) const;
    Version get_mod_version(std::size_t index) const;
    std::filesystem::path get_mod_path_by_index(std::size_t index) const;
    std::filesystem::path get_mod_path(const std::string& mod_id) const;
    std::string get_mod_id_from_filename(const std::filesystem::path& file_name) const;
    std::string get_mod_id_for_file(const std::filesystem::path& path) const;
    // Read from the mod's files when asked, with a size bound; empty when there is none.
    std::vector<uint8_t> get_mod_thumbnail(const std::string& mod_id) const;

    // ---- Configuration. An index past the opened mods or an unknown option reads as none. ----
    const config::ConfigSchema& get_mod_config_schema(const std::string& mod_id) const;
    std::shared_ptr<config::Config> get_mod_config(const std::string& mod_id) const;
    config::ConfigValue get_mod_config_value(std::size_t index, const std::string& option_id) const;
    config::ConfigValue get_mod_config_value_by_id(const std::string& mod_id, const std::string& option_id) const;

    // ---- Dependencies and imports (an index past the opened mods: not declared, no import) ----
    DependencyStatus is_dependency_met(std::size_t index, const std::string& dependency_id) const;
    ModImport get_unmet_import(std::size_t index, std::size_t import_index) const;

    // ---- Loaded state, written by mod loading ----
    bool is_mod_active(const std::string& mod_id) const;  // loaded for the running game
    void record_loaded_mod(std::size_t index);
    // Checks the program's version against the mod's minimum and runs its content types'
    // on-enabled callbacks; the minimum version is the parameter of a refusal.
    ModLoadError activate_loaded_mod(std::size_t index, std::string& error_param);
    void set_loaded_game_index(std::size_t game_index) { loaded_game_index_ = game_index; }
    std::size_t loaded_game_index() const { return loaded_game_index_; }
    const std::vector<std::size_t>& loaded_code_mods() const { return loaded_code_mods_; }
    // Back to no mods loaded.
    void clear_loaded_mods();

    // ---- Block list ----
    void add_block_entry(const std::string& mod_id, const ModBlockEntry& entry);
    uint32_t get_block_reason(const std::string& mod_id) const;
    bool is_mod_blocked(const std::string& mod_id, const Version& version) const;

private:
    const ModHandle* find(const std::string& mod_id) const;
    bool runs_on(const ModHandle& mod, std::optional<std::size_t> game) const;
    void run_content_callbacks(std::size_t mod_index, bool enabled);
    void add_required_closure(const std::string& mod_id, std::unordered_set<std::string>& into) const;
    void rebuild_order_positions();
    void queue_mod_list_save();
    void apply_recorded_choices(const std::unordered_set<std::string>& enabled, const std::vector<std::string>& recorded,
                                std::size_t first_new);

    std::vector<ModContentType> content_types_;
    std::unordered_map<std::string, ModContainerType> container_types_;
    std::unordered_map<std::string, std::size_t> game_indices_;
    std::vector<std::string> game_ids_;  // registration order
    std::vector<ModHandle> opened_mods_;
    std::unordered_map<std::string, std::size_t> mod_ids_;
    std::unordered_map<std::string, std::size_t> mod_filenames_;
    std::vector<std::size_t> mod_order_;
    std::vector<std::size_t> mod_order_positions_;  // mod index -> position; `none` where none
    std::mutex mod_ops_mutex_;
    std::unordered_set<std::string> mod_ids_in_use_;
    std::unordered_set<std::string> enabled_mods_;
    std::unordered_set<std::string> auto_enabled_mods_;
    std::unordered_map<std::string, std::size_t> loaded_mods_;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_folder_;
    mutable std::mutex mod_config_mutex_;  // held while a mod's option value is read
    std::vector<std::size_t> loaded_code_mods_;
    const config::ConfigSchema empty_config_schema_;
    std::size_t mod_syms_content_type_ = 0;
    std::size_t patch_bps_content_type_ = 0;
    std::size_t loaded_game_index_ = none;
    std::string latest_game_mode_;
    std::unordered_map<std::string, ModBlockEntry> block_list_;
    // Last: it is stopped first, while everything it reads still exists.
    std::unique_ptr<ModListWriter> writer_;
};

std::mutex& mod_context_mutex();
// The one registry of the program, made on first use; its writer runs until the process ends.
ModContext& mod_context();

} // namespace zarnik::mods
