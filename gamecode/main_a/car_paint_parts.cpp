// A car's paint parts, one step per frame: the textures and colours of the paint parts by the
// close-view state, which parts show in which view, their models by the damage levels, and the
// two scroll pairs that parts of the car read through their tile rectangles.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/car_visuals.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace cv = gamecode::car_visuals;
namespace pl = gamecode::player_record;
namespace cmr = gamecode::car_model_record;
namespace ir = gamecode::instance_record;

namespace {

constexpr uint32_t second_set = 0x3C;   // + 4 k, k = 0..4
constexpr uint32_t third_set = 0x50;

struct Parts {
    uint8_t* rdram;
    uint32_t record;
    int32_t at(uint32_t offset) const { return s16_at(rdram, record + offset + 2); }
    uint32_t field(uint32_t offset, uint32_t field) const { return ir::address(at(offset)) + field; }
};

float k(uint8_t* rdram, uint32_t i) { return game_float(rdram, cv::paint_constants + 4 * i); }   // K53C + 4 i
int16_t table_model(uint8_t* rdram, uint32_t index) { return s16_at(rdram, cv::car_part_model_table + 2 * index); }

// The heading (vector_to_angles) of the three floats at `vector`.
float heading_of(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t vector) {
    const uint32_t out = frame.address(0x1C);
    set_args(ctx, vector, out, 0);
    call_by_address(rdram, ctx, routine::vector_to_angles);
    return game_float(rdram, out);
}

void textures_set(uint8_t* rdram, GameContext* ctx, int32_t car, uint32_t first, uint32_t second) {
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6);
    set_reg(ctx, reg::a3, uint32_t(car));
    set_reg(ctx, reg::t0, first);
    set_reg(ctx, reg::s5, second);
    car_part_textures_set_8005CE68(rdram, ctx);
}

} // namespace

extern "C" void car_paint_parts_step_8005CFB0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x60);
    vessik::cars::damage_test_hook(rdram, ctx);
    set_reg(ctx, reg::a0, slot);
    vessik::brimlow::wreck_test_hook(rdram, ctx);

    const int32_t car = slot_car_half(rdram, slot);
    const Parts r{rdram, cmr::address(uint32_t(car))};
    const bool phase2_still = s32_at(rdram, cv::game_mode) == 2 && game_byte(rdram, cv::single_car_flag) == 0;
    const bool section_a = car < 8 && !(phase2_still && s16_at(rdram, cv::player_count) >= 2);
    const uint32_t p = player_of(car);
    int32_t view = -1;

    auto hide_in = [&](uint32_t offset, uint32_t mask) { hide(rdram, ctx, r.at(offset), 1, mask); };
    auto show_in = [&](uint32_t offset, uint32_t mask) { show(rdram, ctx, r.at(offset), 0, mask); };

    if (section_a) {
        const uint32_t state = state_bits(rdram, p);
        if (state & pl::state_substitute) {
            for (uint32_t i = 0; i < 5; ++i) {
                hide_in(second_set + 4 * i, 3);
                hide_in(third_set + 4 * i, 3);
            }
            hide_in(0x0C, 3);
            hide_in(0x10, 3);
            return;   // the scroll values stay as they were
        }
        const int32_t close = s8_at(rdram, p + pl::wind_shelter);
        const uint32_t wide = game_byte(rdram, cv::panel_layout) < 3 ? 34 : 36;
        uint32_t w1, w2;
        if (close == 0) {
            textures_set(rdram, ctx, car, 33, wide);
            w1 = cv::paint_colours, w2 = cv::paint_colours + 8;
        } else if (close == 1) {
            textures_set(rdram, ctx, car, 33, 35);
            w1 = cv::paint_colours + 4, w2 = cv::paint_colours + 0x10;
        } else {
            textures_set(rdram, ctx, car, 33, wide);
            w1 = cv::paint_colours + 4, w2 = cv::paint_colours + 0xC;
        }
        for (uint32_t offset : {0x00u, 0x04u}) {
            game_word(rdram, r.field(offset, ir::prim_color)) = game_word(rdram, w1);
            game_word(rdram, r.field(offset, ir::env_color)) = game_word(rdram, w2);
        }

        view = view_of(rdram, p);
        if (view >= 0) {
            const uint32_t vm = 1u << (uint32_t(view) & 31);
            const int32_t n = views_showing(rdram, p);
            if (n == 1) {
                for (uint32_t i = 0; i < 5; ++i) {
                    hide_in(second_set + 4 * i, vm);
                    hide_in(third_set + 4 * i, vm);
                }
                show_in(0x0C, vm);
                show_in(0x10, vm);
            } else {
                for (uint32_t i = 0; i < 5; ++i) {
                    if (n >= 2 && close == 0) {
                        show_in(second_set + 4 * i, vm);
                    } else {
                        hide_in(second_set + 4 * i, vm);
                    }
                    if (n >= 2) {
                        show_in(third_set + 4 * i, vm);
                    } else {
                        hide_in(third_set + 4 * i, vm);
                    }
                }
                hide_in(0x0C, 3);
                hide_in(0x10, 3);
            }
        }

        const uint32_t row0 = cv::car_part_columns * uint32_t(car);
        const uint32_t row = phase2_still && car == 0 ? cv::car_part_columns * uint32_t(s16_at(rdram, cv::front_end_row)) : row0;
        for (uint32_t i = 0; i < 5; ++i) {
            const uint32_t level = damage_level(rdram, state, i);
            write_model(rdram, r.at(second_set + 4 * i), table_model(rdram, row + 2 * i + level + 11));
            write_model(rdram, r.at(third_set + 4 * i), table_model(rdram, row + 2 * i + level + 21));
        }
        const uint32_t level0 = damage_level(rdram, state, 0);
        write_model(rdram, r.at(0x10), table_model(rdram, row0 + level0 + 37));
        write_model(rdram, r.at(0x0C), table_model(rdram, row0 + level0 + 35));
    }

    const uint32_t scroll_a = cv::car_scroll_a + 8 * uint32_t(car);
    if (phase2_still) {
        for (uint32_t i = 0; i < 5; ++i) {
            hide_in(third_set + 4 * i, 3);
        }
    } else if (car < 8) {
        // The game reads these inputs through a null player record for a car of 8 or more; such a
        // car's scroll is left alone.
        auto pf = [&](uint32_t offset) { return game_float(rdram, p + offset); };
        const uint32_t track = game_byte(rdram, cv::track_number);
        float w = 0.0f;
        if (!(track == 0 || track == 10 || track == 11 || s8_at(rdram, p + pl::wind_shelter) != 0)) {
            w = (game_float(rdram, cv::frame_time_scale) * float(s8_at(rdram, cv::scroll_speed))) * 32.0f;
        }
        float& phase = game_float(rdram, cv::car_scroll_phase + 4 * uint32_t(car));
        phase = phase + pf(pl::paint_scroll_a) * w;
        if (phase < 0.0f) {
            phase = phase + 2048.0f;
        } else if (phase > 2048.0f) {
            phase = phase - 2048.0f;
        }
        set_freg(ctx, 12, pf(pl::paint_scroll_a));
        set_freg(ctx, 14, pf(pl::paint_scroll_b));
        call_by_address(rdram, ctx, routine::float_atan2);
        const float a = freg(ctx, 0);
        int32_t t = trunc_to_s32(k(rdram, 2) * ((k(rdram, 1) - a) + k(rdram, 0) * phase));
        const float old_s = float(game_half(rdram, scroll_a));
        int32_t s = trunc_to_s32(((pf(pl::paint_scroll_b) * pf(pl::motion) + pf(pl::paint_scroll_c) * pf(pl::motion + 8)) * 0.25f) +
                                 (old_s - w * pf(pl::paint_scroll_b)));
        while (s < 0) s += 4096;
        while (s > 4096) s -= 4096;
        while (t < 0) t += 2048;
        while (t > 2048) t -= 2048;
        game_half(rdram, scroll_a) = uint16_t(s);
        game_half(rdram, scroll_a + 2) = uint16_t(t);
        for (uint32_t offset : {0x50u, 0x58u, 0x0Cu}) {
            game_word(rdram, r.field(offset, ir::tile_rect)) = scroll_a;
        }
    }

    const uint32_t body_axis = instance_transform(rdram, r.at(0x00)) + transform_record::matrix + 24;
    int32_t b = trunc_to_s32(k(rdram, 3) * -heading_of(rdram, ctx, frame, body_axis));
    if (section_a && view >= 0) {
        const uint32_t d = frame.address(0x20);
        const uint32_t camera = cv::cameras + cv::camera_size * uint32_t(view) + cv::camera_position;
        for (uint32_t i = 0; i < 3; ++i) {
            game_float(rdram, d + 4 * i) = game_float(rdram, p + pl::player_position + 4 * i) - game_float(rdram, camera + 4 * i);
        }
        b = trunc_to_s32(k(rdram, 4) * -heading_of(rdram, ctx, frame, d) + float(b));
    }
    while (b < 0) b += 4096;
    while (b > 4095) b -= 4096;
    const uint32_t scroll_b = cv::car_scroll_b + 8 * uint32_t(car);
    game_half(rdram, scroll_b) = uint16_t(b);
    game_half(rdram, scroll_b + 2) = 0;
    for (uint32_t offset : {0x3Cu, 0x44u}) {
        game_word(rdram, r.field(offset, ir::tile_rect)) = scroll_b;
    }
}
