#pragma once
// Names and priorities of the renderer's threads, through the runtime's host-thread helpers.
// Every renderer thread names itself first ("Prism Present", "Prism Workload", "Prism Idle",
// "Prism Completion", "Prism Shader", "Prism Shader Disk", "Prism Buffer", "Prism Stream",
// "Prism Texture"); the host keeps 15 bytes of a name.
#include <cstdint>
#include <string_view>

namespace Prism {

// The index given to setCurrentThreadPriority. The shader-compile workers run at Idle, the
// texture streaming workers at BelowNormal.
enum class ThreadPriority : uint32_t { Idle = 0, Lowest = 1, BelowNormal = 2, Normal = 3, AboveNormal = 4, Highest = 5 };

// Names the calling thread (UTF-8).
void setCurrentThreadName(std::string_view name);
// Sets the calling thread's priority by index; an index above 5 gives the normal priority.
void setCurrentThreadPriority(uint32_t index);
inline void setCurrentThreadPriority(ThreadPriority priority) { setCurrentThreadPriority(uint32_t(priority)); }
void sleepMilliseconds(uint32_t milliseconds);

} // namespace Prism
