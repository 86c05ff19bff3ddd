#pragma once
// Pieces the race camera modes share: vector arithmetic in single precision, the engine layer's
// vector routines reached through the lookup, and the per-view state addresses.
#include <cmath>

#include "gamecode/main_c/race_cameras.hpp"
#include "main_b/race_calls.hpp"

namespace gamecode::race_cameras {

using main_b::f32;
using main_b::float_bits;
using main_b::freg;
using main_b::set_freg;
using main_b::load_vec3;
using main_b::store_vec3;
using main_b::Vec3;

namespace routine {
inline constexpr uint32_t sine = 0x8000'76F0u;                 // f12 -> f0
inline constexpr uint32_t cosine = 0x8000'78B0u;               // f12 -> f0
inline constexpr uint32_t viewport_setup = 0x8005'4BB0u;       // a0 views -> v0
inline constexpr uint32_t vector_normalize = 0x8005'91F8u;     // a0 v, a1 out
inline constexpr uint32_t matrix_look_along = 0x8005'9274u;    // a0 look vector, a1 matrix
inline constexpr uint32_t instance_transform_set = 0x8005'A2D8u;  // a0 instance, a1 position, a2 matrix
inline constexpr uint32_t vector_transform = 0x8006'929Cu;     // a0 v, a1 out, a2 m: v m
inline constexpr uint32_t track_segment_lookup = 0x8006'DB00u; // a0 point, a1 lane -> v0 next
inline constexpr uint32_t vector_blend = 0x8007'5294u;         // a0 from, a1 to, a2 n, a3 x0; stack x1, x, out
} // namespace routine

inline Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 negate(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline float length(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The unit vector of `a`, or `fallback` when `a` is shorter than the threshold.
inline Vec3 normalized_or(Vec3 a, double threshold, Vec3 fallback) {
    const float l = length(a);
    if (double(l) < threshold) {
        return fallback;
    }
    return {a.x / l, a.y / l, a.z / l};
}

inline uint32_t view_of(uint8_t* rdram, uint32_t record) { return uint32_t(int32_t(s8_at(rdram, record + view))); }
inline uint32_t camera_record(uint32_t v) { return record_address(v); }

// v m through the engine layer (the game's row-vector product), in and out in game memory.
inline void vector_transform(uint8_t* rdram, GameContext* ctx, uint32_t v, uint32_t out, uint32_t m) {
    call_args(rdram, ctx, routine::vector_transform, v, out, m);
}
inline void look_along(uint8_t* rdram, GameContext* ctx, uint32_t look, uint32_t matrix) {
    call_args(rdram, ctx, routine::matrix_look_along, look, matrix);
}

} // namespace gamecode::race_cameras
