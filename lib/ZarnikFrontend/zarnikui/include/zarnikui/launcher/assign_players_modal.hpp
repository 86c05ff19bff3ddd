#pragma once
// The "Assign Players" modal: one card per player while the input layer collects the first press
// of each controller or the keyboard, with "Keep players", "Retry"/"Reassign" and "Confirm". It
// lives in a context of its own, made at the UI's set-up. The controls page opens it on the
// presentation thread; the input layer's event handling closes it from the main thread once a
// keep or confirm asked for it.
#include <vector>

#include "zarnikui/core/element.hpp"
#include "zarnikui/core/handles.hpp"

namespace zarnikui {

class PlayerCard;
class Document;

class AssignPlayersModal : public Element {
public:
    AssignPlayersModal(ResourceId id, Document* root);
    ~AssignPlayersModal() override;
    void rebuild_cards();
    void update_buttons();
    void set_focus_catcher(bool on);
    // Empties the collection and starts again ("Retry"/"Reassign").
    void restart_collection();
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "AssignPlayersModal"; }

    bool is_open() const { return is_open_; }
    void set_open(bool open) { is_open_ = open; }
    Element* get_card_area() const { return card_area_; }
    Element* get_focus_catcher() const { return focus_catcher_; }
    const std::vector<PlayerCard*>& get_cards() const { return cards_; }
    Element* get_keep_button() const { return keep_button_; }
    Element* get_retry_button() const { return retry_button_; }
    Element* get_confirm_button() const { return confirm_button_; }

private:
    bool is_open_ = false;
    Element* card_area_ = nullptr;
    Element* focus_catcher_ = nullptr;
    std::vector<PlayerCard*> cards_;
    Element* keep_button_ = nullptr;
    Element* retry_button_ = nullptr;
    Element* confirm_button_ = nullptr;
};

// The UI's set-up, after the launcher.
void create_assign_players_modal();
// Presentation thread, from inside another context: shows and fills the modal.
void open_assign_players_modal();
// Any thread: hides it (nothing before set-up).
void close_assign_players_modal();
ContextId get_assign_players_context();
AssignPlayersModal* get_assign_players_modal();

// The collection in progress covers every player / still waits for presses.
bool have_all_players_pressed();
bool is_collecting_player_presses();

} // namespace zarnikui
