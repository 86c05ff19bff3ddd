#include "zarnik/mods/mod_context.hpp"

#include <algorithm>
#include <tuple>

#include "ozarur/version.hpp"
#include "zarnik/mods/mod_list.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;

std::optional<ModVersion> parse_mod_version(const std::string& text) {
    auto numbers = ozarur::parse_version_numbers(text, 0xFFFF'FFFFu);
    if (!numbers) {
        return std::nullopt;
    }
    return ModVersion{numbers->major, numbers->minor, numbers->patch, std::move(numbers->suffix)};
}

ModContext::ModContext() {
    // Mod packages: every content type, and a manifest is required.
    container_types_.emplace(".nzm", ModContainerType{{}, true});
}

void ModContext::register_game_id(const std::string& mod_game_id) {
    if (game_ids_.try_emplace(mod_game_id, game_ids_.size()).second) {
        game_id_order_.push_back(mod_game_id);
    }
}

std::optional<std::size_t> ModContext::game_id_number(const std::string& mod_game_id) const {
    auto it = game_ids_.find(mod_game_id);
    if (it == game_ids_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void ModContext::set_game_mode(const std::string& game_mode_id) { game_mode_ = game_mode_id; }
std::string ModContext::get_game_mode() const { return game_mode_; }

void ModContext::set_mods_folder(const fs::path& mod_list_path) { mod_list_path_ = mod_list_path; }
void ModContext::set_mod_config_folder(const fs::path& folder) { mod_config_folder_ = folder; }

void ModContext::close_all_mods() {
    opened_mods_.clear();
    mod_ids_.clear();
    mod_filenames_.clear();
    mod_ids_in_use_.clear();
    mod_order_.clear();
    enabled_mods_.clear();
}

void ModContext::apply_mod_list() {
    std::string game_mode = game_mode_;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> recorded;
    if (!mod_list_path_.empty()) {
        read_mod_list_config(mod_list_path_, game_mode, enabled, recorded);
    }
    game_mode_ = game_mode;

    std::vector<std::size_t> listed;
    std::vector<bool> placed(opened_mods_.size(), false);
    for (const std::string& id : recorded) {
        auto it = mod_ids_.find(id);
        if (it != mod_ids_.end() && !placed[it->second]) {
            placed[it->second] = true;
            listed.push_back(it->second);
        }
    }
    // Mods the file does not know yet come first, in opening order.
    std::vector<std::size_t> order;
    enabled_mods_.clear();
    for (std::size_t index = 0; index < opened_mods_.size(); index++) {
        if (!placed[index]) {
            order.push_back(index);
            if (opened_mods_[index].enabled_by_default) {
                enabled_mods_.insert(opened_mods_[index].mod_id);
            }
        }
    }
    for (std::size_t index : listed) {
        order.push_back(index);
        if (enabled.contains(opened_mods_[index].mod_id)) {
            enabled_mods_.insert(opened_mods_[index].mod_id);
        }
    }
    mod_order_ = std::move(order);
}

bool ModContext::save_mod_list() const {
    if (mod_list_path_.empty()) {
        return false;
    }
    return write_mod_list_config(mod_list_path_, game_mode_, enabled_mods_, mod_order_ids());
}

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
    if (extension.find('.', 1) != std::string::npos) {
        return false;
    }
    std::string key = (extension.empty() || extension[0] != '.') ? "." + extension : extension;
    container_types_[key] = ModContainerType{content_types, requires_manifest};
    return true;
}

void ModContext::enable_mod(const std::string& mod_id, bool enabled, bool save) {
    auto it = mod_ids_.find(mod_id);
    bool changed = enabled ? enabled_mods_.insert(mod_id).second : enabled_mods_.erase(mod_id) > 0;
    if (changed && it != mod_ids_.end()) {
        for (std::size_t type : opened_mods_[it->second].content_types) {
            auto& callback = enabled ? content_types_[type].on_enabled : content_types_[type].on_disabled;
            if (callback) {
                callback(*this, it->second);
            }
        }
    }
    if (save) {
        save_mod_list();
    }
}

bool ModContext::is_mod_enabled(const std::string& mod_id) const { return enabled_mods_.contains(mod_id); }
bool ModContext::is_mod_active(const std::string& mod_id) const { return loaded_mods_.contains(mod_id); }

void ModContext::set_mod_order(const std::string& mod_id, std::size_t position) {
    auto id = mod_ids_.find(mod_id);
    if (id == mod_ids_.end()) {
        return;
    }
    auto it = std::find(mod_order_.begin(), mod_order_.end(), id->second);
    if (it != mod_order_.end()) {
        mod_order_.erase(it);
    }
    position = std::min(position, mod_order_.size());
    mod_order_.insert(mod_order_.begin() + std::ptrdiff_t(position), id->second);
    for (const ModContentType& type : content_types_) {
        if (type.on_reordered) {
            type.on_reordered(*this);
        }
    }
    save_mod_list();
}

const OpenedMod* ModContext::find(const std::string& mod_id) const {
    auto it = mod_ids_.find(mod_id);
    return it == mod_ids_.end() ? nullptr : &opened_mods_[it->second];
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

std::string ModContext::get_mod_id(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].mod_id : std::string();
}

std::string ModContext::get_mod_name(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].display_name : std::string();
}

fs::path ModContext::get_mod_path(const std::string& mod_id) const {
    const OpenedMod* mod = find(mod_id);
    return mod ? mod->path : fs::path();
}

fs::path ModContext::get_mod_path_by_index(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].path : fs::path();
}

std::string ModContext::get_mod_id_for_file(const fs::path& path) const {
    for (const OpenedMod& mod : opened_mods_) {
        if (mod.path == path) {
            return mod.mod_id;
        }
    }
    return {};
}

ModVersion ModContext::get_mod_version(std::size_t index) const {
    return index < opened_mods_.size() ? opened_mods_[index].version : ModVersion{};
}

std::vector<ModDetails> ModContext::get_mod_details(const std::string& mod_game_id) const {
    std::vector<ModDetails> details;
    auto game = game_id_number(mod_game_id);
    for (std::size_t index : mod_order_) {
        const OpenedMod& mod = opened_mods_[index];
        bool for_game = !game || std::find(mod.game_indices.begin(), mod.game_indices.end(), *game) != mod.game_indices.end();
        if (game && for_game) {
            details.push_back({mod.mod_id, mod.display_name, mod.description, mod.version,
                               enabled_mods_.contains(mod.mod_id), mod.runtime_toggleable});
        }
    }
    return details;
}

std::size_t ModContext::count_custom_game_mode_mods(const std::string& mod_game_id, bool include_disabled) const {
    auto game = game_id_number(mod_game_id);
    if (!game) {
        return 0;
    }
    std::size_t count = 0;
    for (const OpenedMod& mod : opened_mods_) {
        bool for_game = std::find(mod.game_indices.begin(), mod.game_indices.end(), *game) != mod.game_indices.end();
        if (for_game && mod.custom_gamemode && (include_disabled || enabled_mods_.contains(mod.mod_id))) {
            count++;
        }
    }
    return count;
}

std::vector<std::string> ModContext::mod_order_ids() const {
    std::vector<std::string> ids;
    ids.reserve(mod_order_.size());
    for (std::size_t index : mod_order_) {
        ids.push_back(opened_mods_[index].mod_id);
    }
    return ids;
}

void ModContext::add_block_entry(const std::string& mod_id, const ModBlockEntry& entry) { block_list_[mod_id] = entry; }

uint32_t ModContext::get_block_reason(const std::string& mod_id) const {
    auto it = block_list_.find(mod_id);
    return it == block_list_.end() ? 0 : it->second.reason;
}

bool ModContext::is_mod_blocked(const std::string& mod_id, const ModVersion& version) const {
    auto it = block_list_.find(mod_id);
    if (it == block_list_.end() || it->second.reason == 0) {
        return false;
    }
    const ModVersion& bound = it->second.up_to;
    if (bound.major == 0xFFFFFFFFu && bound.minor == 0xFFFFFFFFu && bound.patch == 0xFFFFFFFFu) {
        return true;
    }
    return std::tie(version.major, version.minor, version.patch) <= std::tie(bound.major, bound.minor, bound.patch);
}

const config::ConfigSchema& ModContext::get_mod_config_schema(const std::string& mod_id) const {
    const OpenedMod* mod = find(mod_id);
    return mod ? mod->config->get_config_schema() : empty_config_schema_;
}

std::shared_ptr<config::Config> ModContext::get_mod_config(const std::string& mod_id) const {
    const OpenedMod* mod = find(mod_id);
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

ModImport ModContext::get_mod_import(std::size_t index, std::size_t import_index) const {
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

DependencyStatus ModContext::is_dependency_met(std::size_t index, const std::string& dependency_id) const {
    if (index >= opened_mods_.size()) {
        return DependencyStatus::not_declared;
    }
    const OpenedMod& mod = opened_mods_[index];
    auto declared = mod.dependencies_by_id.find(dependency_id);
    if (declared == mod.dependencies_by_id.end()) {
        return DependencyStatus::not_declared;
    }
    auto loaded = loaded_mods_.find(dependency_id);
    if (loaded == loaded_mods_.end()) {
        return DependencyStatus::not_loaded;
    }
    // Numbers compare as signed 32-bit values, the first difference deciding; suffixes do not count.
    const ModVersion& wanted = mod.dependencies[declared->second].version;
    const ModVersion& have = loaded->second;
    auto key = [](const ModVersion& v) { return std::tuple{int32_t(v.major), int32_t(v.minor), int32_t(v.patch)}; };
    return key(have) < key(wanted) ? DependencyStatus::too_old : DependencyStatus::met;
}

void ModContext::record_loaded_mod(std::size_t index) {
    if (index < opened_mods_.size()) {
        loaded_mods_[opened_mods_[index].mod_id] = opened_mods_[index].version;
    }
}

void ModContext::clear_loaded_mods() { loaded_mods_.clear(); }

std::mutex& mod_context_mutex() {
    static std::mutex mutex;
    return mutex;
}

ModContext& mod_context() {
    static ModContext context;
    return context;
}

} // namespace zarnik::mods
