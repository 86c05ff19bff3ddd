// The path file laid out for the race: the path header with its gate numbers and default times,
// the route records pointed into the loaded file, the bounds of the route, and the steps back
// around a circuit.
//
// The game trusts the file. Added tracks bring converted files, so the loader checks the limits
// the route code relies on (1 to 10 gates, at most 15 branches, at least 2 points on every path
// and lane, lane 0's speeds above 0, branch links inside their paths, branch chains that reach
// the spine) and stops the game with a message naming the broken limit: the race would otherwise
// read or write past the route records, divide by zero or walk a branch chain for ever.
#include <algorithm>
#include <cstdio>
#include <string>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "main_c/route_access.hpp"
#include "ozarur/error.hpp"
#include "ozarur/platform/process.hpp"

using namespace gamecode;
using namespace gamecode::route;
namespace pf = gamecode::path_file;

namespace {

constexpr int16_t default_start_time = 90, default_gate_time = 45;

[[noreturn]] void refuse(const char* format, int a, int b = 0, int c = 0) {
    char detail[160];
    std::snprintf(detail, sizeof detail, format, a, b, c);
    ozarur::show_error_message(std::string("The track's path file cannot be raced: ") + detail);
    ozarur::platform::quick_exit(1);
}

uint16_t file_u16(uint8_t* rdram, uint32_t address) {
    return uint16_t(game_byte(rdram, address) << 8 | game_byte(rdram, address + 1));
}

// The limits of the file's layout, checked before anything is written.
void check_layout(uint8_t* rdram, uint32_t file) {
    const int gates = int16_t(file_u16(rdram, file + ph::checkpoint_count));
    if (gates < 1 || gates > int(pf::max_checkpoints)) {
        refuse("it has %d gates; a track has 1 to 10.", gates);
    }
    const uint32_t network = file + pf::route_network;
    const int branches = game_byte(rdram, network + rn::branch_count);
    if (branches > int(pf::max_branches)) {
        refuse("it has %d branches; a track has at most 15.", branches);
    }
    const int spine = file_u16(rdram, network + rn::spine_count);
    if (spine < 2) {
        refuse("its spine has %d points; every path needs at least 2.", spine);
    }
    uint32_t p = file + pf::route_branches + rb::size * uint32_t(branches) + 2 + pf::route_point_size * uint32_t(spine);
    for (int b = 0; b < branches; ++b) {
        const int count = file_u16(rdram, file + pf::route_branches + rb::size * uint32_t(b) + rb::point_count);
        if (count < 2) {
            refuse("branch %d has %d points; every path needs at least 2.", b, count);
        }
        p += pf::route_point_size * uint32_t(count);
    }
    for (int k = 0; k < int(pf::lane_count); ++k) {
        const int count = file_u16(rdram, p + drone_lane::point_count);
        if (count < 2) {
            refuse("lane %d has %d points; each of the 4 lanes needs at least 2.", k, count);
        }
        p += pf::lane_header_size;
        for (int i = 0; k == 0 && i < count; ++i) {
            if (game_byte(rdram, p + pf::lane_point_size * uint32_t(i) + lane_point::speed) == 0) {
                refuse("point %d of lane 0 has speed 0; the race times divide by lane 0's speeds.", i);
            }
        }
        p += pf::lane_point_size * uint32_t(count);
    }
}

// The links computed from the geometry: inside their paths, and every branch's chains of from
// and to links reach the spine.
void check_links(uint8_t* rdram) {
    const int32_t branches = branch_count(rdram);
    auto inside = [&](int32_t path, int32_t index) {
        return path >= -1 && path < branches && index < path_count(rdram, path);
    };
    for (int32_t b = 0; b < branches; ++b) {
        if (!inside(branch_from_path(rdram, b), branch_from_index(rdram, b))) {
            refuse("branch %d leaves path %d at point %d, outside that path.", b, branch_from_path(rdram, b),
                   branch_from_index(rdram, b));
        }
        if (!inside(branch_to_path(rdram, b), branch_to_index(rdram, b))) {
            refuse("branch %d joins path %d at point %d, outside that path.", b, branch_to_path(rdram, b),
                   branch_to_index(rdram, b));
        }
    }
    for (int32_t b = 0; b < branches; ++b) {
        for (bool forward : {false, true}) {
            int32_t path = b;
            for (int32_t steps = 0; path >= 0; ++steps) {
                if (steps > branches) {
                    refuse(forward ? "the branches joined from branch %d never reach the spine."
                                   : "the branches left from branch %d never reach the spine.",
                           b);
                }
                path = forward ? branch_to_path(rdram, path) : branch_from_path(rdram, path);
            }
        }
    }
}

void call_routine(uint8_t* rdram, GameContext* ctx, GameFunction* routine, uint32_t a0) {
    set_args(ctx, a0);
    routine(rdram, ctx);
}

} // namespace

extern "C" void path_header_init_80093300(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    call_args(rdram, ctx, routine_address::memory_copy, ph::address, game_word(rdram, pf::path_file_address), ph::size);
    for (uint32_t field : {ph::flag2_checkpoint, ph::loop_start_checkpoint, ph::flag1_checkpoint}) {
        game_half(rdram, ph::address + field) = 0xFFFF;
    }
    game_half(rdram, ph::address + ph::start_time) = default_start_time;
    // The header has ten gate slots; a larger count (refused by the route loader) writes no further.
    const int32_t count = std::min(gate_count(rdram), int32_t(pf::max_checkpoints));
    for (int32_t c = 0; c < count; ++c) {
        const int32_t flags = s16_at(rdram, gate(c) + pc::flags);
        auto first = [&](uint32_t field, int32_t flag) {
            if (header_s16(rdram, field) < 0 && (flags & flag) != 0) {
                game_half(rdram, ph::address + field) = uint16_t(c);
            }
        };
        first(ph::flag1_checkpoint, pc::flag_lap);
        first(ph::loop_start_checkpoint, pc::flag_loop_start);
        first(ph::flag2_checkpoint, pc::flag_second);
        for (uint32_t slot = 0; slot < pc::crossing_count; ++slot) {
            set_crossing(rdram, c, slot, 0);
        }
        game_half(rdram, gate(c) + pc::later_lap_time) = default_gate_time;
        game_half(rdram, gate(c) + pc::first_lap_time) = default_gate_time;
    }
    for (uint32_t field : {ph::flag1_checkpoint, ph::loop_start_checkpoint, ph::flag2_checkpoint}) {
        if (header_s16(rdram, field) < 0) {
            game_half(rdram, ph::address + field) = 0;
        }
    }
}

extern "C" void route_network_load_80093048(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    const uint32_t file = game_word(rdram, pf::path_file_address);
    check_layout(rdram, file);

    uint32_t p = file + pf::route_network;
    call_args(rdram, ctx, routine_address::memory_copy, rn::address, p, rn::size);
    game_word(rdram, rg::route_branch_table) = p + rn::size;
    p += rn::size + rb::size * uint32_t(branch_count(rdram));
    game_half(rdram, rg::route_point_total) = file_u16(rdram, p);
    game_word(rdram, rg::route_points_start) = p + 2;
    p += 2 + route_point::size * uint32_t(spine_count(rdram));
    game_word(rdram, rn::address + rn::spine_points) = game_word(rdram, rg::route_points_start);
    if (branch_count(rdram) == 0) {
        game_word(rdram, rg::route_branch_table) = 0;
    }
    game_word(rdram, rn::address + rn::branches) = game_word(rdram, rg::route_branch_table);
    for (int32_t b = 0; b < branch_count(rdram); ++b) {
        game_word(rdram, branch(rdram, b) + rb::points) = p;
        p += route_point::size * uint32_t(branch_points_count(rdram, b));
    }
    for (uint32_t k = 0; k < pf::lane_count; ++k) {
        call_args(rdram, ctx, routine_address::memory_copy, drone_lane::lane(k), p, drone_lane::size);
        game_half(rdram, rg::lane_counts + 2 * k) = uint16_t(lane_count(rdram, int32_t(k)));
        p += drone_lane::size;
        game_word(rdram, rg::lane_points + 4 * k) = p;
        game_word(rdram, drone_lane::lane(k) + drone_lane::points) = p;
        p += lane_point::size * uint32_t(lane_count(rdram, int32_t(k)));
    }

    call_routine(rdram, ctx, checkpoint_crossings_compute_80092D6C, uint32_t(-1));
    branch_links_compute_80092060(rdram, ctx);
    check_links(rdram);
    route_bounds_compute_80091C38(rdram, ctx);
    vessik::route_network_loaded(rdram, ctx);
    race_time_model_compute_800924E4(rdram, ctx);
    vessik::race_time_model(rdram, ctx);
}

extern "C" void route_bounds_compute_80091C38(uint8_t* rdram, GameContext*) {
    for (uint32_t axis = 0; axis < 3; ++axis) {
        game_half(rdram, rg::route_bounds_min + 2 * axis) = 32767;
        game_half(rdram, rg::route_bounds_max + 2 * axis) = uint16_t(-32767);
    }
    const uint32_t first = game_word(rdram, rg::route_points_start);
    const uint32_t total = game_half(rdram, rg::route_point_total);
    for (uint32_t i = 0; i < total; ++i) {
        for (uint32_t axis = 0; axis < 3; ++axis) {
            const int32_t v = s16_at(rdram, first + route_point::size * i + 2 * axis);
            const uint32_t low = rg::route_bounds_min + 2 * axis, high = rg::route_bounds_max + 2 * axis;
            if (v < s16_at(rdram, low)) {
                game_half(rdram, low) = uint16_t(v);
            }
            if (v > s16_at(rdram, high)) {
                game_half(rdram, high) = uint16_t(v);
            }
        }
    }
}

extern "C" void spine_index_previous_800921DC(uint8_t* rdram, GameContext* ctx) {
    const int32_t i = int16_t(a_u32(ctx, reg::a0));
    const bool wraps = i == 0 || i == crossing(rdram, loop_start(rdram), spine_slot);
    set_reg(ctx, reg::v0, uint32_t(int16_t(wraps ? spine_count(rdram) - 1 : i - 1)));
}

extern "C" void checkpoint_previous_800932CC(uint8_t* rdram, GameContext* ctx) {
    const int32_t g = a_s32(ctx, reg::a0);
    set_reg(ctx, reg::v0, uint32_t(g == 0 || g == loop_start(rdram) ? gate_count(rdram) - 1 : g - 1));
}
