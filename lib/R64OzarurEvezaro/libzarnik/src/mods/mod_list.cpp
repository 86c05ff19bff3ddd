#include "zarnik/mods/mod_list.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ozarur/platform/file_read.hpp"
#include "zarnik/safe_file.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Far more than any list of ids needs.
constexpr std::size_t max_mod_list_size = 16u << 20;

// The list file or its backup; anything but a regular file within the bound is unreadable.
bool parse_file(const fs::path& path, json& out) {
    ozarur::platform::FileText file = ozarur::platform::read_regular_text(path, max_mod_list_size);
    if (!file) {
        return false;
    }
    out = json::parse(file.text, nullptr, false);
    return !out.is_discarded();
}

bool string_array(const json& object, const char* key, std::vector<std::string>& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array() ||
        !std::all_of(it->begin(), it->end(), [](const json& e) { return e.is_string(); })) {
        return false;
    }
    for (const json& element : *it) {
        out.push_back(element.get<std::string>());
    }
    return true;
}

} // namespace

bool read_mod_list_config(const fs::path& path, std::string& game_mode, std::unordered_set<std::string>& enabled_mods,
                          std::vector<std::string>& mod_order) {
    json root;
    if (!parse_file(path, root) && !parse_file(backup_twin(path), root)) {
        return false;
    }
    if (!root.is_object()) {
        return true;
    }
    std::vector<std::string> enabled;
    if (string_array(root, "enabled_mods", enabled)) {
        enabled_mods.insert(enabled.begin(), enabled.end());
    }
    std::vector<std::string> order;
    if (string_array(root, "mod_order", order)) {
        mod_order = std::move(order);
    }
    if (auto it = root.find("latest_game_mode"); it != root.end()) {
        game_mode = it->is_string() ? it->get<std::string>() : std::string();
    }
    return true;
}

bool write_mod_list_config(const fs::path& path, const std::string& game_mode,
                           const std::unordered_set<std::string>& enabled_mods,
                           const std::vector<std::string>& mod_order) {
    json root = json::object();
    root["enabled_mods"] = json::array();
    for (const std::string& id : enabled_mods) {
        root["enabled_mods"].push_back(id);
    }
    root["latest_game_mode"] = game_mode;
    root["mod_order"] = mod_order;
    std::string text = root.dump(4, ' ', false, json::error_handler_t::replace);
    {
        std::ofstream out = open_output_file_with_backup(path);
        if (!out.is_open()) {
            return false;
        }
        out.write(text.data(), std::streamsize(text.size()));
        out.close();
        if (out.fail()) {
            return false;
        }
    }
    // A list file that does not parse never replaces a backup that does.
    return finalize_output_file_with_backup(path, [](const fs::path& current) {
        json ignored;
        return parse_file(current, ignored);
    });
}

} // namespace zarnik::mods
