#pragma once
// The track's route in the race: the path file laid out as the route records with its gate
// crossings, branch links and race times (race set-up), route positions and their mapping to the
// spine, the car respawn and start placement, the stuck-car watch with the wreck sequence and the
// respawn blink, and the gates, laps, race times and finish (race frames).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Route network and path header (race set-up, in this order).
GAMECODE_ROUTINE(path_header_init_80093300);
GAMECODE_ROUTINE(route_network_load_80093048);         // refuses a file outside the route limits
GAMECODE_ROUTINE(route_bounds_compute_80091C38);
GAMECODE_ROUTINE(spine_index_previous_800921DC);       // a0 spine index -> v0
GAMECODE_ROUTINE(checkpoint_previous_800932CC);        // a0 gate -> v0

// Gate crossings and branch links.
GAMECODE_ROUTINE(checkpoint_crossings_compute_80092D6C); // a0 -1 all, 0 spine and branches, 1..4 lane
GAMECODE_ROUTINE(spine_crossing_find_80092BC4);        // a0 gate -> v0
GAMECODE_ROUTINE(lane_crossing_find_80092884);         // a0 gate, a1 lane -> v0
GAMECODE_ROUTINE(branch_crossing_find_80092A38);       // a0 branch, a1 gate -> v0 or -1
GAMECODE_ROUTINE(branch_links_compute_80092060);
GAMECODE_ROUTINE(route_point_nearest_80091E54);        // a0 path out, t0 index out, a3 query, t1 skip, t2 mode
GAMECODE_ROUTINE(route_checkpoint_section_find_80091CFC); // a0 path, a1 index, a2 gate out, a3 depth -> v0

// Spine distance and the race time model.
GAMECODE_ROUTINE(spine_distance_80092240);             // a0 from, a1 to -> f0 (-1.0 unreachable)
GAMECODE_ROUTINE(race_time_model_compute_800924E4);
GAMECODE_ROUTINE(race_time_noop_8009287C);

// Route positions (a position is (path, index), path -1 the spine).
GAMECODE_ROUTINE(route_point_next_8008CCF8);           // a0 path, a1 index, a2 path out (0 allowed on the spine), a3 index out
GAMECODE_ROUTINE(spine_point_nearest_8008F800);        // a0 s16 point -> v0
GAMECODE_ROUTINE(route_position_advance_8008F8B0);     // a0 mode, a1 path, a2 index, a3 n, sp+16 / +20 outs
GAMECODE_ROUTINE(route_points_to_checkpoint_8008FA10); // a0 mode, a1 path, a2 index, a3 gate -> v0
GAMECODE_ROUTINE(lane_point_nearest_8008FBB8);         // a0 s16 point, a1 lane -> v0
GAMECODE_ROUTINE(route_empty_routine_8008FC7C);
GAMECODE_ROUTINE(route_position_retreat_8008FC84);     // a0 path, a1 index, a2 n, a3 path out, sp+16 index out
GAMECODE_ROUTINE(route_path_visit_8008FD74);           // a0 path, a1 depth -> v0
GAMECODE_ROUTINE(route_walk_back_8008FEA8);            // a0 path, a1 index, a2 index out, a3 steps, sp+16 depth
GAMECODE_ROUTINE(route_walk_forward_8008FF70);         // a0, a1, a2 path out, a3 index out, sp+16 steps, +20 stop, +24 depth
GAMECODE_ROUTINE(matrix_to_quaternion_8008E73C);       // a0 3x3 matrix, a1 four floats out
GAMECODE_ROUTINE(race_empty_routine_8008E8E4);

// Route position mapping.
GAMECODE_ROUTINE(route_position_to_spine_80090514);    // a0 path, a1 index, a2 / a3 outs, sp+16 keep -> v0
GAMECODE_ROUTINE(branch_position_project_8009008C);    // as above, sp+20 depth -> v0
GAMECODE_ROUTINE(car_route_position_find_80090570);    // s0 race car, s2 path out, s3 index out

// Car respawn and start placement.
GAMECODE_ROUTINE(car_respawn_noop_80090A38);
GAMECODE_ROUTINE(car_respawn_80090A40);                // a0 race car record
GAMECODE_ROUTINE(car_draw_transforms_extrapolate_80091ADC); // f12 time

// Stuck and fallen cars, the wreck sequence and the respawn blink.
GAMECODE_ROUTINE(car_is_racing_normally_8008CC48);     // a0 car -> v0
GAMECODE_ROUTINE(car_watch_update_8008CDA4);
GAMECODE_ROUTINE(cars_respawn_blink_update_8008D3F8);
GAMECODE_ROUTINE(car_wreck_sequence_step_8008E40C);    // a0 car
GAMECODE_ROUTINE(respawn_point_cycle_8008E6B4);

// Gates, laps, race times and the finish.
GAMECODE_ROUTINE(car_checkpoint_pass_8008F220);        // a0 race car record
GAMECODE_ROUTINE(car_finish_record_8008E8EC);          // a0 car, a1 finish time (float bits)
GAMECODE_ROUTINE(player_lap_time_record_8008EBE0);     // a0 player
GAMECODE_ROUTINE(number_to_digits_8008ECC4);           // f12 value, a1 digits, a2 'c' or 'f' -> v0
GAMECODE_ROUTINE(player_race_time_show_8008EFF4);      // a0 player
GAMECODE_ROUTINE(finish_models_load_8008F080);
GAMECODE_ROUTINE(race_time_nearly_out_8008F788);       // -> v0
