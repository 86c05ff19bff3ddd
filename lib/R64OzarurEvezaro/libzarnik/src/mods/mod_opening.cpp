// Finding the mods in the mods folder and opening each one: a folder or a package file of a
// registered container type, read for its manifest, checked against the registered games and
// registered. Opening only reads files: it never runs mod code, touches game memory or writes
// anything.
#include <cstdio>

#include "zarnik/mods/mod_context.hpp"
#include "zarnik/mods/mod_file_handle.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;

std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const fs::path& mods_folder, bool rescan) {
    std::vector<ModOpenErrorDetails> errors;
    if (!rescan) {
        close_mods();
    }
    // Listed first, opened after: opening never changes the folder, but the listing is not
    // held open across the reads.
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(mods_folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    static const ModContainerType folder_container{{}, true};
    for (const fs::path& entry : entries) {
        std::string file_name = entry.filename().string();
        if (rescan && mod_filenames_.contains(file_name)) {
            continue;
        }
        // An entry that vanished, or whose status cannot be read, is skipped like any other
        // non-mod.
        std::error_code status_ec;
        fs::file_status status = fs::status(entry, status_ec);
        std::string stem = entry.stem().string();
        std::string extension = entry.extension().string();
        const ModContainerType* container = nullptr;
        if (!status_ec && fs::is_regular_file(status)) {
            auto found = container_types_.find(extension);
            container = found == container_types_.end() ? nullptr : &found->second;
        } else if (!status_ec && fs::is_directory(status)) {
            container = &folder_container;
        }
        if (container == nullptr) {
            std::printf("Skipping non-mod %s%s\n", stem.c_str(), extension.c_str());
            continue;
        }
        std::printf("Opening mod %s\n", stem.c_str());
        std::string error_param;
        ModOpenError error =
            open_mod_from_path(entry, error_param, container->supported_content_types, container->requires_manifest);
        if (error != ModOpenError::good) {
            errors.push_back({entry, error, error_param});
        }
    }
    std::fflush(stdout);
    return errors;
}

ModOpenError ModContext::open_mod_from_path(const fs::path& path, std::string& error_param,
                                            const std::vector<std::size_t>& content_types, bool requires_manifest) {
    error_param.clear();
    ModHandle handle;
    handle.path = path;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)) || ec) {
        return ModOpenError::does_not_exist;
    }
    fs::file_status status = fs::status(path, ec);
    if (ec) {
        return ModOpenError::file_error;  // a link to nothing, or a path that cannot be read
    }
    ModOpenError error = ModOpenError::good;
    if (fs::is_regular_file(status)) {
        handle.file_handle = std::make_unique<ZipModFileHandle>(path, error);
    } else if (fs::is_directory(status)) {
        handle.file_handle = std::make_unique<LooseModFileHandle>(path, error);
    } else {
        return ModOpenError::not_file_or_folder;
    }
    if (error != ModOpenError::good) {
        return error;
    }
    return open_mod(std::move(handle), error_param, content_types, requires_manifest);
}

ModOpenError ModContext::open_mod(ModHandle handle, std::string& error_param,
                                  const std::vector<std::size_t>& content_types, bool requires_manifest) {
    auto config = std::make_shared<config::Config>();
    std::string file_stem = handle.path.stem().string();
    ModFileRead manifest = handle.file_handle->read_file("mod.json");
    if (manifest.found) {
        if (ModOpenError error = parse_manifest(handle, manifest.bytes, error_param, config.get());
            error != ModOpenError::good) {
            return error;
        }
    } else if (requires_manifest) {
        return ModOpenError::no_manifest;
    } else {
        // A package that needs no manifest (a texture pack) runs on every game, under its file
        // name.
        ModManifest fresh;
        fresh.path = std::move(handle.path);
        fresh.file_handle = std::move(handle.file_handle);
        fresh.game_ids = game_ids_;
        fresh.mod_id = file_stem;
        fresh.display_name = file_stem;
        fresh.authors = {"Unknown"};
        static_cast<ModManifest&>(handle) = std::move(fresh);
    }
    if (handle.mod_id.empty()) {
        handle.mod_id = file_stem;
    }
    // The id names the mod's files in the data folder: a folder named "..." would otherwise
    // lend its mod the id "..".
    if (handle.mod_id == "." || handle.mod_id == "..") {
        error_param = "id";
        return ModOpenError::invalid_manifest_schema;
    }
    if (handle.display_name.empty()) {
        handle.display_name = handle.mod_id;
    }
    if (mod_ids_in_use_.contains(handle.mod_id)) {
        std::string old_id = handle.mod_id;
        for (std::size_t n = 2;; n++) {
            std::string candidate = old_id + "_" + std::to_string(n);
            if (!mod_ids_in_use_.contains(candidate)) {
                handle.mod_id = candidate;
                break;
            }
        }
        handle.notes.push_back("Another mod already uses the id \"" + old_id + "\", so this one uses \"" +
                               handle.mod_id + "\". Give it a unique \"id\" in mod.json");
    }
    // Reserved even when a later step refuses the mod.
    mod_ids_in_use_.insert(handle.mod_id);

    bool has_code = handle.file_handle->file_exists("mod_syms.bin");
    for (const std::string& game_id : handle.game_ids) {
        if (std::optional<std::size_t> index = game_id_number(game_id)) {
            handle.game_indices.push_back(*index);
        } else if (!game_ids_.empty()) {
            // Code is built for one game; content can run on the first registered one.
            if (has_code && !game_id.empty()) {
                error_param = game_id;
                return ModOpenError::wrong_game;
            }
            if (!game_id.empty()) {
                handle.notes.push_back("\"game_id\" in mod.json is \"" + game_id + "\", not \"" + game_ids_.front() +
                                       "\"");
            }
            handle.game_indices.push_back(0);
        }
    }
    std::string file_name = handle.path.filename().string();
    for (const std::string& note : handle.notes) {
        std::printf("Mod %s: %s\n", file_name.c_str(), note.c_str());
    }

    auto test_type = [&](std::size_t type) {
        if (type < content_types_.size() && handle.file_handle->file_exists(content_types_[type].content_filename)) {
            handle.content_types.push_back(type);
        }
    };
    if (content_types.empty()) {
        for (std::size_t type = 0; type < content_types_.size(); type++) test_type(type);
    } else {
        for (std::size_t type : content_types) test_type(type);
    }
    if (has_code) {
        // A symbol file that cannot be read is refused when the mod is loaded; opening only
        // loses the import names.
        ModFileRead symbols = handle.file_handle->read_file("mod_syms.bin");
        if (symbols.found) {
            handle.code_imports = read_mod_symbol_imports(symbols.bytes).value_or(ModSymbolImports{});
        }
    }

    config->set_id(handle.mod_id);
    config->set_mod_version(handle.version.to_string());
    parse_mod_config_storage(handle.mod_id, *config);
    handle.config = std::move(config);
    for (const char* name : {"thumb.dds", "thumb.png"}) {
        if (handle.file_handle->file_exists(name)) {
            handle.thumbnail_file = name;
            break;
        }
    }
    add_opened_mod(std::move(handle));
    return ModOpenError::good;
}

} // namespace zarnik::mods
