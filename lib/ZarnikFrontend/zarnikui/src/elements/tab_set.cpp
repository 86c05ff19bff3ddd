#include "zarnikui/elements/tab_set.hpp"

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

Tab::Tab(ResourceId id, Element* parent, int32_t index, std::string_view title,
         std::function<void(int32_t)> on_select)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "button", false),
      index_(index), on_select_(std::move(on_select)) {
    set_enabled(true);
    set_focus(Focus::Auto);
    set_display(Display::Block);
    set_position(Position::Relative);
    set_margin(0, Unit::Dp);
    set_padding_top(20, Unit::Dp);
    set_padding_bottom(20, Unit::Dp);
    set_padding_left(24, Unit::Dp);
    set_padding_right(24, Unit::Dp);
    set_tab_index_auto();
    set_cursor(Cursor::Pointer);
    set_color_theme(theme::TextInactive, -1);
    set_background_color_theme(theme::Transparent, -1);
    set_opacity(1);
    hover_style_.set_color_theme(theme::WhiteA80, -1);
    checked_style_.set_color_theme(theme::White, -1);
    focus_style_.set_color_theme(theme::WhiteA80, -1);
    disabled_style_.set_cursor(Cursor::None);
    disabled_style_.set_color_theme(theme::TextDim, -1);
    disabled_style_.set_opacity(0.5f);

    ContextId context = get_current_context();
    label_ = context.create_element<Label>(this, title, 2);
    indicator_ = context.create_element<Element>(this, 0u, "div", false);
    indicator_->set_display(Display::Block);
    indicator_->set_position(Position::Absolute);
    indicator_->set_height(2, Unit::Dp);
    indicator_->set_bottom(2, Unit::Dp);
    indicator_->set_left(0, Unit::Dp);
    indicator_->set_right(0, Unit::Dp);
    indicator_->set_background_color_theme(theme::Transparent, -1);

    add_style(&hover_style_, "hover");
    add_style(&checked_style_, "checked");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
}

void Tab::mark_active(bool active) {
    selected_ = active;
    set_nav_preferred(active);
    set_style_enabled("checked", active);
    indicator_->set_background_color_theme(active ? theme::BorderSolid : theme::Transparent, -1);
}

void Tab::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        on_select_(index_);
        break;
    case EventType::Focus:
        set_focus_look(*this, std::get<EventFocus>(event.payload).active);
        break;
    case EventType::Hover:
        set_style_enabled("hover", std::get<EventHover>(event.payload).active);
        break;
    case EventType::Enable: {
        bool enabled = std::get<EventEnable>(event.payload).active;
        set_style_enabled("disabled", !enabled);
        indicator_->set_background_color_theme(enabled && selected_ ? theme::BorderSolid : theme::Transparent, -1);
        break;
    }
    case EventType::Update: {
        Color pulse;
        if (pulse_focus_text(*this, focus_style_, &pulse)) {
            if (selected_) {
                indicator_->set_background_color(pulse);
            } else {
                indicator_->set_background_color_theme(theme::Transparent, -1);
            }
        }
        break;
    }
    default:
        break;
    }
}

TabSet::TabSet(ResourceId id, Element* parent) : Element(id, parent, 0, "div", false) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_justify_content(JustifyContent::FlexStart);
    set_align_items(AlignItems::Stretch);
    set_gap(0, Unit::Dp);
    register_in_ancestor_group(NavLayout::Horizontal);
}

uint32_t TabSet::add_tab(std::string_view title) {
    auto index = int32_t(tabs_.size());
    auto* tab = get_current_context().create_element<Tab>(this, index, title,
                                                           [this](int32_t i) { set_active_tab(i, true); });
    tabs_.push_back(tab);
    if (active_index_ < 0) {
        active_index_ = 0;
        tab->mark_active(true);
    } else {
        tab->mark_active(false);
    }
    return uint32_t(index);
}

void TabSet::set_active_tab(int32_t index, bool notify) {
    if ((index >= 0 && std::size_t(index) >= tabs_.size()) || index == active_index_) {
        return;
    }
    active_index_ = index;
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->mark_active(int32_t(i) == index);
    if (notify && on_change_) {
        on_change_(index);
    }
}

void TabSet::focus_active_tab() {
    if (active_index_ >= 0 && std::size_t(active_index_) < tabs_.size()) {
        tabs_[std::size_t(active_index_)]->focus();
    }
}

int32_t TabSet::find_enabled_tab(int32_t start, int32_t step) const {
    auto count = int32_t(tabs_.size());
    if (count == 0) {
        return -1;
    }
    int32_t position = start;
    for (int32_t i = 0; i < count; ++i) {
        position += step;
        if (position < 0) {
            position = count - 1;
        } else if (position >= count) {
            position = 0;
        }
        if (position == start) {
            break;
        }
        if (tabs_[std::size_t(position)]->shown_) {
            return position;
        }
    }
    if (start >= 0 && start < count && tabs_[std::size_t(start)]->shown_) {
        return start;
    }
    return -1;
}

void TabSet::set_tab_enabled(int32_t index, bool enabled) {
    if (index < 0 || std::size_t(index) >= tabs_.size()) {
        return;
    }
    Tab* tab = tabs_[std::size_t(index)];
    tab->shown_ = enabled;
    tab->set_enabled(enabled);
    tab->set_focus(enabled ? Focus::Auto : Focus::None);
    if (enabled) {
        tab->set_display(Display::Block);
    } else {
        tab->set_display(Display::None);
        tab->set_nav_preferred(false);
    }
    if (!enabled && index == active_index_) {
        int32_t next = -1;
        auto count = int32_t(tabs_.size());
        for (int32_t i = 1; i < count; ++i) {
            int32_t position = (index + i) % count;
            if (tabs_[std::size_t(position)]->shown_) {
                next = position;
                break;
            }
        }
        set_active_tab(next, true);
    }
}

} // namespace zarnikui
