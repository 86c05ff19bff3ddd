#include "gamecode/testing/path_fixtures.hpp"

#include <stdexcept>

#include "byte_layout.hpp"

namespace gamecode::testing {

namespace pf = path_file;
namespace ph = path_header;
namespace pc = path_checkpoint;
namespace rb = route_branch;

std::vector<uint8_t> encode_path_file(const PathSpec& spec) {
    if (spec.checkpoints.size() > pf::max_checkpoints ||
        (spec.branches.size() > pf::max_branches && !spec.beyond_limits) || spec.branches.size() > 255) {
        throw std::invalid_argument("path fixture: at most 10 checkpoints and 15 branches");
    }
    bytes::Writer w;
    w.u16(uint16_t(spec.start_time));
    w.u16(uint16_t(spec.loop_start_checkpoint));
    w.u16(uint16_t(spec.flag1_checkpoint));
    w.u16(uint16_t(spec.flag2_checkpoint));
    w.u16(uint16_t(spec.checkpoint_count >= 0 ? spec.checkpoint_count : int16_t(spec.checkpoints.size())));
    w.u16(uint16_t(spec.header_unused));
    for (const PathCheckpoint& c : spec.checkpoints) {
        for (float v : c.centre) w.f32(v);
        for (float v : c.direction) w.f32(v);
        w.u32(uint32_t(c.reach));
        w.u16(uint16_t(c.flags));
        w.u16(uint16_t(c.first_lap_time));
        w.u16(uint16_t(c.later_lap_time));
        for (int16_t v : c.crossings) w.u16(uint16_t(v));
        w.u16(c.unused);
        w.f32(c.spine_length);
    }
    w.pad_to(pf::route_network);

    w.u16(uint16_t(spec.spine.size()));
    w.u16(0);
    w.u32(0);
    w.u8(uint32_t(spec.branches.size()));
    w.u8(0), w.u8(0), w.u8(0);
    w.u32(0);
    uint32_t total = uint32_t(spec.spine.size());
    for (const PathBranch& b : spec.branches) {
        w.u8(b.flag);
        w.u8(uint8_t(b.from_path));
        w.u16(b.from_index);
        w.u8(uint8_t(b.to_path));
        w.u8(0);
        w.u16(b.to_index);
        w.u8(uint8_t(b.checkpoint));
        w.u8(0);
        w.u16(uint16_t(b.points.size()));
        w.u32(0);
        total += uint32_t(b.points.size());
    }
    w.u16(total);
    auto point = [&](const RoutePoint& p) {
        w.u16(uint16_t(p.x)), w.u16(uint16_t(p.y)), w.u16(uint16_t(p.z));
    };
    for (const RoutePoint& p : spec.spine) point(p);
    for (const PathBranch& b : spec.branches) {
        for (const RoutePoint& p : b.points) point(p);
    }
    for (const auto& lane : spec.lanes) {
        w.u16(uint16_t(lane.size()));
        w.u16(0);
        w.u32(0);
        for (const LanePoint& p : lane) {
            w.u16(uint16_t(p.x)), w.u16(uint16_t(p.y)), w.u16(uint16_t(p.z));
            w.u8(p.speed);
            w.u8(0);
        }
    }
    return w.out;
}

uint32_t write_path_file(GameMemory& mem, const PathSpec& spec) {
    std::vector<uint8_t> file = encode_path_file(spec);
    uint32_t address = mem.new_bytes(file);
    mem.put_u32(pf::path_file_address, address);
    return address;
}

uint32_t write_route_tables(GameMemory& mem, const PathSpec& spec) {
    const uint32_t file = write_path_file(mem, spec);
    mem.put_bytes(ph::address, mem.bytes(file, ph::size));
    mem.put_bytes(route_network::address, mem.bytes(file + pf::route_network, route_network::size));
    const uint32_t branches = file + pf::route_branches;
    uint32_t at = branches + rb::size * uint32_t(spec.branches.size()) + 2;  // past the point total
    mem.put_u32(route_network::address + route_network::spine_points, at);
    mem.put_u32(route_network::address + route_network::branches, spec.branches.empty() ? 0 : branches);
    at += pf::route_point_size * uint32_t(spec.spine.size());
    for (std::size_t b = 0; b < spec.branches.size(); ++b) {
        mem.put_u32(branches + rb::size * uint32_t(b) + rb::points, at);
        at += pf::route_point_size * uint32_t(spec.branches[b].points.size());
    }
    for (uint32_t k = 0; k < pf::lane_count; ++k) {
        mem.put_u16(drone_lane::lane(k) + drone_lane::point_count, uint16_t(spec.lanes[k].size()));
        mem.put_u32(drone_lane::lane(k) + drone_lane::points, at + pf::lane_header_size);
        at += pf::lane_header_size + pf::lane_point_size * uint32_t(spec.lanes[k].size());
    }
    return file;
}

void write_route_constants(GameMemory& mem, float lane_speed_factor) {
    for (uint32_t start : {route_globals::spine_search_start, route_globals::lane_search_start,
                           route_globals::mapping_search_start, route_globals::respawn_lane_search_start,
                           route_globals::route_search_start, route_globals::lane_crossing_start,
                           route_globals::spine_crossing_start}) {
        mem.put_f32(start, 1e30f);
    }
    mem.put_f32(route_globals::lane_speed_factor, lane_speed_factor);
}

PathSpec read_path_file(const GameMemory& mem, uint32_t address) {
    using bytes::read_f32;
    using bytes::read_u16;
    using bytes::read_u32;
    auto s16 = [&](uint32_t a) { return int16_t(read_u16(mem, a)); };
    PathSpec spec;
    spec.start_time = s16(address + ph::start_time);
    spec.loop_start_checkpoint = s16(address + ph::loop_start_checkpoint);
    spec.flag1_checkpoint = s16(address + ph::flag1_checkpoint);
    spec.flag2_checkpoint = s16(address + ph::flag2_checkpoint);
    spec.header_unused = s16(address + ph::unused);
    int16_t checkpoints = s16(address + ph::checkpoint_count);
    for (int16_t i = 0; i < checkpoints && i < int16_t(pf::max_checkpoints); ++i) {
        uint32_t c = address + ph::checkpoints + pc::size * uint32_t(i);
        PathCheckpoint cp;
        for (uint32_t k = 0; k < 3; ++k) {
            cp.centre[k] = read_f32(mem, c + pc::centre + 4 * k);
            cp.direction[k] = read_f32(mem, c + pc::direction + 4 * k);
        }
        cp.reach = int32_t(read_u32(mem, c + pc::reach));
        cp.flags = s16(c + pc::flags);
        cp.first_lap_time = s16(c + pc::first_lap_time);
        cp.later_lap_time = s16(c + pc::later_lap_time);
        for (uint32_t k = 0; k < pc::crossing_count; ++k) {
            cp.crossings[k] = s16(c + pc::crossings + 2 * k);
        }
        cp.unused = uint16_t(read_u16(mem, c + pc::unused));
        cp.spine_length = read_f32(mem, c + pc::spine_length);
        spec.checkpoints.push_back(cp);
    }

    uint32_t network = address + pf::route_network;
    uint32_t spine_count = read_u16(mem, network + route_network::spine_count);
    uint32_t branch_count = mem.u8(network + route_network::branch_count);
    uint32_t at = address + pf::route_branches + rb::size * branch_count + 2;
    auto point = [&] {
        RoutePoint p{s16(at), s16(at + 2), s16(at + 4)};
        at += pf::route_point_size;
        return p;
    };
    for (uint32_t i = 0; i < spine_count; ++i) {
        spec.spine.push_back(point());
    }
    for (uint32_t b = 0; b < branch_count; ++b) {
        uint32_t r = address + pf::route_branches + rb::size * b;
        PathBranch branch{mem.u8(r + rb::flag),        int8_t(mem.u8(r + rb::from_path)),
                          uint16_t(read_u16(mem, r + rb::from_index)), int8_t(mem.u8(r + rb::to_path)),
                          uint16_t(read_u16(mem, r + rb::to_index)),   int8_t(mem.u8(r + rb::checkpoint)),
                          {}};
        uint32_t points = read_u16(mem, r + rb::point_count);
        for (uint32_t i = 0; i < points; ++i) {
            branch.points.push_back(point());
        }
        spec.branches.push_back(branch);
    }
    for (auto& lane : spec.lanes) {
        uint32_t count = read_u16(mem, at + drone_lane::point_count);
        at += pf::lane_header_size;
        for (uint32_t i = 0; i < count; ++i) {
            lane.push_back({s16(at), s16(at + 2), s16(at + 4), mem.u8(at + lane_point::speed)});
            at += pf::lane_point_size;
        }
    }
    return spec;
}

} // namespace gamecode::testing
