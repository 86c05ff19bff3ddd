// Finding the mods in the mods folder and opening each one: a loose folder or a package file of
// a registered container type, read for its manifest ("mod.json") and thumbnail. Opening never
// runs mod code and never touches game memory.
#include <zip.h>

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "manifest_sections.hpp"
#include "ozarur/platform/file_read.hpp"
#include "zarnik/mods/mod_context.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// No file of a mod is read whole past this, in a folder or a package.
constexpr std::size_t max_mod_file_size = 64u << 20;
// A thumbnail is a small picture; a larger file is shown as no thumbnail.
constexpr std::size_t max_thumbnail_size = 16u << 20;

// Read access to the files of one mod, whichever form it has.
class ModFiles {
public:
    virtual ~ModFiles() = default;
    virtual std::optional<std::vector<uint8_t>> read(const std::string& name,
                                                     std::size_t max_bytes = max_mod_file_size) = 0;
    virtual bool exists(const std::string& name) = 0;
};

class LooseModFiles : public ModFiles {
public:
    explicit LooseModFiles(fs::path folder) : folder_(std::move(folder)) {}
    std::optional<std::vector<uint8_t>> read(const std::string& name, std::size_t max_bytes) override {
        ozarur::platform::FileBytes file = ozarur::platform::read_regular_file(folder_ / name, max_bytes);
        if (!file) {
            return std::nullopt;
        }
        return std::move(file.bytes);
    }
    bool exists(const std::string& name) override {
        std::error_code ec;
        return fs::is_regular_file(folder_ / name, ec);
    }

private:
    fs::path folder_;
};

class ZipModFiles : public ModFiles {
public:
    explicit ZipModFiles(zip_t* archive) : archive_(archive) {}
    ~ZipModFiles() override { zip_discard(archive_); }
    std::optional<std::vector<uint8_t>> read(const std::string& name, std::size_t max_bytes) override {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
            stat.size > max_bytes) {
            return std::nullopt;
        }
        zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
        if (file == nullptr) {
            return std::nullopt;
        }
        std::vector<uint8_t> bytes(stat.size);
        zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        if (got < 0 || uint64_t(got) != stat.size) {
            return std::nullopt;
        }
        return bytes;
    }
    bool exists(const std::string& name) override { return zip_name_locate(archive_, name.c_str(), 0) >= 0; }

private:
    zip_t* archive_;
};

// Access to the files of the mod at `path`: a package file or a loose folder.
ModOpenError open_mod_files(const fs::path& path, std::unique_ptr<ModFiles>& files) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec) {
        return ModOpenError::file_error;
    }
    if (fs::is_regular_file(status)) {
        int zip_error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &zip_error);
        if (archive == nullptr) {
            return zip_error == ZIP_ER_OPEN || zip_error == ZIP_ER_READ ? ModOpenError::file_error
                                                                         : ModOpenError::invalid_zip;
        }
        files = std::make_unique<ZipModFiles>(archive);
    } else if (fs::is_directory(status)) {
        files = std::make_unique<LooseModFiles>(path);
    } else {
        return ModOpenError::not_file_or_folder;
    }
    return ModOpenError::good;
}

// The manifest's fields that opening uses. Fields of the wrong type fail with the field's name.
ModOpenError parse_manifest(const std::vector<uint8_t>& bytes, OpenedMod& mod, std::string& error_param) {
    json manifest = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (manifest.is_discarded()) {
        return ModOpenError::failed_to_parse_manifest;
    }
    if (!manifest.is_object()) {
        return ModOpenError::invalid_manifest_schema;
    }
    auto text = [&](const char* key, std::string& out) {
        auto it = manifest.find(key);
        if (it == manifest.end()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        auto it = manifest.find(key);
        if (it == manifest.end()) return true;
        if (!it->is_boolean()) return false;
        out = it->get<bool>();
        return true;
    };
    std::string version_text = "0.0.0";
    std::string game_id;
    for (auto [key, ok] : {std::pair{"id", text("id", mod.mod_id)},
                           std::pair{"display_name", text("display_name", mod.display_name)},
                           std::pair{"description", text("description", mod.description)},
                           std::pair{"version", text("version", version_text)},
                           std::pair{"game_id", text("game_id", game_id)},
                           std::pair{"enabled_by_default", flag("enabled_by_default", mod.enabled_by_default)},
                           std::pair{"custom_gamemode", flag("custom_gamemode", mod.custom_gamemode)}}) {
        if (!ok) {
            error_param = key;
            return ModOpenError::incorrect_manifest_field_type;
        }
    }
    auto version = parse_mod_version(version_text);
    if (!version) {
        error_param = version_text;
        return ModOpenError::invalid_version_string;
    }
    mod.version = *version;
    mod.game_ids = {game_id};
    if (ModOpenError error = read_manifest_dependencies(manifest, mod, error_param); error != ModOpenError::good) {
        return error;
    }
    return read_config_schema(manifest, *mod.config, error_param);
}

} // namespace

std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const fs::path& mods_folder, bool rescan) {
    std::vector<ModOpenErrorDetails> errors;
    if (!rescan) {
        close_all_mods();
    }
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(mods_folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    for (const fs::directory_entry& entry : entries) {
        std::string filename = entry.path().filename().string();
        if (rescan && mod_filenames_.contains(filename)) {
            continue;
        }
        std::error_code status_ec;
        fs::file_status status = fs::status(entry.path(), status_ec);
        std::string stem = entry.path().stem().string();
        std::string extension = entry.path().extension().string();
        const ModContainerType* container = nullptr;
        static const ModContainerType folder_container{{}, true};
        if (!status_ec && fs::is_regular_file(status)) {
            auto found = container_types_.find(extension);
            container = found == container_types_.end() ? nullptr : &found->second;
        } else if (!status_ec && fs::is_directory(status)) {
            container = &folder_container;
            stem = filename;
        }
        if (container == nullptr) {
            std::printf("Skipping non-mod %s%s\n", stem.c_str(), extension.c_str());
            continue;
        }
        std::printf("Opening mod %s\n", stem.c_str());
        std::string error_param;
        ModOpenError error =
            open_mod_from_path(entry.path(), error_param, container->supported_content_types, container->requires_manifest);
        if (error != ModOpenError::good) {
            errors.push_back({entry.path(), error, error_param});
        }
    }
    std::fflush(stdout);
    return errors;
}

ModOpenError ModContext::open_mod_from_path(const fs::path& path, std::string& error_param,
                                            const std::vector<std::size_t>& content_types, bool requires_manifest) {
    error_param.clear();
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        return ModOpenError::does_not_exist;
    }
    OpenedMod mod;
    mod.path = path;
    return open_mod(std::move(mod), error_param, content_types, requires_manifest);
}

ModOpenError ModContext::open_mod(OpenedMod mod, std::string& error_param, const std::vector<std::size_t>& content_types,
                                  bool requires_manifest) {
    std::unique_ptr<ModFiles> files;
    if (ModOpenError error = open_mod_files(mod.path, files); error != ModOpenError::good) {
        return error;
    }

    std::error_code ec;
    std::string file_id = fs::is_directory(mod.path, ec) ? mod.path.filename().string() : mod.path.stem().string();
    if (auto manifest = files->read("mod.json")) {
        ModOpenError error = parse_manifest(*manifest, mod, error_param);
        if (error != ModOpenError::good) {
            return error;
        }
        // The id names the mod's configuration file: nothing that could lead elsewhere passes.
        if (!mod.mod_id.empty() && !is_plain_mod_id(mod.mod_id)) {
            error_param = "id";
            return ModOpenError::invalid_manifest_schema;
        }
    } else if (requires_manifest) {
        return ModOpenError::no_manifest;
    } else {
        mod.game_ids = game_id_order_;
        mod.mod_id = file_id;
    }
    if (mod.mod_id.empty()) mod.mod_id = file_id;
    if (mod.display_name.empty()) mod.display_name = mod.mod_id;
    if (mod_ids_in_use_.contains(mod.mod_id)) {
        std::string old_id = mod.mod_id;
        for (int n = 2;; n++) {
            std::string candidate = old_id + "_" + std::to_string(n);
            if (!mod_ids_in_use_.contains(candidate)) {
                mod.mod_id = candidate;
                break;
            }
        }
        std::printf("Mod %s: Another mod already uses the id \"%s\", so this one uses \"%s\". Give it a unique \"id\" in mod.json\n",
                    mod.path.filename().c_str(), old_id.c_str(), mod.mod_id.c_str());
    }
    mod_ids_in_use_.insert(mod.mod_id);
    // The configuration is named after the final id: its saved values live in "<id>.json".
    mod.config->set_id(mod.mod_id);
    mod.config->set_mod_version(std::to_string(mod.version.major) + "." + std::to_string(mod.version.minor) + "." +
                                std::to_string(mod.version.patch) + mod.version.suffix);

    bool has_code = files->exists("mod_syms.bin");
    if (has_code) {
        // A symbol file that cannot be read is refused when the mod is loaded; opening only
        // loses the import names.
        if (auto symbols = files->read("mod_syms.bin")) {
            mod.code_imports = read_mod_symbol_imports(*symbols).value_or(ModSymbolImports{});
        }
    }
    for (const std::string& game_id : mod.game_ids) {
        if (auto index = game_id_number(game_id)) {
            mod.game_indices.push_back(*index);
        } else if (!game_id_order_.empty()) {
            if (has_code && !game_id.empty()) {
                error_param = game_id;
                return ModOpenError::wrong_game;
            }
            if (!game_id.empty()) {
                std::printf("Mod %s: \"game_id\" in mod.json is \"%s\", not \"%s\"\n", mod.path.filename().c_str(),
                            game_id.c_str(), game_id_order_.front().c_str());
            }
            mod.game_indices.push_back(0);
        }
    }

    auto test_type = [&](std::size_t type) {
        if (type < content_types_.size() && files->exists(content_types_[type].content_filename)) {
            mod.content_types.push_back(type);
            mod.runtime_toggleable = mod.runtime_toggleable && content_types_[type].allow_runtime_toggle;
        }
    };
    if (content_types.empty()) {
        for (std::size_t type = 0; type < content_types_.size(); type++) test_type(type);
    } else {
        for (std::size_t type : content_types) test_type(type);
    }
    // Thumbnails stay on disk until the mod menu shows them.
    for (const char* name : {"thumb.dds", "thumb.png"}) {
        if (files->exists(name)) {
            mod.thumbnail_file = name;
            break;
        }
    }

    std::size_t index = opened_mods_.size();
    mod_ids_[mod.mod_id] = index;
    mod_filenames_[mod.path.filename().string()] = index;
    opened_mods_.push_back(std::move(mod));
    mod_order_.push_back(index);
    return ModOpenError::good;
}

std::vector<uint8_t> ModContext::get_mod_thumbnail(const std::string& mod_id) const {
    const OpenedMod* mod = find(mod_id);
    std::unique_ptr<ModFiles> files;
    if (mod == nullptr || mod->thumbnail_file.empty() || open_mod_files(mod->path, files) != ModOpenError::good) {
        return {};
    }
    return files->read(mod->thumbnail_file, max_thumbnail_size).value_or(std::vector<uint8_t>());
}

} // namespace zarnik::mods
