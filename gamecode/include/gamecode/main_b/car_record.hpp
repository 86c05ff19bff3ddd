#pragma once
// The race car record: one 2076-byte record per car of a race, eight of them from 0x800F5470,
// and the two records it leads to: the four 92-byte wheel records inside it and the per-model
// car data record that `car_data` points to.
//
// Offsets only: every routine and native reaches these fields through the game-memory accessors
// at `address(car) + field`, never through a struct laid over game memory. All values are the
// game's big-endian values. Vectors are x, y, z (car frame: x across, y up, z forward); a 3x3
// matrix is nine floats row by row (the instance records' convention); arrays indexed by wheel k
// hold the front wheels 0 and 1 before the rear wheels 2 and 3.
#include <cstdint>

namespace gamecode::car_record {

inline constexpr uint32_t base = 0x800F'5470u;
inline constexpr uint32_t size = 2076;
inline constexpr uint32_t count = 8;
constexpr uint32_t address(uint32_t car) { return base + size * car; }

// Element strides of the array fields below.
inline constexpr uint32_t vec3 = 12;
inline constexpr uint32_t mat3 = 36;

// --- Forces, torques and motion of the physics step (car frame unless named world) ----------
inline constexpr uint32_t car_data = 0x000;              // ptr: the car data record (below)
inline constexpr uint32_t force = 0x004;                 // f32[3]: sum of forces this step
inline constexpr uint32_t torque = 0x010;                // f32[3]: sum of torques
inline constexpr uint32_t accel = 0x01C;                 // f32[3]
inline constexpr uint32_t angular_accel = 0x028;         // f32[3]
inline constexpr uint32_t local_velocity = 0x034;        // f32[3]
inline constexpr uint32_t angular_velocity = 0x040;      // f32[3]: x pitch, y yaw, z roll
inline constexpr uint32_t drag_force = 0x04C;            // f32[3]
inline constexpr uint32_t wheel_force = 0x058;           // f32[3][4]
inline constexpr uint32_t wheel_point_velocity = 0x088;  // f32[3][4], each in its wheel's frame
inline constexpr uint32_t wheel_contact_force = 0x0B8;   // f32[3][4]
inline constexpr uint32_t body_point_local = 0x0E8;      // f32[3][4]
inline constexpr uint32_t extra_forward_force = 0x118;   // f32
inline constexpr uint32_t collision_force = 0x11C;       // f32[3]
inline constexpr uint32_t air_forward_push = 0x124;      // f32
inline constexpr uint32_t impact_force = 0x128;          // f32[3]
inline constexpr uint32_t extra_torque = 0x134;          // f32[3]
inline constexpr uint32_t contact_force_max = 0x140;     // f32[3]
inline constexpr uint32_t contact_force_min = 0x14C;     // f32[3]
inline constexpr uint32_t collision_force_max = 0x158;   // f32[3]
inline constexpr uint32_t collision_force_min = 0x164;   // f32[3]
inline constexpr uint32_t wheel_frame = 0x170;           // f32[9][4]: rows side, ground normal, forward
inline constexpr uint32_t gravity_local = 0x200;         // f32[3]
inline constexpr uint32_t world_accel = 0x20C;           // f32[3]
inline constexpr uint32_t world_velocity = 0x218;        // f32[3]
inline constexpr uint32_t position = 0x224;              // f32[3]: world, feet
inline constexpr uint32_t wheel_point_world = 0x230;     // f32[3][4]
inline constexpr uint32_t body_point_world = 0x260;      // f32[3][4]
inline constexpr uint32_t body_point_previous = 0x290;   // f32[3][4]
inline constexpr uint32_t gravity_world = 0x2C0;         // f32[3]
inline constexpr uint32_t orientation = 0x2CC;           // f32[9]
inline constexpr uint32_t wheel_ground_frame = 0x2F0;    // f32[9][4]: row 1 the ground normal
inline constexpr uint32_t wheel_cell_node = 0x380;       // u32[4]: last collision leaf of wheel k

// --- Steering, pedals and drivetrain -----------------------------------------------------------
inline constexpr uint32_t steer_angle = 0x390;           // f32, radians
inline constexpr uint32_t wheel_drive_torque = 0x394;    // f32[4]
inline constexpr uint32_t steer_range = 0x3A4;           // f32
inline constexpr uint32_t clutch = 0x3B0;                // f32
inline constexpr uint32_t throttle = 0x3B4;              // f32, 0..1
inline constexpr uint32_t brake = 0x3B8;                 // f32
inline constexpr uint32_t brake_torque_max = 0x3C0;      // f32[4]
inline constexpr uint32_t speed = 0x3D4;                 // f32
inline constexpr uint32_t auto_gearbox = 0x3D8;          // s16
inline constexpr uint32_t engine_running = 0x3DA;        // s16
inline constexpr uint32_t idle_hold = 0x3DC;             // s16
inline constexpr uint32_t gear = 0x3DE;                  // s16: -1 reverse, 0 neutral, 1..4
inline constexpr uint32_t gear_selector = 0x3E0;         // s16
inline constexpr uint32_t drive_count_sources = 0x3E4;   // s32[3]: the shown drive_counts
inline constexpr uint32_t control_gain_a = 0x3F0;        // f32
inline constexpr uint32_t engine_torque = 0x3F4;         // f32
inline constexpr uint32_t engine_speed = 0x3F8;          // f32, rpm
inline constexpr uint32_t torque_curve = 0x3FC;          // ptr: 10 rows x 12 s16
inline constexpr uint32_t boost_torque_curve = 0x400;    // ptr
inline constexpr uint32_t drive_torque = 0x404;          // f32
inline constexpr uint32_t wheel_inverse_inertia = 0x408; // f32
inline constexpr uint32_t drive_inverse_inertia = 0x40C; // f32
inline constexpr uint32_t driven_wheel_spin = 0x410;     // f32
inline constexpr uint32_t clutch_torque = 0x414;         // f32
inline constexpr uint32_t wheel_engine_speed = 0x418;    // f32
inline constexpr uint32_t gear_ratio = 0x41C;            // f32
inline constexpr uint32_t total_ratio = 0x420;           // f32
inline constexpr uint32_t wheel = 0x424;                 // wheel record[4] (below)

// --- Suspension, ground and surfaces -------------------------------------------------------------
inline constexpr uint32_t wheel_last_polygon = 0x594;    // u16[4]
inline constexpr uint32_t load_split_drive = 0x59C;      // u8
inline constexpr uint32_t rear_axle_locked = 0x59D;      // u8
inline constexpr uint32_t yaw_damping = 0x5A0;           // f32
inline constexpr uint32_t yaw_assist = 0x5A4;            // f32
inline constexpr uint32_t surface_drag_factor = 0x5A8;   // f32
inline constexpr uint32_t mass = 0x5AC;                  // f32
inline constexpr uint32_t wheel_coupling = 0x5B0;        // f32
inline constexpr uint32_t collision_mass = 0x5B4;        // f32
inline constexpr uint32_t suspension_compression = 0x5BC; // f32[4]
inline constexpr uint32_t wheel_height = 0x5CC;          // f32[4]
inline constexpr uint32_t wheel_travel = 0x5DC;          // f32[4]
inline constexpr uint32_t wheel_travel_rate = 0x5EC;     // f32[4]
inline constexpr uint32_t wheel_contact = 0x5FC;         // s32[4]: 8 = off the ground
inline constexpr uint32_t boost_kind = 0x604;            // s32
inline constexpr uint32_t boost_state = 0x608;           // s32
inline constexpr uint32_t wheel_material = 0x60C;        // u16[4]
inline constexpr uint32_t wheel_surface_value = 0x614;   // s16[4]
inline constexpr uint32_t wheel_polygon_shape = 0x61C;   // u16[4]

// --- Time, wrecks and placement ----------------------------------------------------------------
inline constexpr uint32_t physics_time = 0x630;          // f32
inline constexpr uint32_t last_ground_time = 0x634;      // f32
inline constexpr uint32_t step_time = 0x638;             // f32, seconds
inline constexpr uint32_t inverse_step_time = 0x63C;     // f32
inline constexpr uint32_t crash_threshold = 0x644;       // f32
inline constexpr uint32_t wrecked = 0x648;               // u8
inline constexpr uint32_t tipped_over = 0x649;           // u8
inline constexpr uint32_t bump_level = 0x64A;            // s8
inline constexpr uint32_t bump_level_ack = 0x64B;        // s8
inline constexpr uint32_t bump_sound = 0x64C;            // u16
inline constexpr uint32_t force_magnitude = 0x654;       // f32
inline constexpr uint32_t car_radius = 0x658;            // f32
inline constexpr uint32_t next_shift_time = 0x65C;       // f32
inline constexpr uint32_t engine_event = 0x660;          // s16
inline constexpr uint32_t place_end = 0x664;             // f32[3]
inline constexpr uint32_t respawn_point = 0x670;         // f32[3]
inline constexpr uint32_t respawn_orientation = 0x67C;   // f32[9]
inline constexpr uint32_t place_rot_start = 0x6A0;       // f32[4], quaternion w, x, y, z
inline constexpr uint32_t place_rot_end = 0x6B0;         // f32[4]
inline constexpr uint32_t wreck_time = 0x6C4;            // f32
inline constexpr uint32_t control_mode = 0x6C8;          // s16
inline constexpr uint32_t place_start_time = 0x6CC;      // f32
inline constexpr uint32_t partner_wreck = 0x6D0;         // u8
inline constexpr uint32_t surface_wreck = 0x6D1;         // u8
inline constexpr uint32_t place_start = 0x6D8;           // f32[3]

// --- Control inputs and the shown (snapshot) copies -------------------------------------------------
inline constexpr uint32_t last_control_time = 0x714;     // f32
inline constexpr uint32_t control_step = 0x718;          // f32
inline constexpr uint32_t drive_active = 0x71C;          // s16
inline constexpr uint32_t drive_counts = 0x720;          // s16[3]
inline constexpr uint32_t steer_input = 0x728;           // f32, -1..1
inline constexpr uint32_t clutch_input = 0x72C;          // f32
inline constexpr uint32_t brake_input = 0x730;           // f32
inline constexpr uint32_t throttle_input = 0x734;        // f32
inline constexpr uint32_t gear_input = 0x738;            // s16
inline constexpr uint32_t motion_factor = 0x73C;         // f32
inline constexpr uint32_t motion_gain = 0x740;           // f32
inline constexpr uint32_t shown_accel = 0x744;           // f32[3]
inline constexpr uint32_t shown_velocity = 0x750;        // f32[3]
inline constexpr uint32_t shown_position = 0x75C;        // f32[3]
inline constexpr uint32_t drive_value = 0x768;           // s16
inline constexpr uint32_t shown_engine_speed_index = 0x76A; // s16
inline constexpr uint32_t drive_wheel_speed = 0x76C;     // s16
inline constexpr uint32_t shown_steer = 0x770;           // f32
inline constexpr uint32_t shown_compression = 0x774;     // f32[4]
inline constexpr uint32_t shown_travel = 0x784;          // f32[4]
inline constexpr uint32_t shown_flags = 0x794;           // u32
inline constexpr uint32_t shown_accel_previous = 0x798;  // f32[3]
inline constexpr uint32_t velocity = 0x7A4;              // f32[3], world
inline constexpr uint32_t lead_point = 0x7B0;            // f32[3]
inline constexpr uint32_t orientation_copy = 0x7BC;      // f32[9]

// --- Identity, flags and path ---------------------------------------------------------------------
inline constexpr uint32_t car_index = 0x7E0;             // s16: 0..7, this record's index
inline constexpr uint32_t player_index = 0x7E2;          // s16: its player record and per-player rows
inline constexpr uint32_t car_active = 0x7E4;            // s16
inline constexpr uint32_t speed_frozen = 0x7E6;          // s16
inline constexpr uint32_t driver_type = 0x7E8;           // u8: 2 = driven by a player
inline constexpr uint32_t car_model = 0x7EA;             // u8
inline constexpr uint32_t engine_speed_index = 0x7F0;    // s16
inline constexpr uint32_t status_flags = 0x7F4;          // u32
inline constexpr uint32_t path_node = 0x7FE;             // s16
inline constexpr uint32_t next_path_node = 0x800;        // s16
inline constexpr uint32_t collision_enabled = 0x804;     // s16
inline constexpr uint32_t drone_speed_factor = 0x808;    // f32
inline constexpr uint32_t no_player_near = 0x80D;        // u8
inline constexpr uint32_t place_pending = 0x80E;         // u8
inline constexpr uint32_t respawn_request = 0x810;       // s16
inline constexpr uint32_t control_gain_b = 0x814;        // f32
inline constexpr uint32_t control_gain = 0x818;          // f32

inline constexpr int32_t driven_by_player = 2;           // `driver_type` of a player's car
inline constexpr int32_t no_ground_contact = 8;          // `wheel_contact` of a wheel in the air

} // namespace gamecode::car_record

// One of the four wheel records at car_record::wheel + 92 k.
namespace gamecode::wheel_record {

inline constexpr uint32_t size = 92;
constexpr uint32_t offset_in_car(uint32_t k) { return car_record::wheel + size * k; }

inline constexpr uint32_t radius = 0x00;                 // f32
inline constexpr uint32_t lateral_stiffness = 0x04;      // f32
inline constexpr uint32_t lateral_damping = 0x08;        // f32
inline constexpr uint32_t friction = 0x10;               // f32, mu
inline constexpr uint32_t spin_gain = 0x14;              // f32
inline constexpr uint32_t curve_a = 0x1C;                // f32: 3 mu / C
inline constexpr uint32_t cornering_stiffness = 0x20;    // f32: C
inline constexpr uint32_t curve_b = 0x24;                // f32: C^2 / (3 mu)
inline constexpr uint32_t curve_c = 0x28;                // f32: C^3 / (27 mu^2)
inline constexpr uint32_t lateral_deflection = 0x44;     // f32
inline constexpr uint32_t spin_rate = 0x48;              // f32
inline constexpr uint32_t ground_torque = 0x4C;          // f32
inline constexpr uint32_t lateral_force = 0x50;          // f32
inline constexpr uint32_t longitudinal_force = 0x54;     // f32
inline constexpr uint32_t branch_code = 0x58;            // u8

} // namespace gamecode::wheel_record

// The per-model constants a car record's `car_data` points to: 1296 bytes. The game's own
// records lie at 0x80226000 (sixteen of them); the table at 0x80219200 gives a record's address by
// car data number. Only the fields the race core reads are named; the rest hold what the game
// data has there.
namespace gamecode::car_data_record {

inline constexpr uint32_t size = 1296;
inline constexpr uint32_t records = 0x8022'6000u;
inline constexpr uint32_t record_count = 16;
inline constexpr uint32_t records_end = records + size * record_count;  // 0x8022B100
inline constexpr uint32_t address_table = 0x8021'9200u;                   // u32 per car data number

inline constexpr uint32_t inverse_inertia = 0x0C;        // f32[3], per axis
inline constexpr uint32_t spring_rate = 0x18;            // f32[4], per wheel
inline constexpr uint32_t anti_roll_rate = 0x28;         // f32
inline constexpr uint32_t bump_damping = 0x30;           // f32[4]
inline constexpr uint32_t rebound_damping = 0x40;        // f32[4]
inline constexpr uint32_t drag_coefficient = 0x60;       // f32
inline constexpr uint32_t rolling_resistance = 0x64;     // f32
inline constexpr uint32_t rear_grip = 0x78;              // f32
inline constexpr uint32_t wheel_mount = 0x7C;            // f32[3][4], car frame
inline constexpr uint32_t final_drive = 0xB0;            // f32
inline constexpr uint32_t clutch_capacity = 0xB4;        // f32
inline constexpr uint32_t torque_scale_gear1 = 0xB8;     // f32
inline constexpr uint32_t torque_scale_gear2 = 0xBC;     // f32
inline constexpr uint32_t torque_scale_other = 0xC0;     // f32: every other gear
inline constexpr uint32_t torque_scale_boost = 0xC4;     // f32
inline constexpr uint32_t gear_ratios = 0xC8;            // f32 per gear g = -1..4 at +4 (g + 1)
inline constexpr uint32_t forward_gears = 0xE0;          // s16: the top gear
inline constexpr uint32_t upshift_factor = 0xE4;         // f32
inline constexpr uint32_t downshift_factor = 0xE8;       // f32

constexpr uint32_t gear_ratio(int32_t gear) { return gear_ratios + 4 * uint32_t(gear + 1); }

} // namespace gamecode::car_data_record
