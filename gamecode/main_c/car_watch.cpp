// Stuck and fallen cars: the per-frame watch that wrecks cars that fell off the world or stood
// still too long and gives human players without progress the heading back to the route; the
// wreck sequence before the respawn; the blink of a car just put back; and the fixed respawn
// points of the race kind that uses them.
//
// The blink's visual reset picks the state mask of a mode-8 car by a byte of game data that the
// game expects to be 0, 1 or 2; for any other value the game keeps the previous car's mask (none
// for the first car). Here the previous car's mask, 0x3FFFE7 before the first.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "main_a/float_calls.hpp"
#include "main_c/race_rules.hpp"

using namespace gamecode;
using namespace gamecode::race_rules;
using main_a::freg;
using main_a::set_freg;

namespace {

constexpr uint32_t cheat_auto_abort = 0x8010'C168u, race_paused = 0x800F'AE98u;
constexpr uint32_t watch_threshold = 0x800C'FBB4u;
constexpr uint32_t mask_choice = 0x800D'401Cu;
constexpr uint32_t camera_records = 0x800E'79D0u, race_cameras = 0x8024'0390u;
constexpr uint32_t cycle_counters = 0x800D'28F0u, list_lengths = 0x800C'45CCu, list_addresses = 0x800C'456Cu;
constexpr uint32_t respawn_spine_index = 0x8011'0BDCu;
constexpr uint32_t car_wreck_physics_routine = 0x8006'DE20u, car_visual_state_set_routine = 0x8008'7290u;
constexpr uint32_t car_parts_entry0_setup_routine = 0x8008'1E08u, sound_request_send_routine = 0x8005'E250u;
constexpr uint32_t angle_of_pair_routine = 0x8005'C8E8u;
constexpr uint32_t visual_masks[] = {0x3FFFE7, 0x3FFFF7, 0x3FFF97};
constexpr float fall_depth = -190.0f, moving_speed = 25.0f, stuck_seconds = 6.0f, way_back_seconds = 2.0f;
constexpr float watch_start = 5.0f, wreck_wait = 3.5f, blink_seconds = 5.0f;

// Race car record fields.
constexpr uint32_t wrecked = 0x648, respawn_state = 0x6C8, watch_abort = 0x6D0, watched = 0x7E6;
constexpr uint32_t stuck_timer = 0x7F8, place_pending = 0x80E, fallen = 0x810, state_bits = 0x7F4;
// Car object record fields.
constexpr uint32_t height = 0x004, orientation = 0x024, blink_handles = 0x0E8, root_instance = 0x0F0;
constexpr uint32_t route_path = 0x0F4, route_index = 0x0F6, progress = 0x0FC, best_progress = 0x100;
constexpr uint32_t wreck_started = 0x104, no_progress_timer = 0x338, wreck_state = 0x342, view = 0x347;
constexpr uint32_t camera_mode = 0x348, kept_camera_mode = 0x349, way_back = 0x34C;
// Player slot record fields.
constexpr uint32_t slot_buttons = 0x04, slot_reverse = 0x16, slot_wrecks = 0x1E, slot_first_wreck = 0x21;

uint32_t car(int32_t k) { return car_record::address(uint32_t(k)); }
uint32_t object(int32_t k) { return player_record::address(uint32_t(k)); }
int32_t listed_car(uint8_t* rdram, int32_t i) { return s16_at(rdram, car(i) + car_record::car_index); }
void play(uint8_t* rdram, GameContext* ctx, uint32_t sound) { call_args(rdram, ctx, sound_effect_play_routine, sound); }

bool left_alone(uint8_t* rdram, uint32_t c, uint32_t o) {
    return (int32_t(game_word(rdram, game_mode)) != 3 && game_byte(rdram, fixed_respawn_race) == 0) ||
           race_mode_word(rdram) == 2 || game_byte(rdram, cheat_auto_abort) != 0 ||
           game_byte(rdram, race_finished_flag) != 0 || game_byte(rdram, race_paused) != 0 ||
           game_byte(rdram, o + wreck_state) != 0 || game_byte(rdram, c + wrecked) != 0 || s8_at(rdram, o + finished) == 1 ||
           s16_at(rdram, c + respawn_state) != -1 || s16_at(rdram, c + handed_over) == 0 ||
           game_float(rdram, c + car_record::drone_speed_factor) <= game_float(rdram, watch_threshold);
}

void abort_car(uint8_t* rdram, GameContext* ctx, uint32_t c, uint32_t o) {
    call_args(rdram, ctx, car_wreck_physics_routine, 2, c, 1);
    game_byte(rdram, o + wreck_state) = 2;
    game_byte(rdram, o + computer_driven) = uint8_t(-1);
    game_float(rdram, c + stuck_timer) = 0.0f;
    game_byte(rdram, c + watch_abort) = 1;
}

void watch_car(uint8_t* rdram, GameContext* ctx, int32_t k) {
    const uint32_t c = car(k), o = object(k);
    if (s16_at(rdram, c + watched) == 0 && car_choice_mode(rdram, k) != route_respawn_mode) {
        return;
    }
    bool down = s16_at(rdram, c + fallen) != 0;
    set_freg(ctx, 16, fall_depth);
    corvane_fall_depth_hook(rdram, ctx);
    brimlow_fall_depth_hook(rdram, ctx);
    if (game_float(rdram, o + height) < freg(ctx, 16)) {
        down = true;
    }
    if (left_alone(rdram, c, o)) {
        game_float(rdram, c + stuck_timer) = 0.0f;
        return;
    }
    if (down) {
        abort_car(rdram, ctx, c, o);
        return;
    }
    if (game_float(rdram, c + car_record::speed) >= moving_speed) {
        game_float(rdram, c + stuck_timer) = 0.0f;
        return;
    }
    set_reg(ctx, reg::a1, c);
    set_reg(ctx, reg::s0, c);
    converted_track_stuck_hook(rdram, ctx);
    const float clock = game_float(rdram, race_clock);
    if (game_float(rdram, c + stuck_timer) == 0.0f) {
        game_float(rdram, c + stuck_timer) = clock;
        return;
    }
    const uint32_t slot = player_slot::address(uint32_t(k));
    const float m = (game_half(rdram, slot + slot_reverse) & game_half(rdram, slot + slot_buttons)) != 0 ? 2.0f : 1.0f;
    if (clock - game_float(rdram, c + stuck_timer) > stuck_seconds * m) {
        abort_car(rdram, ctx, c, o);
    }
}

void head_back(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, int32_t k) {
    const uint32_t c = car(k), o = object(k);
    if (game_float(rdram, o + progress) > game_float(rdram, o + best_progress)) {
        game_float(rdram, o + no_progress_timer) = 0.0f;
        game_float(rdram, o + best_progress) = game_float(rdram, o + progress);
        game_float(rdram, o + way_back) = 0.0f;
        return;
    }
    if (game_byte(rdram, o + wreck_state) != 0 || game_byte(rdram, c + wrecked) != 0 || s16_at(rdram, c + respawn_state) != -1 ||
        s16_at(rdram, c + handed_over) == 0) {
        game_float(rdram, o + no_progress_timer) = 0.0f;
        game_float(rdram, o + way_back) = 0.0f;
        return;
    }
    const float clock = game_float(rdram, race_clock);
    if (game_float(rdram, o + no_progress_timer) == 0.0f) {
        game_float(rdram, o + no_progress_timer) = clock;
        return;
    }
    if (!(clock - game_float(rdram, o + no_progress_timer) > way_back_seconds)) {
        return;
    }
    route::Position at{s16_at(rdram, o + route_path), s16_at(rdram, o + route_index)};
    for (int step = 0; step < 5; ++step) {
        at = route::point_next(rdram, at);
    }
    const route::Point p = route::point_at(rdram, route::route_point_address(rdram, at.path, at.index));
    const uint32_t d = frame.address(0x20), r = frame.address(0x30);
    game_float(rdram, d) = p.x - game_float(rdram, o);
    game_float(rdram, d + 4) = p.y - game_float(rdram, o + 4);
    game_float(rdram, d + 8) = p.z - game_float(rdram, o + 8);
    call_args(rdram, ctx, routine_address::vector_products, d, r, o + orientation);
    set_freg(ctx, 12, game_float(rdram, r));
    set_freg(ctx, 14, game_float(rdram, r + 8));
    call_by_address(rdram, ctx, angle_of_pair_routine);
    game_float(rdram, o + way_back) = freg(ctx, 0);
    set_reg(ctx, reg::s0, o);
    corvane_way_back_hook(rdram, ctx);
}

} // namespace

extern "C" void car_watch_update_8008CDA4(uint8_t* rdram, GameContext* ctx) {
    SavedRegisters saved(ctx, reg::s0);
    GameStackFrame frame(ctx, 0x48);
    if (race_time(rdram) < watch_start) {
        for (int32_t k = 0; k < 8; ++k) {
            game_float(rdram, car(k) + stuck_timer) = 0.0f;
            game_float(rdram, object(k) + no_progress_timer) = 0.0f;
            game_float(rdram, object(k) + way_back) = 0.0f;
        }
        return;
    }
    for (int32_t i = 0; i < s8_at(rdram, car_count); ++i) {
        watch_car(rdram, ctx, listed_car(rdram, i));
    }
    for (int32_t s = 0; s < s16_at(rdram, player_slot::count); ++s) {
        head_back(rdram, ctx, frame, game_byte(rdram, player_slot::address(uint32_t(s))));
    }
}

extern "C" void car_wreck_sequence_step_8008E40C(uint8_t* rdram, GameContext* ctx) {
    const int32_t k = int16_t(a_u32(ctx, reg::a0));
    const uint32_t c = car(k), o = object(k);
    GameStackFrame frame(ctx, 0x28);
    const int32_t state = s8_at(rdram, o + wreck_state);
    const float clock = game_float(rdram, race_clock);
    if (state == 0) {
        if (s8_at(rdram, o + computer_driven) >= 1 || game_byte(rdram, c + wrecked) == 0) {
            return;
        }
        stunt_end_combo(rdram, k);
        set_reg(ctx, reg::a3, o);
        set_reg(ctx, reg::t7, uint32_t(s8_at(rdram, o + view)));
        const int32_t v = vessik::online::hook_car_lane(rdram, ctx);
        const uint32_t slot = player_slot::address(uint32_t(k));
        if (game_byte(rdram, fixed_respawn_race) == 0 && k < s16_at(rdram, player_slot::count)) {
            game_half(rdram, slot + slot_wrecks) += 1;
        }
        if (game_byte(rdram, partner_race) != 0 && game_byte(rdram, slot + slot_first_wreck) == 0) {
            play(rdram, ctx, 0x53);
            game_byte(rdram, slot + slot_first_wreck) = 1;
            game_byte(rdram, player_slot::address(uint32_t(k ^ 1)) + slot_first_wreck) = 0;
        }
        call_args(rdram, ctx, car_wreck_physics_routine, 2, c, 0);
        if (v >= 0) {
            game_byte(rdram, o + kept_camera_mode) = game_byte(rdram, o + camera_mode);
            game_byte(rdram, o + camera_mode) = 4;
            for (uint32_t w = 0; w < 3; ++w) {
                game_word(rdram, race_cameras + 48 * uint32_t(v) + 0x24 + 4 * w) =
                    game_word(rdram, camera_records + 64 * uint32_t(v) + 0x24 + 4 * w);
            }
            if (game_byte(rdram, fixed_respawn_race) == 0) {
                play(rdram, ctx, 0x62);
                call_args(rdram, ctx, sound_request_send_routine, 0x4E, 0, 0xFF);
            }
        }
        game_byte(rdram, o + wreck_state) = 1;
        game_float(rdram, o + wreck_started) = game_float(rdram, race_clock);
        call_args(rdram, ctx, car_parts_entry0_setup_routine, uint32_t(k));
    } else if (state == 1) {
        set_freg(ctx, 16, wreck_wait);
        converted_track_wreck_wait_hook(rdram, ctx);
        if (clock - game_float(rdram, o + wreck_started) > freg(ctx, 16)) {
            game_byte(rdram, o + wreck_state) = 2;
            if (s8_at(rdram, o + view) >= 0) {
                play(rdram, ctx, 0x4062);
            }
        }
    }
}

extern "C" void cars_respawn_blink_update_8008D3F8(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x30);
    uint32_t mask = visual_masks[0];
    for (int32_t k = 0; k < 8; ++k) {
        const uint32_t c = car(k), o = object(k);
        if (s16_at(rdram, c + car_record::car_active) == 0 || game_byte(rdram, o + blink_handles) == 0) {
            continue;
        }
        const bool route_car = car_choice_mode(rdram, k) == route_respawn_mode;
        if (s16_at(rdram, o + blink_ended) != 0) {
            const int32_t phase = s8_at(rdram, o + blink_phase);
            if (phase % 2 == 0) {
                game_byte(rdram, o + blink_phase) = uint8_t(phase + 1);
            } else if (int32_t(game_word(rdram, o + root_instance)) >= 0) {
                continue;
            }
            call_args(rdram, ctx, car_visual_state_set_routine, uint32_t(k), game_byte(rdram, c + car_record::car_model), 1);
            if (!route_car) {
                mask = visual_masks[0];
            } else if (const int32_t choice = s8_at(rdram, mask_choice + uint32_t(k)); choice >= 0 && choice <= 2) {
                mask = visual_masks[choice];
            }
            game_word(rdram, c + state_bits) &= mask;
            continue;
        }
        const float clock = game_float(rdram, race_clock);
        set_freg(ctx, 0, float(trunc_to_s32(clock - game_float(rdram, o + blink_start))));
        if (s16_at(rdram, c + respawn_state) >= 0) {
            game_byte(rdram, o + blink_frames) = 1;
            game_float(rdram, o + blink_start) = clock;
            set_freg(ctx, 0, 0.0f);
        }
        set_freg(ctx, 4, blink_seconds);
        set_reg(ctx, reg::v0, o);
        converted_track_blink_hook(rdram, ctx);
        const float elapsed = freg(ctx, 0);
        if (elapsed > freg(ctx, 4)) {
            if (route_car || s16_at(rdram, c + watched) != 0) {
                end_blink(rdram, c, o);
            }
            continue;
        }
        const int32_t frames = s8_at(rdram, o + blink_frames) - 1;
        game_byte(rdram, o + blink_frames) = uint8_t(frames);
        if (frames >= 0) {
            continue;
        }
        const int32_t phase = s8_at(rdram, o + blink_phase) + 1;
        game_byte(rdram, o + blink_phase) = uint8_t(phase);
        if (phase % 2 != 0) {
            game_byte(rdram, o + blink_frames) = 0;
            game_word(rdram, c + state_bits) &= ~blink_bit;
        } else {
            const int32_t n = trunc_to_s32(elapsed);
            game_byte(rdram, o + blink_frames) = n <= 1 ? 2 : n <= 3 ? 1 : 0;
            if (s8_at(rdram, o + computer_driven) <= 0) {
                game_word(rdram, c + state_bits) |= blink_bit;
            }
        }
    }
}

extern "C" void car_is_racing_normally_8008CC48(uint8_t* rdram, GameContext* ctx) {
    const int32_t k = int16_t(a_u32(ctx, reg::a0));
    const uint32_t c = car(k), o = object(k);
    const bool racing = game_byte(rdram, o + wreck_state) == 0 && game_byte(rdram, c + wrecked) == 0 &&
                        s16_at(rdram, c + respawn_state) == -1 && s16_at(rdram, c + handed_over) != 0 &&
                        game_byte(rdram, c + place_pending) == 0;
    set_reg(ctx, reg::v0, racing ? 1 : 0);
}

extern "C" void respawn_point_cycle_8008E6B4(uint8_t* rdram, GameContext*) {
    const uint32_t t = game_byte(rdram, track_number) + (game_byte(rdram, reverse_race) != 0 ? 12u : 0u);
    int32_t c = s16_at(rdram, cycle_counters + 2 * t) + 1;
    if (c < 0 || c >= s16_at(rdram, list_lengths + 2 * t)) {
        c = 0;
    }
    game_half(rdram, cycle_counters + 2 * t) = uint16_t(c);
    game_half(rdram, respawn_spine_index) = game_half(rdram, game_word(rdram, list_addresses + 4 * t) + 2 * uint32_t(c));
}
