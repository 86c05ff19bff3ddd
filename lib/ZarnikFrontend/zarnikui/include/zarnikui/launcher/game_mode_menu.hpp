#pragma once
// The game-mode menu: a full-window overlay in the launcher's context listing the game itself and
// the custom game mode of every enabled or active mod of the game, each with a thumbnail and a
// name. Choosing an entry starts the game in that mode (none for the game itself); "Go back" and
// the back and toggle actions return to the options menu. Made on first use and reused; it runs
// on the presentation thread with the launcher's context open.
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "zarnikui/core/element.hpp"
#include "zarnikui/core/style.hpp"

namespace zarnikui {

class GameModeOption;

class GameModeMenu : public Element {
public:
    GameModeMenu(ResourceId id, Element* parent);
    ~GameModeMenu() override;
    // Shows the menu with an empty list; the next update event builds it.
    void open(const std::string& game_id, const std::string& game_name, std::span<const uint8_t> thumbnail);
    void make_options();
    // Starts the game in the mode held in the scroll target (the chosen one).
    void start_game_mode();
    // Releases every uploaded thumbnail.
    void release_thumbnails();
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameModeMenu"; }

    const std::vector<GameModeOption*>& get_options() const { return mode_options_; }
    const std::string& get_scroll_target() const { return scroll_target_; }

private:
    Element* panel_ = nullptr;
    Element* option_list_ = nullptr;
    std::vector<GameModeOption*> mode_options_;
    bool needs_rebuild_ = false;
    int32_t scroll_countdown_ = 0;
    std::string game_id_;
    std::string game_name_;
    std::span<const uint8_t> thumbnail_;
    std::string scroll_target_;
    std::unordered_set<std::string> thumbnail_images_;
};

class GameModeOption : public Element {
public:
    GameModeOption(ResourceId id, Element* parent, std::function<void(const std::string&)> on_chosen,
                   std::string mode_id, const std::string& name, const std::string& image_name);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameModeOption"; }
    const std::string& get_mode_id() const { return mode_id_; }
    void set_instant_scroll() { instant_scroll_ = true; }
    Element* get_name_label() const { return name_label_; }

private:
    std::string mode_id_;
    std::function<void(const std::string&)> on_chosen_;
    Element* image_ = nullptr;
    Element* text_column_ = nullptr;
    Element* name_label_ = nullptr;
    Style hover_style_{ResourceId{}};
    Style focus_style_{ResourceId{}};
    bool instant_scroll_ = false;
};

} // namespace zarnikui
