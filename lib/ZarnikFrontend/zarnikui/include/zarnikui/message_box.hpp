#pragma once
// Simple modal message boxes for errors the user must see. Any thread may call them; the call
// returns once the user has dismissed the box.
#include <string>

namespace zarnikui {

// Shows a box with the error icon and no parent window. The text is also printed to standard
// error, so that a log keeps it when no box can be shown.
void show_message_box(const std::string& title, const std::string& text);

// Reports an error to the user: writes "[ERROR] <text>" to standard output, then shows the box
// titled with the program's name (throws while that name is unset, after the line is written).
void show_error_message_box(const std::string& text);

// Replaces how boxes are shown (the UI layer installs its own; tests capture the texts).
// A null handler restores the default.
using MessageBoxHandler = void (*)(const std::string& title, const std::string& text);
void set_message_box_handler(MessageBoxHandler handler);

} // namespace zarnikui
