#include "zarnikui/mod_ui/prompt.hpp"

#include "ozarur/runtime_state.hpp"

#include <mutex>
#include <tuple>

#include "zarnikui/core/document.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

struct PromptState {
    std::mutex mutex;
    ContextId context;
    PromptElements elements;
    std::function<void()> confirm_action;
    std::function<void()> cancel_action;
};

PromptState& prompt() {
    static PromptState instance;
    return instance;
}

// Runs `fn` with the prompt's context open on this thread, stepping the thread's own open
// context aside meanwhile.
template <typename Fn>
void with_prompt_context(ContextId context, Fn&& fn) {
    ContextId previous = try_close_current_context();
    context.open();
    fn();
    context.close();
    if (!previous.is_none()) {
        previous.open();
    }
}

// A button's press: the prompt goes away, then the action runs.
void press(bool confirm) {
    PromptState& p = prompt();
    std::function<void()> action;
    ContextId context;
    {
        std::lock_guard lock(p.mutex);
        action = confirm ? p.confirm_action : p.cancel_action;
        context = p.context;
    }
    hide_context(context);
    if (action) {
        action();
    }
}

struct Fill {
    const std::string& header;
    const std::string& text;
    const std::string* confirm_label;  // null: the button is hidden
    const std::string* cancel_label;
    ButtonStyle confirm_style;
    ButtonStyle cancel_style;
    bool focus_cancel;
};

void open_prompt(const Fill& fill, std::function<void()> confirm_action, std::function<void()> cancel_action) {
    PromptState& p = prompt();
    ContextId context = get_prompt_context();
    if (context.is_none()) {
        return;
    }
    std::function<void()> dismissed;
    // Lock order: the prompt's context, then the prompt mutex (a button's press runs with the
    // context open and then takes the mutex).
    with_prompt_context(context, [&] {
        std::lock_guard lock(p.mutex);
        PromptElements& e = p.elements;
        e.header->set_text(fill.header);
        e.text->set_text(fill.text);
        for (auto [button, label, style] : {std::tuple{e.confirm, fill.confirm_label, fill.confirm_style},
                                            std::tuple{e.cancel, fill.cancel_label, fill.cancel_style}}) {
            button->set_display(label != nullptr ? Display::Flex : Display::None);
            if (label != nullptr) {
                button->set_text(*label);
                button->set_style(style);
            }
        }
        bool any_button = fill.confirm_label != nullptr || fill.cancel_label != nullptr;
        context.set_autofocus_element(any_button ? (fill.focus_cancel ? e.cancel : e.confirm) : nullptr);
        dismissed = std::move(p.cancel_action);
        p.confirm_action = std::move(confirm_action);
        p.cancel_action = std::move(cancel_action);
    });
    if (is_context_shown(context)) {
        if (dismissed) {
            dismissed();
        }
    } else {
        show_context(context);
    }
}

} // namespace

void init_prompt_context() {
    PromptState& p = prompt();
    ContextId context = create_context();
    if (context.is_none()) {
        return;
    }
    context.open();
    Document* root = context.get_root_element();
    auto* overlay = context.create_element<Container>(root, FlexDirection::Column, JustifyContent::Center, 0u);
    overlay->set_position(Position::Absolute);
    overlay->set_inset(0, Unit::Dp);
    overlay->set_align_items(AlignItems::Center);
    overlay->set_background_color_theme(theme::BGOverlay, -1);
    auto* card = context.create_element<Container>(overlay, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    card->set_width(560, Unit::Dp);
    card->set_max_width(90, Unit::Percent);
    card->set_padding(24, Unit::Dp);
    card->set_gap(16, Unit::Dp);
    card->set_background_color_theme(theme::Background2, -1);
    card->set_border_width(theme::border_width, Unit::Dp);
    card->set_border_color_theme(theme::Border, -1);
    card->set_border_radius(theme::border_radius_lg, Unit::Dp);
    card->register_in_ancestor_group(NavLayout::Vertical);

    PromptElements e;
    e.header = context.create_element<Label>(card, LabelStyle::Large);
    e.text = context.create_element<Label>(card, LabelStyle::Normal);
    e.text->set_color_theme(theme::TextDim, -1);
    auto* buttons = context.create_element<Container>(card, FlexDirection::Row, JustifyContent::FlexEnd, 0u);
    buttons->set_gap(12, Unit::Dp);
    buttons->set_margin_top(8, Unit::Dp);
    buttons->register_in_ancestor_group(NavLayout::Horizontal);
    e.confirm = context.create_element<Button>(buttons, "", ButtonStyle::Primary, 48);
    e.cancel = context.create_element<Button>(buttons, "", ButtonStyle::Tertiary, 48);
    e.confirm->add_pressed_callback([] { press(true); });
    e.cancel->add_pressed_callback([] { press(false); });
    context.close();

    std::lock_guard lock(p.mutex);
    p.context = context;
    p.elements = e;
    p.confirm_action = nullptr;
    p.cancel_action = nullptr;
}

ContextId get_prompt_context() {
    PromptState& p = prompt();
    std::lock_guard lock(p.mutex);
    return p.context;
}

PromptElements get_prompt_elements() {
    PromptState& p = prompt();
    std::lock_guard lock(p.mutex);
    return p.elements;
}

void open_confirm_prompt(const std::string& header, const std::string& text, const std::string& confirm_label,
                         const std::string& cancel_label, std::function<void()> confirm_action,
                         std::function<void()> cancel_action, ButtonStyle confirm_style, ButtonStyle cancel_style,
                         bool focus_cancel) {
    open_prompt({header, text, &confirm_label, &cancel_label, confirm_style, cancel_style, focus_cancel},
                std::move(confirm_action), std::move(cancel_action));
}

void open_message_prompt(const std::string& header, const std::string& text, const std::string& button_label,
                         std::function<void()> action, ButtonStyle style) {
    open_prompt({header, text, nullptr, &button_label, style, style, true}, nullptr, std::move(action));
}

void open_wait_prompt(const std::string& header, const std::string& text) {
    open_prompt({header, text, nullptr, nullptr, ButtonStyle::Primary, ButtonStyle::Primary, false}, nullptr, nullptr);
}

void close_prompt() {
    PromptState& p = prompt();
    std::function<void()> action;
    ContextId context;
    {
        std::lock_guard lock(p.mutex);
        context = p.context;
        action = p.cancel_action;
    }
    if (context.is_none() || !is_context_shown(context)) {
        return;
    }
    if (action) {
        action();
    }
    hide_context(context);
}

void open_quit_game_prompt() {
    open_confirm_prompt("Are you sure you want to quit?", "Any progress since your last save will be lost.", "Quit",
                        "Cancel", [] { ozarur::request_exit(); }, [] {}, ButtonStyle::Danger, ButtonStyle::Tertiary,
                        true);
}

} // namespace zarnikui
