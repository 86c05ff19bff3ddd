// The launcher's context, its menu and the game's options menu.
#include "zarnikui/launcher/launcher.hpp"

#include <mutex>

#include "ozarur/runtime_state.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/mods/mod_version.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/core/document.hpp"
#include "launcher_elements.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/elements/game_option.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/files/file_picker.hpp"
#include "zarnikui/launcher/game_mode_menu.hpp"
#include "zarnikui/message_box.hpp"
#include "zarnikui/mod_api_state.hpp"
#include "zarnikui/program_config.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

struct LauncherGlobals {
    ContextId context;
    LauncherMenu* menu = nullptr;
    std::function<void(LauncherMenu*)> init_callback;
    std::function<void(LauncherMenu*)> update_callback;
    std::vector<zarnik::GameEntry> games;
};
LauncherGlobals g_launcher;

} // namespace

std::string rom_import_message(int32_t result) {
    switch (result) {
    case 1: return "Failed to open ROM file.";
    case 2: return "This is not a valid ROM file.";
    case 3: return "This ROM is not the correct game.";
    case 4: return "This game isn't supported yet.";
    case 5:
        return "This ROM is the correct game, but the wrong version.\nThis project requires the NTSC-U N64 version of "
               "the game.";
    case 6: return "An unknown error has occurred.";
    // The right ROM that could not be stored: saying nothing would leave the user guessing.
    case 7: return "The ROM couldn't be saved in the data folder.";
    default: return {};
    }
}

LauncherMenu::LauncherMenu(ResourceId id, Element* parent) : Element(id, parent, 0u, "div", false) {
    ContextId context = get_current_context();
    set_position(Position::Relative);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    set_background_color_theme(theme::Background1, -1);

    background_ = make_div(this);
    background_->set_position(Position::Absolute);
    background_->set_top(0, Unit::Dp);
    background_->set_left(0, Unit::Dp);
    background_->set_height(100, Unit::Percent);
    background_->set_width(100, Unit::Percent);

    title_ = make_div(this);
    title_->set_position(Position::Absolute);
    title_->set_top(25, Unit::Percent);
    title_->set_left(50, Unit::Percent);
    title_->set_translate_2D(-50, -50, Unit::Percent);
    title_->set_width_auto();
    title_->set_height_auto();
    Label* name = context.create_element<Label>(title_, programconfig::get_program_name(), 0);
    name->set_color_theme(theme::Primary, -1);

    menu_area_ = make_div(this);
    menu_area_->set_position(Position::Absolute);
    menu_area_->set_inset(24, Unit::Dp);

    ozarur::ProjectVersion v = ozarur::get_project_version();
    zarnik::Version version{v.major, v.minor, v.patch, v.suffix};
    version_label_ = context.create_element<Label>(this, "v" + version.to_string(), 1);
    version_label_->set_position(Position::Absolute);
    version_label_->set_bottom(4, Unit::Dp);
    version_label_->set_left(4, Unit::Dp);
}

GameOptionsMenu* LauncherMenu::set_game_options_menu(const std::string& game_id, const std::string& mod_game_id,
                                                     const std::string& display_name,
                                                     std::span<const uint8_t> thumbnail,
                                                     GameOptionsMenuPosition position) {
    if (game_options_menu_ != nullptr) menu_area_->remove_child(game_options_menu_->get_resource_id(), false);
    game_options_menu_ = get_current_context().create_element<GameOptionsMenu>(menu_area_, game_id, mod_game_id,
                                                                               display_name, thumbnail, position);
    update_game_mod_id(mod_game_id);
    return game_options_menu_;
}

void LauncherMenu::remove_title() {
    if (title_ == nullptr) return;
    remove_child(title_->get_resource_id(), true);
    title_ = nullptr;
}

void LauncherMenu::show_game_mode_menu(const std::string& game_id, const std::string& display_name,
                                       std::span<const uint8_t> thumbnail) {
    if (game_options_menu_ != nullptr) game_options_menu_->hide();
    if (game_mode_menu_ == nullptr) game_mode_menu_ = get_current_context().create_element<GameModeMenu>(this);
    game_mode_menu_->open(game_id, display_name, thumbnail);
}

void LauncherMenu::hide_game_mode_menu() {
    if (game_mode_menu_ != nullptr) {
        game_mode_menu_->hide();
        game_mode_menu_->release_thumbnails();
    }
    if (game_options_menu_ != nullptr) {
        game_options_menu_->unhide();
        if (GameOption* start = game_options_menu_->get_start_option()) start->focus();
    }
}

void LauncherMenu::build_default_menu() {
    if (g_launcher.games.empty()) return;
    const zarnik::GameEntry& game = g_launcher.games.front();
    GameOptionsMenu* menu =
        set_game_options_menu(game.game_id, game.mod_game_id, game.display_name, game.launcher_thumbnail, 1);
    menu->add_start_game_or_load_rom_option("Load ROM", "Start Game");
    menu->add_setup_controls_option("Controls");
    menu->add_settings_option("Settings");
    menu->add_mods_option("Mods");
    menu->add_exit_option("Exit");
}

GameOptionsMenu::GameOptionsMenu(ResourceId id, Element* parent, std::string game_id, std::string mod_game_id,
                                 std::string game_name, std::span<const uint8_t> thumbnail,
                                 GameOptionsMenuPosition position)
    : Element(id, parent, 0u, "div", false), game_id_(std::move(game_id)), mod_game_id_(std::move(mod_game_id)),
      game_name_(std::move(game_name)), thumbnail_(thumbnail), rom_valid_(zarnik::is_rom_valid(game_id_)),
      position_(position) {
    set_position(Position::Absolute);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::Center);
    set_gap(8, Unit::Dp);
    set_width(50, Unit::Percent);
    set_height_auto();
    switch (position) {
    case 0:
        set_left(24, Unit::Dp);
        set_bottom(24, Unit::Dp);
        break;
    case 1:
        set_left(50, Unit::Percent);
        set_bottom(25, Unit::Percent);
        set_translate_2D(-50, 0, Unit::Percent);
        break;
    case 2:
        set_right(24, Unit::Dp);
        set_bottom(24, Unit::Dp);
        break;
    default: break;
    }
    register_in_ancestor_group(NavLayout::Vertical);
    set_nav_wrap(true);
}

GameOption* GameOptionsMenu::add_option(const std::string& label, std::function<void()> pressed) {
    GameOption* option = get_current_context().create_element<GameOption>(this, label, std::move(pressed), position_);
    options_.push_back(option);
    return option;
}

GameOption* GameOptionsMenu::add_start_game_or_load_rom_option(const std::string& load_rom_label,
                                                               const std::string& start_game_label) {
    GameOption* option = add_option(rom_valid_ ? start_game_label : load_rom_label, {});
    option->set_nav_preferred(true);
    get_current_context().set_autofocus_element(option);
    option->set_pressed_callback([this, option, start_game_label] {
        if (rom_valid_) {
            update_game_mod_id(mod_game_id_);
            if (zarnik::count_custom_game_mode_mods(mod_game_id_, false) != 0) {
                g_launcher.menu->show_game_mode_menu(game_id_, game_name_, thumbnail_);
            } else {
                zarnik::request_game_start(game_id_, "");
                hide_all_contexts();
            }
            return;
        }
        select_rom([this, option, start_game_label](bool stored) {
            if (!stored) return;
            bool opened = g_launcher.context.open_if_not_open();
            rom_valid_ = true;
            option->set_title(start_game_label);
            if (opened) g_launcher.context.close();
        });
    });
    start_option_ = option;
    return option;
}

GameOption* GameOptionsMenu::add_config_tab_option(const std::string& label, const char* tab) {
    return add_option(label, [this, tab] {
        update_game_mod_id(mod_game_id_);
        config::select_config_modal_tab(tab);
        hide_all_contexts();
        config::show_config_modal();
    });
}

GameOption* GameOptionsMenu::add_setup_controls_option(const std::string& label) {
    return add_config_tab_option(label, "controls");
}
GameOption* GameOptionsMenu::add_settings_option(const std::string& label) {
    return add_config_tab_option(label, "general");
}
GameOption* GameOptionsMenu::add_mods_option(const std::string& label) { return add_config_tab_option(label, "mods"); }

GameOption* GameOptionsMenu::add_exit_option(const std::string& label) {
    return add_option(label, [] { ozarur::request_exit(); });
}

void GameOptionsMenu::select_rom(std::function<void(bool)> done) {
    file::open_file_dialog([game_id = game_id_, done = std::move(done)](bool picked, const std::filesystem::path& path) {
        if (!picked) {
            done(false);
            return;
        }
        auto result = static_cast<int32_t>(zarnik::import_rom(path, game_id));
        if (result == 0) {
            done(true);
            return;
        }
        if (std::string message = rom_import_message(result); !message.empty()) show_error_message_box(message);
        done(false);
    });
}

void register_launcher_init_callback(std::function<void(LauncherMenu*)> callback) {
    g_launcher.init_callback = std::move(callback);
}
void register_launcher_update_callback(std::function<void(LauncherMenu*)> callback) {
    g_launcher.update_callback = std::move(callback);
}
void set_launcher_games(std::vector<zarnik::GameEntry> games) { g_launcher.games = std::move(games); }

void create_launcher() {
    g_launcher.context = create_context();
    if (g_launcher.context.is_none()) return;
    g_launcher.context.open();
    g_launcher.menu = g_launcher.context.create_element<LauncherMenu>(g_launcher.context.get_root_element());
    if (g_launcher.init_callback) {
        g_launcher.init_callback(g_launcher.menu);
    } else {
        g_launcher.menu->build_default_menu();
    }
    g_launcher.context.close();
}

void update_launcher() {
    if (g_launcher.context.is_none()) return;
    g_launcher.context.open();
    if (g_launcher.update_callback) g_launcher.update_callback(g_launcher.menu);
    g_launcher.context.close();
}

ContextId get_launcher_context() { return g_launcher.context; }
LauncherMenu* get_launcher_menu() { return g_launcher.menu; }
void reset_launcher_for_tests() { g_launcher = LauncherGlobals{}; }

} // namespace zarnikui
