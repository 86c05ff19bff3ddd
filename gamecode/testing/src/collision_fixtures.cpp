#include "gamecode/testing/collision_fixtures.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "byte_layout.hpp"

namespace gamecode::testing {

namespace tc = track_collision;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::invalid_argument(std::string("collision fixture: ") + what);
    }
}

int16_t axis_component(float value) {
    long fixed = std::lround(double(value) * tc::polygon::axis_one);
    require(fixed >= INT16_MIN && fixed <= INT16_MAX, "a frame component beyond 14-bit fixed point");
    return int16_t(fixed);
}

void append_cell_list(bytes::Writer& w, const std::vector<uint16_t>& polygons, bool plain) {
    require(polygons.size() <= 255, "more than 255 polygons in one cell");
    w.u8(uint32_t(polygons.size()));
    if (plain) {
        for (uint16_t p : polygons) {
            w.u16(p);
        }
        return;
    }
    for (std::size_t i = 0; i < polygons.size();) {
        uint32_t first = polygons[i];
        require(first <= tc::cell_run::max_polygon, "a polygon index above 8191 in a run list");
        uint32_t length = 1;
        while (length < tc::cell_run::max_length && i + length < polygons.size() && polygons[i + length] == first + length) {
            ++length;
        }
        w.u16((length - 1) << tc::cell_run::length_shift | first);
        i += length;
    }
}

void append_vertex_list(bytes::Writer& w, const CollisionPolygon& p) {
    const auto& v = p.vertices;
    require(v.size() <= tc::polygon::vertex_count_mask, "more than 15 vertices in a polygon");
    for (std::size_t i = 0; i < v.size();) {
        require(v[i] <= tc::vertex_run::max_vertex, "a vertex index above 0xBFFF");
        uint32_t following = 0;
        while (following < tc::vertex_run::count_mask && i + following + 1 < v.size() &&
               v[i + following + 1] == v[i] + following + 1) {
            ++following;
        }
        w.u16(v[i]);
        if (following > 0) {
            w.u8(tc::vertex_run::marker | following);
        }
        i += following + 1;
    }
    w.u16(p.section);
}

uint8_t extension_flags(const CollisionSpec& spec) {
    uint8_t flags = (spec.extended_track ? tc::extension::extended_track : 0) |
                    (spec.plain_lists ? tc::extension::plain_lists : 0);
    switch (spec.offsets) {
    case ExtendedOffsets::none:
        break;
    case ExtendedOffsets::plus_64k:
        flags |= tc::extension::extended_track;
        break;
    case ExtendedOffsets::end_table:
        flags |= tc::extension::extended_track | tc::extension::table_offsets;
        break;
    case ExtendedOffsets::header_table:
        require(!spec.extended_track, "the header table form is for tracks without bit 7");
        flags |= tc::extension::table_offsets;
        break;
    }
    return flags;
}

void put_floats(GameMemory& mem, uint32_t address, const float* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        mem.put_f32(address + 4 * i, values[i]);
    }
}

} // namespace

PackedCoordinate pack_coordinate(float value) {
    long q = std::lround(double(value) * 32.0);
    long whole = q >> 5;  // arithmetic: -2.5 is whole -3 and fraction 16
    require(whole >= INT16_MIN && whole <= INT16_MAX, "a coordinate beyond 16 bits");
    return {int16_t(whole), uint16_t(q & 31)};
}

CollisionTables write_collision(GameMemory& mem, const CollisionSpec& spec) {
    CollisionTables t{};
    t.extension_flags = extension_flags(spec);

    // Vertex lists first: the header table form puts its entries right behind them.
    bytes::Writer vertex_lists;
    for (const CollisionPolygon& p : spec.polygons) {
        require(vertex_lists.size() <= 0xFFFF, "vertex lists beyond 64 KiB");
        t.vertex_list_offsets.push_back(vertex_lists.size());
        append_vertex_list(vertex_lists, p);
    }
    const uint32_t vertex_lists_size = vertex_lists.size();

    // Cell lists: offset 0 means "no polygons", so the first list starts at 1. Extended quadrants
    // get their lists behind the plain ones, then their offsets in the form the spec chose.
    bytes::Writer cells;
    cells.u8(0);
    std::vector<std::array<uint32_t, 4>> values(spec.nodes.size(), std::array<uint32_t, 4>{});
    t.cell_list_offsets.assign(spec.nodes.size(), std::array<uint32_t, 4>{});
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && spec.offsets == ExtendedOffsets::plus_64k) {
            require(cells.size() <= 0x10000, "plain cell lists beyond 64 KiB");
            cells.pad_to(0x10000);
        }
        for (std::size_t n = 0; n < spec.nodes.size(); ++n) {
            for (uint32_t q = 0; q < 4; ++q) {
                const CollisionQuadrant& quadrant = spec.nodes[n].quadrants[q];
                require(!(quadrant.extended && quadrant.child >= 0), "a child quadrant has no list");
                require(!quadrant.extended || spec.offsets != ExtendedOffsets::none, "an extended quadrant needs an offset form");
                if (quadrant.child >= 0 || quadrant.polygons.empty() || quadrant.extended != (pass == 1)) {
                    continue;
                }
                t.cell_list_offsets[n][q] = cells.size();
                append_cell_list(cells, quadrant.polygons, spec.plain_lists);
            }
        }
    }
    std::vector<uint32_t> table;  // list offsets of the table forms, by index v
    for (std::size_t n = 0; n < spec.nodes.size(); ++n) {
        for (uint32_t q = 0; q < 4; ++q) {
            const CollisionQuadrant& quadrant = spec.nodes[n].quadrants[q];
            uint32_t offset = t.cell_list_offsets[n][q];
            if (quadrant.child >= 0) {
                values[n][q] = uint32_t(quadrant.child);
            } else if (!quadrant.extended || offset == 0) {
                require(offset <= 0xFFFF, "a cell list beyond 64 KiB without an extended offset");
                values[n][q] = offset;
            } else if (spec.offsets == ExtendedOffsets::plus_64k) {
                require(offset - 0x10000 <= 0xFFFF, "an extended cell list beyond 128 KiB");
                values[n][q] = offset - 0x10000;
            } else {
                values[n][q] = uint32_t(table.size());
                table.push_back(offset);
            }
        }
    }
    uint32_t header_end_offset = 0;
    if (spec.offsets == ExtendedOffsets::end_table) {
        for (std::size_t v = table.size(); v-- > 0;) {
            cells.u32(table[v]);
        }
        header_end_offset = cells.size();
        require(header_end_offset < (0x20u << 16), "cell lists beyond 2 MiB");
        t.extension_flags |= uint8_t(header_end_offset >> 16);
    } else if (spec.offsets == ExtendedOffsets::header_table) {
        vertex_lists.pad_to((vertex_lists_size + 3) & ~3u);
        for (uint32_t offset : table) {
            vertex_lists.u32(offset);
        }
    }

    // The tables, each in its own block; the vertices follow the polygons directly.
    const uint32_t polygon_bytes = tc::polygon::size * uint32_t(spec.polygons.size());
    t.nodes = mem.alloc(tc::node::size * uint32_t(std::max<std::size_t>(spec.nodes.size(), 1)));
    t.polygons = mem.alloc(polygon_bytes + tc::vertex::size * uint32_t(spec.vertices.size()) + 8);
    t.vertices = t.polygons + polygon_bytes;
    t.vertex_lists = mem.alloc(vertex_lists.size() + 4);
    t.cell_lists = mem.alloc(cells.size());
    t.sections = mem.alloc(tc::section::size * uint32_t(std::max<std::size_t>(spec.sections.size(), 1)));
    t.header = mem.alloc(tc::section_header::size, 4);
    mem.put_bytes(t.vertex_lists, vertex_lists.out);
    mem.put_bytes(t.cell_lists, cells.out);

    for (std::size_t n = 0; n < spec.nodes.size(); ++n) {
        const CollisionNode& node = spec.nodes[n];
        uint8_t bits = 0;
        for (uint32_t q = 0; q < 4; ++q) {
            bits |= uint8_t((node.quadrants[q].child >= 0 ? 1u : 0u) << q);
            bits |= uint8_t((node.quadrants[q].extended ? 0x10u : 0u) << q);
        }
        auto r = mem.record(t.nodes + tc::node::size * uint32_t(n));
        r.u16(tc::node::next_root, uint16_t(node.next_root))
            .u8(tc::node::extension_flags, n == 0 ? t.extension_flags : 0)
            .u8(tc::node::quadrant_bits, bits)
            .u16(tc::node::x_min, uint16_t(node.x_min))
            .u16(tc::node::x_max, uint16_t(node.x_max))
            .u16(tc::node::z_min, uint16_t(node.z_min))
            .u16(tc::node::z_max, uint16_t(node.z_max));
        for (uint32_t q = 0; q < 4; ++q) {
            r.u16(tc::node::quadrant + 2 * q, uint16_t(values[n][q]));
        }
    }

    for (std::size_t i = 0; i < spec.polygons.size(); ++i) {
        const CollisionPolygon& p = spec.polygons[i];
        uint32_t address = t.polygons + tc::polygon::size * uint32_t(i);
        mem.put_u16(address + tc::polygon::flags, p.flags);
        mem.put_u16(address + tc::polygon::shape,
                    uint16_t((p.shape & ~tc::polygon::vertex_count_mask) | uint16_t(p.vertices.size())));
        for (uint32_t k = 0; k < 9; ++k) {
            mem.put_u16(address + tc::polygon::axis_x + 2 * k, uint16_t(axis_component(p.frame[k])));
        }
        mem.put_u16(address + tc::polygon::vertex_list, uint16_t(t.vertex_list_offsets[i]));
    }

    for (std::size_t i = 0; i < spec.vertices.size(); ++i) {
        uint32_t address = t.vertices + tc::vertex::size * uint32_t(i);
        PackedCoordinate x = pack_coordinate(spec.vertices[i][0]);
        PackedCoordinate y = pack_coordinate(spec.vertices[i][1]);
        PackedCoordinate z = pack_coordinate(spec.vertices[i][2]);
        mem.record(address)
            .u16(tc::vertex::x, uint16_t(x.whole))
            .u16(tc::vertex::y, uint16_t(y.whole))
            .u16(tc::vertex::z, uint16_t(z.whole))
            .u16(tc::vertex::fractions, uint16_t(x.fraction << tc::vertex::x_fraction_shift |
                                                 y.fraction << tc::vertex::y_fraction_shift | z.fraction));
    }

    for (std::size_t i = 0; i < spec.sections.size(); ++i) {
        const TrackSection& s = spec.sections[i];
        namespace ts = tc::section;
        uint32_t a = t.sections + ts::size * uint32_t(i);
        put_floats(mem, a + ts::origin, s.origin.data(), 3);
        put_floats(mem, a + ts::frame, s.frame.data(), 9);
        put_floats(mem, a + ts::lateral, s.lateral.data(), 3);
        put_floats(mem, a + ts::forward_left, s.forward_left.data(), 3);
        put_floats(mem, a + ts::forward_right, s.forward_right.data(), 3);
        const float scalars[] = {s.width,          s.length,          s.start_skew,      s.end_skew,
                                 s.left_edge_base, s.left_edge_slope, s.right_edge_base, s.right_edge_slope,
                                 s.bow_left,       s.bow_right};
        put_floats(mem, a + ts::width, scalars, 10);
    }
    mem.record(t.header)
        .u16(tc::section_header::count, uint16_t(spec.sections.size()))
        .u16(tc::section_header::cell_lists_end, uint16_t(header_end_offset & 0xFFFF))
        .u16(tc::section_header::vertex_lists_size, uint16_t(vertex_lists_size));

    mem.put_u32(tc::collision_tree_nodes, t.nodes);
    mem.put_u32(tc::collision_polygons, t.polygons);
    mem.put_u32(tc::collision_vertices, t.vertices);
    mem.put_u32(tc::collision_vertex_lists, t.vertex_lists);
    mem.put_u32(tc::collision_cell_lists, t.cell_lists);
    mem.put_u32(tc::track_sections, t.sections);
    mem.put_u32(tc::track_section_header, t.header);
    return t;
}

std::vector<uint16_t> read_cell_list(const GameMemory& mem, uint32_t address, bool plain_lists) {
    uint32_t n = mem.u8(address);
    std::vector<uint16_t> out;
    uint32_t at = address + 1;
    while (out.size() < n) {
        uint32_t entry = bytes::read_u16(mem, at);
        at += 2;
        if (plain_lists) {
            out.push_back(uint16_t(entry));
            continue;
        }
        uint32_t first = entry & tc::cell_run::index_mask;
        for (uint32_t k = 0; k <= entry >> tc::cell_run::length_shift; ++k) {
            out.push_back(uint16_t(first + k));
        }
    }
    return out;
}

uint32_t cell_list_address(const GameMemory& mem, uint32_t node, uint32_t quadrant) {
    uint8_t bits = mem.u8(node + tc::node::quadrant_bits);
    if (bits & (1u << quadrant)) {
        return 0;
    }
    uint32_t v = mem.u16(node + tc::node::quadrant + 2 * quadrant);
    uint32_t offset = v;
    if (bits & (0x10u << quadrant)) {
        uint8_t flags = mem.u8(mem.u32(tc::collision_tree_nodes) + tc::node::extension_flags);
        uint32_t header = mem.u32(tc::track_section_header);
        uint32_t lists = mem.u32(tc::collision_cell_lists);
        const uint8_t form = flags & (tc::extension::extended_track | tc::extension::table_offsets);
        if (form == (tc::extension::extended_track | tc::extension::table_offsets)) {
            uint32_t end = lists + (uint32_t(flags & tc::extension::offset_high_mask) << 16) +
                           bytes::read_u16(mem, header + tc::section_header::cell_lists_end);
            offset = bytes::read_u32(mem, end - 4 * v - 4);
        } else if (form == tc::extension::extended_track) {
            offset = v + 0x10000;
        } else if (form == tc::extension::table_offsets) {
            uint32_t vertex_lists_end =
                mem.u32(tc::collision_vertex_lists) + bytes::read_u16(mem, header + tc::section_header::vertex_lists_size);
            offset = bytes::read_u32(mem, header + 4 * v + ((vertex_lists_end - header + 3) & ~3u));
        }
    }
    return offset == 0 ? 0 : mem.u32(tc::collision_cell_lists) + offset;
}

VertexList read_vertex_list(const GameMemory& mem, uint32_t address, uint32_t count) {
    VertexList list;
    uint32_t at = address;
    while (list.indices.size() < count) {
        uint32_t index = bytes::read_u16(mem, at);
        at += 2;
        uint32_t following = 0;
        if (count - list.indices.size() >= 2 && mem.u8(at) >= tc::vertex_run::marker) {
            following = mem.u8(at) & tc::vertex_run::count_mask;
            ++at;
        }
        for (uint32_t k = 0; k <= following; ++k) {
            list.indices.push_back(uint16_t(index + k));
        }
    }
    list.section = uint16_t(bytes::read_u16(mem, at));
    return list;
}

Vector3 read_vertex(const GameMemory& mem, uint32_t address) {
    uint32_t fractions = mem.u16(address + tc::vertex::fractions);
    return {tc::vertex::coordinate(mem.s16(address + tc::vertex::x), fractions >> tc::vertex::x_fraction_shift),
            tc::vertex::coordinate(mem.s16(address + tc::vertex::y), fractions >> tc::vertex::y_fraction_shift),
            tc::vertex::coordinate(mem.s16(address + tc::vertex::z), fractions)};
}

Matrix3 read_polygon_frame(const GameMemory& mem, uint32_t polygon) {
    Matrix3 frame{};
    for (uint32_t k = 0; k < 9; ++k) {
        frame[k] = float(mem.s16(polygon + tc::polygon::axis_x + 2 * k)) / tc::polygon::axis_one;
    }
    return frame;
}

} // namespace gamecode::testing
