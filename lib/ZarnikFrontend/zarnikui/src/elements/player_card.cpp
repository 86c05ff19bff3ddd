#include "zarnikui/elements/player_card.hpp"

#include <string>

#include "ozarur/clock.hpp"
#include "zarnikinput/players.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

PlayerCard::PlayerCard(ResourceId id, Element* parent, int32_t player_index)
    : Element(id, parent, event_mask(EventType::Focus), "div", false), player_index_(player_index) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::FlexStart);
    set_justify_content(JustifyContent::FlexStart);
    set_width(128, Unit::Dp);
    set_height_auto();
    set_gap(8, Unit::Dp);

    ContextId context = get_current_context();
    box_ = context.create_element<Element>(this, 0u, "div", false);
    box_->set_display(Display::Flex);
    box_->set_position(Position::Relative);
    box_->set_flex_direction(FlexDirection::Column);
    box_->set_align_items(AlignItems::Center);
    box_->set_justify_content(JustifyContent::Center);
    box_->set_width(128, Unit::Dp);
    box_->set_height(128, Unit::Dp);
    box_->set_border_color_theme(theme::BorderSoft, -1);
    box_->set_border_width(theme::border_width, Unit::Dp);
    box_->set_border_radius(theme::border_radius_sm, Unit::Dp);
    box_->set_background_color_theme(theme::Transparent, -1);

    auto* number = context.create_element<Label>(box_, "P" + std::to_string(int64_t(player_index) + 1), LabelStyle::Small);
    number->set_position(Position::Absolute);
    number->set_top(8, Unit::Dp);
    number->set_left(8, Unit::Dp);
    number->set_color_theme(theme::TextDim, -1);

    status_icon_ = context.create_element<Svg>(box_, "icons/RecordBorder.svg");
    status_icon_->set_width(64, Unit::Dp);
    status_icon_->set_height(64, Unit::Dp);
    status_icon_->set_color_theme(theme::TextDim, -1);
    status_icon_->set_display(Display::None);
}

bool PlayerCard::is_assigned() const {
    // A negative index reads as a slot of 128 or more: never assigned.
    return is_player_slot_assigned(uint32_t(player_index_), is_player_assignment_active());
}

void PlayerCard::update_status_icon() {
    const char* icon = nullptr;
    if (is_assigned()) {
        bool controller = get_player_assignment_state(uint32_t(player_index_), is_player_assignment_active()) == 0;
        status_ = controller ? PlayerCardStatus::Controller : PlayerCardStatus::Keyboard;
        icon = controller ? "icons/Cont.svg" : "icons/Keyboard.svg";
    } else {
        bool next = is_next_player_slot(player_index_);
        status_ = next ? PlayerCardStatus::Listening : PlayerCardStatus::Waiting;
        icon = next ? "icons/RecordSpinner.svg" : "icons/RecordBorder.svg";
    }
    status_icon_->set_display(Display::Block);
    status_icon_->set_src(icon);
}

void PlayerCard::update() {
    update_status_icon();
    float rotation = 0;
    if (status_ == PlayerCardStatus::Listening) {
        auto ms = float(ozarur::current_time_ns() / 1'000'000);
        rotation = ms * 0.001f * 360.0f * 0.5f;
    }
    status_icon_->set_rotate_2D(rotation);

    bool next = is_next_player_slot(player_index_);
    if (next) {
        if (is_keyboard_assigned() && add_player_pill_ == nullptr) {
            add_player_pill_ = get_current_context().create_element<PillButton>(
                box_, "", "icons/PlusKeyboard.svg", ButtonStyle::Tertiary, 32);
            add_player_pill_->add_pressed_callback([] { assign_keyboard_to_next_player(); });
            add_player_pill_->set_position(Position::Absolute);
            add_player_pill_->set_right(4, Unit::Dp);
            add_player_pill_->set_bottom(4, Unit::Dp);
            add_player_pill_->set_debug_name("AddMultiplayerPill");
        }
        if (!was_next_) {
            scroll_into_view(true);
        }
    } else if (add_player_pill_ != nullptr) {
        box_->remove_child(add_player_pill_->get_resource_id(), true);
        add_player_pill_ = nullptr;
    }
    was_next_ = next;

    if (is_assigned()) {
        box_->set_background_color_theme(theme::PrimaryA20, -1);
        int64_t ms = get_time_since_player_input(uint32_t(player_index_)) / 1'000'000;
        float t = float(ms) / 1000.0f;
        if (t > 0 && t < 0.25f) {
            float g = 1 - 4 * t;
            status_icon_->set_scale_2D(0.15f * g + 1, 0.15f * g + 1);
            status_icon_->set_color_theme(theme::Text, int32_t(200 + 55 * g));
        } else {
            status_icon_->set_scale_2D(1, 1);
            status_icon_->set_color_theme(theme::Text, 200);
        }
    } else if (next) {
        status_icon_->set_scale_2D(1.1f, 1.1f);
        box_->set_background_color_theme(theme::PrimaryL, 51);
        status_icon_->set_color_theme(theme::PrimaryL, -1);
    } else {
        status_icon_->set_scale_2D(1, 1);
        box_->set_background_color_theme(theme::Transparent, -1);
        status_icon_->set_color_theme(theme::TextDim, -1);
    }
}

} // namespace zarnikui
