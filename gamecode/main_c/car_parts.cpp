// The 18 part entries of a race car's car object record (each an instance of the car and the
// routine that moves it every frame) and the per-car effects step of every race frame: the
// effects switch from the last frame's length, spray for the car and its wheels, a rate-limited
// follower, the part callbacks and each wheel's skid marks.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t car_model_records = 0x8017'E440u, car_model_size = 308;
constexpr uint32_t alternate_entries = 0x8017'C9C0u;
constexpr uint32_t game_clock = 0x8011'7488u;
constexpr uint32_t game_mode = 0x8010'C0D0u;
constexpr int32_t single_view_mode = 2;
constexpr uint32_t single_car_flag = 0x800C'17DCu;
constexpr uint32_t engine_parts_off = 0x800F'AE6Cu;
constexpr uint32_t cycle_count = 0x8002'3358u;
constexpr uint32_t tv_type = 0x8000'0300u;   // 0: PAL
constexpr uint32_t frame_limit_pal = 0x800C'FA10u, frame_limit_shared = 0x800C'FA14u, frame_limit_single = 0x800C'FA18u;
constexpr uint32_t player_count = 0x8010'C3E2u;
constexpr uint32_t effects_switch = 0x8011'748Cu;
constexpr uint32_t spray_counter = 0x8011'962Cu;
constexpr uint32_t follower_max_step = 0x800C'FA1Cu, follower_min_step = 0x800C'FA20u;
constexpr uint32_t followers = 0x800D'4B10u;

constexpr uint32_t instance_views_show_routine = 0x8005'8ED4u;
constexpr uint32_t spray_emit_routine = 0x8008'270Cu, skid_wheel_step_routine = 0x8008'23B0u;

// Part entry fields.
constexpr uint32_t entries = 0x108, entry_size = 28, entry_count = 18;
constexpr uint32_t e_word4 = 0x04, e_instance = 0x08, e_car = 0x0C, e_sub = 0x10, e_clock = 0x14, e_callback = 0x18;

// The effect flags and the surface that make a wheel spray, and the wheels' mark bits.
struct WheelSpray {
    uint32_t flag;
    uint32_t phase0_on;   // the counter value that gives the wheel phase 0
};
constexpr WheelSpray wheel_sprays[4] = {{0x40000, 2}, {0x80000, 0}, {0x10000, 3}, {0x20000, 1}};
constexpr uint32_t mark_bits[4] = {2, 1, 10, 9};
constexpr uint32_t spraying_surface = 2;

uint32_t entry(uint32_t car, uint32_t j) { return player_record::address(car) + entries + entry_size * j; }
uint32_t model_instance(uint8_t* rdram, uint32_t car, uint32_t offset) {
    return game_word(rdram, car_model_records + car_model_size * car + offset);
}

void fill(uint8_t* rdram, uint32_t e, uint32_t car, uint32_t instance, uint32_t callback) {
    game_word(rdram, e + e_instance) = instance;
    game_word(rdram, e + e_car) = car;
    game_word(rdram, e + e_callback) = callback;
}

void show(uint8_t* rdram, GameContext* ctx, uint32_t instance) {
    set_args(ctx, instance, 0, 3);
    call_by_address(rdram, ctx, instance_views_show_routine);
}

void timed(uint8_t* rdram, uint32_t e) {
    game_word(rdram, e + e_word4) = 0;
    game_float(rdram, e + e_clock) = f32(rdram, game_clock);
}

void spray(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t car, uint32_t kind, uint32_t phase) {
    game_word(rdram, frame.address(8)) = phase;
    set_reg(ctx, reg::s0, kind);
    set_reg(ctx, reg::s2, car);
    call_by_address(rdram, ctx, spray_emit_routine);
}

} // namespace

extern "C" void car_parts_engine_setup_80081BE4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    if (game_byte(rdram, engine_parts_off) != 0) {
        return;
    }
    constexpr uint32_t instances[3] = {0x128, 0x12C, 0x130};
    constexpr uint32_t callbacks[3] = {0x8005'9880u, 0x8005'9760u, 0x8005'9628u};
    for (uint32_t k = 0; k < 3; ++k) {
        fill(rdram, entry(car, 2 + k), car, model_instance(rdram, car, instances[k]), callbacks[k]);
    }
}

extern "C" void car_parts_entry0_setup_80081E08(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    fill(rdram, entry(car, 0), car, model_instance(rdram, car, 0x14), 0x8005'B7FCu);
    timed(rdram, entry(car, 0));
}

extern "C" void car_parts_entry17_setup_80081E98(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x18);
    const uint32_t e = entry(car, 17);
    fill(rdram, e, car, model_instance(rdram, car, 0x00), 0x8005'BFD8u);
    game_word(rdram, e + e_sub) = 0;
    show(rdram, ctx, game_word(rdram, e + e_instance));
}

extern "C" void car_parts_noop_a_80081F38(uint8_t*, GameContext*) {}
extern "C" void car_parts_noop_b_800837C8(uint8_t*, GameContext*) {}
extern "C" void car_parts_noop_c_800837D0(uint8_t*, GameContext*) {}
extern "C" void car_parts_noop_d_800837D8(uint8_t*, GameContext*) {}

extern "C" void car_parts_entry16_setup_800836E8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x18);
    const bool alternate = int32_t(game_word(rdram, game_mode)) == single_view_mode && game_byte(rdram, single_car_flag) == 0;
    const uint32_t e = alternate ? alternate_entries + entry_size * car : entry(car, 16);
    fill(rdram, e, car, model_instance(rdram, car, 0x3C), 0x8005'CFB0u);
    game_word(rdram, e + e_sub) = 0;
    show(rdram, ctx, game_word(rdram, e + e_instance));
}

extern "C" void car_parts_setup_800837E0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    set_args(ctx, car);
    car_parts_entry17_setup_80081E98(rdram, ctx);
    set_args(ctx, car);
    car_parts_engine_setup_80081BE4(rdram, ctx);
    game_word(rdram, entry(car, 1) + e_car) = car;
    game_word(rdram, entry(car, 1) + e_callback) = 0x8005'99A0u;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t e = entry(car, 5 + k);
        game_word(rdram, e + e_sub) = k;
        fill(rdram, e, car, model_instance(rdram, car, 0x18 + 4 * k), 0x8005'A598u);
        timed(rdram, e);
    }
    for (uint32_t k = 0; k < 5; ++k) {
        const uint32_t e = entry(car, 11 + k);
        fill(rdram, e, car, model_instance(rdram, car, 0x28 + 4 * k), 0x8005'DC98u);
        game_word(rdram, e + e_sub) = k;
        show(rdram, ctx, game_word(rdram, e + e_instance));
    }
    set_reg(ctx, reg::a3, car);
    car_parts_entry16_setup_800836E8(rdram, ctx);
}

extern "C" void car_object_frame_80082D14(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t object = player_record::address(car), race_car = car_record::address(car);
    SavedRegisters saved(ctx, reg::s0, reg::s2, reg::s6, reg::s7);
    GameStackFrame frame(ctx, 0x30);
    set_args(ctx, car, game_word(rdram, cycle_count));
    surface_fx_car_hook(rdram, ctx);

    const float usec = float(uint64_t(game_word(rdram, cycle_count)) * 64 / 3000);
    const uint32_t limit = game_word(rdram, tv_type) == 0       ? frame_limit_pal
                           : s16_at(rdram, player_count) >= 2 ? frame_limit_shared
                                                           : frame_limit_single;
    game_byte(rdram, effects_switch) = usec < f32(rdram, limit) ? 1 : 0;
    online_effects_hook(rdram, ctx);

    const uint32_t flags = game_word(rdram, object + player_record::state_bits);
    if (flags & 0x60) {
        spray(rdram, ctx, frame, car, 4, 0);
    } else if (flags & 0x20'0000) {
        spray(rdram, ctx, frame, car, 5, 0);
    }
    if (game_byte(rdram, effects_switch) != 0) {
        const uint32_t r = game_word(rdram, spray_counter) & 3;
        for (uint32_t w = 0; w < 4; ++w) {
            const bool on_surface = game_half(rdram, race_car + car_record::wheel_material + 2 * w) == spraying_surface;
            if ((flags & wheel_sprays[w].flag) != 0 || on_surface) {
                spray(rdram, ctx, frame, car, w, r != wheel_sprays[w].phase0_on ? 1 : 0);
            }
        }
    }

    float& follower = game_float(rdram, followers + 4 * car);
    float step = f32(rdram, race_car + car_record::throttle) - follower;
    if (step > f32(rdram, follower_max_step)) step = f32(rdram, follower_max_step);
    if (step < f32(rdram, follower_min_step)) step = f32(rdram, follower_min_step);
    follower += step;

    for (uint32_t j = 0; j < entry_count; ++j) {
        const uint32_t e = entry(car, j);
        const uint32_t callback = game_word(rdram, e + e_callback);
        if (callback != 0) {
            set_args(ctx, e, 1);
            call_by_address(rdram, ctx, callback);
        }
    }
    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t bits = game_word(rdram, object + player_record::state_bits);
        set_args(ctx, (bits >> mark_bits[w]) & 1);
        set_reg(ctx, reg::s6, car);
        set_reg(ctx, reg::s7, w);
        call_by_address(rdram, ctx, skid_wheel_step_routine);
    }
}
