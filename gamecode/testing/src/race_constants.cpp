#include "gamecode/testing/race_constants.hpp"

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/collision_damage.hpp"
#include "gamecode/main_b/curved_surfaces.hpp"
#include "gamecode/main_b/force_sums.hpp"
#include "gamecode/main_b/rigid_body.hpp"

namespace gamecode::testing {

void write_race_constants(GameMemory& mem) {
    namespace rc = race_core;
    mem.put_f32(collision_queries::normalize_epsilon, rc::normalize_epsilon);
    mem.put_f32(collision_queries::probe_floor_bias_x, rc::probe_floor_bias);
    mem.put_f32(collision_queries::probe_floor_bias_z, rc::probe_floor_bias);
    mem.put_f32(curved_surfaces::heading_vertical, rc::heading_vertical);
    mem.put_f64(curved_surfaces::tube_axis_epsilon, rc::tube_axis_epsilon);

    mem.put_f32(rigid_body::accel_scale, rc::accel_scale);
    mem.put_f32(rigid_body::overspeed_damping, rc::overspeed_damping);
    for (uint32_t r = 0; r < 3; ++r) {
        mem.put_f64(rigid_body::row_lengths + 8 * r, rc::row_lengths[r]);
    }
    mem.put_f32(force_sums::yaw_damping_min_speed, rc::yaw_damping_min_speed);

    mem.put_f32(collision_damage::damage_threshold, rc::damage_threshold);
    mem.put_f32(collision_damage::push_min_distance_sq, rc::push_min_distance_sq);
    mem.put_f32(collision_damage::push_fallback, rc::push_fallback);
    mem.put_f32(collision_damage::push_strength, rc::push_strength);
    for (uint32_t side = 0; side < 5; ++side) {
        mem.put_u8(collision_damage::damage_shift + side, uint8_t(rc::damage_shift(side)));
        mem.put_u32(collision_damage::damage_mask + 4 * side, 3u << rc::damage_shift(side));
    }
}

} // namespace gamecode::testing
