#pragma once
// A mod's manifest, "mod.json", read into the manifest part of its record and into its
// configuration. The reader is forgiving: most problems become a note on the mod and a
// fallback value, so that a sloppy manifest still gives a usable mod; only problems that make
// the mod's meaning uncertain (optional fields of the wrong type, bad dependency strings, a
// bad configuration schema, an unsafe id) stop the mod from opening.
//
//   { "game_id": "vessik", "id": "my_mod", "display_name": "My Mod", "version": "1.0.0",
//     "authors": ["Name"], "dependencies": ["other_mod:1.2.0", "lib"],
//     "native_libraries": {"mylib": ["export_a"]}, "config_schema": {"options": [...]} }
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zarnik/mods/mod_errors.hpp"
#include "zarnik/mods/mod_file_handle.hpp"
#include "zarnik/mods/mod_version.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::mods {

// A mod another mod needs: "id" or "id:version". The id is "*", ".", or a letter or "_"
// followed by letters, digits and "_" (ASCII); without a version every version is accepted.
struct Dependency {
    std::string mod_id;
    Version version;  // the lowest accepted version
    bool optional = false;
    bool operator==(const Dependency&) const = default;
};

// A native library the mod's code imports from: its name as written (without extension) and
// the functions taken from it.
struct NativeLibraryManifest {
    std::string name;
    std::vector<std::string> exports;
    bool operator==(const NativeLibraryManifest&) const = default;
};

// The manifest part of an opened mod: what "mod.json" (or its fallbacks) says, and the access
// to the mod's files. Movable as a group, which is how opening resets a record to defaults.
struct ModManifest {
    std::filesystem::path path;
    std::vector<std::string> game_ids;  // one from "game_id", or every registered game
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    std::vector<std::string> authors;
    std::vector<Dependency> dependencies;  // required, then optional, in manifest order
    std::unordered_map<std::string, std::size_t> dependencies_by_id;  // first position of each id
    Version minimum_zarnik_version;
    Version version;
    bool enabled_by_default = true;
    bool custom_gamemode = false;
    std::vector<std::string> notes;  // problems met while opening; the mod is usable
    std::vector<NativeLibraryManifest> native_libraries;  // sorted by name
    std::unique_ptr<ModFileHandle> file_handle;
};

// Fills `manifest` from the bytes of "mod.json" (its notes are cleared first). With a
// configuration the schema's options are added to it; without one (the installer) they are
// only checked. The first error ends the reading, with the offending key or text in
// `error_param`; fields read before it stay.
ModOpenError parse_manifest(ModManifest& manifest, std::span<const uint8_t> bytes, std::string& error_param,
                            config::Config* config);

std::optional<Dependency> parse_dependency(const std::string& text);

// A mod's own id as its manifest may give it: a letter or "_" followed by letters, digits and
// "_". The id names the mod's configuration and save files, so nothing else may pass.
bool is_plain_mod_id(const std::string& id);

// The saved option values of a mod ("mod_config/<id>.json") are used only when the file is an
// object whose "mod_id" is this mod's id and whose "storage" is an object.
bool mod_config_storage_accepted(const nlohmann::json& saved, const std::string& mod_id);
// Loads a mod's saved option values into its configuration when the file (or its ".bak") passes
// the check above; false when it did not, and the options keep their defaults. A mod's
// configuration is never written by the load.
bool parse_mod_config_storage(const std::string& mod_id, config::Config& config);

} // namespace zarnik::mods
