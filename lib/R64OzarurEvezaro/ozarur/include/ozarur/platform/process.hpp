#pragma once
// Process-level host calls: where the executable lies, and ending at once.
#include <filesystem>

namespace ozarur::platform {

// The running executable's own path; empty when it cannot be found.
std::filesystem::path executable_path();

// Ends the process with the status without static destructors, at-exit handlers or joins.
// Standard output and standard error are flushed first so that the last message is seen.
[[noreturn]] void quick_exit(int status);

} // namespace ozarur::platform
