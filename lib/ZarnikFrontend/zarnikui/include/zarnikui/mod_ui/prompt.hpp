#pragma once
// The shared two-button prompt that the quit prompt, the settings modal and the mod installer
// use: a card with a header, a text and two buttons (confirm first) in a context of its own.
// Any thread may open or close it; its buttons run on the UI thread. A button hides the prompt,
// then runs its action. Opening a prompt while one is shown first runs the shown one's cancel
// action, as if it had been dismissed.
#include <functional>
#include <string>

#include "zarnikui/core/handles.hpp"
#include "zarnikui/elements/button.hpp"

namespace zarnikui {

// Once at UI set-up, with no context open on the calling thread.
void init_prompt_context();
ContextId get_prompt_context();

void open_confirm_prompt(const std::string& header, const std::string& text, const std::string& confirm_label,
                         const std::string& cancel_label, std::function<void()> confirm_action,
                         std::function<void()> cancel_action, ButtonStyle confirm_style, ButtonStyle cancel_style,
                         bool focus_cancel);
// One button, which runs the action (also when the prompt is closed otherwise).
void open_message_prompt(const std::string& header, const std::string& text, const std::string& button_label,
                         std::function<void()> action, ButtonStyle style);
// No buttons and no actions: closed by the program.
void open_wait_prompt(const std::string& header, const std::string& text);
// When shown: runs the cancel action and hides the prompt.
void close_prompt();
// "Are you sure you want to quit?": Quit ends the program, Cancel only closes the prompt.
void open_quit_game_prompt();

// The prompt's elements, for tests and the mod installer's progress.
struct PromptElements {
    Label* header = nullptr;
    Label* text = nullptr;
    Button* confirm = nullptr;
    Button* cancel = nullptr;
};
PromptElements get_prompt_elements();

} // namespace zarnikui
