#pragma once
// The mod system's failures: three enumerations of fixed codes with user-visible texts. Each
// failure travels with a parameter text that names the key, file, mod or symbol at fault.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zarnik::mods {

// Why a mod failed to open. Codes 6, 7, 12, 13, 15 and 16 keep their texts for display,
// though opening produces only 7 (an unsafe mod id).
enum class ModOpenError : uint32_t {
    good = 0,
    does_not_exist = 1,
    not_file_or_folder = 2,
    file_error = 3,
    invalid_zip = 4,
    no_manifest = 5,
    failed_to_parse_manifest = 6,
    invalid_manifest_schema = 7,
    incorrect_manifest_field_type = 8,
    missing_config_schema_field = 9,
    incorrect_config_schema_type = 10,
    invalid_config_schema_default = 11,
    invalid_version_string = 12,
    invalid_minimum_version_string = 13,
    invalid_dependency_string = 14,
    missing_manifest_field = 15,
    duplicate_mod = 16,
    wrong_game = 17,
    invalid_disable_option_dependency = 18,
    invalid_hidden_option_dependency = 19,
    duplicate_enum_strings = 20,
};

// Why loading the enabled mods failed when the game starts.
enum class ModLoadError : uint32_t {
    good = 0,
    invalid_game = 1,
    minimum_version_not_met = 2,
    missing_dependency = 3,
    wrong_dependency_version = 4,
    failed_to_load_code = 5,
    rom_patch_conflict = 6,
    failed_to_load_patch = 7,
};

// Why loading, translating or linking one mod's code failed; its text is the detail of
// ModLoadError::failed_to_load_code.
enum class CodeModLoadError : uint32_t {
    good = 0,
    internal_error = 1,
    has_symbols_no_binary = 2,
    has_binary_no_symbols = 3,
    failed_to_parse_syms = 4,
    missing_dependency_in_manifest = 5,
    failed_to_load_offline_library = 6,
    failed_to_load_native_library = 7,
    failed_to_find_native_export = 8,
    failed_to_translate = 9,
    invalid_reference_symbol = 10,
    invalid_import = 11,
    invalid_callback_event = 12,
    invalid_function_replacement = 13,
    hooks_unavailable = 14,
    invalid_hook = 15,
    cannot_be_hooked = 16,
    failed_to_find_replacement = 17,
    base_patched_replacement = 18,
    mod_conflict = 19,
    duplicate_export = 20,
    offline_mod_hooked = 21,
    no_specified_api_version = 22,
    unsupported_api_version = 23,
};

// An unknown opening code gives "Unknown mod opening error: <code>", an unknown loading code
// "Unknown mod loading error <code>", and a code-loading code outside 1 to 23 "Good".
std::string error_to_string(ModOpenError error);
std::string load_error_to_string(ModLoadError error);
std::string code_load_error_to_string(CodeModLoadError error);

// One failed mod of a folder scan.
struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::good;
    std::string error_param;
};

} // namespace zarnik::mods
