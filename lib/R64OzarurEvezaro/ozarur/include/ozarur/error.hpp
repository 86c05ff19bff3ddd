#pragma once
// One way to tell the user about an error and one way to end at once, usable from any thread.
#include <string_view>

namespace ozarur {

struct ErrorCallbacks;

// Prints the text and a line end to standard error, then shows it through the host's message
// box when one is registered (blocking the calling thread until it is closed).
void show_error_message(std::string_view text);

// Prints where the failure happened and ends the process at once with the status: no static
// destructors, no at-exit handlers, no thread joins.
[[noreturn]] void fatal_exit(const char* file, int line, const char* function, int status);

void set_error_callbacks(const ErrorCallbacks& callbacks);

} // namespace ozarur

#define OZARUR_FATAL_EXIT(status) ::ozarur::fatal_exit(__FILE__, __LINE__, __func__, (status))
