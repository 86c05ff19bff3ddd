#include "zarnikui/elements/button.hpp"

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

constexpr uint32_t button_events = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                   event_mask(EventType::Hover) | event_mask(EventType::Enable);
constexpr float bw = theme::border_width;

// Icon width of an icon button and icon height of a pill, by button size: sizes 20 to 72 in
// steps of 4 are looked up, and every size but these three takes 32.
float icon_extent(int32_t size, bool pill) {
    switch (size) {
    case 20: return 16;
    case 32: return pill ? 12 : 24;
    case 72: return 40;
    default: return 32;
    }
}

int32_t palette_alpha(int32_t index) { return theme::get_color(index)->a; }

} // namespace

ButtonBase::ButtonBase(ResourceId id, Element* parent, Kind kind, ButtonStyle style, int32_t size)
    : Element(id, parent, button_events, "button", false), kind_(kind), style_(style), size_(size),
      hover_style_(ResourceId{}), focus_style_(ResourceId{}), disabled_style_(ResourceId{}),
      hover_disabled_style_(ResourceId{}) {
    set_nav_auto_all();
}

ButtonBase::~ButtonBase() { pressed_callbacks_.clear(); }

void ButtonBase::finish_construction(ButtonStyle style) { set_style(style); }

void ButtonBase::set_style(ButtonStyle style) {
    style_ = style;
    auto value = uint32_t(style);
    if (value > uint32_t(ButtonStyle::Basic)) {
        return;
    }
    bool frameless = style == ButtonStyle::Basic;
    bool tertiary_or_basic = style == ButtonStyle::Tertiary || frameless;
    bool elevated = tertiary_or_basic && kind_ != Kind::Pill;
    int32_t entry = 0;
    switch (style) {
    case ButtonStyle::Primary: entry = theme::Primary; break;
    case ButtonStyle::Secondary: entry = theme::Secondary; break;
    case ButtonStyle::Success: entry = theme::Success; break;
    case ButtonStyle::Warning: entry = theme::Warning; break;
    case ButtonStyle::Danger: entry = theme::Danger; break;
    default: entry = elevated ? theme::Elevated : theme::Text; break;
    }
    int32_t border = 204, fill = 13, hover_border = 255, hover_fill = 77;
    if (elevated) {
        // Read at every application, so a changed palette shows.
        if (frameless) {
            border = fill = 0;
            hover_border = hover_fill = palette_alpha(theme::Elevated);
        } else {
            border = palette_alpha(theme::ElevatedBorder);
            fill = palette_alpha(theme::ElevatedSoft);
            hover_border = palette_alpha(theme::ElevatedBorderHard);
            hover_fill = palette_alpha(theme::Elevated);
        }
    } else if (frameless) {
        border = fill = 0;
        hover_border = 77;
    }
    set_border_color_theme(entry, border);
    set_background_color_theme(entry, fill);
    for (Style* look : {&hover_style_, &focus_style_}) {
        look->set_border_color_theme(entry, hover_border);
        look->set_background_color_theme(entry, hover_fill);
    }
    if (kind_ == Kind::Text) {
        disabled_style_.set_border_color_theme(entry, border / 4);
        disabled_style_.set_background_color_theme(entry, fill / 4);
        hover_disabled_style_.set_border_color_theme(entry, hover_border / 4);
        hover_disabled_style_.set_background_color_theme(entry, hover_fill / 4);
    }
    if (!looks_registered_) {
        // Registered once: later presets only recolour the same looks (mods restyle buttons
        // often, and registering again would grow the element's style list every time).
        looks_registered_ = true;
        add_style(&hover_style_, "hover");
        add_style(&focus_style_, "focus");
        add_style(&disabled_style_, "disabled");
        add_style_for_pseudo_classes(&hover_disabled_style_, {"hover", "disabled"});
    } else {
        apply_styles();
    }
}

void ButtonBase::process_event(const Event& event) {
    bool icon_lit = false;
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            for (auto& callback : pressed_callbacks_) callback();
        }
        return;
    case EventType::Focus:
        icon_lit = std::get<EventFocus>(event.payload).active;
        set_style_enabled("focus", icon_lit);
        break;
    case EventType::Hover:
        set_hover_look(*this, std::get<EventHover>(event.payload).active);
        icon_lit = is_style_enabled("hover");
        break;
    case EventType::Enable:
        apply_enabled_state(*this, std::get<EventEnable>(event.payload).active);
        break;
    default:
        return;
    }
    if (icon_ == nullptr) {
        return;
    }
    int32_t colour = icon_lit ? theme::Text : theme::TextDim;
    if (kind_ == Kind::Icon) {
        icon_->set_color_theme(colour, -1);
    } else if (kind_ == Kind::Pill) {
        icon_->set_image_color_theme(colour, -1);
    }
}

Button::Button(ResourceId id, Element* parent, std::string_view text, ButtonStyle style, int32_t size)
    : ButtonBase(id, parent, Kind::Text, style, size) {
    float inner = float(size) - 2 * bw;
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_width_auto();
    set_height(inner, Unit::Dp);
    set_min_height(inner, Unit::Dp);
    set_max_height(inner, Unit::Dp);
    float padding = (size == 32 || size == 48 ? 12 : 24) - 2 * bw;
    set_padding_left(padding, Unit::Dp);
    set_padding_right(padding, Unit::Dp);
    set_border_width(bw, Unit::Dp);
    set_border_radius(theme::border_radius_md, Unit::Dp);

    ContextId context = get_current_context();
    auto* ring = context.create_element<FocusBorder>(this, true);
    ring->set_border_radius(theme::border_radius_md + 4 * bw, Unit::Dp);
    LabelStyle label_style = size == 48 ? LabelStyle::Normal : size == 32 ? LabelStyle::Small : LabelStyle::Large;
    label_ = context.create_element<Label>(this, text, label_style);

    set_cursor(Cursor::Pointer);
    set_color_theme(theme::Text, -1);
    set_tab_index_auto();
    hover_style_.set_color_theme(theme::Text, -1);
    focus_style_.set_color_theme(theme::Text, -1);
    disabled_style_.set_color_theme(theme::TextDim, 128);
    hover_disabled_style_.set_color_theme(theme::Text, 128);
    finish_construction(style);
}

void Button::set_text(std::string_view text) { label_->set_text(text); }

namespace {

// The frame and looks an icon button and a pill share: a centred flex box of a fixed height
// `inner`, fully rounded.
void round_button_looks(Element& button, float inner, Style& hover, Style& focus, Style& disabled,
                        Style& hover_disabled) {
    button.set_display(Display::Flex);
    button.set_align_items(AlignItems::Center);
    button.set_justify_content(JustifyContent::Center);
    button.set_height(inner, Unit::Dp);
    button.set_min_height(inner, Unit::Dp);
    button.set_max_height(inner, Unit::Dp);
    button.set_border_width(bw, Unit::Dp);
    button.set_border_radius(inner * 0.5f, Unit::Dp);
    button.set_border_color_theme(theme::Transparent, -1);
    button.set_cursor(Cursor::Pointer);
    button.set_color_theme(theme::TextDim, -1);
    button.set_tab_index_auto();
    button.set_opacity(1);
    hover.set_color_theme(theme::Text, -1);
    focus.set_color_theme(theme::Text, -1);
    disabled.set_color_theme(theme::TextDim, -1);
    disabled.set_cursor(Cursor::None);
    disabled.set_opacity(0.5f);
    hover_disabled.set_color_theme(theme::TextDim, -1);
}

} // namespace

IconButton::IconButton(ResourceId id, Element* parent, std::string_view svg_path, ButtonStyle style, int32_t size)
    : ButtonBase(id, parent, Kind::Icon, style, size) {
    float inner = float(size) - 2 * bw;
    set_position(Position::Relative);
    set_width(inner, Unit::Dp);
    set_min_width(inner, Unit::Dp);
    set_max_width(inner, Unit::Dp);
    round_button_looks(*this, inner, hover_style_, focus_style_, disabled_style_, hover_disabled_style_);

    ContextId context = get_current_context();
    auto* ring = context.create_element<FocusBorder>(this, true);
    ring->set_border_radius(float(size) + 4 * bw, Unit::Dp);
    icon_ = context.create_element<Svg>(this, svg_path);
    icon_->set_width(icon_extent(size, false), Unit::Dp);
    icon_->set_color_theme(theme::TextDim, -1);
    finish_construction(style);
}

PillButton::PillButton(ResourceId id, Element* parent, std::string_view text, std::string_view svg_path,
                       ButtonStyle style, int32_t size)
    : ButtonBase(id, parent, Kind::Pill, style, size) {
    float inner = float(size) - 2 * bw;
    set_min_width(inner, Unit::Dp);
    set_width_auto();
    float padding = size == 32 ? 6 : size == 20 ? 2 : 16;
    set_padding_left(padding, Unit::Dp);
    set_padding_right(padding, Unit::Dp);
    round_button_looks(*this, inner, hover_style_, focus_style_, disabled_style_, hover_disabled_style_);

    ContextId context = get_current_context();
    auto* ring = context.create_element<FocusBorder>(this, true);
    ring->set_border_radius(inner * 0.5f + 4 * bw, Unit::Dp);
    if (!svg_path.empty()) {
        icon_ = context.create_element<Svg>(this, svg_path);
        icon_->set_height(icon_extent(size, true), Unit::Dp);
        icon_->set_image_color_theme(theme::TextDim, -1);
    }
    if (!text.empty()) {
        auto* label = context.create_element<Label>(this, text, LabelStyle::Large);
        if (icon_ != nullptr) {
            label->set_margin_left(8, Unit::Dp);
        }
    }
    finish_construction(style);
}

} // namespace zarnikui
