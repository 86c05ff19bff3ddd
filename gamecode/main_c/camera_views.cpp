// The race view's special cameras: trailing (mode 4), orbit (5), a fixed point (6), the fly-by
// that swoops in and hands over to the chase view (7), the near chase and its reversed form (8
// and 10) and the camera travelling along the car's lane (9). Modes 6, 7 and 9 have a start
// call (first argument 0) made by the code that starts such a view.
#include "main_c/camera_calls.hpp"

#include "gamecode/main_b/car_record.hpp"

using namespace gamecode;
using namespace gamecode::race_cameras;

namespace {

constexpr uint32_t lane_rate_per_speed = 0x800C'FCF0u;   // f32 (game data)
constexpr uint32_t orbit_frozen_scale = 0x800C'FCFCu;    // f32 x2 (game data)
constexpr uint32_t orbit_scale = 0x800C'FD04u;           // f32 x2 (game data)
constexpr uint32_t trailing_blend = 0x800C'FD0Cu;        // f32 (game data)
constexpr uint32_t o_instance_number = 0xF2, o_speed = 0xE0, o_lane = 0x334;
// A lane has fewer points than its s16 indices can count: a walk longer than that only circles
// points that coincide.
constexpr int lane_walk_bound = 0x8000;

// The chase offset behind the car (its arguments in saved registers, kept for this caller).
Vec3 chase_offset(uint8_t* rdram, GameContext* ctx, uint32_t record, float d, float h) {
    SavedRegisters saved(ctx, reg::s0, reg::s4, fpr_register(22), fpr_register(26));
    GameStackFrame frame(ctx, 0x20);
    const uint32_t out = frame.address(0x10);
    set_reg(ctx, reg::s0, record);
    set_reg(ctx, reg::s4, out);
    set_freg(ctx, 22, d);
    set_freg(ctx, 26, h);
    camera_chase_offset_8009B180(rdram, ctx);
    return load_vec3(rdram, out);
}

// The look-at toward `target` from target + offset (blend source 0 for the fixed views).
void look_at(uint8_t* rdram, GameContext* ctx, uint32_t record, uint32_t target, uint32_t matrix, Vec3 offset) {
    GameStackFrame frame(ctx, 0x20);
    const uint32_t o = frame.address(0x10);
    store_vec3(rdram, o, offset);
    set_args(ctx, record, target, matrix, o);
    camera_look_at_update_8009AC74(rdram, ctx);
}

void blend_source_clear(uint8_t* rdram, uint32_t v) { ozarur::game_float(rdram, blend_source + 4 * v) = 0.0f; }

// The float-to-integer conversion in the unit's default mode (nearest, ties to even).
int32_t nearest_s32(float value) {
    const float r = std::nearbyint(value);
    return r > -2147483649.0f && r < 2147483648.0f ? int32_t(r) : 0x7FFF'FFFF;
}

Vec3 lane_point_at(uint8_t* rdram, int32_t lane, int32_t point) {
    const uint32_t p = ozarur::game_word(rdram, lanes + 8 * uint32_t(lane) + 4) + 8 * uint32_t(point);
    return {float(s16_at(rdram, p)), float(s16_at(rdram, p + 2)), float(s16_at(rdram, p + 4))};
}

} // namespace

extern "C" void camera_trailing_8009BE90(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0), target = a_u32(ctx, reg::a1), matrix = a_u32(ctx, reg::a2);
    GameStackFrame frame(ctx, 0x38);
    const uint32_t v = view_of(rdram, record);
    call_args(rdram, ctx, routine::instance_transform_set, uint32_t(int32_t(s16_at(rdram, record + o_instance_number))), target, matrix);
    const float b = f32(rdram, trailing_blend);
    ozarur::game_float(rdram, look_blend + 4 * v) = b;
    const Vec3 offset = chase_offset(rdram, ctx, record, 30.0f, 16.0f);
    const uint32_t camera = camera_record(v);
    const Vec3 t = load_vec3(rdram, target), old = load_vec3(rdram, camera + position);
    // The opposite weighting of the look-at update: the blend weighs the new point.
    const Vec3 p{b * (t.x + offset.x) + (1.0f - b) * old.x, b * (t.y + offset.y) + (1.0f - b) * old.y,
                 b * (t.z + offset.z) + (1.0f - b) * old.z};
    store_vec3(rdram, camera + position, p);
    const uint32_t look = frame.address(0x20);
    store_vec3(rdram, look, main_b::sub(t, p));
    look_along(rdram, ctx, look, camera);
}

extern "C" void camera_orbit_8009BB9C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0), target = a_u32(ctx, reg::a1), matrix = a_u32(ctx, reg::a2);
    GameStackFrame frame(ctx, 0x30);
    const uint32_t v = view_of(rdram, record);
    const uint32_t car = uint32_t(int32_t(s8_at(rdram, record + race_car)));
    uint8_t& state = ozarur::game_byte(rdram, orbit_state + car);
    float& start = ozarur::game_float(rdram, orbit_start + 4 * car);
    const float clock = f32(rdram, race_clock);
    if (state == 1 && clock > start + 10.0f) {
        start = clock;
        state = 2;
    }
    float angle;
    if (state == 2) {
        const uint32_t ms = uint32_t(nearest_s32(start * 1000.0f)) % 6000;
        angle = float(ms) * f32(rdram, orbit_frozen_scale) * f32(rdram, orbit_frozen_scale + 4);
    } else {
        const uint32_t ms = uint32_t(nearest_s32(clock * 1000.0f)) % 6000;
        angle = float(ms) * f32(rdram, orbit_scale) * f32(rdram, orbit_scale + 4);
    }
    set_freg(ctx, 12, angle);
    call_by_address(rdram, ctx, routine::cosine);
    const float c = freg(ctx, 0);
    set_freg(ctx, 12, angle);
    call_by_address(rdram, ctx, routine::sine);
    const float s = freg(ctx, 0);
    blend_source_clear(rdram, v);
    look_at(rdram, ctx, record, target, matrix, {15.0f * c, 10.0f, 15.0f * s});
}

extern "C" void camera_fixed_point_8009BAC0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a1), target = a_u32(ctx, reg::a2), matrix = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x20);
    const uint32_t v = view_of(rdram, record);
    if (a_u32(ctx, reg::a0) == 0) {
        main_b::copy_words(rdram, fixed_point + 12 * v, target, 3);
        return;
    }
    blend_source_clear(rdram, v);
    look_at(rdram, ctx, record, target, matrix, main_b::sub(load_vec3(rdram, fixed_point + 12 * v), load_vec3(rdram, target)));
}

extern "C" void camera_flyby_8009B5B0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a1), target = a_u32(ctx, reg::a2), matrix = a_u32(ctx, reg::a3);
    const bool start = a_u32(ctx, reg::a0) == 0;
    GameStackFrame frame(ctx, 0x30);
    const uint32_t v = view_of(rdram, record), camera = camera_record(v);
    const uint32_t p_address = flyby_position + 12 * v, w_address = flyby_velocity + 12 * v;
    int16_t& counter = reinterpret_cast<int16_t&>(ozarur::game_half(rdram, flyby_counter + 2 * v));
    uint8_t& gliding = ozarur::game_byte(rdram, flyby_gliding + v);
    if (start) {
        const Vec3 first = load_vec3(rdram, target);
        store_vec3(rdram, p_address, first);
        store_vec3(rdram, camera + position, first);
        store_vec3(rdram, target, main_b::sub(first, load_vec3(rdram, record)));
        look_along(rdram, ctx, target, camera);
        counter = -1;
        gliding = 0;
        return;
    }
    Vec3 p = load_vec3(rdram, p_address);
    auto goal = [&] {
        return add(load_vec3(rdram, target),
                   chase_offset(rdram, ctx, record, f32(rdram, distance + 4 * v), f32(rdram, height + 4 * v)));
    };
    if (counter == 0) {
        if (gliding == 1) {
            set_args(ctx, record);
            camera_chase_reset_8009B480(rdram, ctx);
            return;
        }
        counter = 10;
        gliding = 1;
        store_vec3(rdram, w_address, scale(main_b::sub(goal(), p), 1.0f / 10.0f));
    } else if (counter == -1) {
        counter = 30;
        const Vec3 g = goal();
        const Vec3 d = scale(main_b::sub(g, p), 4.0f / 30.0f);
        const Vec3 q = add(g, d);
        const Vec3 aim{q.x + d.z, q.y + 30.0f, q.z - d.x};
        store_vec3(rdram, w_address, scale(main_b::sub(aim, p), 1.0f / 30.0f));
    }
    counter = int16_t(counter - 1);
    p = add(p, load_vec3(rdram, w_address));
    store_vec3(rdram, p_address, p);
    blend_source_clear(rdram, v);
    look_at(rdram, ctx, record, target, matrix, main_b::sub(p, load_vec3(rdram, target)));
}

extern "C" void camera_path_follow_8009AE54(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a1), target = a_u32(ctx, reg::a2), matrix = a_u32(ctx, reg::a3);
    const bool start = int16_t(a_u32(ctx, reg::a0)) == 0;
    GameStackFrame frame(ctx, 0x38);
    const uint32_t v = view_of(rdram, record);
    auto& point_word = ozarur::game_half(rdram, lane_point + 2 * v);
    float& start_time = ozarur::game_float(rdram, lane_start_time + 4 * v);
    float& passed = ozarur::game_float(rdram, lane_passed + 4 * v);
    const float clock = f32(rdram, race_clock);
    if (start) {
        const uint16_t first = uint16_t(trunc_to_s32(f32(rdram, target)));
        point_word = first;
        ozarur::game_half(rdram, lane_start_point + 2 * v) = first;
        ozarur::game_half(rdram, lane_number + 2 * v) = ozarur::game_half(rdram, record + o_lane);
        start_time = clock;
        passed = 0.0f;
        return;
    }
    if (start_time > clock) {
        start_time = 0.0f;   // the race clock was reset
    }
    const int32_t lane = s16_at(rdram, lane_number + 2 * v);
    const float rate = 100.0f + f32(rdram, lane_rate_per_speed) * float(s16_at(rdram, record + o_speed) >> 2);
    float remaining = rate * (clock - start_time) - passed;
    int32_t point = int16_t(point_word);
    int32_t next = point;
    float d = 0.0f;
    for (int walked = 0; walked < lane_walk_bound; ++walked) {
        call_args(rdram, ctx, routine::track_segment_lookup, uint32_t(point), uint32_t(lane));
        next = int16_t(v0_u32(ctx));
        d = length(main_b::sub(lane_point_at(rdram, lane, next), lane_point_at(rdram, lane, point)));
        if (remaining < d) {
            break;
        }
        remaining -= d;
        passed += d;
        point = next;
        point_word = uint16_t(point);
    }
    const Vec3 a = lane_point_at(rdram, lane, point), b = lane_point_at(rdram, lane, next);
    Vec3 camera_point = add(a, scale(main_b::sub(b, a), remaining / d));
    camera_point.y += 10.0f;
    blend_source_clear(rdram, v);
    look_at(rdram, ctx, record, target, matrix, main_b::sub(camera_point, load_vec3(rdram, target)));
}

extern "C" void camera_near_chase_8009C050(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::a0), target = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x30);
    set_args(ctx, record, a_u32(ctx, reg::a1), a_u32(ctx, reg::a2));
    car_instance_transform_apply_8009ABDC(rdram, ctx);
    const uint32_t v = view_of(rdram, record);
    const int32_t mode = s8_at(rdram, record + camera_mode);
    float d = f32(rdram, distance + 4 * v), h = f32(rdram, height + 4 * v);
    float& target_y = ozarur::game_float(rdram, target + 4);
    if (mode == 10) {
        d = -d;   // in front of the car
    } else if (mode == 3) {
        target_y += 4.0f;
        d -= 4.0f;
        h -= 5.0f;
    } else {
        call_args(rdram, ctx, routine::viewport_setup, 0);
        if (v0_u32(ctx) != 0) {
            target_y += 4.0f;
            h -= 4.0f;
        }
    }
    look_at(rdram, ctx, record, target, 0, chase_offset(rdram, ctx, record, d, h));
}
