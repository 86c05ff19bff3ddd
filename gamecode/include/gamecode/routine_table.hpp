#pragma once
// One translated routine as the code-section tables list it: its native function, game address
// and ROM size. Each group of routines exposes its entries in ascending address order, and the
// section tables are assembled from those lists.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace gamecode {

struct RoutineEntry {
    ozarur::GameFunction* function;
    uint32_t vram;
    uint32_t rom_size;
};

} // namespace gamecode
