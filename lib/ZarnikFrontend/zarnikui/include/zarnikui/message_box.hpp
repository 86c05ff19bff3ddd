#pragma once
// Simple modal message boxes for errors the user must see. Any thread may call them; the call
// returns once the user has dismissed the box, except on the renderer's presentation thread,
// which never waits for the user: there the box is shown from a detached thread of its own.
#include <string>

namespace zarnikui {

// Shows a box with the error icon and no parent window. The text is also printed to standard
// error, so that a log keeps it when no box can be shown.
void show_message_box(const std::string& title, const std::string& text);

// Reports an error to the user: writes "[ERROR] <text>" to standard output, then shows the box
// titled with the program's name (throws while that name is unset, after the line is written).
// On the presentation thread the box goes to a detached thread, owned by the main window.
void show_error_message_box(const std::string& text);

// The UI frame marks the thread it runs on at the start of every frame; never cleared.
void mark_presentation_thread();
bool is_presentation_thread();
// Tests that run frames on their own thread give it back unmarked.
void unmark_presentation_thread_for_tests();

// Replaces how boxes are shown (the UI layer installs its own; tests capture the texts).
// A null handler restores the default.
using MessageBoxHandler = void (*)(const std::string& title, const std::string& text);
void set_message_box_handler(MessageBoxHandler handler);

} // namespace zarnikui
