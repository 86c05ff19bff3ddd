// One physics step of one car: contacts, then forces, torques and accelerations, then the
// integration of velocity before that of position, with the program's hook points between the
// game's routines. Every hook finds the car in s0.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_step.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t car_wheel_contacts = 0x8007'03ECu;
constexpr uint32_t car_wheel_and_drag_forces = 0x8006'AFD8u;
constexpr uint32_t car_force_sum = 0x8006'A02Cu;
constexpr uint32_t car_yaw_torque_compute = 0x8006'9E74u;
constexpr uint32_t car_torque_sum = 0x8006'9AB4u;
constexpr uint32_t car_accel_compute = 0x8006'9A54u;
constexpr uint32_t car_velocity_integrate = 0x8006'97D0u;
constexpr uint32_t car_body_integrate = 0x8006'942Cu;

void step(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t routine) {
    set_args(ctx, car);
    call_by_address(rdram, ctx, routine);
}

} // namespace

extern "C" void car_physics_driver_800706D0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    mover_object_slot_reset(rdram, ctx);
    SavedRegisters saved(ctx, reg::s0);
    set_reg(ctx, reg::s0, car);
    step(rdram, ctx, car, car_wheel_contacts);
    mover_object_contacts(rdram, ctx);
    step(rdram, ctx, car, car_wheel_and_drag_forces);
    mover_object_carry(rdram, ctx);
    brimlow_physics_stage_1(rdram, ctx);
    step(rdram, ctx, car, car_force_sum);
    vessik::brimlow::road_hold_hook(rdram, ctx);
    step(rdram, ctx, car, car_yaw_torque_compute);
    step(rdram, ctx, car, car_torque_sum);
    vessik::wings::control_hook(rdram, ctx);
    brimlow_physics_stage_2(rdram, ctx);
    step(rdram, ctx, car, car_accel_compute);
    step(rdram, ctx, car, car_velocity_integrate);
    wings_height_hook(rdram, ctx);
    brimlow_physics_stage_3(rdram, ctx);
    step(rdram, ctx, car, car_body_integrate);
    brimlow_physics_stage_4(rdram, ctx);
}
