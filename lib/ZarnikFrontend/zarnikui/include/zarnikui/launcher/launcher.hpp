#pragma once
// The launcher: the program's first screen, a full-window UI context shown while no game has
// been started, with the program's name and version and an options menu for one game (load the
// ROM or start the game, the settings tabs, exit). The host shapes it with two callbacks
// registered before the UI is set up: the init callback builds the content once (without one,
// the default menu below), the update callback runs on every frame the launcher is shown.
//
// Threads: create_launcher runs in the UI's set-up; update_launcher, the callbacks and every
// entry's action run on the presentation thread with the launcher's context open.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "zarnik/game_registry.hpp"
#include "zarnikui/core/element.hpp"
#include "zarnikui/core/handles.hpp"

namespace zarnikui {

class GameOption;
class GameModeMenu;
class GameOptionsMenu;

// 0: lower left corner, entries left-aligned; 1: centred a quarter of the height above the
// bottom; 2: lower right corner, entries right-aligned.
using GameOptionsMenuPosition = int32_t;

class LauncherMenu : public Element {
public:
    LauncherMenu(ResourceId id, Element* parent);
    std::string_view get_type_name() const override { return "LauncherMenu"; }

    // A new, empty options menu for the game (an earlier one is only taken out of the menu area);
    // also tells the mod UI which game it serves.
    GameOptionsMenu* set_game_options_menu(const std::string& game_id, const std::string& mod_game_id,
                                           const std::string& display_name, std::span<const uint8_t> thumbnail,
                                           GameOptionsMenuPosition position);
    // Destroys the title once; later calls do nothing.
    void remove_title();
    void show_game_mode_menu(const std::string& game_id, const std::string& display_name,
                             std::span<const uint8_t> thumbnail);
    // Hides the game-mode menu (releasing its images) and brings back the options menu with
    // the focus on its start entry.
    void hide_game_mode_menu();
    // The first registered game's menu, centred: "Load ROM"/"Start Game", "Controls",
    // "Settings", "Mods", "Exit".
    void build_default_menu();

    Element* get_background() const { return background_; }
    Element* get_menu_area() const { return menu_area_; }
    Element* get_version_label() const { return version_label_; }
    Element* get_title() const { return title_; }
    GameOptionsMenu* get_game_options_menu() const { return game_options_menu_; }
    GameModeMenu* get_game_mode_menu() const { return game_mode_menu_; }

private:
    Element* background_ = nullptr;
    Element* menu_area_ = nullptr;
    Element* version_label_ = nullptr;
    Element* title_ = nullptr;
    GameOptionsMenu* game_options_menu_ = nullptr;
    GameModeMenu* game_mode_menu_ = nullptr;
};

class GameOptionsMenu : public Element {
public:
    GameOptionsMenu(ResourceId id, Element* parent, std::string game_id, std::string mod_game_id,
                    std::string game_name, std::span<const uint8_t> thumbnail, GameOptionsMenuPosition position);
    std::string_view get_type_name() const override { return "GameOptionsMenu"; }

    GameOption* add_option(const std::string& label, std::function<void()> pressed);
    // Loads the ROM while none is valid, else starts the game (or opens the game-mode menu when
    // enabled mods offer custom modes). The context's autofocus element.
    GameOption* add_start_game_or_load_rom_option(const std::string& load_rom_label, const std::string& start_game_label);
    GameOption* add_setup_controls_option(const std::string& label);
    GameOption* add_settings_option(const std::string& label);
    GameOption* add_mods_option(const std::string& label);
    GameOption* add_exit_option(const std::string& label);

    const std::vector<GameOption*>& get_options() const { return options_; }
    GameOption* get_start_option() const { return start_option_; }
    bool is_rom_valid() const { return rom_valid_; }
    const std::string& get_game_id() const { return game_id_; }

private:
    GameOption* add_config_tab_option(const std::string& label, const char* tab);
    void select_rom(std::function<void(bool)> done);

    std::vector<GameOption*> options_;
    GameOption* start_option_ = nullptr;
    std::string game_id_;
    std::string mod_game_id_;
    std::string game_name_;
    std::span<const uint8_t> thumbnail_;
    bool rom_valid_ = false;
    GameOptionsMenuPosition position_;
};

// Before the UI is set up (the init callback only then takes effect).
void register_launcher_init_callback(std::function<void(LauncherMenu*)> callback);
void register_launcher_update_callback(std::function<void(LauncherMenu*)> callback);
// The games the default menu offers (the program's table; the first one is used).
void set_launcher_games(std::vector<zarnik::GameEntry> games);

// The UI's set-up: the launcher's context and menu, then the init callback (or the default).
void create_launcher();
// The frame, while the launcher is shown: the update callback with the context open.
void update_launcher();
ContextId get_launcher_context();
LauncherMenu* get_launcher_menu();
// Forgets the callbacks, games and globals (tests only).
void reset_launcher_for_tests();

// The user's message for a ROM import result: empty for success and unknown results.
std::string rom_import_message(int32_t result);

} // namespace zarnikui
