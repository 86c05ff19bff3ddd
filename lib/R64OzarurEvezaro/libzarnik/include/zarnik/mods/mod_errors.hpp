#pragma once
// Why a mod failed to open: fixed codes with user-visible texts, and the detail that completes
// each failure.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zarnik::mods {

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

std::string error_to_string(ModOpenError error);

// One failed mod of a folder scan.
struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::good;
    std::string error_param;
};

} // namespace zarnik::mods
