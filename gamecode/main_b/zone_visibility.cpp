// At the start of every view: the program's per-view extras, then the zone of the track that the
// camera is in shows or hides the track's zone-controlled instance groups; on track 5 some of
// those groups turn a little every frame.
#include "gamecode/main_b/model_drawing.hpp"

#include <cmath>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_word;
namespace ir = gamecode::instance_record;
namespace zv = gamecode::zone_visibility;

namespace {

constexpr uint32_t mask_tables[12] = {0x800C'6538u, 0x800C'6A78u, 0x800C'7048u, 0x800C'7788u, 0x800C'7F38u, 0x800C'8588u,
                                      0x800C'8B28u, 0x800C'9268u, 0x800C'9508u, 0x800C'9818u, 0x800C'9BA8u, 0x800C'9F18u};

int32_t& s32_at(uint8_t* rdram, uint32_t address) { return reinterpret_cast<int32_t&>(game_word(rdram, address)); }

bool mask_has(uint8_t* rdram, uint32_t pair, uint64_t bit) {
    uint64_t mask = uint64_t(game_word(rdram, pair)) << 32 | game_word(rdram, pair + 4);
    return (mask & bit) != 0;
}

void find_zone(uint8_t* rdram, uint32_t first, uint32_t position, uint32_t result, uint32_t best, uint32_t steps, uint32_t index) {
    const uint32_t records = game_word(rdram, zv::zone_records);
    for (uint32_t r = first;;) {
        float d[3];
        for (uint32_t k = 0; k < 3; ++k) {
            d[k] = game_float(rdram, position + 4 * k) - game_float(rdram, r + zv::zone_origin + 4 * k);
        }
        auto low = [&](uint32_t k) { return game_float(rdram, r + zv::zone_box_min + 4 * k); };
        auto high = [&](uint32_t k) { return game_float(rdram, r + zv::zone_box_max + 4 * k); };
        if (low(0) <= d[0] && d[0] <= high(0) && low(1) <= d[1] && low(2) <= d[2] && d[2] <= high(2)) {
            float dist = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            if (0.75f * high(1) < d[1]) {
                dist = dist + (d[1] - low(1));
            }
            if (s32_at(rdram, result) < 0 || dist < game_float(rdram, best)) {
                s32_at(rdram, result) = s32_at(rdram, steps);
                s32_at(rdram, index) = int32_t((r - records) / zv::zone_record_size);
                game_float(rdram, best) = dist;
            }
        }
        s32_at(rdram, steps) += 1;
        int32_t next = s16_at(rdram, r + zv::zone_next);
        if (next < 0) {
            return;
        }
        r = records + zv::zone_record_size * uint32_t(next);
    }
}

} // namespace

extern "C" void matrix_rotate_y_8007BFBC(uint8_t* rdram, GameContext* ctx) {
    const float angle = freg(ctx, 12);
    const uint32_t m = a_u32(ctx, reg::a1);
    if (in_dead_band(rdram, zv::rotate_dead_band, angle)) {
        return;
    }
    GameStackFrame frame(ctx, 0x28);
    auto [s, c] = sine_cosine(rdram, ctx, angle);
    for (uint32_t row = 0; row < 3; ++row) {
        float& x = game_float(rdram, m + 12 * row);
        float& z = game_float(rdram, m + 12 * row + 8);
        const float x0 = x, z0 = z;
        x = c * x0 + s * z0;
        z = c * z0 - s * x0;
    }
}

extern "C" void empty_stub_8007C064(uint8_t*, GameContext*) {}

extern "C" void zone_find_8007C06C(uint8_t* rdram, GameContext* ctx) {
    find_zone(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3), a_u32(ctx, reg::t0),
              a_u32(ctx, reg::t1));
}

extern "C" void view_zone_update_8007C27C(uint8_t* rdram, GameContext* ctx) {
    corvane_view_note(rdram, ctx);
    vessik::car_lights::car_hook(rdram, ctx);
    vessik::snowfall::draw_hook(rdram, ctx);
    vessik::battle::draw_icons(rdram, ctx);
    draw_stunt_arrows(rdram, ctx);
    players4_view_extras(rdram, ctx);
    vessik::fancy_ufo::effects_hook(rdram, ctx);
    vessik::car_lights::flash_glow_hook(rdram, ctx);

    const uint32_t position = a_u32(ctx, reg::a1);
    const bool force = a_u32(ctx, reg::a2) != 0;
    const uint32_t records = game_word(rdram, zv::zone_records);
    if (records == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x68);
    const uint32_t zone = frame.address(0x40), best = frame.address(0x44), steps = frame.address(0x48);
    const uint32_t index = frame.address(0x4C), mask_slot = frame.address(0x5C);
    s32_at(rdram, zone) = -1;
    s32_at(rdram, steps) = 0;
    s32_at(rdram, index) = 0;
    find_zone(rdram, records, position, zone, best, steps, index);

    const uint32_t track = game_byte(rdram, zv::track_number);
    const int32_t z = s32_at(rdram, zone);
    // Tracks past the game's twelve are left to the converted-track hook; unless it sets a
    // record, they take the no-zone record rather than an unset address.
    game_word(rdram, mask_slot) = z < 0 || track >= 12 ? zv::no_zone_mask : mask_tables[track] + 16 * uint32_t(z);
    const uint32_t spin = track == 5 ? zv::turning_mask : 0;
    converted_track_zone(rdram, ctx);
    const uint32_t masks = game_word(rdram, mask_slot);

    // Each mask pair holds 64 groups; two pairs, so at most 128 groups.
    uint32_t groups = game_byte(rdram, zv::group_counts + track);
    groups = groups < 128 ? groups : 128;
    const int32_t first = s16_at(rdram, zv::first_group_instance);
    const bool paused = game_byte(rdram, zv::pause_flag) != 0;
    const bool hide_all = game_byte(rdram, zv::hide_all_groups) != 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t half = g / 64;
        const uint64_t bit = uint64_t(1) << (g % 64);
        const uint32_t instance = ir::address(first + int32_t(g));
        if (!paused && spin != 0 && mask_has(rdram, spin + 8 * half, bit)) {
            set_freg(ctx, 12, game_float(rdram, zv::turn_angle));
            set_reg(ctx, reg::a1, game_word(rdram, instance + ir::transform));
            matrix_rotate_y_8007BFBC(rdram, ctx);
        }
        const bool visible = mask_has(rdram, masks + 8 * half, bit) || force;
        uint32_t& flags = game_word(rdram, instance + ir::flags);
        flags = visible && !hide_all ? flags & ~ir::mark_all_views : flags | ir::mark_all_views;
    }
}
