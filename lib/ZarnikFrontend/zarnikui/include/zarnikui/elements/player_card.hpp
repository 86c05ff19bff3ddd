#pragma once
// One player's square in the assign-players dialog: the player's number and an icon saying
// whether the player has a controller, has the keyboard, is the one waiting for a press (a
// turning spinner) or still waits. It only shows the input layer's assignment table; the dialog
// calls update on every card once per frame.
#include <cstdint>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class PillButton;
class Svg;

enum class PlayerCardStatus : uint32_t { None = 0, Keyboard = 1, Controller = 2, Waiting = 3, Listening = 4 };

class PlayerCard : public Element {
public:
    PlayerCard(ResourceId id, Element* parent, int32_t player_index);
    // Icon, spin, colours, pop and the add-player pill from the table as it stands.
    void update();
    void update_status_icon();
    PlayerCardStatus get_status() const { return status_; }
    Element* get_box() const { return box_; }
    Svg* get_status_icon() const { return status_icon_; }
    PillButton* get_add_player_pill() const { return add_player_pill_; }
    std::string_view get_type_name() const override { return "PlayerCard"; }

private:
    bool is_assigned() const;

    Element* box_ = nullptr;
    Svg* status_icon_ = nullptr;
    PillButton* add_player_pill_ = nullptr;
    int32_t player_index_;
    PlayerCardStatus status_ = PlayerCardStatus::None;
    bool was_next_ = false;
};

} // namespace zarnikui
