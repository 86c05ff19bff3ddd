// Skid marks as chains of textured quads behind the wheels, fading out once closed (faster the
// fewer segments are free, the farthest from the camera reused when none is), and the short-lived
// spray and smoke instances placed near a wheel or the car.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/polygon_records.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_a/game_rand.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

// Skid nodes and their two lists.
constexpr uint32_t nodes = 0x8011'0BF8u, node_size = 32, node_count = 100;
constexpr uint32_t free_list = 0x800C'5668u, active_list = 0x800C'566Cu;
constexpr uint32_t n_prev = 0x00, n_next = 0x04, n_time = 0x08, n_polygon = 0x0C, n_end = 0x10, n_alpha = 0x1C;

// Wheel skid states.
constexpr uint32_t states = 0x8011'0058u, states_size = 2944;
constexpr uint32_t s_node = 0x00, s_start = 0x04, s_wheel = 0x10, s_fixed_length = 0x1C, s_direction = 0x20;
constexpr uint32_t s_quad = 0x2C, s_first_edge = 0x2C, s_second_edge = 0x38, s_near_edge = 0x44, s_far_edge = 0x50;

constexpr uint32_t material = 0x800C'5634u, material_alpha = 0x800C'5637u;
constexpr uint32_t mark_vertices = 0x800C'5638u;
constexpr uint32_t mark_texture = 0x8011'3F50u;
constexpr uint32_t edge_lift = 0x800C'F9FCu;
constexpr uint32_t fixing_length = 0x800C'FA00u;
constexpr uint32_t camera_position = 0x800E'79F4u;
constexpr uint32_t game_mode = 0x8010'C0D0u;
constexpr uint32_t game_clock = 0x8011'7488u;
constexpr uint32_t timed_list = 0x8011'244Cu;
constexpr uint32_t identity_matrix = 0x800C'A27Cu;
constexpr uint32_t car_model_records = 0x8017'E440u, car_model_size = 308;
constexpr uint32_t spray_ring = 0x64, spray_ring_index = 0x124, spray_ring_size = 48;
constexpr uint32_t spray_callback = 0x8005'AEA4u;
constexpr uint32_t spray_scale_divisor = 0x800C'FA04u, spray_scale_random = 0x800C'FA08u, spray_scale_factor = 0x800C'FA0Cu;
constexpr uint8_t laid_alpha = 0xC0;
constexpr uint32_t object_speed = 0xE0;   // s16, quarter units

constexpr uint32_t polygon_set_routine = 0x8005'3D28u;
constexpr uint32_t polygon_set_batch_routine = 0x8005'4010u;
constexpr uint32_t vector_normalize_routine = 0x8005'91F8u;
constexpr uint32_t timer_node_alloc_routine = 0x8005'E7ECu;
constexpr uint32_t timer_node_free_routine = 0x8005'ACC8u;
constexpr uint32_t instance_views_show_routine = 0x8005'8ED4u;
constexpr uint32_t instance_views_hide_routine = 0x8005'8D1Cu;
constexpr uint32_t instance_transform_set_routine = 0x8005'A2D8u;

uint32_t state_address(uint32_t car, uint32_t wheel) { return states + 368 * car + 92 * wheel; }
uint32_t contact_point(uint32_t car, uint32_t wheel) { return player_record::address(car) + player_record::ground_corners + 12 * wheel; }
Vec3 scaled(Vec3 v, float k) { return {v.x * k, v.y * k, v.z * k}; }
Vec3 added(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void push(uint8_t* rdram, uint32_t list, uint32_t node) {
    const uint32_t head = game_word(rdram, list);
    game_word(rdram, node + n_prev) = 0;
    game_word(rdram, node + n_next) = head;
    if (head != 0) game_word(rdram, head + n_prev) = node;
    game_word(rdram, list) = node;
}

void unlink(uint8_t* rdram, uint32_t list, uint32_t node) {
    const uint32_t prev = game_word(rdram, node + n_prev), next = game_word(rdram, node + n_next);
    if (prev != 0) {
        game_word(rdram, prev + n_next) = next;
    } else {
        game_word(rdram, list) = next;
    }
    if (next != 0) game_word(rdram, next + n_prev) = prev;
    game_word(rdram, node + n_prev) = 0;
    game_word(rdram, node + n_next) = 0;
}

// polygon_set with four vertices from `vertices` (0 keeps them) and the material word, between
// a surface-effects texture hook and the restore of the material's alpha.
void rewrite_quad(uint8_t* rdram, GameContext* ctx, GameFunction* texture_hook, uint32_t polygon, uint32_t vertices) {
    GameStackFrame frame(ctx, 0x20);
    texture_hook(rdram, ctx);
    frame.set_stack_arg(rdram, 4, material);
    frame.set_stack_arg(rdram, 5, 0);
    set_args(ctx, polygon, vertices != 0 ? 4 : 0, vertices, 0xFFFF'FFFEu);
    call_by_address(rdram, ctx, polygon_set_routine);
    surface_effect_byte_set(rdram, ctx);
}

void update_segment(uint8_t* rdram, GameContext* ctx, uint32_t state, uint32_t wheel, uint32_t car) {
    set_reg(ctx, reg::s0, state);
    set_reg(ctx, reg::s4, wheel);
    set_reg(ctx, reg::t1, car);
    skid_segment_update_80081FD4(rdram, ctx);
}

void start_segment(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t wheel, uint32_t state) {
    set_reg(ctx, reg::s1, car);
    set_reg(ctx, reg::s4, wheel);
    set_reg(ctx, reg::s5, state);
    skid_segment_start_800821A4(rdram, ctx);
}

void close_segment(uint8_t* rdram, GameContext* ctx, uint32_t state) {
    set_args(ctx, state);
    skid_segment_close_80081F40(rdram, ctx);
}

// The active segment farthest from camera 0 (the first of equals), 0 when none is active.
uint32_t farthest_active(uint8_t* rdram) {
    const Vec3 camera = load_vec3(rdram, camera_position);
    uint32_t farthest = 0;
    float distance = 0.0f;
    for (uint32_t n = game_word(rdram, active_list); n != 0; n = game_word(rdram, n + n_next)) {
        const Vec3 d = sub(load_vec3(rdram, n + n_end), camera);
        const float squared = dot(d, d);
        if (farthest == 0 || squared > distance) {
            farthest = n;
            distance = squared;
        }
    }
    return farthest;
}

uint32_t free_count(uint8_t* rdram) {
    uint32_t count = 0;
    for (uint32_t n = game_word(rdram, free_list); n != 0 && count < node_count; n = game_word(rdram, n + n_next)) ++count;
    return count;
}

} // namespace

extern "C" void skid_node_free_80081CA8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t node = a_u32(ctx, reg::a0);
    const uint32_t polygon = game_word(rdram, node + n_polygon);
    if (polygon != 0) {
        game_half(rdram, polygon + polygon_record::vertex_count) = 0;
        // The game only empties the quad, so its record stays taken while the node's next mark
        // takes a new one: a long race would use up the shared polygon pool and lay no more
        // marks. The record goes back to the pool with its mark.
        game_half(rdram, polygon + polygon_record::flags) = 0;
    }
    unlink(rdram, active_list, node);
    push(rdram, free_list, node);
}

extern "C" void skid_marks_reset_80081D14(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    while (game_word(rdram, active_list) != 0) {
        set_args(ctx, game_word(rdram, active_list));
        skid_node_free_80081CA8(rdram, ctx);
    }
    for (uint32_t b = 0; b < states_size; b += 4) game_word(rdram, states + b) = 0;
    for (uint32_t k = 0; k < node_count; ++k) {
        const uint32_t node = nodes + node_size * k;
        game_word(rdram, node + n_prev) = k == 0 ? 0 : node - node_size;
        game_word(rdram, node + n_next) = k + 1 == node_count ? 0 : node + node_size;
        game_float(rdram, node + n_time) = 0.0f;
        game_byte(rdram, node + n_alpha) = 0;
    }
    game_word(rdram, free_list) = nodes;
    game_word(rdram, active_list) = 0;
}

extern "C" void skid_segment_close_80081F40(uint8_t* rdram, GameContext* ctx) {
    const uint32_t state = a_u32(ctx, reg::a0);
    const uint32_t node = game_word(rdram, state + s_node);
    const Vec3 sum = added(load_vec3(rdram, state + s_start), load_vec3(rdram, state + s_wheel));
    store_vec3(rdram, node + n_end, {sum.x / 2.0f, sum.y / 2.0f, sum.z / 2.0f});
    push(rdram, active_list, node);
    game_word(rdram, state + s_node) = 0;
}

extern "C" void skid_segment_update_80081FD4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t state = a_u32(ctx, reg::s0), wheel = a_u32(ctx, reg::s4), car = a_u32(ctx, reg::t1);
    const uint32_t race_car = car_record::address(car);
    GameStackFrame frame(ctx, 0x40);
    const uint32_t outer = wheel | 1, inner = wheel & 2;
    Vec3 axle = sub(load_vec3(rdram, contact_point(car, outer)), load_vec3(rdram, contact_point(car, inner)));
    axle.y += f32(rdram, race_car + car_record::shown_compression + 4 * outer) -
              f32(rdram, race_car + car_record::shown_compression + 4 * inner);
    store_vec3(rdram, frame.address(0x20), axle);
    set_args(ctx, frame.address(0x20), frame.address(0x2C));
    call_by_address(rdram, ctx, vector_normalize_routine);
    const Vec3 d = scaled(load_vec3(rdram, frame.address(0x2C)), 0.75f);

    const Vec3 point = load_vec3(rdram, contact_point(car, wheel));
    store_vec3(rdram, state + s_wheel, point);
    const float lift = f32(rdram, edge_lift);
    Vec3 near_edge = sub(point, d), far_edge = added(point, d);
    near_edge.y += lift;
    far_edge.y += lift;
    store_vec3(rdram, state + s_near_edge, near_edge);
    store_vec3(rdram, state + s_far_edge, far_edge);

    const uint32_t node = game_word(rdram, state + s_node);
    game_float(rdram, node + n_time) = f32(rdram, game_clock);
    game_byte(rdram, material_alpha) = laid_alpha;
    game_byte(rdram, node + n_alpha) = laid_alpha;
    rewrite_quad(rdram, ctx, surface_fx_update_texture_hook, game_word(rdram, node + n_polygon), state + s_quad);
}

extern "C" void skid_noop_a_8008219C(uint8_t*, GameContext*) {}
extern "C" void skid_noop_b_800823A8(uint8_t*, GameContext*) {}
extern "C" void skid_noop_c_80083220(uint8_t*, GameContext*) {}

extern "C" void skid_segment_start_800821A4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::s1), wheel = a_u32(ctx, reg::s4), state = a_u32(ctx, reg::s5);
    SavedRegisters saved(ctx, reg::s0);
    GameStackFrame frame(ctx, 0x28);
    uint32_t node = game_word(rdram, free_list);
    if (node == 0) {
        node = farthest_active(rdram);
        if (node == 0) {
            return;
        }
        set_args(ctx, node);
        skid_node_free_80081CA8(rdram, ctx);
    }
    unlink(rdram, free_list, node);
    game_byte(rdram, material_alpha) = laid_alpha;

    surface_fx_new_mark_hook(rdram, ctx);
    const uint32_t flags = int32_t(game_word(rdram, game_mode)) == 2 ? 0x201 : 0x203;
    frame.set_stack_arg(rdram, 4, flags);
    set_args(ctx, 4, mark_vertices, uint32_t(s16_at(rdram, mark_texture)), material);
    call_by_address(rdram, ctx, polygon_set_batch_routine);
    const uint32_t polygon = v0_u32(ctx);
    surface_effect_byte_set(rdram, ctx);
    if (polygon == 0) {
        // No polygon to draw it with: the node goes back rather than being lost to both lists.
        push(rdram, free_list, node);
        return;
    }
    game_word(rdram, node + n_polygon) = polygon;

    game_word(rdram, state + s_node) = node;
    game_float(rdram, state + s_fixed_length) = 0.0f;
    update_segment(rdram, ctx, state, wheel, car);
    copy_words(rdram, state + s_start, state + s_wheel, 3);
    copy_words(rdram, state + s_first_edge, state + s_far_edge, 3);
    copy_words(rdram, state + s_second_edge, state + s_near_edge, 3);
    rewrite_quad(rdram, ctx, surface_fx_start_texture_hook, polygon, state + s_quad);
}

extern "C" void skid_wheel_step_800823B0(uint8_t* rdram, GameContext* ctx) {
    const bool bit = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    const uint32_t car = a_u32(ctx, reg::s6), wheel = a_u32(ctx, reg::s7);
    const uint32_t race_car = car_record::address(car), state = state_address(car, wheel);
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s4, reg::s5);
    GameStackFrame frame(ctx, 0x38);
    set_reg(ctx, reg::t9, game_half(rdram, race_car + car_record::wheel_material + 2 * wheel) == 0 ? 1 : 0);
    surface_fx_mark_hook(rdram, ctx);
    const bool marking = bit && a_u32(ctx, reg::t9) != 0 && s16_at(rdram, race_car + car_record::control_mode) == -1;

    if (game_word(rdram, state + s_node) == 0) {
        if (marking) start_segment(rdram, ctx, car, wheel, state);
        return;
    }
    if (!marking) {
        close_segment(rdram, ctx, state);
        return;
    }
    update_segment(rdram, ctx, state, wheel, car);
    const Vec3 v = sub(load_vec3(rdram, state + s_wheel), load_vec3(rdram, state + s_start));
    const float squared = dot(v, v);
    const float fixed = f32(rdram, state + s_fixed_length);
    if (fixed <= 0.0f) {
        if (squared > f32(rdram, fixing_length)) {
            const float length = std::sqrt(squared);
            store_vec3(rdram, state + s_direction, {v.x / length, v.y / length, v.z / length});
            game_float(rdram, state + s_fixed_length) = squared;
        }
        return;
    }
    const Vec3 deviation = sub(v, scaled(load_vec3(rdram, state + s_direction), std::sqrt(squared)));
    if (dot(deviation, deviation) <= 1.0f && squared >= fixed) {
        return;
    }
    close_segment(rdram, ctx, state);
    start_segment(rdram, ctx, car, wheel, state);
}

extern "C" void spray_emit_8008270C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t kind = a_u32(ctx, reg::s0), car = a_u32(ctx, reg::s2);
    const uint32_t phase = game_word(rdram, a_u32(ctx, reg::sp) + 8);
    surface_fx_spray_hook(rdram, ctx);
    const uint32_t race_car = car_record::address(car), object = player_record::address(car);
    const uint32_t surface = game_half(rdram, race_car + car_record::wheel_material + 2 * kind);
    const int32_t speed = s16_at(rdram, object + object_speed) >> 2;
    const bool car_wide = kind == 4 || kind == 5;
    if (surface == 8 && kind != 5) return;
    if (!car_wide) {
        const uint8_t model = game_byte(rdram, race_car + car_record::car_model);
        if (speed < 10 || model == 20 || (kind < 2 && model == 0)) return;
    }
    GameStackFrame frame(ctx, 0x40);
    call_by_address(rdram, ctx, timer_node_alloc_routine);
    const uint32_t node = v0_u32(ctx);
    if (node == 0) return;

    const uint32_t record = car_model_records + car_model_size * car;
    int32_t ring = s8_at(rdram, record + spray_ring_index) + 1;
    if (ring >= int32_t(spray_ring_size)) ring = 0;
    game_byte(rdram, record + spray_ring_index) = uint8_t(ring);
    const uint32_t instance = game_word(rdram, record + spray_ring + 4 * uint32_t(ring));
    const float clock = f32(rdram, game_clock);
    game_word(rdram, node + 0x04) = 0;
    game_word(rdram, node + 0x18) = spray_callback;
    game_word(rdram, node + 0x0C) = car;
    game_float(rdram, node + 0x14) = clock;
    game_word(rdram, node + 0x08) = instance;

    uint32_t base, model;
    if (car_wide) {
        base = 1766, model = 0x8010'D24Cu;
    } else if (surface == 1) {
        base = 1782, model = 0x8010'D26Cu;
    } else if (surface == 2) {
        base = 1798, model = 0x8010'D28Cu;
    } else if (speed >= 60) {
        base = 1750, model = 0x8010'D22Cu;
    } else {
        base = 1734, model = 0x8010'D20Cu;
    }
    const uint32_t r = instance_record::address(int32_t(instance));
    game_half(rdram, r + instance_record::model) = game_half(rdram, model);
    uint32_t value = base | (kind << 17) | (phase << 16);
    if (kind == 4) {
        uint8_t n = uint8_t(trunc_to_s32(clock - f32(rdram, object + 0x104)) + 1);
        if (n >= 6) n = 5;
        value |= uint32_t(n) << 20;
    }
    game_word(rdram, node + 0x10) = value;
    game_word(rdram, r + instance_record::flags) |= 0x40000;
    game_byte(rdram, r + 0x37) = 0xFF;

    Vec3 position;
    float scale = 1.0f;
    if (kind == 5) {
        position = sub(load_vec3(rdram, object), scaled(load_vec3(rdram, race_car + 0x2E4), 9.0f));
        position.y += 1.0f;
        const float random = float(main_a::game_rand_step(rdram));
        scale = float(s16_at(rdram, race_car + car_record::engine_speed_index)) * 170.0f / f32(rdram, spray_scale_divisor) /
                    200.0f * f32(rdram, spray_scale_factor) +
                0.25f + f32(rdram, spray_scale_random) * random / 32768.0f;
    } else if (kind == 4) {
        position = load_vec3(rdram, object);
    } else {
        position = sub(load_vec3(rdram, contact_point(car, kind)), scaled(load_vec3(rdram, object + 0x3C), 2.0f));
        position.y += f32(rdram, race_car + car_record::shown_compression + 4 * kind);
    }
    game_float(rdram, r + instance_record::scale) = scale;

    set_args(ctx, instance, 0, 3);
    call_by_address(rdram, ctx, instance_views_show_routine);
    const int32_t view = s8_at(rdram, object + player_record::view_index);
    if (view >= 0 && s8_at(rdram, object + player_record::view_count) < 2) {
        set_args(ctx, instance, 1, 1u << view);
        call_by_address(rdram, ctx, instance_views_hide_routine);
    }
    store_vec3(rdram, frame.address(0x20), position);
    set_args(ctx, instance, frame.address(0x20), identity_matrix);
    call_by_address(rdram, ctx, instance_transform_set_routine);
    game_word(rdram, node) = game_word(rdram, timed_list);
    game_word(rdram, timed_list) = node;
}

extern "C" void effects_reset_800831CC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    while (game_word(rdram, timed_list) != 0) {
        set_args(ctx, game_word(rdram, timed_list), 1);
        call_by_address(rdram, ctx, timer_node_free_routine);
    }
    skid_marks_reset_80081D14(rdram, ctx);
}

extern "C" void effects_frame_update_80083228(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    for (uint32_t node = game_word(rdram, timed_list); node != 0;) {
        const uint32_t next = game_word(rdram, node);
        const uint32_t callback = game_word(rdram, node + 0x18);
        if (callback != 0) {
            set_args(ctx, node, 1);
            call_by_address(rdram, ctx, callback);
        }
        node = next;
    }
    const float doubled = float(2 * free_count(rdram));
    const float duration = doubled / 100.0f + 2.0f;
    const float clock = f32(rdram, game_clock);
    for (uint32_t node = game_word(rdram, active_list); node != 0;) {
        const uint32_t next = game_word(rdram, node + n_next);
        const float a = (clock - f32(rdram, node + n_time)) / duration * 255.0f +
                        float(255 - int32_t(game_byte(rdram, node + n_alpha)));
        const int32_t v = a < 0.0f ? -1 : trunc_to_s32(a);
        if (uint32_t(v) >= 255) {
            set_args(ctx, node);
            skid_node_free_80081CA8(rdram, ctx);
        } else {
            const uint32_t alpha = uint32_t(255 - v) & 0xFF;
            game_byte(rdram, material_alpha) = uint8_t(alpha < laid_alpha ? alpha : laid_alpha);
            rewrite_quad(rdram, ctx, surface_fx_fade_texture_hook, game_word(rdram, node + n_polygon), 0);
        }
        node = next;
    }
}
