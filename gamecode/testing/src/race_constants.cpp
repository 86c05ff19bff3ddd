#include "gamecode/testing/race_constants.hpp"

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/collision_damage.hpp"
#include "gamecode/main_b/curved_surfaces.hpp"
#include "gamecode/main_b/drivetrain.hpp"
#include "gamecode/main_b/engine_gearbox.hpp"
#include "gamecode/main_b/force_sums.hpp"
#include "gamecode/main_b/object_contacts.hpp"
#include "gamecode/main_b/path_points.hpp"
#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/tyre_model.hpp"
#include "gamecode/main_b/wheel_contacts.hpp"
#include "gamecode/main_b/wheel_forces.hpp"
#include "gamecode/main_b/wrecks.hpp"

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

    mem.put_f32(tyre_model::slip_scale_forward, rc::slip_scale);
    mem.put_f32(tyre_model::slip_scale_backward, rc::slip_scale);
    namespace wf = wheel_forces;
    mem.put_f32(wf::load_scale_a, rc::load_scale_a);
    mem.put_f32(wf::load_scale_b, rc::load_scale_b);
    mem.put_f32(wf::rear_drive_scale, rc::rear_drive_scale);
    mem.put_f32(wf::rear_grip_scale, rc::rear_grip_scale);
    mem.put_f32(wf::drag_constant_low, rc::drag_constant_low);
    mem.put_f32(wf::surface_factor_1, rc::surface_factor_1);
    mem.put_f32(wf::surface_factor_2, rc::surface_factor_2);
    mem.put_f32(wf::surface_drag_1, rc::surface_drag_1);
    mem.put_f32(wf::surface_drag_2, rc::surface_drag_2);
    mem.put_f32(wf::surface_drag_other, rc::surface_drag_other);

    namespace eg = engine_gearbox;
    mem.put_f32(eg::torque_lookup_scale, rc::torque_lookup_scale);
    mem.put_f32(eg::gear_ratio_scale, rc::gear_ratio_scale);
    mem.put_f32(eg::shift_speed_scale, rc::shift_speed_scale);
    mem.put_f32(eg::boost_index_scale_1, rc::boost_index_scale);
    mem.put_f32(eg::boost_index_scale_2, rc::boost_index_scale);
    mem.put_f32(eg::gear1_index_scale, rc::gear_index_scale[0]);
    mem.put_f32(eg::gear2_index_scale, rc::gear_index_scale[1]);
    mem.put_f32(eg::other_index_scale, rc::gear_index_scale[2]);
    mem.put_f32(eg::below_top_gear_factor, rc::below_top_gear_factor);
    mem.put_f32(drivetrain::clutch_pedal_threshold, rc::clutch_pedal_threshold);
    mem.put_f32(drivetrain::clutch_torque_scale, rc::clutch_torque_scale);
    mem.put_f64(drivetrain::thrust_speed_divisor, rc::thrust_speed_divisor);
    mem.put_f32(drivetrain::thrust_scale, rc::thrust_scale);

    mem.put_f32(path_points::lane_search_bound, rc::lane_search_bound);
    mem.put_f64(path_points::heading_behind, rc::heading_behind);
    for (uint32_t level = 0; level < 3; ++level) {
        mem.put_f32(wrecks::bump_thresholds + 4 * level, rc::bump_thresholds[level]);
    }
    mem.put_f32(wrecks::strike_threshold, rc::strike_threshold);
    mem.put_f32(wrecks::roof_threshold_thrust_car, rc::roof_threshold_thrust_car);
    mem.put_f32(wrecks::roof_threshold, rc::roof_threshold);

    namespace wc = wheel_contacts;
    for (uint32_t bias : {wc::wheel_floor_bias_x, wc::wheel_floor_bias_z, wc::body_floor_bias_x, wc::body_floor_bias_z}) {
        mem.put_f32(bias, rc::contact_floor_bias);
    }
    mem.put_f32(wc::contact_factor_side, rc::contact_factor_side);
    mem.put_f32(wc::contact_factor_normal, rc::contact_factor_normal);
    mem.put_f32(wc::contact_factor_one_sided_x, rc::contact_factor_one_sided[0]);
    mem.put_f32(wc::contact_factor_one_sided_y, rc::contact_factor_one_sided[1]);
    mem.put_f32(wc::contact_factor_one_sided_z, rc::contact_factor_one_sided[2]);
    mem.put_f64(wc::upright_limit, rc::upright_limit);
    mem.put_f32(wc::forward_push_limit, rc::forward_push_limit);
    mem.put_floats(wc::no_floor_frame, {1, 0, 0, 0, 1, 0, 0, 0, 1});

    namespace oc = object_contacts;
    mem.put_f32(oc::group_reach_margin, rc::group_reach_margin);
    mem.put_f32(oc::scenery_normal_factor, rc::scenery_normal_factor);
    mem.put_f32(oc::scenery_tangent_factor, rc::scenery_tangent_factor);
    mem.put_f32(oc::scenery_push, rc::scenery_push);
    mem.put_floats(oc::contact_frame_row2, {0, 1, 0});
}

} // namespace gamecode::testing
