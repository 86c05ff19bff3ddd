// A view's fog and far clip from the track's base tables, blended toward the nearest fog zone
// that holds the position.
#include "gamecode/main_c/frame_services.hpp"

#include <cmath>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/views.hpp"

using namespace gamecode;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace fs = gamecode::frame_services;
namespace vr = gamecode::view_record;

namespace {

// Blended values are truncated; a negative one becomes -1.
int32_t blended(float value) {
    int32_t v = trunc_to_s32(value);
    return v < 0 ? -1 : v;
}

} // namespace

extern "C" void view_fog_update_80081074(uint8_t* rdram, GameContext* ctx) {
    const uint32_t view = vr::address(a_u32(ctx, reg::a0));
    const uint32_t position = a_u32(ctx, reg::a1);
    const int32_t c = s8_at(rdram, fs::fog_set);
    const uint32_t track = ozarur::game_byte(rdram, fs::track_number);
    uint16_t& fog_near = game_half(rdram, view + vr::fog_near);
    uint16_t& fog_far = game_half(rdram, view + vr::fog_far);
    if (c == 1 && (track == 7 || track == 9 || track == 10)) {
        fog_near = 999;
        fog_far = 996;
        return;
    }
    const int32_t s = track == 0 && c == 2 ? 1 : c;
    const int32_t row = s16_at(rdram, fs::fog_row);
    fog_far = 1000;
    fog_near = uint16_t(s16_at(rdram, fs::base_fog_near + uint32_t(10 * row + 2 * s)));
    float& far_clip = game_float(rdram, view + vr::far);
    far_clip = float(s16_at(rdram, fs::base_far_clip + uint32_t(10 * row + 2 * s)));
    float& lod = game_float(rdram, fs::lod_distance_far);
    lod = game_float(rdram, fs::base_lod_distance + uint32_t(20 * row + 4 * s));

    const uint32_t zones = game_word(rdram, fs::fog_zone_lists + 4 * track);
    if (zones == 0) {
        return;
    }
    const float x = game_float(rdram, position), z = game_float(rdram, position + 8);
    uint32_t nearest = 0;
    int32_t best = 0x7FFF;
    for (uint32_t zone = zones; s16_at(rdram, zone + 4) != 0; zone += fs::fog_zone_size) {
        float dx = float(s16_at(rdram, zone)) - x, dz = float(s16_at(rdram, zone + 2)) - z;
        int32_t d = int16_t(trunc_to_s32(std::sqrt(dx * dx + dz * dz)));
        if (d < s16_at(rdram, zone + 4) && d < best) {
            best = d;
            nearest = zone;
        }
    }
    if (nearest == 0) {
        return;
    }
    const int32_t radius = s16_at(rdram, nearest + 4);
    const int32_t zone_near = s16_at(rdram, nearest + 6), zone_far = s16_at(rdram, nearest + 8);
    const float zone_clip = float(s16_at(rdram, nearest + 10));
    const float d = float(best);
    float t;
    if (far_clip >= float(radius)) {
        t = d / float(radius);
    } else {
        float g = far_clip - zone_clip;
        if (g <= d) {
            return;
        }
        t = d / g;
    }
    int32_t near_value = blended(t * float(int16_t(fog_near) - zone_near) + float(zone_near));
    fog_near = uint16_t(near_value);
    int32_t far_value = blended(t * float(int16_t(fog_far) - zone_far) + float(zone_far));
    fog_far = uint16_t(far_value);
    if (int32_t(uint16_t(far_value)) - 4 < int32_t(fog_near)) {
        fog_near = uint16_t(far_value - 4);
    }
    far_clip = (far_clip - zone_clip) * t + zone_clip;
    lod = (lod - zone_clip) * t + zone_clip;
}
