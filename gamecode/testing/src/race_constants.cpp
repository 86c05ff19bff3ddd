#include "gamecode/testing/race_constants.hpp"

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/curved_surfaces.hpp"

namespace gamecode::testing {

void write_race_constants(GameMemory& mem) {
    namespace rc = race_core;
    mem.put_f32(collision_queries::normalize_epsilon, rc::normalize_epsilon);
    mem.put_f32(collision_queries::probe_floor_bias_x, rc::probe_floor_bias);
    mem.put_f32(collision_queries::probe_floor_bias_z, rc::probe_floor_bias);
    mem.put_f32(curved_surfaces::heading_vertical, rc::heading_vertical);
    mem.put_f64(curved_surfaces::tube_axis_epsilon, rc::tube_axis_epsilon);
}

} // namespace gamecode::testing
