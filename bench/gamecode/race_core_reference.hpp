#pragma once
// Plain host forms of the race core's collision query and tyre model, over host arrays: the same
// tables in the same packed formats (copied out of game memory once), the same arithmetic in the
// same order, without game memory, registers, frames or hooks. The benchmarks measure the
// translated routines against them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/track_collision.hpp"
#include "gamecode/testing/game_memory.hpp"

namespace race_reference {

namespace tc = gamecode::track_collision;

struct HostNode {
    int16_t next_root;
    uint8_t quadrant_bits;
    int16_t x_min, x_max, z_min, z_max;
    uint16_t quadrant[4];
};
struct HostPolygon {
    uint16_t flags, shape;
    int16_t axes[9];
    uint16_t vertex_list;
};
struct HostVertex {
    int16_t x, y, z;
    uint16_t fractions;
};

class HostCollision {
public:
    // The tables the globals point to, read out of game memory.
    static HostCollision copy_of(const gamecode::testing::GameMemory& mem) {
        HostCollision h;
        const uint32_t nodes = mem.u32(tc::collision_tree_nodes), polygons = mem.u32(tc::collision_polygons);
        const uint32_t vertices = mem.u32(tc::collision_vertices);
        const uint32_t polygon_count = (vertices - polygons) / tc::polygon::size;
        uint32_t vertex_count = 0, vertex_list_bytes = 0, cell_list_bytes = 1, node_count = 0;
        for (uint32_t n = 0; n <= node_count; ++n) {
            uint32_t a = nodes + tc::node::size * n;
            HostNode node{mem.s16(a), mem.u8(a + 3), mem.s16(a + 4), mem.s16(a + 6), mem.s16(a + 8), mem.s16(a + 10), {}};
            for (uint32_t q = 0; q < 4; ++q) {
                node.quadrant[q] = mem.u16(a + 12 + 2 * q);
                if (node.quadrant_bits & (1u << q)) {
                    node_count = std::max<uint32_t>(node_count, node.quadrant[q]);
                } else if (node.quadrant[q] != 0) {
                    uint32_t list = mem.u32(tc::collision_cell_lists) + node.quadrant[q];
                    cell_list_bytes = std::max(cell_list_bytes, node.quadrant[q] + 1 + 2u * mem.u8(list));
                }
            }
            if (node.next_root >= 0) {
                node_count = std::max<uint32_t>(node_count, uint32_t(node.next_root));
            }
            h.nodes.push_back(node);
        }
        for (uint32_t i = 0; i < polygon_count; ++i) {
            uint32_t a = polygons + tc::polygon::size * i;
            HostPolygon p{mem.u16(a), mem.u16(a + 2), {}, mem.u16(a + 22)};
            for (uint32_t k = 0; k < 9; ++k) {
                p.axes[k] = mem.s16(a + 4 + 2 * k);
            }
            vertex_list_bytes = std::max<uint32_t>(vertex_list_bytes, p.vertex_list + 2 * 16 + 2);
            h.polygons.push_back(p);
        }
        h.vertex_lists = mem.bytes(mem.u32(tc::collision_vertex_lists), vertex_list_bytes);
        h.cell_lists = mem.bytes(mem.u32(tc::collision_cell_lists), cell_list_bytes);
        for (uint32_t i = 0;; ++i) {
            uint32_t a = vertices + tc::vertex::size * i;
            if (a >= mem.u32(tc::collision_vertex_lists)) {
                break;
            }
            h.vertices.push_back({mem.s16(a), mem.s16(a + 2), mem.s16(a + 4), mem.u16(a + 6)});
            ++vertex_count;
        }
        h.bias_x = mem.f32(gamecode::collision_queries::probe_floor_bias_x);
        h.bias_z = mem.f32(gamecode::collision_queries::probe_floor_bias_z);
        return h;
    }

    // Index of the polygon under p (or -1), with the surface point and frame as the probe gives
    // them, for floors that are neither curved nor tubes.
    int32_t ground_probe(const float* p, float* surface, float* frame) const {
        uint16_t array[256];
        const int32_t n = cell_list(0, p, array, -1);
        float best = 250.0f, height = 0;
        int32_t best_polygon = -1;
        float local[3], polygon_frame[9];
        for (int32_t i = 0; i < n; ++i) {
            const HostPolygon& polygon = polygons[array[i]];
            uint32_t type = polygon.flags & 0xF;
            if (type == 5 || type == 6) continue;
            float h;
            if (!polygon_test(polygon, p, best, local, polygon_frame, h)) continue;
            if (std::fabs(h) < best) {
                best = std::fabs(h);
                height = h;
                best_polygon = array[i];
                std::memcpy(surface, local, sizeof local);
                std::memcpy(frame, polygon_frame, sizeof polygon_frame);
            }
        }
        if (best == 250.0f) return -1;
        for (int i = 0; i < 3; ++i) {
            surface[i] = p[i] - height * frame[3 + i];
        }
        return best_polygon;
    }

    // The camera collision sweep over the same tables (flat polygons): the point c moved toward w
    // in steps of at most 5, each step's end pushed out of the polygons it comes within 0.25 of
    // while moving into them; `start` -1 travels from the anchor. Both points receive the end;
    // returns whether the point was pushed.
    bool camera_sweep(int32_t start, float* w, float* c, const float* anchor, int32_t budget) const {
        if (start < 0) std::memcpy(c, anchor, 12);
        bool hit = false;
        float q[3];
        for (;;) {
            float d[3] = {w[0] - c[0], w[1] - c[1], w[2] - c[2]};
            float length = std::sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]);
            if (length > 5.0f) {
                float s = 5.0f / length;
                for (int i = 0; i < 3; ++i) q[i] = c[i] + d[i] * s;
            } else {
                std::memcpy(q, w, sizeof q);
            }
            if (length == 0.0f) break;
            uint16_t array[256];
            int32_t n = cell_list(start < 0 ? 0 : start, q, array, 0);
            for (int32_t i = 0; i < n; ++i) {
                const HostPolygon& polygon = polygons[array[i]];
                if ((polygon.flags & 0xF) == 6) continue;
                float l[3], m[9], h;
                if (!polygon_test(polygon, q, 5.0f, l, m, h, -5.0f, c)) continue;
                if (!(-5.0f < h && h < 0.25f)) continue;
                float e[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
                if ((m[3] * e[0] + m[4] * e[1]) + m[5] * e[2] < 0.0f) {
                    for (int k = 0; k < 3; ++k) q[k] += m[3 + k] * (0.25f - h);
                    hit = true;
                }
            }
            if (start < 0 && !hit && length > 5.0f) {
                std::memcpy(c, q, sizeof q);
                continue;
            }
            if (budget - 1 <= 0 || hit) break;
            std::memcpy(c, q, sizeof q);
            budget -= 1;
        }
        std::memcpy(w, q, sizeof q);
        std::memcpy(c, q, sizeof q);
        return hit;
    }

private:
    // The polygons of the cell under p, found from node `start`, in the order the game tests them
    // (the hint first, the others in reverse list order); their number (0 without a cell).
    int32_t cell_list(int32_t start, const float* p, uint16_t* array, int32_t hint) const {
        float x = p[0], z = p[2];
        if (x < 0.0f) x -= bias_x;
        if (z < 0.0f) z -= bias_z;
        int32_t cx = int16_t(int32_t(x)), cz = int16_t(int32_t(z));
        const HostNode* node = &nodes[size_t(start)];
        for (;;) {
            if (node->x_min <= cx && cx < node->x_max && node->z_min <= cz && cz < node->z_max) break;
            if (node->next_root < 0) return 0;
            node = &nodes[size_t(node->next_root)];
        }
        uint32_t q = 0;
        for (;;) {
            int32_t mid_x = (node->x_min + node->x_max) >> 1, mid_z = (node->z_min + node->z_max) >> 1;
            q = (cx >= mid_x ? 1 : 0) + (cz < mid_z ? 2 : 0);
            if ((node->quadrant_bits & (1u << q)) == 0) break;
            if (node->quadrant[q] == 0) return 0;
            node = &nodes[node->quadrant[q]];
        }
        uint32_t offset = node->quadrant[q];
        if (offset == 0) return 0;
        const uint8_t* runs = &cell_lists[offset];
        int32_t n = runs[0], front = 0, back = n - 1, placed = 0;
        for (const uint8_t* r = runs + 1; placed < n; r += 2) {
            uint32_t index = (r[0] & 0x1Fu) << 8 | r[1];
            for (uint32_t i = 0, count = (r[0] >> 5) + 1u; i < count && placed < n; ++i, ++placed) {
                array[int32_t(index + i) == hint ? front++ : back--] = uint16_t(index + i);
            }
        }
        return n;
    }

    static float coordinate(int16_t whole, uint32_t fraction) { return tc::vertex::coordinate(whole, fraction); }

    bool polygon_test(const HostPolygon& polygon, const float* p, float upper, float* l, float* m, float& height,
                      float lower = -20.0f, const float* previous = nullptr) const {
        uint32_t n = polygon.shape & 0xF;
        uint16_t indices[15] = {};
        const uint8_t* list = &vertex_lists[polygon.vertex_list];
        for (uint32_t count = 0; count < n;) {
            uint32_t index = uint32_t(list[0]) << 8 | list[1];
            list += 2;
            uint32_t run = 0;
            if (n - count >= 2 && list[0] >= 0xC0) {
                run = list[0] & 0x3Fu;
                list += 1;
            }
            for (uint32_t r = 0; r <= run && count < n; ++r) indices[count++] = uint16_t(index + r);
        }
        const HostVertex& v0 = vertices[indices[0]];
        float ox = coordinate(v0.x, v0.fractions >> 10), oy = coordinate(v0.y, v0.fractions >> 5), oz = coordinate(v0.z, v0.fractions);
        float d[3] = {p[0] - ox, p[1] - oy, p[2] - oz};
        for (int i = 0; i < 9; ++i) m[i] = float(polygon.axes[i]) / 16384.0f;
        for (int r = 0; r < 3; ++r) l[r] = (m[3 * r] * d[0] + m[3 * r + 1] * d[1]) + m[3 * r + 2] * d[2];
        if (l[1] <= lower || l[1] > upper) return false;
        float xs[15] = {}, zs[15] = {};
        for (uint32_t i = 1; i < n; ++i) {
            const HostVertex& v = vertices[indices[i]];
            xs[i] = coordinate(v.x, v.fractions >> 10);
            zs[i] = coordinate(v.z, v.fractions);
        }
        for (uint32_t a = n - 1, b = 0; b < n; a = b, ++b) {
            if ((l[2] - zs[a]) * (xs[b] - xs[a]) - (l[0] - xs[a]) * (zs[b] - zs[a]) < 0.0f) return false;
        }
        height = l[1];
        uint32_t type = polygon.flags & 0xF;
        if (previous != nullptr && (type == 5 || type == 6)) {
            float e[3] = {previous[0] - ox, previous[1] - oy, previous[2] - oz};
            float above = (m[3] * e[0] + m[4] * e[1]) + m[5] * e[2];
            return l[1] < above && above >= -0.25f;
        }
        return true;
    }

    std::vector<HostNode> nodes;
    std::vector<HostPolygon> polygons;
    std::vector<HostVertex> vertices;
    std::vector<uint8_t> vertex_lists, cell_lists;
    float bias_x = 0, bias_z = 0;
};

// The tyre model on plain host values: one wheel's constants and state, the car's step values.
struct HostWheel {
    float radius, stiffness, damping, mu, gain, curve_a, cornering, curve_b, curve_c;
    float deflection, spin, ground;
    uint8_t code;
};
struct HostTyreCar {
    float dt, coupling, steer, speed, slip_forward, slip_backward;
};

inline float host_slip_ratio(const HostTyreCar& car, const float* u) {
    float x = u[0], z = u[2];
    if (z > 0.0f) return z < 400.0f ? x / z : x * car.slip_forward;
    if (z < 0.0f) return z > -400.0f ? -x / z : x * car.slip_backward;
    return x;
}

inline void host_tyre_model(const HostTyreCar& car, HostWheel& w, const float* u, float load, float torque, float& lateral,
                            float& longitudinal) {
    const float r = w.radius, dt = car.dt;
    uint32_t code = 0;
    lateral = 0.0f;
    longitudinal = 0.0f;
    auto done = [&] { w.code = uint8_t(code); };
    const float rc = r * car.coupling;
    const float effective = (torque * rc) / (1.0f / w.gain + rc);
    const float friction = w.mu * load, rolling = u[2] / r, most = friction * r;
    auto slip = [&](bool fast) {
        float along = u[2] - w.spin * r, squared = along * along + u[0] * u[0];
        if (squared == 0.0f) return false;
        float s = std::sqrt(squared);
        longitudinal = along * -friction / s;
        lateral = u[0] * -friction / (fast ? std::sqrt(u[2] * u[2] + u[0] * u[0]) + 2.0f : s);
        return true;
    };
    if (w.spin > rolling) {
        w.ground = most;
        w.spin = w.spin + dt * ((torque - most) * w.gain);
        if (w.spin > rolling) {
            if (!slip(false)) longitudinal = friction;
            code += 20;
            return done();
        }
        code += 10;
        w.spin = rolling;
    } else if (w.spin < rolling) {
        w.ground = -most;
        if (torque >= -0.5f * most) w.spin = w.spin + dt * (w.gain * (torque + most));
        else w.spin = rolling - std::fabs(car.steer) * (rolling - w.spin);
        if (w.spin < rolling) {
            if (!slip(!(car.speed <= 20.0f))) longitudinal = -friction;
            code += 40;
            return done();
        }
        code += 30;
        w.spin = rolling;
    }
    w.ground = 0.0f;
    if (load <= 0.0f) {
        code += 3;
        w.spin = w.spin + dt * (torque * w.gain);
        return done();
    }
    float left = w.mu, a = w.curve_a, b = w.curve_b, c = w.curve_c, C = w.cornering;
    if (effective != 0.0f) {
        if (effective >= most) {
            longitudinal = friction;
            w.ground = most;
            code += 4;
            w.spin = w.spin + dt * ((torque - most) * w.gain);
            return done();
        }
        if (effective <= -most) {
            longitudinal = -friction;
            w.ground = -most;
            code += 5;
            w.spin = w.spin + dt * ((torque + most) * w.gain);
            return done();
        }
        longitudinal = effective / r;
        float q = longitudinal / load;
        left = std::sqrt(w.mu * w.mu - q * q);
        a = 3.0f * left / C;
        b = C * C / (3.0f * left);
        c = C * C * C / (27.0f * left * left);
    }
    const float sigma = host_slip_ratio(car, u), limit = left * load;
    if (sigma >= a || sigma <= -a) {
        w.deflection = w.deflection + dt * -u[0];
        lateral = w.damping * -u[0] + w.deflection * w.stiffness;
        if (sigma >= a) {
            if (lateral < -limit) {
                lateral = -limit;
                w.deflection = -limit / w.stiffness;
            }
            code += 6;
        } else {
            if (lateral > limit) {
                lateral = limit;
                w.deflection = limit / w.stiffness;
            }
            code += 8;
        }
        w.ground = longitudinal * r;
        w.spin = w.spin + dt * (w.gain * (torque - w.ground));
        return done();
    }
    const bool right = sigma >= 0.0f;
    code += right ? 7 : 9;
    const float slope = right ? (C - b * sigma) + c * sigma * sigma : (C + b * sigma) + c * sigma * sigma;
    const float relaxation = std::fabs((u[2] * w.stiffness) / (load * slope));
    if (relaxation * dt < 0.5f) {
        const float e = -relaxation * w.deflection - u[0];
        w.deflection = e * dt + w.deflection;
        lateral = w.damping * e + w.stiffness * w.deflection;
        code += 100;
    } else {
        const float curve = right ? (C * sigma - b * sigma * sigma) + c * sigma * sigma * sigma
                                  : (C * sigma + b * sigma * sigma) + c * sigma * sigma * sigma;
        lateral = load * -curve;
        w.deflection = lateral / w.stiffness;
        code += 200;
    }
    done();
}

} // namespace race_reference
