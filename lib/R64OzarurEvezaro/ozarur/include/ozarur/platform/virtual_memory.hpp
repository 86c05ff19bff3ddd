#pragma once
// Address-space reservation and protection (the host's virtual memory calls).
#include <cstddef>

namespace ozarur::platform {

enum class Protection { none, read_write, read_execute, read_write_execute };

// Reserves `size` bytes with no access allowed; null on failure.
void* reserve_memory(std::size_t size);
bool protect_memory(void* address, std::size_t size, Protection protection);
bool release_memory(void* address, std::size_t size);
// Gives the pages back to the system: they read as zero again and cost nothing until touched.
bool decommit_memory(void* address, std::size_t size);

} // namespace ozarur::platform
