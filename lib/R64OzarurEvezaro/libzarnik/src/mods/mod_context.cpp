// The registry's construction, its tables of types and games, and its queries.
#include "zarnik/mods/mod_context.hpp"

#include <algorithm>

#include "mod_list_writer.hpp"
#include "zarnik/mods/mod_file_handle.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;

namespace {

// A thumbnail is a small picture; a larger file is shown as no thumbnail.
constexpr std::size_t max_thumbnail_size = 16u << 20;

ModDetails details_of(const ModHandle& mod) {
    return {mod.mod_id,       mod.display_name, mod.description,        mod.short_description,
            mod.version,      mod.authors,      mod.dependencies,       mod.runtime_toggleable,
            mod.enabled_by_default, mod.custom_gamemode, mod.notes};
}

} // namespace

ModContext::ModContext() {
    ModContentType code;
    code.content_filename = "mod_syms.bin";
    code.allow_runtime_toggle = false;
    // Loading a code mod collects it, in the order loading selects mods.
    code.on_enabled = [](ModContext& context, std::size_t mod_index) {
        if (mod_index < context.opened_mods_.size() && context.loaded_mods_.contains(context.opened_mods_[mod_index].mod_id)) {
            context.loaded_code_mods_.push_back(mod_index);
        }
    };
    mod_syms_content_type_ = register_content_type(code);
    ModContentType patch;
    patch.content_filename = "patch.bps";
    patch.allow_runtime_toggle = false;
    patch_bps_content_type_ = register_content_type(patch);
    register_container_type("nzm", {}, true);

    writer_ = std::make_unique<ModListWriter>(
        [this] {
            ModListState state;
            std::lock_guard lock(mod_ops_mutex_);
            state.path = mods_config_path_;
            state.game_mode = latest_game_mode_;
            state.enabled = enabled_mods_;
            state.order = mod_order_ids();
            return state;
        },
        mod_list_quiet_period);
}

ModContext::~ModContext() { writer_.reset(); }

std::size_t ModContext::register_content_type(const ModContentType& type) {
    content_types_.push_back(type);
    return content_types_.size() - 1;
}

bool ModContext::register_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                         bool requires_manifest) {
    for (std::size_t index : content_types) {
        if (index >= content_types_.size()) {
            return false;
        }
    }
    if (extension.find('.') != std::string::npos) {
        return false;
    }
    return container_types_.try_emplace("." + extension, ModContainerType{content_types, requires_manifest}).second;
}

void ModContext::register_game(const std::string& game_id) {
    if (game_indices_.try_emplace(game_id, game_indices_.size()).second) {
        game_ids_.push_back(game_id);
    }
}

std::optional<std::size_t> ModContext::game_id_number(const std::string& game_id) const {
    auto it = game_indices_.find(game_id);
    if (it == game_indices_.end()) {
        return std::nullopt;
    }
    return it->second;
}

const ModHandle* ModContext::find(const std::string& mod_id) const {
    auto it = mod_ids_.find(mod_id);
    return it == mod_ids_.end() ? nullptr : &opened_mods_[it->second];
}

// Every mod runs on an empty game id; an unregistered id (no number) matches nothing.
bool ModContext::runs_on(const ModHandle& mod, std::optional<std::size_t> game) const {
    return game && std::find(mod.game_indices.begin(), mod.game_indices.end(), *game) != mod.game_indices.end();
}

bool ModContext::find_mod_index(const std::string& mod_id, std::size_t& index) const {
    auto it = mod_ids_.find(mod_id);
    if (it == mod_ids_.end()) {
        return false;
    }
    index = it->second;
    return true;
}

int64_t ModContext::get_mod_index(const std::string& mod_id) const {
    auto it = mod_ids_.find(mod_id);
    return it == mod_ids_.end() ? -1 : int64_t(it->second);
}

std::vector<ModDetails> ModContext::get_mod_details(const std::string& game_id) const {
    std::vector<ModDetails> details;
    std::optional<std::size_t> game = game_id_number(game_id);
    for (std::size_t index : mod_order_) {
        const ModHandle& mod = opened_mods_[index];
        if (game_id.empty() || runs_on(mod, game)) {
            details.push_back(details_of(mod));
        }
    }
    return details;
}

std::optional<ModDetails> ModContext::get_details_for_mod(const std::string& mod_id) const {
    const ModHandle* mod = find(mod_id);
    if (mod == nullptr) {
        return std::nullopt;
    }
    return details_of(*mod);
}

std::size_t ModContext::get_custom_gamemode_count(const std::string& game_id, bool include_disabled) const {
    std::optional<std::size_t> game = game_id_number(game_id);
    std::size_t count = 0;
    for (const ModHandle& mod : opened_mods_) {
        if ((game_id.empty() || runs_on(mod, game)) && mod.custom_gamemode &&
            (include_disabled || enabled_mods_.contains(mod.mod_id) || auto_enabled_mods_.contains(mod.mod_id))) {
            count++;
        }
    }
    return count;
}

std::string ModContext::get_mod_id(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].mod_id : std::string();
}

std::string ModContext::get_mod_display_name(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].display_name : std::string();
}

Version ModContext::get_mod_version(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].version : Version{};
}

fs::path ModContext::get_mod_path_by_index(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].path : fs::path();
}

fs::path ModContext::get_mod_path(const std::string& mod_id) const {
    const ModHandle* mod = find(mod_id);
    return mod ? mod->path : fs::path();
}

std::string ModContext::get_mod_id_from_filename(const fs::path& file_name) const {
    auto it = mod_filenames_.find(file_name.string());
    return it == mod_filenames_.end() ? std::string() : opened_mods_[it->second].mod_id;
}

std::string ModContext::get_mod_id_for_file(const fs::path& path) const {
    for (const ModHandle& mod : opened_mods_) {
        if (mod.path == path) {
            return mod.mod_id;
        }
    }
    return {};
}

std::vector<uint8_t> ModContext::get_mod_thumbnail(const std::string& mod_id) const {
    const ModHandle* mod = find(mod_id);
    if (mod == nullptr || mod->thumbnail_file.empty() || !mod->file_handle) {
        return {};
    }
    return mod->file_handle->read_file_bounded(mod->thumbnail_file, max_thumbnail_size).bytes;
}

const config::ConfigSchema& ModContext::get_mod_config_schema(const std::string& mod_id) const {
    const ModHandle* mod = find(mod_id);
    return mod ? mod->config->get_config_schema() : empty_config_schema_;
}

std::shared_ptr<config::Config> ModContext::get_mod_config(const std::string& mod_id) const {
    const ModHandle* mod = find(mod_id);
    return mod ? mod->config : nullptr;
}

config::ConfigValue ModContext::get_mod_config_value(std::size_t index, const std::string& option_id) const {
    if (index >= opened_mods_.size()) {
        return std::monostate{};
    }
    std::lock_guard lock(mod_config_mutex_);
    return opened_mods_[index].config->get_option_value(option_id);
}

config::ConfigValue ModContext::get_mod_config_value_by_id(const std::string& mod_id,
                                                           const std::string& option_id) const {
    auto it = mod_ids_.find(mod_id);
    return it == mod_ids_.end() ? config::ConfigValue{} : get_mod_config_value(it->second, option_id);
}

DependencyStatus ModContext::is_dependency_met(std::size_t index, const std::string& dependency_id) const {
    if (index >= opened_mods_.size()) {
        return DependencyStatus::not_declared;
    }
    const ModHandle& mod = opened_mods_[index];
    auto declared = mod.dependencies_by_id.find(dependency_id);
    if (declared == mod.dependencies_by_id.end()) {
        return DependencyStatus::not_declared;
    }
    auto loaded = loaded_mods_.find(dependency_id);
    if (loaded == loaded_mods_.end() || loaded->second >= opened_mods_.size()) {
        return DependencyStatus::not_loaded;
    }
    // Suffixes do not count.
    const Version& wanted = mod.dependencies[declared->second].version;
    return compare_versions(opened_mods_[loaded->second].version, wanted) < 0 ? DependencyStatus::too_old
                                                                              : DependencyStatus::met;
}

ModImport ModContext::get_unmet_import(std::size_t index, std::size_t import_index) const {
    if (index >= opened_mods_.size()) {
        return {};
    }
    const ModSymbolImports& symbols = opened_mods_[index].code_imports;
    if (import_index >= symbols.imports.size()) {
        return {};
    }
    const ModImportSymbol& symbol = symbols.imports[import_index];
    // The symbol file lists a repeated dependency once, so a later index can point past the list.
    std::string dependency = symbol.dependency_index < symbols.dependencies.size()
                                 ? symbols.dependencies[symbol.dependency_index]
                                 : std::string();
    return {std::move(dependency), symbol.name};
}

bool ModContext::is_mod_active(const std::string& mod_id) const { return loaded_mods_.contains(mod_id); }

void ModContext::record_loaded_mod(std::size_t index) {
    if (index < opened_mods_.size()) {
        loaded_mods_[opened_mods_[index].mod_id] = index;
    }
}

ModLoadError ModContext::activate_loaded_mod(std::size_t index, std::string& error_param) {
    ModHandle& mod = opened_mods_.at(index);
    mod.section_load_addresses.clear();
    if (compare_versions(get_project_version(), mod.minimum_zarnik_version) < 0) {
        error_param = mod.minimum_zarnik_version.to_string();
        return ModLoadError::minimum_version_not_met;
    }
    run_content_callbacks(index, true);
    return ModLoadError::good;
}

void ModContext::clear_loaded_mods() {
    loaded_mods_.clear();
    loaded_code_mods_.clear();
    loaded_game_index_ = none;
}

void ModContext::run_content_callbacks(std::size_t mod_index, bool enabled) {
    for (std::size_t type : opened_mods_[mod_index].content_types) {
        auto& callback = enabled ? content_types_[type].on_enabled : content_types_[type].on_disabled;
        if (callback) {
            callback(*this, mod_index);
        }
    }
}

void ModContext::add_block_entry(const std::string& mod_id, const ModBlockEntry& entry) { block_list_[mod_id] = entry; }

uint32_t ModContext::get_block_reason(const std::string& mod_id) const {
    auto it = block_list_.find(mod_id);
    return it == block_list_.end() ? 0 : it->second.reason;
}

bool ModContext::is_mod_blocked(const std::string& mod_id, const Version& version) const {
    auto it = block_list_.find(mod_id);
    if (it == block_list_.end() || it->second.reason == 0) {
        return false;
    }
    const Version& bound = it->second.up_to;
    if (bound.major == -1 && bound.minor == -1 && bound.patch == -1) {
        return true;
    }
    return compare_versions(version, bound) <= 0;
}

std::mutex& mod_context_mutex() {
    static std::mutex mutex;
    return mutex;
}

ModContext& mod_context() {
    static ModContext context;
    return context;
}

} // namespace zarnik::mods
