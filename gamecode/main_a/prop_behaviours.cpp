// Track prop behaviours: the triggers that wreck a car, knock a prop into the air, collect an item
// or fire a node's group of props, and the steps that show a prop's frames, fly it off or turn it.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/track_props.hpp"
#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace es = gamecode::effect_slot;
namespace pr = gamecode::prop_record;
namespace tp = gamecode::track_props;

namespace {

int32_t instance_of(uint8_t* rdram, uint32_t prop) { return s16_at(rdram, prop + pr::instance); }
uint32_t prop_of(uint8_t* rdram, uint32_t slot) { return game_word(rdram, slot + es::slot_data); }
int32_t slot_frame(uint8_t* rdram, uint32_t slot) { return s32_at(rdram, slot + es::frame); }
void set_slot_frame(uint8_t* rdram, uint32_t slot, int32_t f) { game_word(rdram, slot + es::frame) = uint32_t(f); }
int16_t& toggle(uint8_t* rdram, uint32_t prop) { return reinterpret_cast<int16_t&>(game_half(rdram, prop + pr::frame_toggle)); }
void disarm(uint8_t* rdram, uint32_t prop) { game_byte(rdram, prop + pr::armed) = 0; }
bool run_flag(const GameContext* ctx) { return int16_t(a_u32(ctx, reg::a1)) != 0; }

// The prop's instance is no longer drawn.
void hide_prop(uint8_t* rdram, GameContext* ctx, uint32_t prop) { hide(rdram, ctx, instance_of(rdram, prop), 0, 3); }

void set_frame(uint8_t* rdram, uint32_t prop, int32_t n) {
    int16_t& current = reinterpret_cast<int16_t&>(game_half(rdram, prop + pr::current_model));
    if (n != current) {
        write_model(rdram, instance_of(rdram, prop), model_id(rdram, n));
        current = int16_t(n);
    }
}

void sound_play(uint8_t* rdram, GameContext* ctx, uint32_t prop, uint32_t view) {
    set_args(ctx, prop, view);
    prop_sound_play_8005E388(rdram, ctx);
}
void position_to_local(uint8_t* rdram, GameContext* ctx, uint32_t prop) {
    set_reg(ctx, reg::a0, prop);
    prop_position_to_local_8005E710(rdram, ctx);
}
bool all_found(uint8_t* rdram, GameContext* ctx, uint32_t prop) {
    set_reg(ctx, reg::a0, uint32_t(int32_t(s16_at(rdram, prop + pr::item_number))));
    item_bits_all_found_8005F00C(rdram, ctx);
    return v0_u32(ctx) != 0;
}
void place(uint8_t* rdram, GameContext* ctx, uint32_t prop, uint32_t position, uint32_t matrix) {
    transform_set(rdram, ctx, instance_of(rdram, prop), position, matrix);
}
void turn(uint8_t* rdram, GameContext* ctx, uint32_t prop) {
    rotation_from_angles(rdram, ctx, prop + pr::turn, prop + pr::matrix);
}
void set_turn(uint8_t* rdram, uint32_t prop, uint32_t axis, float value) { game_float(rdram, prop + pr::turn + 4 * axis) = value; }
float constant(uint8_t* rdram, uint32_t address) { return game_float(rdram, address); }

// The launch of knocked and collected props: the prop takes an eighth of the player's motion,
// faces along it, takes its turn values (`turns`, which may also change the velocity) and is
// placed. The frame holds the built matrix at sp + 0x18.
template <class Turns>
void launch(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t prop, uint32_t view, Turns turns) {
    const uint32_t motion = player_of(int32_t(view)) + player_record::motion;
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, prop + pr::velocity + 4 * k) = float(double(game_float(rdram, motion + 4 * k)) * 0.125);
    }
    const uint32_t built = frame.address(0x18);
    set_args(ctx, prop + pr::velocity, built);
    call_by_address(rdram, ctx, routine::float_matrix_build);
    turns();
    matrix_copy(rdram, ctx, built, prop + pr::matrix);
    place(rdram, ctx, prop, prop + pr::position, prop + pr::matrix);
}

// velocity += a f; position = (velocity + a f) + position, per axis.
void fly(uint8_t* rdram, uint32_t prop, uint32_t accel, uint32_t factor) {
    const float f = constant(rdram, factor);
    for (uint32_t k = 0; k < 3; ++k) {
        const float a = constant(rdram, accel + 4 * k);
        float& v = game_float(rdram, prop + pr::velocity + 4 * k);
        float& p = game_float(rdram, prop + pr::position + 4 * k);
        v = v + a * f;
        p = (v + a * f) + p;
    }
}

bool past(uint8_t* rdram, uint32_t slot, float seconds) { return game_float(rdram, slot + es::last_time) + seconds < now(rdram); }

// The shared frame step (steps 2 and 3): the frame advances every other call, or every call
// with a rate selector of 0.0, up to the last frame; the prop shows it.
void advance_frame(uint8_t* rdram, GameContext* ctx, uint32_t slot, uint32_t prop, bool reset, float x) {
    if (slot_frame(rdram, slot) == 0) {
        toggle(rdram, prop) = 0;
    }
    if (toggle(rdram, prop) == 0 || x == 0.0f) {
        int32_t f = slot_frame(rdram, slot) + 1;
        const int32_t last = s16_at(rdram, prop + pr::frame_count) - 1;
        set_slot_frame(rdram, slot, f > last ? last : f);
    }
    toggle(rdram, prop) = int16_t(toggle(rdram, prop) ^ 1);
    const int32_t n = s16_at(rdram, prop + pr::first_model) + slot_frame(rdram, slot);
    if (n != s16_at(rdram, prop + pr::current_model)) {
        set_frame(rdram, prop, n);
        if (reset) {
            instance_flags(rdram, instance_of(rdram, prop)) &= ~tp::instance_prop_bit;
            matrix_copy(rdram, ctx, tp::rest_orientation, prop + pr::matrix);
        }
    }
}

// The start of the steps: with run flag 0 the slot is released and 0 returned, else the prop.
uint32_t prop_to_step(uint8_t* rdram, GameContext* ctx, uint32_t slot) {
    if (!run_flag(ctx)) {
        release(rdram, ctx, slot, true);
        return 0;
    }
    return prop_of(rdram, slot);
}

// prop_frame_step with its register inputs; the caller's s1 is kept.
void frame_step(uint8_t* rdram, GameContext* ctx, uint32_t slot, uint32_t run, uint32_t reset, float x) {
    SavedRegisters saved(ctx, reg::s1);
    set_reg(ctx, reg::s1, slot);
    set_args(ctx, run, reset);
    set_freg(ctx, 12, x);
    prop_frame_step_8005F718(rdram, ctx);
}

} // namespace

// --- Triggers -----------------------------------------------------------------------------------------

extern "C" void prop_wreck_touch_8005EF74(uint8_t* rdram, GameContext* ctx) {
    const uint32_t prop = a_u32(ctx, reg::a0), c = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x18);
    uint8_t& wrecked = game_byte(rdram, car_of(int32_t(c)) + car_record::wrecked);
    if (wrecked != 0) {
        return;
    }
    if (s16_at(rdram, prop + pr::first_model) == tp::sounding_wreck_model) {
        sound_play(rdram, ctx, prop, c);
    } else {
        disarm(rdram, prop);
        hide_prop(rdram, ctx, prop);
    }
    game_byte(rdram, car_of(int32_t(c)) + car_record::wrecked) = 1;
}

extern "C" void prop_knock_off_8005ED38(uint8_t* rdram, GameContext* ctx) {
    const uint32_t prop = a_u32(ctx, reg::a0), view = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x48);
    if (game_byte(rdram, tp::vanish_props) != 0) {
        game_byte(rdram, player_of(int32_t(view)) + player_record::pass_flag) = 1;
        hide_prop(rdram, ctx, prop);
        disarm(rdram, prop);
        return;
    }
    effect_slot_alloc_8005E7EC(rdram, ctx);
    const uint32_t slot = v0_u32(ctx);
    if (slot == 0) {
        return;
    }
    instance_flags(rdram, instance_of(rdram, prop)) &= ~tp::instance_prop_bit;
    set_slot_frame(rdram, slot, 0);
    game_word(rdram, slot + es::callback) = game_word(rdram, prop + pr::step);
    game_word(rdram, slot + es::slot_data) = prop;
    game_float(rdram, slot + es::last_time) = now(rdram);
    disarm(rdram, prop);
    position_to_local(rdram, ctx, prop);
    launch(rdram, ctx, frame, prop, view, [&] {
        if (s16_at(rdram, prop + pr::current_model) == tp::sounding_wreck_model) {
            set_turn(rdram, prop, 2, 0.5f);
            float& vy = game_float(rdram, prop + pr::velocity + 4);
            vy = vy + 1.0f;
        } else {
            set_turn(rdram, prop, 0, constant(rdram, tp::knock_turn_x));
            set_turn(rdram, prop, 1, constant(rdram, tp::knock_turn_y));
            set_turn(rdram, prop, 2, 0.5f);
        }
    });
    set_reg(ctx, reg::a0, slot);
    effect_slot_activate_8005E638(rdram, ctx);
    sound_play(rdram, ctx, prop, view);
}

extern "C" void prop_item_collect_8005F508(uint8_t* rdram, GameContext* ctx) {
    const uint32_t prop = a_u32(ctx, reg::a0), view = a_u32(ctx, reg::a1);
    if (game_byte(rdram, tp::slot_surface_records + tp::slot_surface_size * view) != tp::surface_props_on) {
        return;
    }
    GameStackFrame frame(ctx, 0x48);
    set_args(ctx, uint32_t(int32_t(s16_at(rdram, prop + pr::item_number))), view);
    item_bit_set_8005F418(rdram, ctx);
    game_half(rdram, prop + pr::item_state) = 2;
    disarm(rdram, prop);
    if (all_found(rdram, ctx, prop)) {
        position_to_local(rdram, ctx, prop);
        toggle(rdram, prop) = 0;
        launch(rdram, ctx, frame, prop, view, [&] {
            if (s16_at(rdram, prop + pr::current_model) == tp::rising_item_model) {
                game_float(rdram, prop + pr::velocity) = 0.0f;
                game_float(rdram, prop + pr::velocity + 8) = 0.0f;
                game_float(rdram, prop + pr::velocity + 4) = constant(rdram, tp::rising_item_speed);
                set_turn(rdram, prop, 1, constant(rdram, tp::rising_item_turn_y));
            } else {
                set_turn(rdram, prop, 0, constant(rdram, tp::item_turn_x));
                set_turn(rdram, prop, 1, constant(rdram, tp::item_turn_y));
                set_turn(rdram, prop, 2, 0.5f);
            }
        });
    }
    sound_play(rdram, ctx, prop, view);
}

extern "C" void prop_group_trigger_8005FA48(uint8_t* rdram, GameContext* ctx) {
    const uint32_t prop = a_u32(ctx, reg::a0), view = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x28);
    set_reg(ctx, reg::t8, tp::node_array);
    node_array_hook(rdram, ctx);
    const uint32_t nodes = a_u32(ctx, reg::t8);
    // Added tracks write these records: a node number outside the block triggers nothing rather
    // than reading past it.
    const int32_t node = s16_at(rdram, prop + pr::node);
    if (node < 0 || node >= int32_t(tp::node_records)) {
        return;
    }
    constexpr uint32_t self = 0x8005'FA48u;
    uint32_t q = game_word(rdram, nodes + tp::node_size * uint32_t(node) + tp::node_prop_list);
    while (q != 0) {
        const uint32_t trigger = game_word(rdram, q + pr::trigger);
        // A prop without a trigger callback is not the game's data: it is left alone.
        if (trigger != 0) {
            if (trigger != self && game_byte(rdram, q + pr::armed) != 0) {
                set_args(ctx, q, view);
                call_by_address(rdram, ctx, trigger);
            }
            disarm(rdram, q);
        }
        q = game_word(rdram, q + pr::next);
    }
}

// --- Steps ---------------------------------------------------------------------------------------------

extern "C" void prop_frames_once_step_8005E918(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t prop = prop_to_step(rdram, ctx, slot);
    if (prop == 0) {
        return;
    }
    if (slot_frame(rdram, slot) == 0) {
        toggle(rdram, prop) = 0;
    }
    if (toggle(rdram, prop) == 0) {
        set_slot_frame(rdram, slot, slot_frame(rdram, slot) + 1);
        if (slot_frame(rdram, slot) >= s16_at(rdram, prop + pr::frame_count)) {
            hide_prop(rdram, ctx, prop);
            release(rdram, ctx, slot, true);
            return;
        }
    }
    toggle(rdram, prop) = int16_t(toggle(rdram, prop) ^ 1);
    set_frame(rdram, prop, s16_at(rdram, prop + pr::first_model) + slot_frame(rdram, slot));
    if (now(rdram) > game_float(rdram, slot + es::last_time) + 1.0f) {
        release(rdram, ctx, slot, true);
    }
}

extern "C" void prop_fly_step_8005EC14(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t prop = prop_to_step(rdram, ctx, slot);
    if (prop == 0) {
        return;
    }
    fly(rdram, prop, tp::fly_accel, tp::fly_factor);
    turn(rdram, ctx, prop);
    place(rdram, ctx, prop, prop + pr::position, prop + pr::matrix);
    if (past(rdram, slot, 5.0f)) {
        hide_prop(rdram, ctx, prop);
        release(rdram, ctx, slot, true);
    }
}

extern "C" void item_hover_position_8005F0DC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t out = a_u32(ctx, reg::a0);
    game_float(rdram, out) = constant(rdram, tp::hover_point);
    game_float(rdram, out + 4) = (constant(rdram, tp::hover_point + 4) + 18.0f) + -2.0f;
    game_float(rdram, out + 8) = constant(rdram, tp::hover_point + 8);
}

extern "C" void prop_item_fly_step_8005F118(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t prop = prop_to_step(rdram, ctx, slot);
    if (prop == 0) {
        return;
    }
    uint16_t& state = game_half(rdram, prop + pr::item_state);
    if (int16_t(state) == 2) {
        state = 1;
        game_float(rdram, slot + es::last_time) = now(rdram);
    }
    if (all_found(rdram, ctx, prop)) {
        fly(rdram, prop, tp::item_fly_accel, tp::item_fly_factor);
        turn(rdram, ctx, prop);
        place(rdram, ctx, prop, prop + pr::position, prop + pr::matrix);
    } else {
        turn(rdram, ctx, prop);
        place(rdram, ctx, prop, 0, prop + pr::matrix);
        if (game_byte(rdram, tp::track_number) == 3 && s16_at(rdram, prop + pr::item_number) == 15) {
            set_reg(ctx, reg::a0, prop + pr::position);
            item_hover_position_8005F0DC(rdram, ctx);
            position_to_local(rdram, ctx, prop);
            place(rdram, ctx, prop, prop + pr::position, 0);
            set_reg(ctx, reg::a0, prop + pr::position);
            item_hover_position_8005F0DC(rdram, ctx);
        }
    }
    if (past(rdram, slot, 5.0f) && int16_t(state) != 0) {
        if (all_found(rdram, ctx, prop)) {
            hide_prop(rdram, ctx, prop);
            release(rdram, ctx, slot, true);
        } else {
            game_byte(rdram, prop + pr::armed) = 1;   // the others can still collect it
        }
    }
}

extern "C" void prop_frame_step_8005F718(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::s1);
    const bool run = int16_t(a_u32(ctx, reg::a0)) != 0;
    const bool reset = (a_u32(ctx, reg::a1) & 0xFF) != 0;
    const float x = freg(ctx, 12);
    GameStackFrame frame(ctx, 0x20);
    if (!run) {
        release(rdram, ctx, slot, true);
        set_reg(ctx, reg::v0, 1);
        return;
    }
    advance_frame(rdram, ctx, slot, prop_of(rdram, slot), reset, x);
    uint32_t released = 0;
    if (past(rdram, slot, 1.0f)) {
        release(rdram, ctx, slot, true);
        released = 1;
    }
    set_reg(ctx, reg::v0, released);
}

extern "C" void prop_frame_step_a_8005F8AC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    frame_step(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), 1, 1.0f);
}

extern "C" void prop_frame_step_b_8005FD3C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    frame_step(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), 0, 1.0f);
}

extern "C" void prop_frame_step_timed_8005FB70(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0), run = a_u32(ctx, reg::a1);
    if (int16_t(run) != 0 &&
        now(rdram) < game_float(rdram, slot + es::last_time) + float(slot_frame(rdram, slot)) * 0.0625f) {
        return;
    }
    GameStackFrame frame(ctx, 0x20);
    frame_step(rdram, ctx, slot, run, 0, 0.0f);
}

extern "C" void prop_frames_reverse_step_8005F900(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t prop = prop_to_step(rdram, ctx, slot);
    if (prop == 0) {
        return;
    }
    const float clock = now(rdram);
    if (!(clock >= game_float(rdram, slot + es::last_time) + 0.0625f)) {
        return;
    }
    game_float(rdram, slot + es::last_time) = clock;
    disarm(rdram, prop);
    int32_t f = slot_frame(rdram, slot) - 1;
    if (f < 0) {
        f = s16_at(rdram, prop + pr::frame_count) - 1;
    }
    set_slot_frame(rdram, slot, f);
    set_frame(rdram, prop, s16_at(rdram, prop + pr::first_model) + f);
}

extern "C" void prop_turn_step_8005FAE0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t prop = prop_to_step(rdram, ctx, slot);
    if (prop == 0) {
        return;
    }
    uint16_t& steps = game_half(rdram, prop + pr::frame_count);
    if (steps != 0) {
        steps = uint16_t(steps - 1);
        turn(rdram, ctx, prop);
        place(rdram, ctx, prop, 0, prop + pr::matrix);
        if (steps != 0) {
            return;
        }
    }
    release(rdram, ctx, slot, true);
}

extern "C" void prop_frames_until_step_8005FC08(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t prop = prop_of(rdram, slot);
    advance_frame(rdram, ctx, slot, prop, false, 1.0f);
    if (s16_at(rdram, prop + pr::current_model) == tp::last_frame_model) {
        release(rdram, ctx, slot, true);
    }
}
