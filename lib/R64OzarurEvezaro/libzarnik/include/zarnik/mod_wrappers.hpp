#pragma once
// The runtime's way into the mod context. Everything outside the mod system (start-up, the
// front end, installers, texture packs, the mod API) calls these; each holds
// `mod_context_mutex` for exactly one mod-context operation and never calls another wrapper
// while holding it, so callers on any thread are serialised.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zarnik/mods/mod_context.hpp"

namespace zarnik {

// Start-up, on the main thread before the Game Start Thread: creates "mods" and "mod_config"
// in the data folder (throws std::filesystem::filesystem_error when it cannot) and hands the
// mod context the path of "mods.json" and the "mod_config" folder.
void init_mod_folders();
// Opens every mod in the mods folder, printing each failure as one "Error opening mod" line,
// then applies the saved mod list.
void open_mods();
// Opens only mods added since the last scan, printing each failure and "Scanned for new mods".
void rescan_mods();
void close_mods();
std::filesystem::path get_mods_folder();
// At exit: writes a change to the mod list that is still waiting for its quiet second, and
// returns once it is on disk. Takes no lock (the writer takes only its own).
void flush_mod_list();

std::size_t register_mod_content_type(const mods::ModContentType& type);
bool register_mod_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                 bool requires_manifest);
std::string mod_name_by_index(std::size_t index);
std::filesystem::path mod_path_by_index(std::size_t index);
// Where import `import_index` of a code mod comes from; empty texts for an index out of range.
mods::ModImport mod_import_by_index(std::size_t index, std::size_t import_index);
// Whether a dependency the mod declares is loaded in a version at least the declared one.
mods::DependencyStatus mod_dependency_met(std::size_t index, const std::string& dependency_id);
void enable_mod(const std::string& mod_id, bool enabled);  // queues a write of the mod list
bool mod_is_enabled(const std::string& mod_id);
// Switched on because an enabled mod requires it.
bool mod_is_auto_enabled(const std::string& mod_id);
bool mod_is_active(const std::string& mod_id);
bool is_mod_blocked(const std::string& mod_id, const Version& version);
uint32_t mod_block_reason(const std::string& mod_id);
// A copy of the mod's option schema; empty for an unknown id.
config::ConfigSchema get_mod_config_schema(const std::string& mod_id);
// The mod's configuration, shared with the mod context (null for an unknown id). It has no lock
// of its own; it stays valid after the mods are closed.
std::shared_ptr<config::Config> get_mod_config(const std::string& mod_id);
std::vector<uint8_t> get_mod_thumbnail(const std::string& mod_id);
// The current value of one option of the mod at `index`; none for an index past the opened
// mods or an unknown option.
config::ConfigValue get_mod_config_value(std::size_t index, const std::string& option_id);
std::string get_game_mode();
std::string mod_id_for_file(const std::filesystem::path& path);
// The id of the opened mod whose path has this file name; empty when none.
std::string get_mod_id_from_filename(const std::filesystem::path& file_name);
std::filesystem::path get_mod_path(const std::string& mod_id);
int64_t mod_index_by_id(const std::string& mod_id);
// Whether the id is known, and its index.
std::pair<bool, std::size_t> find_mod(const std::string& mod_id);
// The game's mods (every mod for an empty id) in mod order.
std::vector<mods::ModDetails> list_mods_for_game(const std::string& mod_game_id);
std::optional<mods::ModDetails> get_details_for_mod(const std::string& mod_id);
// Game-mode mods of the game: all of them with `include_disabled`, else only those enabled or
// auto-enabled.
std::size_t count_custom_game_mode_mods(const std::string& mod_game_id, bool include_disabled);
Version get_mod_version_by_index(std::size_t index);
std::string get_mod_id_by_index(std::size_t index);
// The mod's place in the mod order; SIZE_MAX for an unknown id.
std::size_t get_mod_order_index(const std::string& mod_id);
// Makes the mod visible entry `position` among the mods of the game (every mod for an empty
// game id, which the two-argument form uses).
void set_mod_order(const std::string& mod_game_id, const std::string& mod_id, std::size_t position);
void set_mod_order(const std::string& mod_id, std::size_t position);

// The text of a block reason code; takes no lock.
const char* mod_block_reason_text(uint32_t reason);

} // namespace zarnik
