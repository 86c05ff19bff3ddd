#pragma once
// Naming the calling host thread (the host's thread description).
#include <string>
#include <string_view>

namespace ozarur::platform {

// Names the calling thread. The host keeps at most 15 bytes of it; the full name stays
// readable through `current_thread_name`.
void set_current_thread_name(std::string_view name);
std::string current_thread_name();

} // namespace ozarur::platform
