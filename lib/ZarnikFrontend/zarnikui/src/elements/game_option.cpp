#include "zarnikui/elements/game_option.hpp"

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

GameOption::GameOption(ResourceId id, Element* parent, std::string title, std::function<void()> pressed_callback,
                       int32_t alignment)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "button", false),
      title_(std::move(title)), pressed_callback_(std::move(pressed_callback)) {
    set_opacity(1);
    set_cursor(Cursor::Pointer);
    set_nav_auto_all();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_align_items(AlignItems::Center);
    switch (alignment) {
    case 0: set_justify_content(JustifyContent::FlexStart); break;
    case 1: set_justify_content(JustifyContent::Center); break;
    case 2: set_justify_content(JustifyContent::FlexEnd); break;
    default: break;
    }
    set_height_auto();
    disabled_style_.set_tab_index_none();
    disabled_style_.set_cursor(Cursor::None);
    title_label_ = get_current_context().create_element<Label>(this, title_, 3);
    set_width(100, Unit::Percent);
    set_padding(16, Unit::Dp);
    set_border_radius(theme::border_radius_sm, Unit::Dp);
    set_background_color_theme(theme::Transparent, -1);
    set_color_theme(theme::TextDim, -1);
    for (Style* look : {&hover_style_, &focus_style_}) {
        look->set_background_color_theme(theme::Elevated, -1);
        look->set_color_theme(theme::TextActive, -1);
    }
    for (Style* look : {&disabled_style_, &hover_disabled_style_}) {
        look->set_opacity(0.5f);
        look->set_background_color_theme(theme::Transparent, -1);
    }
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    add_style_for_pseudo_classes(&hover_disabled_style_, {"hover", "disabled"});
}

void GameOption::set_title(std::string title) {
    title_ = std::move(title);
    title_label_->set_text(title_);
}

void GameOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            pressed_callback_();
        }
        break;
    case EventType::Focus:
        set_focus_look(*this, std::get<EventFocus>(event.payload).active);
        break;
    case EventType::Hover:
        set_hover_look(*this, std::get<EventHover>(event.payload).active);
        break;
    case EventType::Enable:
        apply_enabled_state(*this, std::get<EventEnable>(event.payload).active);
        break;
    case EventType::Update:
        pulse_focus_text(*this, focus_style_);
        break;
    default:
        break;
    }
}

} // namespace zarnikui
