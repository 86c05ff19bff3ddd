#include "zarnik/mod_wrappers.hpp"

#include <cstdio>
#include <mutex>

#include "N64Zarnik/decoder.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnikui/mod_api_state.hpp"

namespace zarnik {

namespace fs = std::filesystem;

namespace {

// One mod-context operation under the lock; the lock is released also when it throws.
template <typename Operation>
auto locked(Operation&& operation) {
    std::lock_guard lock(mods::mod_context_mutex());
    return operation(mods::mod_context());
}

void print_open_errors(const std::vector<mods::ModOpenErrorDetails>& errors) {
    for (const auto& error : errors) {
        std::printf("Error opening mod %s: %s (%s)\n", error.mod_path.c_str(), mods::error_to_string(error.error).c_str(),
                    error.error_param.c_str());
    }
}

} // namespace

fs::path get_mods_folder() { return get_data_folder() / "mods"; }

void init_mod_folders() {
    // The translator's decoder is set up before any mod code can be read.
    N64Zarnik::configure_mips_decoder();
    zarnikui::reset_mod_api_flags();
    fs::path data = get_data_folder();
    fs::create_directories(data / "mods");
    fs::create_directories(data / "mod_config");
    locked([&](mods::ModContext& context) {
        context.set_mods_config_path(data / "mods.json");
        context.set_mod_config_folder(data / "mod_config");
    });
}

void open_mods() {
    fs::path folder = get_mods_folder();
    auto errors = locked([&](mods::ModContext& context) { return context.scan_mod_folder(folder, false); });
    print_open_errors(errors);
    std::fflush(stdout);
    // The installers call this while the front end may query the mod context, so the apply
    // step takes the lock too (as its own operation).
    locked([](mods::ModContext& context) { context.init_mod_state_from_config(); });
}

void rescan_mods() {
    fs::path folder = get_mods_folder();
    auto errors = locked([&](mods::ModContext& context) { return context.rescan_mods(folder); });
    print_open_errors(errors);
    std::printf("Scanned for new mods\n");
    std::fflush(stdout);
}

void close_mods() {
    locked([](mods::ModContext& context) { context.close_mods(); });
}

void flush_mod_list() { mods::mod_context().flush_mod_list(); }

std::size_t register_mod_content_type(const mods::ModContentType& type) {
    return locked([&](mods::ModContext& context) { return context.register_content_type(type); });
}

bool register_mod_container_type(const std::string& extension, const std::vector<std::size_t>& content_types,
                                 bool requires_manifest) {
    return locked([&](mods::ModContext& context) {
        return context.register_container_type(extension, content_types, requires_manifest);
    });
}

std::string mod_name_by_index(std::size_t index) {
    return locked([&](mods::ModContext& context) { return context.get_mod_display_name(index); });
}

fs::path mod_path_by_index(std::size_t index) {
    return locked([&](mods::ModContext& context) { return context.get_mod_path_by_index(index); });
}

mods::ModImport mod_import_by_index(std::size_t index, std::size_t import_index) {
    return locked([&](mods::ModContext& context) { return context.get_unmet_import(index, import_index); });
}

mods::DependencyStatus mod_dependency_met(std::size_t index, const std::string& dependency_id) {
    return locked([&](mods::ModContext& context) { return context.is_dependency_met(index, dependency_id); });
}

void enable_mod(const std::string& mod_id, bool enabled) {
    locked([&](mods::ModContext& context) { context.enable_mod(mod_id, enabled, true); });
}

bool mod_is_enabled(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.is_mod_enabled(mod_id); });
}

bool mod_is_auto_enabled(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.is_mod_auto_enabled(mod_id); });
}

bool mod_is_active(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.is_mod_active(mod_id); });
}

bool is_mod_blocked(const std::string& mod_id, const Version& version) {
    return locked([&](mods::ModContext& context) { return context.is_mod_blocked(mod_id, version); });
}

uint32_t mod_block_reason(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_block_reason(mod_id); });
}

config::ConfigSchema get_mod_config_schema(const std::string& mod_id) {
    // Copied under the lock: the schema belongs to a mod that closing the mods destroys.
    return locked([&](mods::ModContext& context) { return context.get_mod_config_schema(mod_id); });
}

std::shared_ptr<config::Config> get_mod_config(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_config(mod_id); });
}

std::vector<uint8_t> get_mod_thumbnail(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_thumbnail(mod_id); });
}

config::ConfigValue get_mod_config_value(std::size_t index, const std::string& option_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_config_value(index, option_id); });
}

std::string get_game_mode() {
    return locked([](mods::ModContext& context) { return context.get_game_mode(); });
}

std::string mod_id_for_file(const fs::path& path) {
    return locked([&](mods::ModContext& context) { return context.get_mod_id_for_file(path); });
}

std::string get_mod_id_from_filename(const fs::path& file_name) {
    return locked([&](mods::ModContext& context) { return context.get_mod_id_from_filename(file_name); });
}

fs::path get_mod_path(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_path(mod_id); });
}

int64_t mod_index_by_id(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_index(mod_id); });
}

std::pair<bool, std::size_t> find_mod(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) {
        std::size_t index = 0;
        bool found = context.find_mod_index(mod_id, index);
        return std::pair{found, index};
    });
}

std::vector<mods::ModDetails> list_mods_for_game(const std::string& mod_game_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_details(mod_game_id); });
}

std::optional<mods::ModDetails> get_details_for_mod(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_details_for_mod(mod_id); });
}

std::size_t count_custom_game_mode_mods(const std::string& mod_game_id, bool include_disabled) {
    return locked([&](mods::ModContext& context) {
        return context.get_custom_gamemode_count(mod_game_id, include_disabled);
    });
}

Version get_mod_version_by_index(std::size_t index) {
    return locked([&](mods::ModContext& context) { return context.get_mod_version(index); });
}

std::string get_mod_id_by_index(std::size_t index) {
    return locked([&](mods::ModContext& context) { return context.get_mod_id(index); });
}

std::size_t get_mod_order_index(const std::string& mod_id) {
    return locked([&](mods::ModContext& context) { return context.get_mod_order_index(mod_id); });
}

void set_mod_order(const std::string& mod_game_id, const std::string& mod_id, std::size_t position) {
    locked([&](mods::ModContext& context) { context.set_mod_order(mod_game_id, mod_id, position); });
}

void set_mod_order(const std::string& mod_id, std::size_t position) { set_mod_order("", mod_id, position); }

const char* mod_block_reason_text(uint32_t reason) {
    switch (reason) {
    case 1: return "This mod has already been integrated into the game";
    case 2: return "This version of the mod is known to cause issues. Please update it";
    case 3: return "This mod is known to cause issues. Please uninstall it";
    default: return "Reason is unknown";
    }
}

} // namespace zarnik
