#include "zarnikui/launcher/assign_players_modal.hpp"

#include <string>

#include "zarnikinput/players.hpp"
#include "zarnikui/core/document.hpp"
#include "launcher_elements.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/player_card.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

ContextId g_context;
AssignPlayersModal* g_modal = nullptr;

void fill_parent(Element* e) {
    e->set_position(Position::Absolute);
    e->set_top(0, Unit::Dp);
    e->set_right(0, Unit::Dp);
    e->set_bottom(0, Unit::Dp);
    e->set_left(0, Unit::Dp);
}

Container* button_group(Element* parent, JustifyContent justify) {
    auto* group = get_current_context().create_element<Container>(parent, FlexDirection::Row, justify, 0u);
    group->set_align_items(AlignItems::Center);
    group->set_width_auto();
    group->set_height_auto();
    group->set_flex_basis_auto();
    group->set_gap(12, Unit::Dp);
    return group;
}

} // namespace

bool have_all_players_pressed() { return is_pending_assignment_complete(); }
bool is_collecting_player_presses() { return is_player_assignment_active() && !is_pending_assignment_complete(); }

AssignPlayersModal::AssignPlayersModal(ResourceId id, Document* root)
    : Element(id, root, event_mask(EventType::MenuAction), "div", false) {
    ContextId context = get_current_context();
    set_id("AssignPlayersModal");
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_background_color_theme(theme::Transparent, -1);
    set_display(Display::None);
    register_in_ancestor_group(NavLayout::Free);

    Element* backdrop = make_div(this);
    backdrop->set_background_color_theme(theme::BGOverlay, -1);
    fill_parent(backdrop);

    Element* centring = make_div(this);
    centring->set_display(Display::Flex);
    fill_parent(centring);
    centring->set_align_items(AlignItems::Center);
    centring->set_justify_content(JustifyContent::Center);

    Element* dialog = make_div(centring);
    dialog->set_display(Display::Flex);
    dialog->set_position(Position::Relative);
    dialog->set_flex_with_basis(1, 1, 100, Unit::Percent);
    dialog->set_flex_direction(FlexDirection::Column);
    dialog->set_width(100, Unit::Percent);
    dialog->set_gap(20, Unit::Dp);
    dialog->set_max_width(700, Unit::Dp);
    dialog->set_height_auto();
    dialog->set_margin_auto();
    dialog->set_border_width(theme::border_width, Unit::Dp);
    dialog->set_border_radius(theme::border_radius_lg, Unit::Dp);
    dialog->set_border_color_theme(theme::Border, -1);
    dialog->set_background_color_theme(theme::ModalOverlay, -1);

    focus_catcher_ = make_div(dialog, "button");
    focus_catcher_->set_position(Position::Absolute);
    focus_catcher_->set_width(0, Unit::Dp);
    focus_catcher_->set_height(0, Unit::Dp);
    focus_catcher_->set_opacity(0);
    for (NavDirection d : {NavDirection::Up, NavDirection::Right, NavDirection::Down, NavDirection::Left}) {
        focus_catcher_->set_nav_auto(d);
    }

    Element* header = make_div(dialog);
    header->set_display(Display::Block);
    header->set_width(100, Unit::Percent);
    header->set_height_auto();
    header->set_padding_top(16, Unit::Dp);
    header->set_padding_left(20, Unit::Dp);
    header->set_padding_right(20, Unit::Dp);
    context.create_element<Label>(header, "Assign Players", 2);

    card_area_ = make_div(dialog);
    card_area_->set_width(100, Unit::Percent);
    card_area_->set_padding_left(20, Unit::Dp);
    card_area_->set_padding_right(20, Unit::Dp);
    card_area_->set_padding_top(0, Unit::Dp);
    card_area_->set_padding_bottom(0, Unit::Dp);

    Element* row = make_div(dialog);
    row->set_display(Display::Flex);
    row->set_position(Position::Relative);
    row->set_flex_direction(FlexDirection::Row);
    row->register_in_ancestor_group(NavLayout::Horizontal);
    row->set_align_items(AlignItems::Center);
    row->set_justify_content(JustifyContent::SpaceBetween);
    row->set_width(100, Unit::Percent);
    row->set_height_auto();
    row->set_padding_top(0, Unit::Dp);
    row->set_padding_bottom(20, Unit::Dp);
    row->set_padding_left(20, Unit::Dp);
    row->set_padding_right(20, Unit::Dp);

    Container* left = button_group(row, JustifyContent::FlexStart);
    Button* keep = context.create_element<Button>(left, "Keep players", ButtonStyle::Tertiary, 72);
    keep->set_id("KeepPlayersButton");
    keep->set_enabled(false);
    keep->add_pressed_callback([] { stop_player_assignment(); });
    keep_button_ = keep;

    Container* right = button_group(row, JustifyContent::FlexEnd);
    Button* retry = context.create_element<Button>(right, "Retry", ButtonStyle::Warning, 72);
    retry->set_id("RetryPlayerAssignmentButton");
    retry->set_enabled(false);
    retry->add_pressed_callback([this] { restart_collection(); });
    retry_button_ = retry;
    Button* confirm = context.create_element<Button>(right, "Confirm", ButtonStyle::Primary, 72);
    confirm->set_id("ConfirmPlayerAssignmentButton");
    confirm->set_enabled(false);
    confirm->add_pressed_callback([] { confirm_player_assignment(); });
    confirm_button_ = confirm;
    g_modal = this;
}

AssignPlayersModal::~AssignPlayersModal() {
    if (g_modal == this) g_modal = nullptr;
}

void AssignPlayersModal::rebuild_cards() {
    card_area_->clear_children();
    cards_.clear();
    int n = zarnik::input::get_player_count();
    if (n < 13) {
        card_area_->set_max_height(1080, Unit::Dp);
        card_area_->set_overflow_y(Overflow::Auto);
        card_area_->set_padding_top(0, Unit::Dp);
        card_area_->set_padding_bottom(0, Unit::Dp);
        card_area_->set_border_top_width(0, Unit::Dp);
        card_area_->set_border_bottom_width(0, Unit::Dp);
        card_area_->set_border_color_theme(theme::Transparent, -1);
    } else {
        card_area_->set_overflow_y(Overflow::Auto);
        card_area_->set_max_height(528, Unit::Dp);
        card_area_->set_padding_top(20, Unit::Dp);
        card_area_->set_padding_bottom(20, Unit::Dp);
        card_area_->set_border_top_width(theme::border_width, Unit::Dp);
        card_area_->set_border_bottom_width(theme::border_width, Unit::Dp);
        card_area_->set_border_color_theme(theme::Border, -1);
    }
    ContextId context = get_current_context();
    Element* row = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % 4 == 0) {
            row = make_div(card_area_);
            row->set_display(Display::Flex);
            row->set_flex_direction(FlexDirection::Row);
            row->set_justify_content(JustifyContent::SpaceBetween);
            row->set_align_items(AlignItems::Center);
            row->set_width(100, Unit::Percent);
            row->set_gap(12, Unit::Dp);
            row->register_in_ancestor_group(NavLayout::Horizontal);
            row->set_id("PlayerCardRowWrapper" + std::to_string(i / 4));
        }
        PlayerCard* card = context.create_element<PlayerCard>(row, i);
        if (n >= 13) {
            card->set_margin_top(-20, Unit::Dp);
            card->set_padding_top(20, Unit::Dp);
            card->set_padding_bottom(20, Unit::Dp);
        } else if (i + 4 < n) {
            card->set_padding_bottom(20, Unit::Dp);
        }
        cards_.push_back(card);
    }
    if (n > 4 && n % 4 != 0) {
        for (int k = 0; k < 4 - n % 4; ++k) make_div(row)->set_width(128, Unit::Dp);
    }
}

void AssignPlayersModal::update_buttons() {
    if (is_player_assignment_active()) {
        keep_button_->set_display(Display::None);
        keep_button_->set_enabled(false);
        retry_button_->set_enabled(false);
        retry_button_->set_text("Retry");
        confirm_button_->set_display(Display::Flex);
        return;
    }
    keep_button_->set_display(Display::Flex);
    retry_button_->set_enabled(true);
    retry_button_->set_text("Reassign");
    keep_button_->set_enabled(are_all_players_assigned());
    (keep_button_->is_enabled() ? keep_button_ : retry_button_)->focus();
    confirm_button_->set_display(Display::None);
}

void AssignPlayersModal::set_focus_catcher(bool on) {
    if (on) {
        if (!focus_catcher_->is_enabled()) {
            focus_catcher_->set_enabled(true);
            focus_catcher_->set_focus(Focus::Auto);
        }
        focus_catcher_->focus();
        return;
    }
    if (focus_catcher_->is_enabled() && get_current_context().get_focused_element() != focus_catcher_) {
        focus_catcher_->set_enabled(false);
        focus_catcher_->set_focus(Focus::None);
    }
}

void AssignPlayersModal::restart_collection() {
    focus_catcher_->set_enabled(true);
    focus_catcher_->set_focus(Focus::Auto);
    focus_catcher_->focus();
    start_player_assignment();
    update_buttons();
}

void AssignPlayersModal::process_event(const Event& event) {
    if (!is_open_) return;
    int n = zarnik::input::get_player_count();
    if (event.type == EventType::Update) {
        if (cards_.empty() || static_cast<int>(cards_.size()) != n) rebuild_cards();
        for (PlayerCard* card : cards_) card->update();
        if (is_player_assignment_active()) {
            bool all = have_all_players_pressed();
            set_focus_catcher(!all);
            confirm_button_->set_enabled(all);
            retry_button_->set_enabled(all);
        } else {
            set_focus_catcher(false);
        }
        queue_update();
        return;
    }
    if (event.type == EventType::MenuAction) {
        if (is_collecting_player_presses()) return;
        if (std::get<EventMenuAction>(event.payload).action != MenuAction::Back) return;
        if (get_current_context().get_focused_element() == keep_button_) {
            stop_player_assignment();
        } else {
            keep_button_->focus();
        }
    }
}

void create_assign_players_modal() {
    g_context = create_context();
    if (g_context.is_none()) return;
    g_context.open();
    g_context.create_element<AssignPlayersModal>(g_context.get_root_element());
    g_context.close();
}

void open_assign_players_modal() {
    if (g_modal == nullptr) return;
    ContextId previous = try_close_current_context();
    if (!is_context_shown(g_context)) show_context(g_context);
    g_context.open();
    g_modal->set_open(true);
    g_modal->set_display(Display::Block);
    g_modal->rebuild_cards();
    g_modal->update_buttons();
    g_modal->queue_update();
    g_context.close();
    if (!previous.is_none()) previous.open();
}

void close_assign_players_modal() {
    if (g_modal == nullptr) return;
    bool opened = g_context.open_if_not_open();
    if (is_context_shown(g_context)) {
        g_modal->set_display(Display::None);
        hide_context(g_context);
    }
    g_modal->set_open(false);
    if (opened) g_context.close();
}

ContextId get_assign_players_context() { return g_context; }
AssignPlayersModal* get_assign_players_modal() { return g_modal; }

} // namespace zarnikui
