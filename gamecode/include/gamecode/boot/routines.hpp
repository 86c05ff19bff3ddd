#pragma once
// The boot segment's routines outside the sound library, for the section tables.
#include <span>

#include "gamecode/routine_table.hpp"

namespace gamecode {
std::span<const RoutineEntry> boot_library_routines();
} // namespace gamecode
