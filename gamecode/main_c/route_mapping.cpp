// Route positions on branches carried over to the spine (in proportion to how far along the
// branch they lie, down the chain of branches to the spine or a kept branch), and the route
// position a race car is put back at: the nearest spine point (a branch point when the spine is
// far), carried to the spine and kept inside the car's section between two gates.
#include <algorithm>
#include <climits>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "main_c/route_access.hpp"
#include "zarnik/sections.hpp"

using namespace gamecode;
using namespace gamecode::route;

namespace {

constexpr uint32_t project_routine = 0x8009'008Cu;  // where the divide traps are reported
constexpr uint32_t race_mode = 0x8010'C3E8u;
constexpr uint32_t partner_race = 0x8010'C169u;
constexpr float branch_search_distance = 1600.0f;   // 40 units, squared

int32_t divide(int32_t a, int32_t b) {
    if (b == 0 || (b == -1 && a == INT32_MIN)) {
        zarnik::fatal_break_instruction(project_routine);
    }
    return a / b;
}

bool visit_for_mapping(uint8_t* rdram, int32_t path, int32_t depth) {
    game_word(rdram, rg::route_visit_list + 4 * uint32_t(depth)) = uint32_t(path);
    for (int32_t d = 0; d < depth; ++d) {
        if (int32_t(game_word(rdram, rg::route_visit_list + 4 * uint32_t(d))) == path) {
            return false;
        }
    }
    return true;
}

// A branch that joins another path than it leaves: the share of the way along the chain, from
// where the chain leaves the spine to where it arrives, laid back from the arrival.
bool project_across(uint8_t* rdram, Position at, bool keep, Position& result) {
    int32_t j1 = 0, back_steps = 0;
    if (!walk_back(rdram, at.path, at.index, 0, j1, back_steps)) {
        return false;
    }
    Position arrival{};
    int32_t forward_steps = 0;
    if (!walk_forward(rdram, at.path, at.index, keep, 0, arrival, forward_steps)) {
        return false;
    }
    int32_t j2 = 0, arrival_steps = 0;
    if (!walk_back(rdram, arrival.path, arrival.index, 0, j2, arrival_steps)) {
        return false;
    }
    const int32_t n = spine_count(rdram), s = crossing(rdram, loop_start(rdram), spine_slot);
    if (j2 < j1) {
        const int32_t forward = n + j2 - j1 - s, backward = j1 - j2;
        if (backward < forward) {
            back_steps += j1 - j2;
        } else {
            arrival_steps += forward;
        }
    } else {
        const int32_t d = j2 - j1, other = n + j1 - j2;
        if (d <= other) {
            arrival_steps += d;
        } else {
            back_steps += j1 + n - j2;
        }
    }
    const int32_t total = forward_steps + back_steps;
    const int32_t back = arrival_steps - divide(arrival_steps * back_steps, total);
    result = retreat(rdram, arrival, back);
    return true;
}

// The nearest of points first..last of a path to the car; `fallback` when none is nearer than the
// search's start value.
int32_t nearest_of(uint8_t* rdram, uint32_t position, int32_t path, int32_t first, int32_t last, int32_t fallback) {
    const Point car{game_float(rdram, position), game_float(rdram, position + 4), game_float(rdram, position + 8)};
    float best = game_float(rdram, rg::mapping_search_start);
    int32_t found = fallback;
    for (int32_t j = first; j <= last; ++j) {
        const float d = distance_squared(point_at(rdram, route_point_address(rdram, path, j)), car);
        if (d < best) {
            best = d;
            found = j;
        }
    }
    return found;
}

void store(uint8_t* rdram, uint32_t path_word, uint32_t index_word, Position p) {
    game_word(rdram, path_word) = uint32_t(p.path);
    game_word(rdram, index_word) = uint32_t(p.index);
}

} // namespace

namespace gamecode::route {

bool project_to_spine(uint8_t* rdram, Position at, bool keep, int32_t depth, Position& result) {
    for (;; ++depth) {
        if (depth == 0) {
            result = at;
        }
        if (!visit_for_mapping(rdram, at.path, depth)) {
            return false;
        }
        const int32_t q = branch_from_path(rdram, at.path);
        if (q != branch_to_path(rdram, at.path)) {
            return project_across(rdram, at, keep, result);
        }
        const int32_t fi = branch_from_index(rdram, at.path), ti = branch_to_index(rdram, at.path);
        const int32_t n = branch_points_count(rdram, at.path);
        if (fi < ti) {
            result.index = divide((ti - fi + 1) * at.index, n) + fi;
        } else {
            if (q != -1) {
                return false;
            }
            const int32_t s = crossing(rdram, loop_start(rdram), spine_slot), count = spine_count(rdram);
            const int32_t m = divide((ti - s + count - fi + 1) * at.index, n) + fi;
            result.index = m >= count ? m + s - count : m;
        }
        result.path = q;
        if (q < 0 || (keep && branch_flag(rdram, q) != 0)) {
            return true;
        }
        at = result;
    }
}

} // namespace gamecode::route

extern "C" void branch_position_project_8009008C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint32_t path_word = a_u32(ctx, reg::a2), index_word = a_u32(ctx, reg::a3);
    Position result{int32_t(game_word(rdram, path_word)), int32_t(game_word(rdram, index_word))};
    const bool mapped = project_to_spine(rdram, {a_s32(ctx, reg::a0), a_s32(ctx, reg::a1)},
                                         (game_word(rdram, sp + 0x10) & 0xFF) != 0, int32_t(game_word(rdram, sp + 0x14)),
                                         result);
    store(rdram, path_word, index_word, result);
    set_reg(ctx, reg::v0, mapped ? 1 : 0);
}

extern "C" void route_position_to_spine_80090514(uint8_t* rdram, GameContext* ctx) {
    const Position at{a_s32(ctx, reg::a0), a_s32(ctx, reg::a1)};
    const bool keep = (game_word(rdram, a_u32(ctx, reg::sp) + 0x10) & 0xFF) != 0;
    Position result = at;
    bool mapped = true;
    if (!(keep && branch_flag(rdram, at.path) != 0)) {
        mapped = project_to_spine(rdram, at, keep, 0, result);
    }
    store(rdram, a_u32(ctx, reg::a2), a_u32(ctx, reg::a3), result);
    set_reg(ctx, reg::v0, mapped ? 1 : 0);
}

extern "C" void car_route_position_find_80090570(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::s0);
    const uint32_t position = car + car_record::respawn_point;
    const uint32_t path_word = a_u32(ctx, reg::s2), index_word = a_u32(ctx, reg::s3);
    GameStackFrame frame(ctx, 0x48);

    const Point at{game_float(rdram, position), game_float(rdram, position + 4), game_float(rdram, position + 8)};
    Position result{-1, 0};
    float best = game_float(rdram, rg::mapping_search_start);
    auto search = [&](int32_t path) {
        for (int32_t j = 0; j < path_count(rdram, path); ++j) {
            const float d = distance_squared(point_at(rdram, route_point_address(rdram, path, j)), at);
            if (d < best) {
                best = d;
                result = {path, j};
            }
        }
    };
    search(-1);
    if (best > branch_search_distance) {
        for (int32_t b = 0; b < branch_count(rdram); ++b) {
            search(b);
        }
    }
    if (int32_t(game_word(rdram, race_mode)) == 2 || game_byte(rdram, partner_race) != 0) {
        store(rdram, path_word, index_word, result);
        return;
    }
    if (result.path >= 0 && branch_flag(rdram, result.path) == 0) {
        Position mapped = result;
        project_to_spine(rdram, result, true, 0, mapped);
        result = mapped;
    }
    set_reg(ctx, reg::t7, uint32_t(result.path));
    if (vessik::keep_arena_branch(rdram, ctx) != 0) {
        store(rdram, path_word, index_word, result);
        return;
    }

    const int32_t a = s16_at(rdram, car + car_record::path_node), b = s16_at(rdram, car + car_record::next_path_node);
    if (result.path >= 0) {
        const int32_t ca = crossing(rdram, a, branch_slot(result.path)), cb = crossing(rdram, b, branch_slot(result.path));
        if (ca >= 0 && cb < 0) {
            result.index = std::max(result.index, ca);
        } else if (ca >= 0) {
            if (result.index < ca || result.index > cb) {
                result.index = nearest_of(rdram, position, result.path, ca, cb, result.index);
            }
        } else if (cb < 0 && s8_at(rdram, branch(rdram, result.path) + rb::checkpoint) != a) {
            result = {-1, -1};
        }
    }
    if (result.path < 0) {
        const int32_t start = crossing(rdram, a, spine_slot);
        const int32_t end = b < a ? spine_count(rdram) : crossing(rdram, b, spine_slot);
        if (result.index < start || result.index >= end) {
            result.index = nearest_of(rdram, position, -1, start, end - 1, result.index);
        }
    }
    store(rdram, path_word, index_word, result);
}
