// Two cars of a two-player race stepped through their eighteen effect slots for two seconds by a
// slot runner like the race core's, while speed, braking, damage and the substitute state change.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/car_visuals.hpp"
#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/polygon_records.hpp"
#include "gamecode/main_a/vector_helpers.hpp"
#include "gamecode/testing/car_visual_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "gamecode/testing/race_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cv = gamecode::car_visuals;
namespace cd = gamecode::testing::car_visual_data;
namespace es = gamecode::effect_slot;
namespace ir = gamecode::instance_record;
namespace pl = gamecode::player_record;
namespace cr = gamecode::car_record;
namespace pr = gamecode::polygon_record;

namespace {

constexpr uint32_t hidden_views = 0x300;
constexpr float spin_rate = 30.0f;

class CarVisualsEndToEndTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        data = write_car_visual_data(mem);
        fakes.at(0x8005'3BE4u);   // node_variant_set: the sprite pictures are drawing data
        mem.put_u16(cv::player_count, 2);
        mem.put_u8(cv::track_number, 1);
        for (uint32_t c = 0; c < 2; ++c) {
            cars[c] = write_car(mem, c, {.position = {float(10 * c), 0, 100}, .player = true, .car_model = uint8_t(3 + c)});
            mem.put_u16(cars[c].record + cr::control_mode, uint16_t(-1));
            mem.put_f32(cars[c].player + pl::paint_scroll_a, 1.0f);
            mem.put_floats(cars[c].player + pl::sprite_direction, {0, 0, 1});
            for (uint32_t w = 0; w < 4; ++w) {
                mem.put_f32(cars[c].record + wheel_record::offset_in_car(w) + wheel_record::spin_rate, spin_rate);
                mem.put_floats(cars[c].player + pl::ground_corners + 12 * w, {float(10 * c + (w & 1) * 4), 0.0f, 100.0f + float(w / 2) * 8});
            }
        }
        InstanceTree tree(mem);
        for (uint32_t c = 0; c < 2; ++c) {
            visuals[c] = add_car_visuals(mem, tree, c);
        }
    }

    // One race frame: the clock moves on, the scenario sets the cars, the slot runner calls every
    // slot with a callback, car by car.
    void frame(int f) {
        mem.put_f32(cv::timer_game_time, float(f) / 60.0f);
        const uint32_t damage0 = f >= 60 ? cd::damage_bits(0, 1) : 0;
        const uint32_t damage1 = f >= 40 ? cd::damage_bits(2, 1) : 0;
        mem.put_f32(cars[0].record + cr::speed, 0.5f * float(f));
        mem.put_f32(cars[1].record + cr::speed, 20.0f);
        mem.put_u32(cars[0].player + pl::state_bits,
                    pl::state_centre_sprite | damage0 | (f >= 30 && f < 60 ? pl::state_braking : 0));
        mem.put_u32(cars[1].player + pl::state_bits,
                    damage1 | (f >= 80 && f < 90 ? pl::state_substitute : 0) | (f >= 100 ? pl::state_braking : 0));
        for (uint32_t h = 0; h < 4; ++h) {
            mem.put_f32(cars[1].record + cv::corner_heights + 4 * h, f >= 50 ? 25.0f : 0.0f);
        }
        for (uint32_t c = 0; c < 2; ++c) {
            for (uint32_t k = 0; k < pl::effect_slot_count; ++k) {
                const uint32_t slot = slot_address(c, k);
                if (const uint32_t routine = mem.u32(slot + es::callback); routine != 0) {
                    call(routine).args(slot, 1u).run();
                }
            }
        }
    }
    void run_frames(int from, int to) {
        for (int f = from; f < to; ++f) {
            frame(f);
        }
    }

    uint32_t flags(int16_t i) { return mem.u32(ir::address(i) + ir::flags); }
    int16_t model(int16_t i) { return mem.s16(ir::address(i) + ir::model); }
    std::vector<uint16_t> lights(uint32_t c) {
        std::vector<uint16_t> out;
        for (uint32_t k = 0; k < 15; ++k) out.push_back(mem.u16(data.light_palettes[c] + cv::brake_light_entries + 2 * k));
        return out;
    }
    static std::vector<uint16_t> red() { return std::vector<uint16_t>(15, 0xF801); }
    static std::vector<uint16_t> normal() {
        std::vector<uint16_t> out;
        for (uint32_t k = 0; k < 15; ++k) out.push_back(cd::normal_light(k));
        return out;
    }
    // The polygon's vertices as drawn: the points times 16.
    std::vector<float> vertex(uint32_t polygon, uint32_t i) {
        const uint32_t v = polygon + pr::vertices + pr::vertex_size * i;
        return {mem.f32(v + pr::vertex_x) / 16, mem.f32(v + pr::vertex_y) / 16, mem.f32(v + pr::vertex_z) / 16};
    }
    uint8_t vertex_alpha(uint32_t polygon) { return mem.u8(polygon + pr::vertices + pr::vertex_color + 3); }

    CarVisualData data{};
    std::array<Car, 2> cars{};
    std::array<CarVisuals, 2> visuals{};
};

TEST_F(CarVisualsEndToEndTest, TwoCarsOfATwoPlayerRaceLookAliveForTwoSeconds) {
    const CarVisuals& a = visuals[0];
    const CarVisuals& b = visuals[1];

    const int16_t panel1_model = model(b.parts.odd_parts[1]);
    run_frames(0, 45);
    EXPECT_EQ(lights(0), red()) << "car 0 brakes";
    EXPECT_EQ(lights(1), normal());
    EXPECT_EQ(model(b.parts.odd_parts[2]), cd::part_model(1, 2 * 2 + 1 + 1)) << "car 1's zone 2 panel";
    EXPECT_EQ(model(b.parts.odd_parts[1]), panel1_model) << "an undamaged panel keeps the model it was built with";
    EXPECT_EQ(vertex_alpha(a.shadow), 192);

    run_frames(45, 85);
    // Car 1 in the substitute state: the substitute body, everything else hidden in both views.
    EXPECT_EQ(model(b.parts.root), cd::substitute_model_id);
    for (int16_t i : {b.parts.wheels[0], b.parts.wheels[3], b.parts.odd_parts[0], b.parts.odd_parts[5],
                      b.parts.odd_parts[14], b.parts.upper_parts[0], b.parts.upper_parts[3]}) {
        EXPECT_EQ(flags(i) & hidden_views, hidden_views) << i;
    }
    EXPECT_EQ(flags(b.parts.root) & hidden_views, 0u) << "the substitute body shows in both views";
    EXPECT_EQ(lights(0), normal());

    run_frames(85, 120);
    // Bodies by their car rows, shown only in the other player's view.
    for (uint32_t c = 0; c < 2; ++c) {
        const CarVisuals& v = visuals[c];
        const uint32_t own = 0x100u << c;
        EXPECT_EQ(model(v.parts.root), cd::part_model(c, 0)) << c;
        EXPECT_EQ(flags(v.parts.root) & (hidden_views | 0x400), own) << c;
        for (uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(flags(v.parts.wheels[w]) & (hidden_views | 0x400), own) << c << " wheel " << w;
        }
        for (uint32_t k = 0; k < 5; ++k) {
            EXPECT_EQ(flags(v.parts.odd_parts[k]) & (hidden_views | 0x400), own) << c << " panel " << k;
        }
    }
    // Damage: car 0's zone 0 at level 1 (the first pair), car 1's panels.
    EXPECT_EQ(model(a.parts.upper_parts[1]), cd::part_model(0, 33 + 1));
    EXPECT_EQ(model(a.parts.upper_parts[3]), cd::part_model(0, 37 + 1));
    EXPECT_EQ(model(a.parts.upper_parts[0]), cd::part_model(0, 31));
    EXPECT_EQ(model(a.parts.upper_parts[2]), cd::part_model(0, 35));
    EXPECT_EQ(model(a.parts.odd_parts[5]), cd::part_model(0, 11 + 1));
    EXPECT_EQ(model(a.parts.odd_parts[10]), cd::part_model(0, 21 + 1));
    EXPECT_EQ(model(b.parts.odd_parts[2]), cd::part_model(1, 6));

    // Wheels: placed at their mounts, turned by their spin over 119/60 s, rear wheels not steered;
    // car 1's wheels stood still while it was the substitute and then turn by the clamp at most.
    const std::array<float, 2> turned{119.0f / 60 * spin_rate, (119.0f - 11.0f) / 60 * spin_rate + 2.5132742f};
    for (uint32_t c = 0; c < 2; ++c) {
        const uint32_t slot = slot_address(c, 5 + 3);
        const float angle = mem.f32(slot + es::frame);
        EXPECT_NEAR(angle, turned[c], 2e-3f) << c;
        const uint32_t t = mem.u32(ir::address(visuals[c].parts.wheels[3]) + ir::transform);
        const uint32_t mount = cars[c].player + pl::wheel_mounts + 12 * 3;
        const float radius = mem.f32(cars[c].record + wheel_record::offset_in_car(3) + wheel_record::radius);
        EXPECT_EQ(mem.floats(t + transform_record::position, 3),
                  (std::vector<float>{mem.f32(mount), mem.f32(mount + 4) + radius, mem.f32(mount + 8)}));
        const uint32_t angles = mem.new_floats({-angle, 0.0f, 0.0f});
        const uint32_t expected = mem.alloc(36);
        run(angles_to_matrix_8005A3B4, expected, angles);
        EXPECT_EQ(mem.floats(t + transform_record::matrix, 9), mem.floats(expected, 9)) << c;
    }

    // Paint parts: the phase moves 64 a frame and wraps past 2048; the scroll words follow it.
    EXPECT_FLOAT_EQ(mem.f32(cv::car_scroll_phase), float(120 % 32 * 64));
    EXPECT_EQ(mem.u16(cv::car_scroll_a + 2), uint16_t(120 % 32 * 64 - 2));   // minus atan2(1, 0)
    EXPECT_EQ(mem.u32(ir::address(a.parts.odd_parts[10]) + ir::tile_rect), cv::car_scroll_a);
    EXPECT_EQ(mem.u32(ir::address(b.parts.odd_parts[10]) + ir::tile_rect), cv::car_scroll_a + 8);
    EXPECT_EQ(mem.u32(ir::address(b.parts.odd_parts[5]) + ir::tile_rect), cv::car_scroll_b + 8);
    EXPECT_LT(mem.u16(cv::car_scroll_b + 8), 4096);

    // Shadows: car 0 resting (alpha 192), car 1 25 units up (55), both through their corners.
    EXPECT_EQ(vertex_alpha(a.shadow), 192);
    EXPECT_EQ(vertex_alpha(b.shadow), 55);
    EXPECT_EQ(mem.s16(a.shadow + pr::vertex_count), 4);
    EXPECT_EQ(vertex(a.shadow, 2), (std::vector<float>{4, 1, 108})) << "corner 3, lifted by 1";
    EXPECT_EQ(vertex(b.shadow, 0), (std::vector<float>{10, -25 + 2.0f, 100})) << "corner 0, 25 down, lifted by 2";
    EXPECT_EQ(mem.u16(a.shadow + pr::flags) & 0x8003, 0) << "shown, its own view's bit clear";

    // Markers: car 0's faces view 1's camera and grows with the distance to it.
    const auto& camera = cd::camera_position[1];
    const float s0 = std::sqrt(std::pow(0.0f - camera[0], 2.0f) + std::pow(0.0f - camera[1], 2.0f) +
                               std::pow(100.0f - camera[2], 2.0f)) / 25.0f;
    EXPECT_NEAR(vertex(a.marker, 1)[0] - vertex(a.marker, 0)[0], 2 * s0, 1e-3f);
    EXPECT_NEAR(vertex(a.marker, 0)[1], (s0 + s0) + 5.0f, 1e-3f);
    const auto& camera0 = cd::camera_position[0];
    const float s1 = std::sqrt(std::pow(10.0f - camera0[0], 2.0f) + std::pow(0.0f - camera0[1], 2.0f) +
                               std::pow(100.0f - camera0[2], 2.0f)) / 25.0f;
    EXPECT_NEAR(vertex(b.marker, 1)[0] - vertex(b.marker, 0)[0], 2 * s1, 1e-3f);

    // Brake lights, sprites and the ended frame animation.
    EXPECT_EQ(lights(0), normal());
    EXPECT_EQ(lights(1), red());
    const int32_t sprite = mem.s32(slot_address(0, 4) + es::frame);
    EXPECT_GE(sprite, 2);
    EXPECT_LE(sprite, 5);
    EXPECT_EQ(mem.s32(slot_address(1, 4) + es::frame), -1);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(mem.u32(slot_address(c, 0) + es::callback), 0u);
        EXPECT_EQ(flags(visuals[c].parts.effect) & hidden_views, hidden_views);
        EXPECT_EQ(model(visuals[c].parts.effect), cd::animation_model(14));
    }
}

} // namespace
