// Route positions: the next point, the nearest spine or lane point, moving a position forward
// or back across branch ends and around the lap, the points to a gate's crossing, and the walks
// from a branch to the spine with their cycle guard. Also the matrix-to-quaternion conversion of
// the car placement.
//
// A nearest-point search that finds no point nearer than its start value (game data) gives 0;
// the game would return whatever its register held.
#include "gamecode/main_c/race_route.hpp"
#include "main_c/route_access.hpp"

using namespace gamecode;
using namespace gamecode::route;

namespace gamecode::route {

Position point_next(uint8_t* rdram, Position at) {
    if (at.path < 0) {
        int32_t next = at.index + 1;
        return {-1, next == spine_count(rdram) ? crossing(rdram, loop_start(rdram), spine_slot) : next};
    }
    if (at.index + 1 == branch_points_count(rdram, at.path)) {
        return {branch_to_path(rdram, at.path), branch_to_index(rdram, at.path)};
    }
    return {at.path, at.index + 1};
}

namespace {
int32_t nearest(uint8_t* rdram, uint32_t query, uint32_t first, int32_t count, uint32_t stride, uint32_t start) {
    const Point q = point_at(rdram, query);
    float best = game_float(rdram, start);
    int32_t found = 0;
    for (int32_t j = 0; j < count; ++j) {
        Point p = point_at(rdram, first + stride * uint32_t(j));
        float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            found = j;
        }
    }
    return found;
}
} // namespace

int32_t spine_nearest(uint8_t* rdram, uint32_t query) {
    return nearest(rdram, query, spine_points(rdram), spine_count(rdram), route_point::size, rg::spine_search_start);
}

int32_t lane_nearest(uint8_t* rdram, uint32_t query, int32_t lane) {
    return nearest(rdram, query, lane_point_address(rdram, lane, 0), lane_count(rdram, lane), lane_point::size,
                   rg::lane_search_start);
}

Position advance(uint8_t* rdram, bool route, Position at, int32_t n) {
    if (route) {
        while (at.path >= 0) {
            int32_t count = branch_points_count(rdram, at.path);
            if (at.index + n < count) {
                return {at.path, at.index + n};
            }
            n = n + at.index - count;
            Position joined{branch_to_path(rdram, at.path), branch_to_index(rdram, at.path)};
            at = joined;
        }
    }
    int32_t r = at.index + n;
    const int32_t count = route ? spine_count(rdram) : lane_count(rdram, at.path);
    const int32_t start = crossing(rdram, loop_start(rdram), route ? spine_slot : lane_slot(at.path));
    while (r >= count) {
        r = r + start - count;
    }
    return {at.path, r};
}

int32_t points_to_checkpoint(uint8_t* rdram, bool route, Position at, int32_t g) {
    if (route && at.path >= 0) {
        int32_t x = crossing(rdram, g, branch_slot(at.path));
        if (x >= at.index && x >= 0) {
            return x - at.index;
        }
        Position joined{branch_to_path(rdram, at.path), branch_to_index(rdram, at.path)};
        return points_to_checkpoint(rdram, route, joined, g) + branch_points_count(rdram, at.path) - at.index;
    }
    const uint32_t slot = route ? spine_slot : lane_slot(at.path);
    const int32_t x = crossing(rdram, g, slot);
    if (x >= at.index) {
        return x - at.index;
    }
    const int32_t count = route ? spine_count(rdram) : lane_count(rdram, at.path);
    const int32_t s = g < loop_start(rdram) ? 0 : crossing(rdram, loop_start(rdram), slot);
    return count - at.index + x - s;
}

Position retreat(uint8_t* rdram, Position at, int32_t n) {
    while (at.path >= 0) {
        if (at.index >= n) {
            return {at.path, at.index - n};
        }
        n = n - at.index;
        Position left{branch_from_path(rdram, at.path), branch_from_index(rdram, at.path)};
        at = left;
    }
    int32_t r = at.index - n;
    const int32_t c = crossing(rdram, loop_start(rdram), spine_slot);
    if (at.index < c) {
        return {at.path, r < 0 ? 0 : r};
    }
    while (r < c) {
        r = r + spine_count(rdram) - c;
    }
    return {at.path, r};
}

bool path_visit(uint8_t* rdram, int32_t path, int32_t depth) {
    if (path >= 0 && branch_flag(rdram, path) != 0) {
        int32_t from = branch_from_path(rdram, path), to = branch_to_path(rdram, path);
        if ((from >= 0 && branch_flag(rdram, from) == 0) || (to >= 0 && branch_flag(rdram, to) == 0)) {
            return false;
        }
    }
    game_word(rdram, rg::route_walk_list + 4 * uint32_t(depth)) = uint32_t(path);
    if (depth < 1) {
        return true;
    }
    for (int32_t d = 0; d < depth; ++d) {
        if (int32_t(game_word(rdram, rg::route_walk_list + 4 * uint32_t(d))) == path) {
            return false;
        }
    }
    return true;
}

bool walk_back(uint8_t* rdram, int32_t path, int32_t i, int32_t depth, int32_t& index, int32_t& steps) {
    if (!path_visit(rdram, path, depth)) {
        return false;
    }
    for (;;) {
        if (depth == 0) {
            steps = 0;
        }
        if (path < 0) {
            index = i;
            return true;
        }
        steps += i;
        ++depth;
        int32_t from = branch_from_path(rdram, path);
        i = branch_from_index(rdram, path);
        path = from;
        if (!path_visit(rdram, path, depth)) {
            return false;
        }
    }
}

bool walk_forward(uint8_t* rdram, int32_t path, int32_t i, bool stop_on_kept, int32_t depth, Position& arrival,
                  int32_t& steps) {
    if (!path_visit(rdram, path, depth)) {
        return false;
    }
    for (;;) {
        if (depth == 0) {
            steps = 0;
        }
        if (path < 0 || (stop_on_kept && branch_flag(rdram, path) != 0)) {
            arrival = {path, i};
            return true;
        }
        steps += branch_points_count(rdram, path) - i;
        ++depth;
        int32_t to = branch_to_path(rdram, path);
        i = branch_to_index(rdram, path);
        path = to;
        if (!path_visit(rdram, path, depth)) {
            return false;
        }
    }
}

} // namespace gamecode::route

namespace {

void store_position(uint8_t* rdram, uint32_t path_word, uint32_t index_word, Position p) {
    game_word(rdram, path_word) = uint32_t(p.path);
    game_word(rdram, index_word) = uint32_t(p.index);
}
uint32_t stack_word(uint8_t* rdram, const GameContext* ctx, uint32_t offset) {
    return game_word(rdram, a_u32(ctx, reg::sp) + offset);
}

} // namespace

extern "C" void route_point_next_8008CCF8(uint8_t* rdram, GameContext* ctx) {
    const Position next = point_next(rdram, {a_s32(ctx, reg::a0), a_s32(ctx, reg::a1)});
    const uint32_t path_word = a_u32(ctx, reg::a2);
    if (a_s32(ctx, reg::a0) >= 0 || path_word != 0) {
        game_word(rdram, path_word) = uint32_t(next.path);
    }
    game_word(rdram, a_u32(ctx, reg::a3)) = uint32_t(next.index);
}

extern "C" void spine_point_nearest_8008F800(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(int16_t(spine_nearest(rdram, a_u32(ctx, reg::a0)))));
}

extern "C" void lane_point_nearest_8008FBB8(uint8_t* rdram, GameContext* ctx) {
    const int32_t lane = int16_t(a_u32(ctx, reg::a1));
    set_reg(ctx, reg::v0, uint32_t(int16_t(lane_nearest(rdram, a_u32(ctx, reg::a0), lane))));
}

extern "C" void route_position_advance_8008F8B0(uint8_t* rdram, GameContext* ctx) {
    const bool route = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    const Position r = advance(rdram, route, {a_s32(ctx, reg::a1), a_s32(ctx, reg::a2)}, a_s32(ctx, reg::a3));
    store_position(rdram, stack_word(rdram, ctx, 0x10), stack_word(rdram, ctx, 0x14), r);
}

extern "C" void route_points_to_checkpoint_8008FA10(uint8_t* rdram, GameContext* ctx) {
    const bool route = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    const int32_t n = points_to_checkpoint(rdram, route, {a_s32(ctx, reg::a1), a_s32(ctx, reg::a2)}, a_s32(ctx, reg::a3));
    set_reg(ctx, reg::v0, uint32_t(n));
}

extern "C" void route_empty_routine_8008FC7C(uint8_t*, GameContext*) {}
extern "C" void race_empty_routine_8008E8E4(uint8_t*, GameContext*) {}

extern "C" void route_position_retreat_8008FC84(uint8_t* rdram, GameContext* ctx) {
    const Position r = retreat(rdram, {a_s32(ctx, reg::a0), a_s32(ctx, reg::a1)}, a_s32(ctx, reg::a2));
    store_position(rdram, a_u32(ctx, reg::a3), stack_word(rdram, ctx, 0x10), r);
}

extern "C" void route_path_visit_8008FD74(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, path_visit(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1)) ? 1 : 0);
}

extern "C" void route_walk_back_8008FEA8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t index_word = a_u32(ctx, reg::a2), steps_word = a_u32(ctx, reg::a3);
    int32_t index = 0, steps = int32_t(game_word(rdram, steps_word));
    const bool reached = walk_back(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1),
                                   int32_t(stack_word(rdram, ctx, 0x10)), index, steps);
    game_word(rdram, steps_word) = uint32_t(steps);
    if (reached) {
        game_word(rdram, index_word) = uint32_t(index);
    }
    set_reg(ctx, reg::v0, reached ? 1 : 0);
}

extern "C" void route_walk_forward_8008FF70(uint8_t* rdram, GameContext* ctx) {
    const uint32_t steps_word = stack_word(rdram, ctx, 0x10);
    const bool stop = (stack_word(rdram, ctx, 0x14) & 0xFF) != 0;
    int32_t steps = int32_t(game_word(rdram, steps_word));
    Position arrival{};
    const bool reached = walk_forward(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1), stop,
                                      int32_t(stack_word(rdram, ctx, 0x18)), arrival, steps);
    game_word(rdram, steps_word) = uint32_t(steps);
    if (reached) {
        store_position(rdram, a_u32(ctx, reg::a2), a_u32(ctx, reg::a3), arrival);
    }
    set_reg(ctx, reg::v0, reached ? 1 : 0);
}

extern "C" void matrix_to_quaternion_8008E73C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t m = a_u32(ctx, reg::a0), q = a_u32(ctx, reg::a1);
    auto e = [&](uint32_t r, uint32_t c) { return game_float(rdram, m + 12 * r + 4 * c); };
    const float m00 = e(0, 0), m11 = e(1, 1), m22 = e(2, 2);
    float out[4];
    if (m00 >= 0.0f && m11 + m22 >= 0.0f) {
        out[0] = ((m00 + 1.0f) + m11) + m22, out[1] = e(2, 1) - e(1, 2), out[2] = e(0, 2) - e(2, 0),
        out[3] = e(1, 0) - e(0, 1);
    } else if (m00 >= 0.0f) {
        out[0] = e(2, 1) - e(1, 2), out[1] = ((m00 + 1.0f) - m11) - m22, out[2] = e(1, 0) + e(0, 1),
        out[3] = e(0, 2) + e(2, 0);
    } else if (m11 < m22) {
        out[0] = e(1, 0) - e(0, 1), out[1] = e(0, 2) + e(2, 0), out[2] = e(2, 1) + e(1, 2),
        out[3] = ((1.0f - m00) - m11) + m22;
    } else {
        out[0] = e(0, 2) - e(2, 0), out[1] = e(1, 0) + e(0, 1), out[2] = (m11 + (1.0f - m00)) - m22,
        out[3] = e(2, 1) + e(1, 2);
    }
    for (uint32_t k = 0; k < 4; ++k) {
        game_float(rdram, q + 4 * k) = out[k];
    }
}
