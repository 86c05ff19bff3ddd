#include "zarnikui/files/drop_files.hpp"

#include <memory>

#include "ozarur/runtime_state.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/mods/mod_installer.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/mod_ui/mod_menu.hpp"
#include "zarnikui/mod_ui/prompt.hpp"

namespace zarnikui {

namespace {

std::filesystem::path g_mods_folder;

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

void refresh_mod_menu() {
    ContextId open = try_close_current_context();
    ModMenu::set_refresh_pending(true);
    if (!open.is_none()) open.open();
}

// Files that could not be moved into place are listed rather than lost in silence.
void commit(const ModInstallResult& result) {
    std::vector<std::string> failures;
    finish_mod_install(result, failures);
    refresh_mod_menu();
    if (!failures.empty()) {
        open_message_prompt("Error Installing Mods", join_lines(failures), "OK", {}, ButtonStyle::Tertiary);
    }
}

} // namespace

std::string overwrite_line(const OverwriteRecord& r) {
    if (r.old_name == r.new_name) {
        return r.new_name + " (" + r.old_version.to_string() + " -> " + r.new_version.to_string() + ")";
    }
    return r.old_name + " (" + r.old_version.to_string() + ") -> " + r.new_name + " (" + r.new_version.to_string() + ")";
}

void set_drop_mods_folder_for_tests(const std::filesystem::path& folder) { g_mods_folder = folder; }

void drop_files(const std::vector<std::filesystem::path>& paths) {
    if (ozarur::is_game_started()) return;
    config::select_config_modal_tab("mods");
    hide_all_contexts();
    config::show_config_modal();
    open_wait_prompt("Installing Mods", "Please Wait");
    auto result = std::make_shared<ModInstallResult>();
    if (g_mods_folder.empty()) {
        start_mod_install(paths, *result);
    } else {
        start_mod_install(paths, g_mods_folder, *result);
    }
    close_prompt();

    if (!result->error_messages.empty()) {
        open_message_prompt("Error Installing Mods", join_lines(result->error_messages), "OK", {},
                            ButtonStyle::Tertiary);
        std::vector<std::string> ignored;
        cancel_mod_install(*result, ignored);
        return;
    }
    std::vector<std::string> lines;
    for (const ModInstallation& mod : result->installations) {
        if (!mod.needs_overwrite_confirmation) continue;
        OverwriteRecord record{"?", mod.display_name, "", mod.mod_id, zarnik::Version{}, mod.version};
        std::string installed = zarnik::mod_id_for_file(mod.target_path);
        if (!installed.empty()) {
            if (auto details = zarnik::get_details_for_mod(installed)) {
                record.old_name = details->display_name;
                record.old_id = details->mod_id;
                record.old_version = details->version;
            }
        }
        lines.push_back(overwrite_line(record));
    }
    if (lines.empty()) {
        commit(*result);
        return;
    }
    open_confirm_prompt(
        "Overwrite Mods?", join_lines(lines), "Overwrite", "Cancel",
        [result] {
            zarnik::close_mods();
            commit(*result);
        },
        [result] {
            std::vector<std::string> ignored;
            cancel_mod_install(*result, ignored);
        },
        ButtonStyle::Success, ButtonStyle::Danger, true);
}

} // namespace zarnikui
