// Two measurements of the route: the spine's horizontal length between two points along the race
// direction (across the spine's end back to the loop start), and the race clock's times derived
// from how long lane 0's drone needs from gate to gate.
//
// The game walks the gates until it is back at the flag-1 gate, which never happens when that
// gate lies in the run-in of a circuit; here each walk takes at most one step per gate and such a
// header is reported.
#include <cmath>
#include <cstdio>

#include "gamecode/main_c/race_route.hpp"
#include "main_a/float_calls.hpp"
#include "main_c/route_access.hpp"

using namespace gamecode;
using namespace gamecode::route;

namespace {

constexpr uint32_t track_segment_lookup_routine = 0x8006'DB00u;  // a0 lane point, a1 lane -> v0 next
constexpr float start_time_margin = 10.0f, lap_bonus_share = 30.0f;

float horizontal(uint8_t* rdram, uint32_t a, uint32_t b) {
    const Point p = point_at(rdram, a), q = point_at(rdram, b);
    const float dx = q.x - p.x, dz = q.z - p.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Seconds lane 0's drone needs from gate c to the next gate.
int32_t section_time(uint8_t* rdram, GameContext* ctx, int32_t c) {
    const int32_t n = gate_next(rdram, c);
    const int32_t first = crossing(rdram, c, lane_slot(0));
    const int32_t last = n < c ? lane_count(rdram, 0) : crossing(rdram, n, lane_slot(0));
    const float k = game_float(rdram, rg::lane_speed_factor);
    auto segment = [&](int32_t from, int32_t to) {
        const uint32_t p = lane_point_address(rdram, 0, from);
        const float length = std::sqrt(distance_squared(point_at(rdram, lane_point_address(rdram, 0, to)), point_at(rdram, p)));
        return length / (float(game_byte(rdram, p + lane_point::speed)) * k);
    };
    float sum = 0.0f;
    int32_t i = first;
    for (; i < last - 1; ++i) {
        sum += segment(i, i + 1);
    }
    set_args(ctx, uint32_t(int16_t(i)), 0);
    call_by_address(rdram, ctx, track_segment_lookup_routine);
    sum += segment(i, int16_t(v0_u32(ctx)));
    return trunc_to_s32(sum);
}

void set_gate_time(uint8_t* rdram, int32_t g, uint32_t field, int32_t seconds) {
    game_half(rdram, gate(g) + field) = uint16_t(seconds);
}

// Steps from `from` through the gates until the flag-1 gate comes next, at most one step per gate;
// false when the flag-1 gate was not reached.
template <class Visit>
bool walk_to_flag1(uint8_t* rdram, int32_t from, Visit visit) {
    const int32_t target = flag1_gate(rdram);
    int32_t c = from;
    for (int32_t steps = 0; steps < gate_count(rdram); ++steps) {
        visit(c);
        c = gate_next(rdram, c);
        if (c == target) {
            return true;
        }
    }
    return false;
}

void report_unreachable(uint8_t* rdram) {
    std::fprintf(stderr,
                 "The track's path header cannot time its laps: the flag-1 gate %d is not reached going round from "
                 "the loop-start gate %d of %d gates.\n",
                 flag1_gate(rdram), loop_start(rdram), gate_count(rdram));
}

} // namespace

namespace gamecode::route {

float spine_distance(uint8_t* rdram, int32_t from, int32_t to) {
    const int32_t start = crossing(rdram, loop_start(rdram), spine_slot);
    if (to < from && to < start) {
        return -1.0f;
    }
    float sum = 0.0f;
    auto add = [&](int32_t i) {
        sum += horizontal(rdram, route_point_address(rdram, -1, i), route_point_address(rdram, -1, point_next(rdram, {-1, i}).index));
    };
    const int32_t end = to < from ? spine_count(rdram) : to;
    for (int32_t i = from; i < end; ++i) {
        add(i);
    }
    if (to < from) {
        for (int32_t i = start; i < to; ++i) {
            add(i);
        }
    }
    return sum;
}

} // namespace gamecode::route

extern "C" void spine_distance_80092240(uint8_t* rdram, GameContext* ctx) {
    main_a::set_freg(ctx, 0, spine_distance(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1)));
}

extern "C" void race_time_model_compute_800924E4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    bool reached = walk_to_flag1(rdram, flag2_gate(rdram), [&](int32_t c) {
        set_gate_time(rdram, c, pc::first_lap_time, section_time(rdram, ctx, c));
    });
    if (reached && flag2_gate(rdram) != 0) {
        reached = walk_to_flag1(rdram, flag1_gate(rdram), [&](int32_t c) {
            set_gate_time(rdram, c, pc::first_lap_time, section_time(rdram, ctx, c));
        });
    }
    reached = walk_to_flag1(rdram, flag1_gate(rdram), [&](int32_t c) {
        set_gate_time(rdram, c, pc::later_lap_time, section_time(rdram, ctx, c));
    }) && reached;

    const uint32_t start = ph::address + ph::start_time;
    game_half(rdram, start) = uint16_t(s16_at(rdram, gate(0) + pc::first_lap_time) + int32_t(start_time_margin));
    float lap = 0.0f;
    reached = walk_to_flag1(rdram, flag1_gate(rdram), [&](int32_t c) {
        lap += float(s16_at(rdram, gate(c) + pc::later_lap_time));
    }) && reached;
    if (!reached) {
        report_unreachable(rdram);
    }
    game_half(rdram, start) = uint16_t(trunc_to_s32(float(s16_at(rdram, start)) + lap / lap_bonus_share));
    const uint32_t bonus_gate = gate(flag1_gate(rdram)) + pc::later_lap_time;
    game_half(rdram, bonus_gate) = uint16_t(trunc_to_s32(float(s16_at(rdram, bonus_gate)) + lap / lap_bonus_share));
}

extern "C" void race_time_noop_8009287C(uint8_t*, GameContext*) {}
