#pragma once
// Naming host threads (the host's thread description) and setting the calling one's priority.
#include <string>
#include <string_view>

namespace ozarur::platform {

// Names the calling thread. The host keeps at most 15 bytes of it; the full name stays
// readable through `current_thread_name` and, from any thread, `thread_name`.
void set_current_thread_name(std::string_view name);
std::string current_thread_name();

// The name of a thread of this process by its system thread id, given the host's own (possibly
// cut) name for it: the full name when the thread named itself through
// `set_current_thread_name` and still carries that name, else the host's name.
std::string thread_name(long thread_id, const std::string& host_name);

// Scheduling priorities of host threads, lowest first, relative to the process's own.
enum class ThreadPriority { idle, lowest, below_normal, normal, above_normal, highest };

// Sets the calling thread's priority. Raising a thread above the process needs a privilege the
// program does not ask for; without it the thread keeps its priority and this returns false.
bool set_current_thread_priority(ThreadPriority priority);

} // namespace ozarur::platform
