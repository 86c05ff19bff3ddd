// The per-car visual steps one at a time on car 0 of a race fixture: effect sprites, wheels,
// brake lights, marker, shadow, body, panels and paint parts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gamecode/main_a/car_visuals.hpp"
#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/polygon_records.hpp"
#include "gamecode/main_a/vector_helpers.hpp"
#include "gamecode/main_c/car_build_records.hpp"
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
namespace cmr = gamecode::car_model_record;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t node_variant_set = 0x8005'3BE4u;
constexpr uint32_t polygon_set = 0x8005'3D28u;
constexpr uint32_t lod_image_set = 0x8005'A4C0u;
constexpr uint32_t hidden_views = 0x300;   // views 0 and 1

// Slots of the race core's registration.
enum Slot : uint32_t {
    animation = 0, brake_lights = 1, side_b = 2, side_a = 3, centre = 4, wheel0 = 5,
    shadow = 9, marker = 10, panel0 = 11, paint = 16, body = 17,
};

// The generator's next value from a copy of its state.
uint32_t next_rand(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return uint32_t(int32_t(state) >> 16) & 0x7FFF;
}

class CarVisualsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        data = write_car_visual_data(mem);
        car = write_car(mem, 0, {.player = true});
        mem.put_u16(car.record + cr::control_mode, uint16_t(-1));
        InstanceTree tree(mem);
        visuals = add_car_visuals(mem, tree, 0);
        variants = &fakes.at(node_variant_set);
        for (uint32_t k = 0; k < 18; ++k) {
            routines[k] = mem.u32(slot(k) + es::callback);
        }
    }
    uint32_t slot(uint32_t k) const { return slot_address(0, k); }
    // Calls slot k's routine as registered, also once the slot has ended.
    void step(uint32_t k, uint32_t enable = 1) { call(routines[k]).args(slot(k), enable).run(); }
    uint32_t flags(int16_t i) { return mem.u32(ir::address(i) + ir::flags); }
    int16_t model(int16_t i) { return mem.s16(ir::address(i) + ir::model); }
    void set_state(uint32_t bits) { mem.put_u32(car.player + pl::state_bits, bits); }
    void set_clock(float t) { mem.put_f32(cv::timer_game_time, t); }
    int32_t frame(uint32_t k) { return mem.s32(slot(k) + es::frame); }
    uint32_t transform_of(int16_t i) { return mem.u32(ir::address(i) + ir::transform); }

    CarVisualData data{};
    Car car{};
    CarVisuals visuals{};
    FakeRoutine* variants = nullptr;
    std::array<uint32_t, 18> routines{};
};

// --- Effect sprites ---------------------------------------------------------------------------------

TEST_F(CarVisualsTest, ASpriteRunsZeroOneTwoThenRandomFramesAndCountsDownAfterItsTrigger) {
    mem.put_f32(car.record + cr::speed, 30.0f);
    mem.put_u32(slot(centre) + es::frame, uint32_t(-1));
    set_state(pl::state_centre_sprite);
    uint32_t state = 0x1234'5678u;
    mem.put_u32(vector_helpers::game_rand_state, state);
    std::vector<int32_t> frames, expected{0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        step(centre);
        frames.push_back(frame(centre));
    }
    for (int i = 0; i < 20; ++i) {
        step(centre);
        frames.push_back(frame(centre));
        expected.push_back(int32_t(float(next_rand(state)) * 4.0f / 32768.0f + 2.0f));
        EXPECT_GE(frames.back(), 2);
        EXPECT_LE(frames.back(), 5);
    }
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(mem.u32(vector_helpers::game_rand_state), state) << "the generator's own state word";
    // Each shown frame picks its texture on the sprite's model.
    EXPECT_EQ(variants->count(), 23u);
    EXPECT_EQ(int16_t(variants->last().a(0)), cd::model_id(cv::sprite_model_number));
    EXPECT_EQ(int16_t(variants->last().a(2)), cd::texture_id(uint32_t(frames.back())));

    mem.put_u32(slot(centre) + es::frame, 5);
    set_state(0);
    frames.clear();
    for (int i = 0; i < 6; ++i) {
        step(centre);
        frames.push_back(frame(centre));
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{3, 2, 1, 0, -1, -1}));
    EXPECT_EQ(flags(visuals.parts.extra_parts[2]) & hidden_views, hidden_views);
}

TEST_F(CarVisualsTest, SpritesNeedTheirSpeedAndTrigger) {
    struct Case {
        Slot which;
        float speed;
        uint32_t state;
        bool tipped;
        bool shown;
    };
    const Case cases[] = {
        {centre, 12.9f, 0, true, false},   // forced on, but s = 12
        {centre, 13.0f, 0, true, true},
        {centre, 13.0f, pl::state_centre_sprite, false, true},
        {centre, 40.0f, pl::state_side_a_sprite, false, false},
        {side_a, 20.9f, pl::state_side_a_sprite, false, false},
        {side_a, 21.0f, pl::state_side_a_sprite, false, true},
        {side_b, 21.0f, pl::state_side_b_sprite, false, true},
        {side_b, 21.0f, pl::state_side_a_sprite, true, false},
    };
    for (const Case& c : cases) {
        mem.put_u32(slot(c.which) + es::frame, uint32_t(-1));
        mem.put_f32(car.record + cr::speed, c.speed);
        mem.put_u8(car.record + cr::tipped_over, c.tipped ? 1 : 0);
        set_state(c.state);
        step(c.which);
        EXPECT_EQ(frame(c.which), c.shown ? 0 : -1) << "slot " << c.which << " speed " << c.speed;
    }
}

TEST_F(CarVisualsTest, SpritesArePlacedAtTheirAnchorsAndHiddenByEnableZero) {
    mem.put_f32(car.record + cr::speed, 30.0f);
    mem.put_floats(car.player + pl::sprite_direction, {0, 0, 1});
    mem.put_floats(car.player + pl::sprite_anchor_a, {-2, 1, -5});
    mem.put_floats(car.player + pl::sprite_anchor_b, {2, 1, -5});
    mem.put_u8(car.record + cr::tipped_over, 1);
    set_state(pl::state_side_a_sprite | pl::state_side_b_sprite);
    const float radius = mem.f32(car.record + wheel_record::offset_in_car(2) + wheel_record::radius);
    struct Case {
        Slot which;
        int16_t instance;
        Vector3 position;
    };
    const Case cases[] = {
        {centre, visuals.parts.extra_parts[2], {0.0f, 1 + 2.0f, -5 - 2.0f}},   // tipped: h = 2.0
        {side_a, visuals.parts.extra_parts[1], {cd::side_offset + -2, 1 + 2 * radius, -5}},
        {side_b, visuals.parts.extra_parts[0], {2 - cd::side_offset, 1 + 2 * radius, -5}},
    };
    for (const Case& c : cases) {
        mem.put_u32(slot(c.which) + es::frame, uint32_t(-1));
        const CallResult r = call(mem.u32(slot(c.which) + es::callback)).args(slot(c.which), 1u).run();
        const uint32_t t = transform_of(c.instance);
        EXPECT_EQ(mem.floats(t + transform_record::position, 3), std::vector<float>(c.position.begin(), c.position.end()))
            << "slot " << c.which;
        EXPECT_EQ(flags(c.instance) & hidden_views, 0u);
        EXPECT_EQ(r.after.fpr[20].fl, r.before.fpr[20].fl) << "the caller's f20 is kept";
    }
    step(side_a, 0x10000);   // enable is the low half
    EXPECT_EQ(frame(side_a), -1);
    EXPECT_EQ(flags(visuals.parts.extra_parts[1]) & hidden_views, hidden_views);
    mem.put_u8(cv::background_race, 1);
    step(side_b);
    EXPECT_EQ(frame(side_b), -1) << "hidden in a background race";
}

// --- Wheels -----------------------------------------------------------------------------------------

TEST_F(CarVisualsTest, RoughGroundLowersTheWheelAndShakesTheViewWhileAirborneWheelsOnlyLetItDecay) {
    const uint32_t w0 = slot(wheel0);
    mem.put_u16(car.player + pl::bump_strength, 400);   // 100 after the shift
    struct Case {
        int16_t ground;
        bool draws;     // one generator step for the shake, one more for rough ground
        float share;    // of (2 r / 32768 - 1) x s
    };
    const Case cases[] = {{1, true, 1.0f}, {8, false, 0.0f}, {0, true, 0.25f}};
    const float s = cd::shake_factor * 100.0f;
    for (const Case& c : cases) {
        mem.put_u16(car.record + cr::wheel_material, uint16_t(c.ground));
        mem.put_f32(cv::view_shake, 1.0f);
        uint32_t state = 77;
        mem.put_u32(vector_helpers::game_rand_state, state);
        step(wheel0);
        float k = 0.0f;
        if (c.ground == 1) {
            k = cd::bump_limit * float(next_rand(state)) / 32768.0f;   // min(0.25, 0.01 x 100)
        }
        float d = 0.0f;
        if (c.draws) {
            d = (2.0f * float(next_rand(state)) / 32768.0f - 1.0f) * s;
            if (c.share != 1.0f) {
                d = d * 0.25f;
            }
        }
        EXPECT_FLOAT_EQ(mem.f32(cv::view_shake), 0.75f + d) << "ground " << c.ground;
        const uint32_t t = transform_of(visuals.parts.wheels[0]);
        const float mount_y = mem.f32(car.player + pl::wheel_mounts + 4);
        const float radius = mem.f32(car.record + wheel_record::offset_in_car(0) + wheel_record::radius);
        EXPECT_FLOAT_EQ(mem.f32(t + transform_record::position + 4), (mount_y + radius) + k) << "ground " << c.ground;
    }
    EXPECT_EQ(mem.u32(w0 + es::callback), 0x8005'A598u);
}

TEST_F(CarVisualsTest, AFastSpinningWheelTakesTheFastTexture) {
    FakeRoutine& images = fakes.at(lod_image_set);
    struct Case {
        float spin;
        uint32_t texture;
    };
    mem.put_u8(car.record + cr::driver_type, 0);   // damage row 0
    const uint32_t t = cd::wheel_texture(0);
    const Case cases[] = {{64.0f, t + 3}, {64.5f, cd::fast_wheel_texture(t)}, {-100.0f, t + 3}};
    for (const Case& c : cases) {
        mem.put_f32(car.record + wheel_record::offset_in_car(0) + wheel_record::spin_rate, c.spin);
        step(wheel0);
        EXPECT_EQ(images.last().a(1), cd::texture_address(c.texture)) << "spin " << c.spin;
        EXPECT_EQ(images.last().a(2), uint32_t(-1));
    }
    step(wheel0 + 1);
    EXPECT_EQ(images.count(), 3u) << "only wheel 0 sets the texture";
    // A player's car picks the damage row (car index + 1) in the texture table.
    mem.put_u8(cv::wheel_textures + cv::car_models * 1 + 0, 12);
    mem.put_f32(car.record + wheel_record::offset_in_car(0) + wheel_record::spin_rate, 1.0f);
    mem.put_u8(car.record + cr::driver_type, cr::driven_by_player);
    step(wheel0);
    EXPECT_EQ(images.last().a(1), cd::texture_address(15));
}

TEST_F(CarVisualsTest, TheSpinAngleGrowsWithTheClockUpToTheClamp) {
    const uint32_t w0 = slot(wheel0);
    mem.put_f32(car.record + wheel_record::offset_in_car(0) + wheel_record::spin_rate, 10.0f);
    set_clock(0.1f);
    step(wheel0);
    EXPECT_FLOAT_EQ(mem.f32(w0 + es::frame), 1.0f);
    EXPECT_FLOAT_EQ(mem.f32(w0 + es::last_time), 0.1f);
    set_clock(1.1f);   // 10 rad: clamped
    step(wheel0);
    EXPECT_FLOAT_EQ(mem.f32(w0 + es::frame), 1.0f + 2.5132742f);
}

TEST_F(CarVisualsTest, ABlinkingWheelStaysHiddenAndEnableZeroFreesTheSlot) {
    // The step shows the wheel in every view (which clears 0x400) before it toggles the bit, so
    // a blinking wheel is hidden on every frame, unlike the body, which blinks.
    const int16_t wheel = visuals.parts.wheels[1];
    mem.put_u8(cv::every_car_blinks, 1);
    std::vector<bool> hidden;
    for (int i = 0; i < 3; ++i) {
        step(wheel0 + 1);
        hidden.push_back((flags(wheel) & 0x400) != 0);
    }
    EXPECT_EQ(hidden, (std::vector<bool>{true, true, true}));
    step(wheel0 + 1);
    mem.put_u8(cv::every_car_blinks, 0);
    step(wheel0 + 1);
    EXPECT_EQ(flags(wheel) & 0x400, 0u) << "cleared when the blinking ends";

    const uint32_t w1 = slot(wheel0 + 1);
    mem.put_f32(w1 + es::last_time, 3.5f);
    step(wheel0 + 1, 0);
    EXPECT_EQ(mem.s32(w1 + es::instance), -1);
    EXPECT_EQ(mem.u32(w1 + es::callback), 0u);
    EXPECT_EQ(mem.u32(w1 + es::frame), 0u);
    EXPECT_EQ(mem.u32(w1 + es::slot_data), 0u);
    EXPECT_FLOAT_EQ(mem.f32(w1 + es::last_time), 3.5f);
    EXPECT_EQ(flags(wheel) & hidden_views, hidden_views);
}

TEST_F(CarVisualsTest, ASubstituteCarHidesItsWheels) {
    set_state(pl::state_substitute);
    const uint32_t t = transform_of(visuals.parts.wheels[2]);
    mem.put_f32(t + transform_record::position, 99.0f);
    step(wheel0 + 2);
    EXPECT_EQ(flags(visuals.parts.wheels[2]) & hidden_views, hidden_views);
    EXPECT_FLOAT_EQ(mem.f32(t + transform_record::position), 99.0f) << "not placed";
}

// --- Brake lights, marker, shadow -----------------------------------------------------------------------

TEST_F(CarVisualsTest, BrakeLightsTurnRedOnlyWithEnableAndBrakingOutsideTheSubstituteState) {
    struct Case {
        uint32_t enable;
        uint32_t state;
        bool red;
    };
    const Case cases[] = {
        {1, pl::state_braking, true},
        {0, pl::state_braking, false},
        {1, 0, false},
        {1, pl::state_braking | pl::state_substitute, false},
        {0x10000, pl::state_braking, false},   // enable is the low half
    };
    const uint32_t entries = data.light_palettes[0] + cv::brake_light_entries;
    for (const Case& c : cases) {
        set_state(c.state);
        step(brake_lights, c.enable);
        for (uint32_t k = 0; k < 15; ++k) {
            EXPECT_EQ(mem.u16(entries + 2 * k), c.red ? 0xF801 : cd::normal_light(k)) << "enable " << c.enable;
        }
    }
    EXPECT_EQ(mem.u16(entries - 2), 0u);
    EXPECT_EQ(mem.u16(entries + 30), 0u) << "fifteen entries only";
    mem.put_u8(cv::brake_light_hold, 1);
    set_state(pl::state_braking);
    step(brake_lights);
    EXPECT_EQ(mem.u16(entries), cd::normal_light(0)) << "held";
}

TEST_F(CarVisualsTest, TheMarkerFacesTheOtherViewAndGrowsWithItsDistance) {
    FakeRoutine& polygons = fakes.at(polygon_set);
    const auto& camera = cd::camera_position[1];   // car 0's marker faces view 1
    mem.put_floats(car.player + pl::player_position, {camera[0], camera[1], camera[2] + 250.0f});
    step(marker, 7);
    ASSERT_EQ(polygons.count(), 1u);
    const RecordedCall& c = polygons.last();
    EXPECT_EQ(c.a(0), visuals.marker);
    EXPECT_EQ(c.a(1), 4u);
    EXPECT_EQ(int32_t(c.a(3)), -2);
    EXPECT_EQ(c.a(4), 0u);
    EXPECT_EQ(c.a(5), 0u);
    const std::vector<float> points = mem.floats(c.a(2), 12);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(points[3 * k], camera[0] + 10.0f * cd::marker_corners[k][0]) << k;
        EXPECT_FLOAT_EQ(points[3 * k + 1], ((camera[1] + 10.0f * cd::marker_corners[k][1]) + 10.0f) + 5.0f) << k;
        EXPECT_FLOAT_EQ(points[3 * k + 2], camera[2] + 250.0f) << k;
    }
}

TEST_F(CarVisualsTest, TheShadowFadesWithHeightAndLiftsHighCornersByTwo) {
    FakeRoutine& polygons = fakes.at(polygon_set);
    for (uint32_t k = 0; k < 4; ++k) {
        mem.put_floats(car.player + pl::ground_corners + 12 * k, {float(k), 0.0f, 0.0f});
    }
    struct Case {
        std::array<float, 4> heights;
        uint8_t alpha;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 192},          // 235, held at 192
        {{0.5f, 0, 0, 0}, 192},
        {{25, 25, 25, 25}, 55},
        {{40, 40, 40, 40}, 0},        // 255 - 320 held at 255
        {{-4, -4, -4, -4}, 192},
    };
    for (const Case& c : cases) {
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_f32(car.record + cv::corner_heights + 4 * k, c.heights[k]);
        }
        step(shadow);
        EXPECT_EQ(mem.u8(cv::shadow_colour + 3), c.alpha) << c.heights[0];
        EXPECT_EQ(mem.u32(cv::shadow_colour) & 0xFFFFFF00u, cd::shadow_rgb);
    }
    for (uint32_t k = 0; k < 4; ++k) {
        mem.put_f32(car.record + cv::corner_heights + 4 * k, k == 0 ? 12.0f : 5.0f);
    }
    step(shadow);
    const std::vector<float> points = mem.floats(polygons.last().a(2), 12);
    // Corner order 0, 1, 3, 2; height 12 lifts by 2.0, height 5 by 5 x 0.1 + 1.
    const float lift5 = 5.0f * cd::shadow_lift_factor + 1.0f;
    EXPECT_EQ(points, (std::vector<float>{0, -12 + 2.0f, 0, 1, -5 + lift5, 0, 3, -5 + lift5, 0, 2, -5 + lift5, 0}));
    EXPECT_EQ(polygons.last().a(0), visuals.shadow);
    EXPECT_EQ(polygons.last().a(4), cv::shadow_colour);
}

TEST_F(CarVisualsTest, TheShadowHidesWhenTheCarCannotCastItAndMarksItsViews) {
    const uint32_t flags_at = visuals.shadow + polygon_record::flags;
    struct Case {
        const char* what;
        std::function<void()> set;
        uint32_t flags;   // from 0x8101
    };
    const Case cases[] = {
        {"one view", [] {}, 0x0100},
        {"two views", [&] { mem.put_u8(car.player + pl::view_count, 2); }, 0x0103},
        {"no view", [&] { mem.put_u8(car.player + pl::view_index, 0xFF); }, 0x0103},
        {"tilted", [&] { mem.put_f32(car.record + cv::corner_heights + 4, 20.5f); }, 0x8101},
        {"driven by the course", [&] { mem.put_u16(car.record + cr::control_mode, 0); }, 0x8101},
        {"blinking", [&] { set_state(pl::state_blink); }, 0x8101},
        {"no shadow", [&] { mem.put_u8(car.player + pl::no_shadow, 1); }, 0x8101},
        {"nobody near", [&] { mem.put_u8(car.record + cr::no_player_near, 1); }, 0x8101},
    };
    for (const Case& c : cases) {
        mem.put_u8(car.player + pl::view_count, 1);
        mem.put_u8(car.player + pl::view_index, 0);
        mem.put_u8(car.player + pl::no_shadow, 0);
        mem.put_u8(car.record + cr::no_player_near, 0);
        mem.put_u16(car.record + cr::control_mode, uint16_t(-1));
        mem.put_f32(car.record + cv::corner_heights + 4, 0.0f);
        set_state(0);
        mem.put_u16(flags_at, 0x8101);
        c.set();
        step(shadow);
        EXPECT_EQ(mem.u16(flags_at) & 0x8103, c.flags) << c.what;
    }
    step(shadow, 0);
    EXPECT_EQ(mem.u16(visuals.shadow + polygon_record::vertex_count), 0u);
    EXPECT_EQ(mem.u32(slot(shadow) + es::instance), 0u);
    EXPECT_EQ(mem.u32(slot(shadow) + es::callback), 0u);
}

// --- Body ------------------------------------------------------------------------------------------

TEST_F(CarVisualsTest, TheBodyFollowsTheCarsModelAndDamageAndBlinksEveryOtherFrame) {
    const auto& up = visuals.parts.upper_parts;   // +0x04, +0x08, +0x0C, +0x10
    mem.put_u8(car.record + cr::car_model, 5);
    set_state(cd::damage_bits(0, 1) | pl::state_blink);
    step(body);
    EXPECT_EQ(model(visuals.parts.root), cd::part_model(0, 0)) << "row of the car index, column 0";
    EXPECT_EQ(model(up[1]), cd::part_model(0, 33 + 1));
    EXPECT_EQ(model(up[3]), cd::part_model(0, 37 + 1));
    EXPECT_EQ(model(up[0]), cd::part_model(0, 31));
    EXPECT_EQ(model(up[2]), cd::part_model(0, 35));
    set_state(cd::damage_bits(1, 1) | pl::state_blink);
    step(body);
    EXPECT_EQ(model(up[1]), cd::part_model(0, 33));
    EXPECT_EQ(model(up[0]), cd::part_model(0, 31 + 1));
    EXPECT_EQ(model(up[2]), cd::part_model(0, 35 + 1));
    step(body);
    for (int16_t i : {visuals.parts.root, up[0], up[1], up[2], up[3]}) {
        EXPECT_EQ(flags(i) & 0x400, 0x400u) << i;
    }
    step(body);
    EXPECT_EQ(flags(visuals.parts.root) & 0x400, 0u) << "every other frame";

    // A damage part hidden in the car's own view is shown there again, with its partner.
    mem.put_u32(ir::address(up[1]) + ir::flags, 0x100);
    mem.put_u32(ir::address(up[3]) + ir::flags, 0x100);
    set_state(0);
    step(body);
    EXPECT_EQ(flags(up[1]) & 0x100, 0u);
    EXPECT_EQ(flags(up[3]) & 0x100, 0u);
}

TEST_F(CarVisualsTest, ACarInTwoViewsHidesItsDamagePartsEveryFrame) {
    mem.put_u8(car.player + pl::view_count, 2);
    for (int frame = 0; frame < 2; ++frame) {
        for (int16_t i : visuals.parts.upper_parts) {
            mem.put_u32(ir::address(i) + ir::flags, 0);
        }
        step(body);
        for (int16_t i : visuals.parts.upper_parts) {
            EXPECT_EQ(flags(i) & hidden_views, hidden_views) << "frame " << frame;
        }
        EXPECT_EQ(flags(visuals.parts.root) & hidden_views, 0u) << "the body stays";
    }
    mem.put_u8(car.player + pl::view_count, 1);
    mem.put_u16(cv::player_count, 5);
    for (int16_t i : visuals.parts.upper_parts) {
        mem.put_u32(ir::address(i) + ir::flags, 0);
    }
    step(body);
    EXPECT_EQ(flags(visuals.parts.upper_parts[0]) & hidden_views, hidden_views) << "more than four players";
}

TEST_F(CarVisualsTest, TheSubstituteAndSpecialModelsReplaceTheBody) {
    FakeRoutine& lookup = fakes.at(0x8005'BE3Cu).returns(0x1234);
    set_state(pl::state_substitute);
    step(body);
    EXPECT_EQ(model(visuals.parts.root), cd::substitute_model_id);
    EXPECT_EQ(flags(visuals.parts.upper_parts[2]) & hidden_views, hidden_views);

    set_state(0);
    mem.put_u32(cv::game_mode, 2);
    mem.put_u8(cv::special_model_flag, 1);
    mem.put_u8(0x800D'5788u, 4);   // banks
    step(body);
    step(body);
    EXPECT_EQ(lookup.count(), 1u) << "looked up once";
    EXPECT_EQ(lookup.last().a(0), cv::special_model_name);
    EXPECT_EQ(lookup.last().a(2), 3u);
    EXPECT_EQ(model(visuals.parts.root), 0x1234);
    EXPECT_EQ(mem.u8(car.player + pl::pass_flag), 1u);

    step(body, 0);
    EXPECT_EQ(mem.u32(slot(body) + es::callback), 0u);
    EXPECT_EQ(mem.s32(slot(body) + es::instance), -1);
    EXPECT_EQ(flags(visuals.parts.root) & hidden_views, hidden_views);
    step(body, 0);   // the instance is -1 now: nothing to hide
}

TEST_F(CarVisualsTest, ThePartModelIdOfTheSubstituteNeverReadsTheTable) {
    const CallResult r = run(car_part_model_id_8005B900, 0x7FFFu, 0x116u);
    EXPECT_EQ(r.v0(), uint32_t(uint16_t(cd::substitute_model_id)));
    EXPECT_EQ(r.stack_word(0), 0x7FFFu);
    EXPECT_EQ(r.stack_word(4), 0x116u);
    EXPECT_EQ(run(car_part_model_id_8005B900, 3u, 7u).v0(), uint32_t(uint16_t(cd::part_model(3, 0))));
}

TEST_F(CarVisualsTest, TheFrontEndCarsModelsAreSetOncePerRowAndInputs) {
    mem.put_u8(cv::front_end_models_on, 1);
    mem.put_u16(cv::front_end_row, uint16_t(-1));
    mem.put_u32(cv::car_data_addresses + 4 * 2, 0x8022'6510u);
    mem.put_u8(cv::car_data_numbers + 7, 2);
    for (uint32_t column = 0; column < cv::car_part_columns; ++column) {
        mem.put_u16(cv::car_part_model_table + 2 * (cv::car_part_columns * 128 + column), uint16_t(cd::part_model(128, column)));
    }
    auto set = [&](uint32_t row, uint32_t s4) {
        return call(car_part_models_set_8005B978)
            .reg(reg::s3, row)
            .reg(reg::s4, s4)
            .reg(reg::s5, 2)
            .reg(reg::s6, 0xFFFF'FFFFu)
            .reg(reg::s7, 4)
            .run();
    };
    set(128, 1);   // row 128: model 7
    const int16_t root = visuals.parts.root;
    EXPECT_EQ(model(root), cd::part_model(128, 0));
    EXPECT_EQ(model(visuals.parts.odd_parts[0]), cd::part_model(128, 1));
    EXPECT_EQ(model(visuals.parts.odd_parts[14]), cd::part_model(128, 29));
    EXPECT_EQ(mem.u8(car.record + cr::car_model), 7u);
    EXPECT_EQ(mem.u32(car.record + cr::car_data), 0x8022'6510u);
    EXPECT_EQ(mem.u32(ir::address(root) + ir::palette_record), cv::car_colour_records + 24 * 128);
    EXPECT_EQ(flags(visuals.parts.upper_parts[0]) & 0x100, 0x100u);
    EXPECT_EQ(mem.s16(0x8011'9008u), -1);

    mem.put_u16(ir::address(root) + ir::model, 1);
    mem.put_u32(ir::address(root) + ir::palette_record, 0);
    set(128, 1);
    EXPECT_EQ(model(root), 1) << "same inputs: nothing";
    EXPECT_EQ(mem.u32(ir::address(root) + ir::palette_record), 0u);
    set(128, 9);
    EXPECT_EQ(model(root), 1) << "same row: only the inputs and colour records";
    EXPECT_EQ(mem.s16(0x8011'8F7Cu), 9);
    EXPECT_EQ(mem.u32(ir::address(root) + ir::palette_record), cv::car_colour_records + 24 * 128);

    mem.put_u8(cv::front_end_models_on, 0);
    set(250, 1);
    EXPECT_EQ(mem.s16(cv::front_end_model_number), 250 % 121);
    EXPECT_EQ(model(root), 1);
}

TEST_F(CarVisualsTest, PartTexturesGoToFivePartsAndLeaveTheRegistersTheCallersUse) {
    FakeRoutine& images = fakes.at(lod_image_set);
    const CallResult r = call(car_part_textures_set_8005CE68)
                             .reg(reg::a3, 0)
                             .reg(reg::t0, 33)
                             .reg(reg::s5, 35)
                             .may_change({reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s6})
                             .run();
    const uint32_t a = data.texture_images + 32 * 33, b = data.texture_images + 32 * 35;
    const auto& odd = visuals.parts.odd_parts;   // +0x3C is odd part 5, +0x50 part 10
    const std::vector<std::pair<int16_t, uint32_t>> expected{
        {odd[5], a}, {odd[10], b}, {odd[7], a}, {odd[12], b}, {visuals.parts.upper_parts[2], b}};
    ASSERT_EQ(images.count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(int16_t(images.call(i).a(0)), expected[i].first) << i;
        EXPECT_EQ(images.call(i).a(1), expected[i].second) << i;
    }
    EXPECT_EQ(r.gpr(reg::s3), cv::texture_banks);
    EXPECT_EQ(r.gpr(reg::s6), cv::texture_id_table);
    EXPECT_EQ(r.gpr(reg::s1), cmr::address(0));
    EXPECT_EQ(r.gpr(reg::s4), cv::texture_id_table + 66);
    EXPECT_EQ(r.gpr(reg::s2), cv::texture_id_table + 70);
    EXPECT_EQ(r.gpr(reg::s0), uint32_t(cd::texture_id(35)));
    EXPECT_EQ(r.stack_word(12), 0u);
}

// --- Panels and paint parts ---------------------------------------------------------------------------

TEST_F(CarVisualsTest, APanelSwapsItsModelOnlyWhenItsZonesLevelChanges) {
    std::array<int16_t, 5> panels;
    for (uint32_t k = 0; k < 5; ++k) {
        panels[k] = visuals.parts.odd_parts[k];
        mem.put_u32(slot(panel0 + k) + es::slot_data, k | (0xF << 8));   // no level applied yet
    }
    auto step_all = [&] {
        for (uint32_t k = 0; k < 5; ++k) step(panel0 + k);
    };
    step_all();
    for (uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(model(panels[k]), cd::part_model(0, 2 * k + 1)) << k;
        mem.put_u16(ir::address(panels[k]) + ir::model, 7);   // a write would show
    }
    set_state(cd::damage_bits(2, 1));
    step_all();
    for (uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(model(panels[k]), k == 2 ? cd::part_model(0, 2 * 2 + 1 + 1) : 7) << k;
    }
    EXPECT_EQ(mem.u32(slot(panel0 + 2) + es::slot_data), 0x102u);
}

TEST_F(CarVisualsTest, APanelShowsInTheCarsOwnViewOnlyWhenTwoViewsShowTheCar) {
    const int16_t panel = visuals.parts.odd_parts[0];
    step(panel0);
    EXPECT_EQ(flags(panel) & hidden_views, 0x100u) << "one view: hidden in view 0, shown in view 1";
    mem.put_u8(car.player + pl::view_count, 2);
    step(panel0);
    EXPECT_EQ(flags(panel) & hidden_views, 0u);
    mem.put_u8(cv::every_car_blinks, 1);
    step(panel0);
    EXPECT_EQ(flags(panel) & 0x400, 0x400u);
    mem.put_u8(car.player + pl::pass_flag, 1);
    step(panel0);
    EXPECT_EQ(flags(panel) & hidden_views, hidden_views);
    step(panel0, 0);
    EXPECT_EQ(mem.s32(slot(panel0) + es::instance), -1);
    EXPECT_EQ(mem.u32(slot(panel0) + es::callback), 0u);
    step(panel0, 0);   // already ended
}

TEST_F(CarVisualsTest, ASubstituteCarHidesEveryPaintPartAndKeepsItsScroll) {
    mem.put_u32(cv::car_scroll_a, 0x0123'0456u);
    set_state(pl::state_substitute);
    step(paint);
    for (uint32_t i = 5; i < 15; ++i) {
        EXPECT_EQ(flags(visuals.parts.odd_parts[i]) & hidden_views, hidden_views) << i;
    }
    EXPECT_EQ(flags(visuals.parts.upper_parts[2]) & hidden_views, hidden_views);
    EXPECT_EQ(flags(visuals.parts.upper_parts[3]) & hidden_views, hidden_views);
    EXPECT_EQ(mem.u32(cv::car_scroll_a), 0x0123'0456u);
    EXPECT_EQ(mem.u32(ir::address(visuals.parts.odd_parts[10]) + ir::tile_rect), 0u);
}

TEST_F(CarVisualsTest, PaintPartsTakeTexturesColoursDamageModelsAndTheScrollWords) {
    FakeRoutine& images = fakes.at(lod_image_set);
    mem.put_u8(cv::track_number, 1);
    mem.put_f32(car.player + pl::paint_scroll_a, 1.0f);
    set_state(cd::damage_bits(0, 1) | cd::damage_bits(4, 2));
    step(paint);
    EXPECT_EQ(images.count(), 5u);
    EXPECT_EQ(images.call(1).a(1), data.texture_images + 32 * 34) << "close-view 0, layout below 3";
    const int16_t root = visuals.parts.root;
    EXPECT_EQ(mem.u32(ir::address(root) + ir::prim_color), cd::paint_colours[0]);
    EXPECT_EQ(mem.u32(ir::address(root) + ir::env_color), cd::paint_colours[2]);
    const auto& odd = visuals.parts.odd_parts;
    EXPECT_EQ(model(odd[5]), cd::part_model(0, 11 + 1));
    EXPECT_EQ(model(odd[9]), cd::part_model(0, 11 + 8 + 2));
    EXPECT_EQ(model(odd[14]), cd::part_model(0, 21 + 8 + 2));
    EXPECT_EQ(model(visuals.parts.upper_parts[3]), cd::part_model(0, 37 + 1));
    EXPECT_EQ(model(visuals.parts.upper_parts[2]), cd::part_model(0, 35 + 1));
    // One view: both sets hidden in view 0, the two further parts shown there.
    EXPECT_EQ(flags(odd[5]) & hidden_views, 0x100u);
    EXPECT_EQ(flags(odd[10]) & hidden_views, 0x100u);
    // Phase: speed w = 1 x 2 x 32 = 64; atan2(1, 0) = pi/2; t = K544 x ((K540 - a) + K53C x phase).
    EXPECT_FLOAT_EQ(mem.f32(cv::car_scroll_phase), 64.0f);
    const float a = std::atan2(1.0f, 0.0f);
    EXPECT_EQ(mem.u16(cv::car_scroll_a + 2), uint16_t(int32_t(1.0f * ((0.0f - a) + 64.0f)) ));
    EXPECT_EQ(mem.u32(ir::address(odd[10]) + ir::tile_rect), cv::car_scroll_a);
    EXPECT_EQ(mem.u32(ir::address(visuals.parts.upper_parts[2]) + ir::tile_rect), cv::car_scroll_a);
    EXPECT_EQ(mem.u32(ir::address(odd[5]) + ir::tile_rect), cv::car_scroll_b);
    EXPECT_LT(mem.u16(cv::car_scroll_b), 4096);
    EXPECT_EQ(mem.u16(cv::car_scroll_b + 2), 0u);

    mem.put_u8(cv::track_number, 0);
    step(paint);
    EXPECT_FLOAT_EQ(mem.f32(cv::car_scroll_phase), 64.0f) << "track 0 does not advance";
}

TEST_F(CarVisualsTest, PaintPartsInTheStillPhaseWithTwoPlayersOnlyHideTheThirdSet) {
    mem.put_u32(cv::game_mode, 2);
    mem.put_u16(cv::player_count, 2);
    set_state(cd::damage_bits(0, 1));
    const auto& odd = visuals.parts.odd_parts;
    mem.put_u16(ir::address(odd[5]) + ir::model, 7);
    step(paint);
    EXPECT_EQ(model(odd[5]), 7);
    for (uint32_t i = 10; i < 15; ++i) {
        EXPECT_EQ(flags(odd[i]) & hidden_views, hidden_views) << i;
    }
    EXPECT_EQ(mem.u32(ir::address(odd[10]) + ir::tile_rect), 0u);
    EXPECT_EQ(mem.u32(ir::address(odd[5]) + ir::tile_rect), cv::car_scroll_b);
}

TEST_F(CarVisualsTest, PaintPartsOfACarBeyondTheEighthLeaveItsScrollAlone) {
    // The game's section B reads such a car through a null player record; it is skipped here.
    const uint32_t s = mem.alloc(es::size);
    mem.record(s).u32(es::car, 9).u32(es::callback, 0x8005'CFB0u);
    mem.put_u32(cv::car_scroll_a + 8 * 9, 0x0011'0022u);
    mem.put_f32(cv::car_scroll_phase + 4 * 9, 5.0f);
    run(car_paint_parts_step_8005CFB0, s, 1u);
    EXPECT_EQ(mem.u32(cv::car_scroll_a + 8 * 9), 0x0011'0022u);
    EXPECT_FLOAT_EQ(mem.f32(cv::car_scroll_phase + 4 * 9), 5.0f);
    EXPECT_LT(mem.u16(cv::car_scroll_b + 8 * 9), 4096);
}

} // namespace
