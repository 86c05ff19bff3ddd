#include "zarnikui/launcher/game_mode_menu.hpp"

#include "zarnik/game_start.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "launcher_elements.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/launcher/launcher.hpp"
#include "zarnikui/mod_api_state.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

void hide_menu_through_launcher() {
    if (LauncherMenu* launcher = get_launcher_menu()) launcher->hide_game_mode_menu();
}

} // namespace

GameModeMenu::GameModeMenu(ResourceId id, Element* parent)
    : Element(id, parent, event_mask(EventType::MenuAction), "div", false) {
    ContextId context = get_current_context();
    set_display(Display::Flex);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_position(Position::Absolute);
    set_left(0, Unit::Dp);
    set_top(0, Unit::Dp);
    set_height(100, Unit::Percent);
    set_width(100, Unit::Percent);
    set_background_color_theme(theme::ModalOverlay, -1);

    panel_ = make_div(this);
    panel_->set_position(Position::Relative);
    panel_->set_height_auto();
    panel_->set_width(100, Unit::Percent);
    panel_->set_max_width(1376, Unit::Dp);
    panel_->register_in_ancestor_group(NavLayout::Vertical);

    Element* header = make_div(panel_);
    header->set_display(Display::Flex);
    header->set_align_items(AlignItems::Center);
    header->set_justify_content(JustifyContent::Center);
    header->set_height(112, Unit::Dp);
    header->set_width(100, Unit::Percent);
    header->set_gap(16, Unit::Dp);
    context.create_element<Label>(header, "Select Game Mode", 2);

    Element* scroll = make_div(panel_);
    scroll->set_position(Position::Relative);
    scroll->set_height_auto();
    scroll->set_max_height(612, Unit::Dp);
    scroll->set_width(100, Unit::Percent);
    scroll->set_overflow_y(Overflow::Scroll);

    option_list_ = make_div(scroll);
    option_list_->set_position(Position::Relative);
    option_list_->set_height_auto();
    option_list_->set_width(100, Unit::Percent);
    option_list_->register_in_ancestor_group(NavLayout::Vertical);

    Element* footer = make_div(panel_);
    footer->set_display(Display::Flex);
    footer->set_justify_content(JustifyContent::SpaceBetween);
    footer->set_align_items(AlignItems::Center);
    footer->set_height(112, Unit::Dp);
    footer->set_width(100, Unit::Percent);
    footer->register_in_ancestor_group(NavLayout::Horizontal);

    Element* footer_start = make_div(footer);
    footer_start->set_flex(1, 1);
    footer_start->set_flex_basis_auto();
    footer_start->set_display(Display::Flex);
    footer_start->set_flex_direction(FlexDirection::Row);
    footer_start->set_justify_content(JustifyContent::FlexStart);
    footer_start->set_align_items(AlignItems::Center);

    Button* back = context.create_element<Button>(footer_start, "Go back", ButtonStyle::Basic, 48);
    back->set_width_auto();
    back->set_white_space(WhiteSpace::NoWrap);
    back->add_pressed_callback(hide_menu_through_launcher);
}

GameModeMenu::~GameModeMenu() { release_thumbnails(); }

void GameModeMenu::open(const std::string& game_id, const std::string& game_name, std::span<const uint8_t> thumbnail) {
    game_id_ = game_id;
    game_name_ = game_name;
    thumbnail_ = thumbnail;
    unhide();
    option_list_->clear_children();
    mode_options_.clear();
    needs_rebuild_ = true;
    queue_update();
}

void GameModeMenu::release_thumbnails() {
    for (const std::string& name : thumbnail_images_) release_image(name);
    thumbnail_images_.clear();
}

void GameModeMenu::make_options() {
    release_thumbnails();
    auto choose = [this](const std::string& mode_id) {
        scroll_target_ = mode_id;
        start_game_mode();
    };
    scroll_target_.clear();
    std::string latest = zarnik::get_game_mode();
    ContextId context = get_current_context();

    std::string game_image = "?/game/" + game_id_ + "/thumb";
    if (!thumbnail_.empty()) {
        queue_texture_upload(game_image, std::vector<uint8_t>(thumbnail_.begin(), thumbnail_.end()));
        thumbnail_images_.insert(game_image);
    }
    GameModeOption* game_entry = context.create_element<GameModeOption>(option_list_, choose, "", game_name_, game_image);
    mode_options_.push_back(game_entry);

    bool latest_found = false;
    for (const auto& mod : zarnik::list_mods_for_game(game_mod_id())) {
        if (!mod.custom_gamemode || !(zarnik::mod_is_enabled(mod.mod_id) || zarnik::mod_is_active(mod.mod_id))) continue;
        std::string image = "?/mods/" + mod.mod_id + "/thumb";
        if (std::vector<uint8_t> bytes = zarnik::get_mod_thumbnail(mod.mod_id); !bytes.empty()) {
            queue_texture_upload(image, std::move(bytes));
            thumbnail_images_.insert(image);
        }
        GameModeOption* entry =
            context.create_element<GameModeOption>(option_list_, choose, mod.mod_id, mod.display_name, image);
        mode_options_.push_back(entry);
        if (mod.mod_id == latest) {
            entry->set_instant_scroll();
            latest_found = true;
            entry->focus();
        }
    }
    if (latest_found && !latest.empty()) {
        scroll_target_ = latest;
    } else {
        game_entry->set_instant_scroll();
        game_entry->focus();
    }
}

void GameModeMenu::start_game_mode() {
    std::string mode = scroll_target_;
    hide_menu_through_launcher();
    zarnik::request_game_start(game_id_, mode);
    hide_all_contexts();
}

void GameModeMenu::process_event(const Event& event) {
    if (event.type == EventType::Update) {
        if (needs_rebuild_) {
            make_options();
            needs_rebuild_ = false;
            scroll_countdown_ = 2;
            queue_update();
            return;
        }
        if (scroll_countdown_ == 0) return;
        int32_t was = scroll_countdown_--;
        if (was == 2) {
            queue_update();
            return;
        }
        for (GameModeOption* option : mode_options_) {
            if (option->get_mode_id() == scroll_target_) {
                if (uiengine::Element* base = option->get_base()) {
                    base->ScrollIntoView(uiengine::ScrollAlignment::Nearest, uiengine::ScrollAlignment::Nearest,
                                         uiengine::ScrollBehavior::Instant);
                }
                break;
            }
        }
        return;
    }
    if (event.type == EventType::MenuAction) {
        MenuAction action = std::get<EventMenuAction>(event.payload).action;
        if (action == MenuAction::Back || action == MenuAction::Toggle) hide_menu_through_launcher();
    }
}

GameModeOption::GameModeOption(ResourceId id, Element* parent, std::function<void(const std::string&)> on_chosen,
                               std::string mode_id, const std::string& name, const std::string& image_name)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Update),
              "div", false),
      mode_id_(std::move(mode_id)), on_chosen_(std::move(on_chosen)) {
    ContextId context = get_current_context();
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    set_height(136, Unit::Dp);
    set_padding(8, Unit::Dp);
    set_border_left_width(2, Unit::Dp);
    set_border_color_theme(theme::Transparent, -1);
    set_background_color_theme(theme::Transparent, -1);
    set_cursor(Cursor::Pointer);
    set_color_theme(theme::Text, -1);
    set_focus(Focus::Auto);
    set_tab_index_auto();
    hover_style_.set_background_color_theme(theme::Elevated, -1);
    focus_style_.set_color_theme(theme::SecondaryA80, -1);
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");

    image_ = context.create_element<Image>(this, image_name);
    for (auto setter : {&Style::set_width, &Style::set_height, &Style::set_min_width, &Style::set_min_height}) {
        (image_->*setter)(120, Unit::Dp);
    }
    text_column_ = make_div(this);
    text_column_->set_display(Display::Flex);
    text_column_->set_flex_direction(FlexDirection::Column);
    text_column_->set_justify_content(JustifyContent::Center);
    text_column_->set_align_items(AlignItems::FlexStart);
    text_column_->set_width_auto();
    text_column_->set_margin_left(16, Unit::Dp);
    text_column_->set_padding_top(8, Unit::Dp);
    text_column_->set_padding_bottom(8, Unit::Dp);
    text_column_->set_height(120, Unit::Dp);
    text_column_->set_max_height(120, Unit::Dp);
    text_column_->set_overflow_y(Overflow::Hidden);
    name_label_ = context.create_element<Label>(text_column_, name, 1);
}

void GameModeOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (on_chosen_) on_chosen_(mode_id_);
        break;
    case EventType::Focus:
        set_style_enabled("focus", std::get<EventFocus>(event.payload).active);
        scroll_into_view(!instant_scroll_);
        instant_scroll_ = false;
        queue_update();
        break;
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.payload).active); break;
    case EventType::Update:
        if (is_style_enabled("focus")) {
            focus_style_.set_color(pulse_theme_color(750));
            apply_styles();
            queue_update();
        }
        break;
    default: break;
    }
}

} // namespace zarnikui
