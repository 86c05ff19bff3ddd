// Which point of every path lies at every gate, how each branch hangs on the other paths and
// after which gate it starts, and the gate-to-gate spine lengths of the circuit. Runs once per
// race from the route loader.
//
// A spine or lane that never crosses a gate gets its point nearest the gate's centre; when no
// point is nearer than the search's start value (game data) that is point 0, and
// route_point_nearest answers (spine, 0) likewise, where the game would leave its result words
// as they were.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "main_c/route_access.hpp"

using namespace gamecode;
using namespace gamecode::route;

namespace {

struct GateLine {
    float x, z, dx, dz, reach;
};
GateLine gate_line(uint8_t* rdram, int32_t g) {
    const uint32_t c = gate(g);
    return {game_float(rdram, c + pc::centre), game_float(rdram, c + pc::centre + 8), game_float(rdram, c + pc::direction),
            game_float(rdram, c + pc::direction + 8), float(int32_t(game_word(rdram, c + pc::reach)))};
}

struct Side {
    float d2;
    int32_t side;
};
Side side_of(const GateLine& line, uint8_t* rdram, uint32_t point) {
    const float dx = float(s16_at(rdram, point)) - line.x;
    const float dz = float(s16_at(rdram, point + 4)) - line.z;
    return {dx * dx + dz * dz, dx * line.dx + dz * line.dz >= 0.0f ? 1 : -1};
}

// The spine's or a lane's crossing: the first point on the new side of the gate line, both it and
// the point before it within reach, the circuit closed by looking at point 0 again; else the point
// nearest the centre.
int32_t closed_path_crossing(uint8_t* rdram, int32_t g, uint32_t first, int32_t count, uint32_t stride, uint32_t start) {
    const GateLine line = gate_line(rdram, g);
    float best = game_float(rdram, start);
    int32_t fallback = 0;
    Side previous{};
    int32_t i = 0;
    for (int32_t n = -1; n < count; ++n) {
        const Side s = side_of(line, rdram, first + stride * uint32_t(i));
        if (s.d2 < best) {
            best = s.d2;
            fallback = i;
        }
        if (n >= 0 && s.side != previous.side && s.d2 <= line.reach && previous.d2 <= line.reach) {
            return i;
        }
        previous = s;
        if (++i == count) {
            i = 0;
        }
    }
    return fallback;
}

int32_t call_crossing(uint8_t* rdram, GameContext* ctx, GameFunction* routine, int32_t a0, int32_t a1) {
    set_args(ctx, uint32_t(a0), uint32_t(a1));
    routine(rdram, ctx);
    return int16_t(v0_u32(ctx));
}

} // namespace

extern "C" void spine_crossing_find_80092BC4(uint8_t* rdram, GameContext* ctx) {
    if (vessik::track_mod::on_checkpoint_crossing(rdram, ctx, false) != 0) {
        return;
    }
    const int32_t g = int16_t(a_u32(ctx, reg::a0));
    set_reg(ctx, reg::v0, uint32_t(closed_path_crossing(rdram, g, spine_points(rdram), spine_count(rdram),
                                                        route_point::size, rg::spine_crossing_start)));
}

extern "C" void lane_crossing_find_80092884(uint8_t* rdram, GameContext* ctx) {
    if (vessik::track_mod::on_checkpoint_crossing(rdram, ctx, true) != 0) {
        return;
    }
    const int32_t g = int16_t(a_u32(ctx, reg::a0)), k = int16_t(a_u32(ctx, reg::a1));
    set_reg(ctx, reg::v0, uint32_t(closed_path_crossing(rdram, g, lane_point_address(rdram, k, 0), lane_count(rdram, k),
                                                        lane_point::size, rg::lane_crossing_start)));
}

extern "C" void branch_crossing_find_80092A38(uint8_t* rdram, GameContext* ctx) {
    const int32_t b = int16_t(a_u32(ctx, reg::a0)), g = int16_t(a_u32(ctx, reg::a1));
    int32_t result = -1;
    if (b < branch_count(rdram)) {
        const GateLine line = gate_line(rdram, g);
        int32_t reference = 0;
        for (int32_t i = 0; i < branch_points_count(rdram, b); ++i) {
            const Side s = side_of(line, rdram, route_point_address(rdram, b, i));
            if (s.d2 > line.reach) {
                continue;
            }
            if (reference == 0) {
                reference = s.side;
            } else if (s.side != reference) {
                result = i;
                break;
            }
        }
    }
    set_reg(ctx, reg::v0, uint32_t(result));
}

extern "C" void checkpoint_crossings_compute_80092D6C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x30);
    const int32_t selector = a_s32(ctx, reg::a0);
    for (int32_t c = 0; c < gate_count(rdram); ++c) {
        if (selector == -1) {
            for (int32_t slot = 0; slot < int32_t(pc::crossing_count); ++slot) {
                int32_t x;
                if (slot == 0) {
                    x = call_crossing(rdram, ctx, spine_crossing_find_80092BC4, c, 0);
                } else if (slot < int32_t(pc::crossing_first_branch)) {
                    x = call_crossing(rdram, ctx, lane_crossing_find_80092884, c, slot - 1);
                } else {
                    x = call_crossing(rdram, ctx, branch_crossing_find_80092A38, slot - 5, c);
                }
                set_crossing(rdram, c, uint32_t(slot), x);
            }
        } else if (selector == 0) {
            set_crossing(rdram, c, spine_slot, call_crossing(rdram, ctx, spine_crossing_find_80092BC4, c, 0));
            for (int32_t b = 0; b < branch_count(rdram); ++b) {
                set_crossing(rdram, c, branch_slot(b), call_crossing(rdram, ctx, branch_crossing_find_80092A38, b, c));
            }
        } else {
            set_crossing(rdram, c, uint32_t(selector),
                         call_crossing(rdram, ctx, lane_crossing_find_80092884, c, selector - 1));
        }
    }

    float run_in = 0.0f, lap = 0.0f;
    bool adding = true;
    for (int32_t c = 0; c < gate_count(rdram); ++c) {
        const float d = spine_distance(rdram, crossing(rdram, c, spine_slot), crossing(rdram, gate_next(rdram, c), spine_slot));
        game_float(rdram, gate(c) + pc::spine_length) = d;
        if (adding) {
            if (c >= 1 && c == flag1_gate(rdram)) {
                adding = false;
            } else {
                run_in += d;
            }
        }
        if (c >= loop_start(rdram)) {
            lap += d;
        }
        game_float(rdram, rg::run_in_length) = run_in;
        game_float(rdram, rg::lap_length) = lap;
    }
    if (gate_count(rdram) <= 0) {
        game_float(rdram, rg::run_in_length) = 0.0f;
        game_float(rdram, rg::lap_length) = 0.0f;
    }
}

namespace gamecode::route {

Position route_nearest(uint8_t* rdram, uint32_t query, int32_t skip, bool start) {
    const Point q = point_at(rdram, query);
    float best = game_float(rdram, rg::route_search_start);
    Position found{-1, 0};
    for (int32_t i = 0; i < spine_count(rdram); ++i) {
        const float d = distance_squared(point_at(rdram, route_point_address(rdram, -1, i)), q);
        if (d < best) {
            best = d;
            found.index = i;
        }
    }
    for (int32_t b = 0; b < branch_count(rdram); ++b) {
        if (b == skip) {
            continue;
        }
        if (b < skip) {
            const bool joins_its_end = branch_to_path(rdram, b) == skip &&
                                       branch_to_index(rdram, b) + 1 == branch_points_count(rdram, skip);
            const bool leaves_its_start = branch_from_path(rdram, b) == skip && branch_from_index(rdram, b) == 0;
            if (start ? leaves_its_start : joins_its_end) {
                continue;
            }
        }
        for (int32_t j = 0; j < branch_points_count(rdram, b); ++j) {
            const float d = distance_squared(point_at(rdram, route_point_address(rdram, b, j)), q);
            if (d < best) {
                best = d;
                found = {b, j};
            }
        }
    }
    return found;
}

bool checkpoint_section_find(uint8_t* rdram, int32_t path, int32_t i, int32_t depth, int32_t& result) {
    for (;;) {
        if (!path_visit(rdram, path, depth)) {
            return false;
        }
        const int32_t count = gate_count(rdram);
        if (path < 0) {
            if (count < 2 || i < crossing(rdram, 1, spine_slot)) {
                result = 0;
                return true;
            }
            int32_t c = 1;
            while (c + 1 < count && crossing(rdram, c + 1, spine_slot) <= i) {
                ++c;
            }
            result = c;
            return true;
        }
        int32_t best = -1;
        for (int32_t c = 0; c < count; ++c) {
            const int32_t x = crossing(rdram, c, branch_slot(path));
            if (x >= 0 && x <= i && x > best) {
                best = x;
                result = c;
            }
        }
        if (best >= 0) {
            return true;
        }
        const int32_t from = branch_from_path(rdram, path);
        i = branch_from_index(rdram, path);
        path = from;
        ++depth;
    }
}

} // namespace gamecode::route

extern "C" void route_point_nearest_80091E54(uint8_t* rdram, GameContext* ctx) {
    const Position p = route_nearest(rdram, a_u32(ctx, reg::a3), a_s32(ctx, reg::t1), a_s32(ctx, reg::t2) != 0);
    game_word(rdram, a_u32(ctx, reg::a0)) = uint32_t(p.path);
    game_word(rdram, a_u32(ctx, reg::t0)) = uint32_t(p.index);
}

extern "C" void route_checkpoint_section_find_80091CFC(uint8_t* rdram, GameContext* ctx) {
    int32_t result = 0;
    const bool found = checkpoint_section_find(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1), a_s32(ctx, reg::a3), result);
    if (found) {
        game_word(rdram, a_u32(ctx, reg::a2)) = uint32_t(result);
    }
    set_reg(ctx, reg::v0, found ? 1 : 0);
}

extern "C" void branch_links_compute_80092060(uint8_t* rdram, GameContext*) {
    const int32_t branches = branch_count(rdram);
    for (int32_t b = 0; b < branches; ++b) {
        const uint32_t r = branch(rdram, b);
        const Position from = route_nearest(rdram, route_point_address(rdram, b, 0), b, true);
        game_byte(rdram, r + rb::from_path) = uint8_t(from.path);
        game_half(rdram, r + rb::from_index) = uint16_t(from.index);
        const Position to = route_nearest(rdram, route_point_address(rdram, b, branch_points_count(rdram, b) - 1), b, false);
        game_byte(rdram, r + rb::to_path) = uint8_t(to.path);
        game_half(rdram, r + rb::to_index) = uint16_t(to.index);
    }
    for (int32_t b = 0; b < branches; ++b) {
        int32_t gate_passed = 0;
        const bool found = checkpoint_section_find(rdram, b, 0, 0, gate_passed);
        game_byte(rdram, branch(rdram, b) + rb::checkpoint) = uint8_t(found ? gate_passed : -1);
    }
}
