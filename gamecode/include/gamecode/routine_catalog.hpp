#pragma once
// Every routine of code sections 1 (the main segment) and 2 (the front-end overlay), built or
// not, from the per-group row lists in sections/routines. Each row names the routine's native
// by its name and game address (`race_frame_step_80076578`), its address and its ROM size. A
// routine not built yet is a pending stub under that same name: called, it prints
// "Routine name_ADDRESS is not built yet" to standard error and ends the program with status 1,
// so a test that reaches one registers a fake over it.
#include <cstdint>
#include <span>

#include "ozarur/game_context.hpp"

namespace gamecode {

struct CatalogRoutine {
    const char* name;   // the native's name: role and game address
    uint32_t vram;
    uint32_t rom_size;
    ozarur::GameFunction* function;
    bool built;
};

// In ascending address order.
std::span<const CatalogRoutine> main_segment_catalog();
std::span<const CatalogRoutine> front_end_catalog();
// The row of a routine of either section, or null.
const CatalogRoutine* find_catalog_routine(uint32_t vram);

// What every pending stub does.
[[noreturn]] void stop_at_pending_routine(const char* name);

} // namespace gamecode
