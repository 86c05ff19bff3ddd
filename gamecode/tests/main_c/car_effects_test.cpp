// The per-car effects step (effects switch, spray phases, the follower, part callbacks), skid
// marks (one-frame marks, fading by the free count, reuse of the farthest mark, a wheel turning
// back) and spray instances, and a placed car driving 120 frames with one wheel marking.
#include <gtest/gtest.h>

#include <vector>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/polygon_records.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "gamecode/testing/effect_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/handling_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace pr = gamecode::polygon_record;

namespace {

constexpr uint32_t spray_emit = 0x8008270C, skid_wheel_step = 0x800823B0, timer_node_alloc = 0x8005E7EC;
constexpr uint32_t views_show = 0x80058ED4, views_hide = 0x80058D1C;
constexpr uint32_t skid_free = 0x800C5668, skid_active = 0x800C566C;
constexpr uint32_t clock = 0x80117488;

uint32_t skid_state(uint32_t car, uint32_t wheel) { return 0x80110058 + 368 * car + 92 * wheel; }
uint32_t skid_node(uint32_t k) { return 0x80110BF8 + 32 * k; }
uint32_t ir_model(int32_t i) { return instance_record::address(i) + instance_record::model; }

class CarEffectsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u16(0x80113F50, 0xFFFF);   // marks drawn untextured
        mem.put_u32(0x800C5634, 0x11223300);
        mem.put_f32(0x800CF9FC, 0.25f);
        mem.put_f32(0x800CFA00, 1.0f);
        run(skid_marks_reset_80081D14);
    }
    uint32_t list_length(uint32_t head) {
        uint32_t n = 0;
        for (uint32_t node = mem.u32(head); node != 0; node = mem.u32(node + 4)) ++n;
        return n;
    }
    // Wheel `w` of car 0 on the ground at (x, 0, z), its partner across the axle 4 to the right.
    void wheel_at(uint32_t w, float x, float z) {
        const uint32_t object = player_record::address(0);
        mem.put_floats(object + 0x6C + 12 * w, {x, 0, z});
        mem.put_floats(object + 0x6C + 12 * (w ^ 1), {x + ((w & 1) ? -4.0f : 4.0f), 0, z});
    }
    void mark_step(uint32_t w, bool marking) {
        call(skid_wheel_step_800823B0).args(marking ? 1u : 0u).reg(reg::s6, 0u).reg(reg::s7, w).run();
    }
    // Makes node k a closed mark laid at `time` with its end at `end`.
    void closed_mark(uint32_t k, float time, std::array<float, 3> end) {
        const uint32_t node = skid_node(k);
        const uint32_t prev = mem.u32(node), next = mem.u32(node + 4);
        if (prev != 0) mem.put_u32(prev + 4, next); else mem.put_u32(skid_free, next);
        if (next != 0) mem.put_u32(next, prev);
        const uint32_t head = mem.u32(skid_active);
        mem.record(node).u32(0, 0).u32(4, head).f32(8, time).u32(0x0C, pr::address(k)).f32(0x10, end[0]).f32(0x14, end[1])
            .f32(0x18, end[2]).u8(0x1C, 0xC0);
        if (head != 0) mem.put_u32(head, node);
        mem.put_u32(skid_active, node);
        mem.record(pr::address(k)).u16(pr::vertex_count, 4).u16(pr::flags, 0x203).u16(pr::image_handle, 0xFFFF);
        if (mem.u32(pr::polygon_count) < k + 1) mem.put_u32(pr::polygon_count, k + 1);
    }
};

TEST_F(CarEffectsTest, FadeTimeGrowsWithTheFreeMarks) {
    mem.put_u16(car_record::address(0) + 0x6C8, 0xFFFF);
    struct Case {
        uint32_t free;
        float kept_after, freed_after;   // seconds after the mark's last update
    };
    for (const Case& k : {Case{0, 1.50f, 1.52f}, Case{50, 2.25f, 2.27f}}) {
        run(skid_marks_reset_80081D14);
        for (uint32_t i = 0; i < 100 - k.free; ++i) closed_mark(i, 100.0f, {0, 0, 0});
        ASSERT_EQ(list_length(skid_free), k.free);
        mem.put_f32(clock, 100.0f + k.kept_after);
        run(effects_frame_update_80083228);
        EXPECT_EQ(list_length(skid_active), 100 - k.free) << k.free;
        EXPECT_EQ(mem.u32(pr::address(0) + pr::vertices + pr::vertex_color) & 0xFF, 1u) << "almost faded";
        mem.put_f32(clock, 100.0f + k.freed_after);
        run(effects_frame_update_80083228);
        EXPECT_EQ(list_length(skid_active), 0u) << k.free;
        EXPECT_EQ(list_length(skid_free), 100u);
        EXPECT_EQ(mem.u16(pr::address(0) + pr::vertex_count), 0u) << "its quad is no longer drawn";
    }
}

TEST_F(CarEffectsTest, OneFrameMarkAndReuseOfTheFarthest) {
    mem.put_u16(car_record::address(0) + 0x6C8, 0xFFFF);
    wheel_at(0, 0, 0);
    mark_step(0, true);
    const uint32_t state = skid_state(0, 0);
    const uint32_t node = mem.u32(state);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(list_length(skid_free), 99u);
    const uint32_t quad = mem.u32(node + 0x0C);
    EXPECT_EQ(mem.u16(quad + pr::vertex_count), 4u);
    EXPECT_EQ(mem.u16(quad + pr::flags), 0x203u);
    EXPECT_EQ(mem.u32(quad + pr::vertices + pr::vertex_color), 0x112233C0u);
    // The edge points 0.75 either side of the wheel, lifted, in the quad at 16 units a foot.
    EXPECT_EQ(mem.floats(quad + pr::vertices, 3), (std::vector<float>{0.75f * 16, 0.25f * 16, 0}));
    EXPECT_EQ(mem.floats(quad + pr::vertices + pr::vertex_size, 3), (std::vector<float>{-0.75f * 16, 0.25f * 16, 0}));

    wheel_at(0, 0, 3);
    mark_step(0, false);
    EXPECT_EQ(mem.u32(state), 0u);
    EXPECT_EQ(mem.u32(skid_active), node);
    EXPECT_EQ(mem.floats(node + 0x10, 3), (std::vector<float>{0, 0, 0})) << "the wheel point of its last update";

    // With every node in use the mark farthest from camera 0 is taken.
    run(skid_marks_reset_80081D14);
    mem.put_floats(0x800E79F4, {0, 0, 0});
    for (uint32_t i = 0; i < 100; ++i) closed_mark(i, 1.0f, {float(i % 7), 0, 0});
    mark_step(0, true);
    EXPECT_EQ(mem.u32(state), skid_node(97)) << "the first of the farthest (x = 6) from the head";
    EXPECT_EQ(mem.u32(skid_node(97) + 0x0C), pr::address(97)) << "its quad's record freed and taken again";
    EXPECT_EQ(mem.u16(pr::address(97) + pr::vertex_count), 4u);
    EXPECT_EQ(mem.u32(pr::polygon_count), 100u);
    EXPECT_EQ(list_length(skid_active), 99u);
    EXPECT_EQ(list_length(skid_free), 0u);
}

// Marks laid and faded over and over (more than the 1,024 polygon records there are) keep being
// laid: a freed mark gives its quad's record back to the pool.
TEST_F(CarEffectsTest, ALongRaceKeepsLayingMarks) {
    mem.put_u16(car_record::address(0) + 0x6C8, 0xFFFF);
    wheel_at(0, 0, 0);
    const uint32_t state = skid_state(0, 0);
    for (uint32_t k = 0; k < 1100; ++k) {
        mark_step(0, true);
        ASSERT_NE(mem.u32(state), 0u) << "mark " << k;
        mark_step(0, false);
        run(skid_node_free_80081CA8, mem.u32(skid_active));
    }
    EXPECT_EQ(mem.u32(pr::polygon_count), 1u);
    EXPECT_EQ(mem.u16(pr::address(0) + pr::flags), 0u);
    EXPECT_EQ(list_length(skid_free), 100u);
}

TEST_F(CarEffectsTest, AWheelTurningBackStartsANewSegment) {
    mem.put_u16(car_record::address(0) + 0x6C8, 0xFFFF);
    const uint32_t state = skid_state(0, 2);
    std::vector<uint32_t> nodes;
    std::vector<float> fixed;
    for (float z : {0.0f, 0.5f, 2.0f, 4.0f, 1.5f}) {
        wheel_at(2, 0, z);
        mark_step(2, true);
        nodes.push_back(mem.u32(state));
        fixed.push_back(mem.f32(state + 0x1C));
    }
    EXPECT_EQ(nodes[1], nodes[0]);
    EXPECT_EQ(fixed, (std::vector<float>{0, 0, 4, 4, 0})) << "direction fixed once past the minimum, anew in the new segment";
    EXPECT_EQ(nodes[3], nodes[0]) << "straight on";
    EXPECT_NE(nodes[4], nodes[0]) << "back along its own mark";
    EXPECT_EQ(mem.u32(skid_active), nodes[0]);
    EXPECT_EQ(mem.floats(nodes[0] + 0x10, 3), (std::vector<float>{0, 0, 0.75f}));

    // A surface under the wheel or a car under respawn lays nothing.
    run(skid_marks_reset_80081D14);
    mem.put_u16(car_record::address(0) + 0x60C + 4, 3);
    mark_step(2, true);
    EXPECT_EQ(mem.u32(state), 0u);
    mem.put_u16(car_record::address(0) + 0x60C + 4, 0);
    mem.put_u16(car_record::address(0) + 0x6C8, 0xFFFE);
    mark_step(2, true);
    EXPECT_EQ(mem.u32(state), 0u);
}

TEST_F(CarEffectsTest, SprayInstancesFromTheCarsRing) {
    const uint32_t race_car = car_record::address(1), object = player_record::address(1);
    const uint32_t record = 0x8017E440 + 308 * 1;
    for (uint32_t k = 0; k < 48; ++k) mem.put_u32(record + 0x64 + 4 * k, 100 + k);
    mem.put_u8(record + 0x124, 47);
    mem.put_u8(race_car + 0x7EA, 3);
    mem.put_u16(0x8010D20C, 0x0611);
    mem.put_u16(0x8010D22C, 0x0622);
    mem.put_u16(0x8010D24C, 0x0633);
    mem.record(object).f32(0, 10).f32(4, 1).f32(8, 20).u8(0x347, 1).u8(0x348, 0).f32(0x104, 7.0f);
    for (int32_t i = 100; i < 148; ++i) mem.put_u32(instance_record::address(i) + instance_record::transform, mem.alloc(48));
    mem.put_floats(object + 0x6C + 12 * 3, {11, 0, 22});
    mem.put_floats(object + 0x3C, {0.5f, 0, 1});
    mem.put_f32(race_car + 0x774 + 12, 0.25f);
    mem.put_f32(clock, 10.0f);
    std::vector<uint32_t> nodes;
    fakes.at(timer_node_alloc).does([&](uint8_t*, GameContext* c) {
        nodes.push_back(mem.alloc(28));
        ozarur::set_result(*c, nodes.back());
    });
    FakeRoutine& show = fakes.at(views_show);
    FakeRoutine& hide = fakes.at(views_hide);
    struct Case {
        uint32_t kind;
        int16_t speed;       // quarter units
        uint16_t surface;
        bool sprays;
    };
    const Case cases[] = {
        {3, 40, 0, true},     // ring index 47 wraps to 0
        {3, 39, 0, false},    // below 10
        {3, 240, 8, false},   // wheel in the air
        {4, 0, 0, true},      // the car's smoke needs no speed
        {3, 240, 0, true},    // fast: the faster model
    };
    for (const Case& k : cases) {
        mem.put_u16(object + 0xE0, uint16_t(k.speed));
        mem.put_u16(race_car + 0x60C + 2 * k.kind, k.surface);
        const std::size_t before = nodes.size();
        call(spray_emit_8008270C).reg(reg::s0, k.kind).reg(reg::s2, 1u).caller_word(8, 1).run();
        ASSERT_EQ(nodes.size() > before, k.sprays) << k.kind << " " << k.speed;
    }
    ASSERT_EQ(nodes.size(), 3u);
    const uint32_t first = nodes[0];
    EXPECT_EQ(mem.u32(first + 0x08), 100u) << "ring entry 0";
    EXPECT_EQ(mem.u32(first + 0x10), 1734u | (3u << 17) | (1u << 16));
    EXPECT_EQ(mem.u32(first + 0x18), 0x8005AEA4u);
    EXPECT_EQ(mem.u16(ir_model(100)), 0x0611u);
    const uint32_t transform = mem.u32(instance_record::address(100) + instance_record::transform);
    EXPECT_EQ(mem.floats(transform + 0x24, 3), (std::vector<float>{10, 0.25f, 20})) << "behind the wheel's contact point";
    EXPECT_EQ(mem.f32(instance_record::address(100) + instance_record::scale), 1.0f);
    EXPECT_EQ(mem.u32(instance_record::address(100)) & 0x40000, 0x40000u);
    EXPECT_EQ(mem.u32(nodes[1] + 0x10), 1766u | (4u << 17) | (1u << 16) | (4u << 20)) << "smoke 3 s after the car's start time: stage 4";
    EXPECT_EQ(mem.u16(ir_model(102)), 0x0622u);
    ASSERT_EQ(hide.count(), 3u) << "the car's own camera is close: not in its own view";
    EXPECT_EQ(hide.last().a(2), 2u);
    EXPECT_EQ(show.count(), 3u);
    EXPECT_EQ(mem.u32(0x8011244C), nodes[2]);
    EXPECT_EQ(mem.u32(nodes[2]), nodes[1]);
}

TEST_F(CarEffectsTest, TheFrameStepSwitchesEffectsAndPhasesTheWheels) {
    FakeRoutine& spray = fakes.at(spray_emit);
    FakeRoutine& marks = fakes.at(skid_wheel_step);
    mem.put_f32(0x800CFA10, 1000.0f);   // PAL limit, microseconds
    mem.put_floats(0x800CFA1C, {0.25f, 0.05f});
    const uint32_t object = player_record::address(2), race_car = car_record::address(2);
    mem.put_u32(object + 0xE4, 0x40000 | 0x10000 | 0x20000 | 0x60 | 0x4 | 0x200);
    mem.put_u16(race_car + 0x60C + 2, 2);   // wheel 1 on the spraying surface
    FakeRoutine& part = fakes.at(0x80F70000);
    for (uint32_t j : {3u, 17u}) mem.put_u32(object + 0x108 + 28 * j + 0x18, 0x80F70000);

    // 46875 cycles are exactly 1000 microseconds: effects off, so only the car's spray.
    mem.put_u32(0x80023358, 46875);
    run(car_object_frame_80082D14, 2u);
    EXPECT_EQ(mem.u8(0x8011748C), 0u);
    ASSERT_EQ(spray.count(), 1u);
    EXPECT_EQ(spray.last().gpr(reg::s0), 4u);

    mem.put_u32(0x80023358, 46874);
    mem.put_u32(0x8011962C, 4);   // low bits 0: wheel 1 gets phase 0
    run(car_object_frame_80082D14, 2u);
    EXPECT_EQ(mem.u8(0x8011748C), 1u);
    ASSERT_EQ(spray.count(), 6u);
    std::vector<std::pair<uint32_t, uint32_t>> kinds;
    for (std::size_t i = 1; i < 6; ++i) kinds.push_back({spray.call(i).gpr(reg::s0), spray.call(i).stack[2]});
    EXPECT_EQ(kinds, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 0}, {0, 1}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(spray.last().gpr(reg::s2), 2u);

    // The parts' callbacks in order, then each wheel's mark bit (bits 2, 1, 10, 9).
    ASSERT_EQ(part.count(), 4u);
    EXPECT_EQ(part.call(2).a(0), object + 0x108 + 28 * 3);
    EXPECT_EQ(part.call(3).a(0), object + 0x108 + 28 * 17);
    EXPECT_EQ(part.last().a(1), 1u);
    ASSERT_EQ(marks.count(), 8u);
    std::vector<uint32_t> bits, wheels;
    for (std::size_t i = 4; i < 8; ++i) {
        bits.push_back(marks.call(i).a(0));
        wheels.push_back(marks.call(i).gpr(reg::s7));
    }
    EXPECT_EQ(bits, (std::vector<uint32_t>{1, 0, 0, 1}));
    EXPECT_EQ(wheels, (std::vector<uint32_t>{0, 1, 2, 3}));

    // The follower moves by at most 0.25 and at least 0.05 a frame, whichever way.
    struct Follow {
        float from, target, to;
    };
    for (const Follow& f : {Follow{0, 1, 0.25f}, Follow{0.5f, 0.51f, 0.55f}, Follow{0.5f, 0.2f, 0.55f}, Follow{0, 0.1f, 0.1f}}) {
        mem.put_f32(0x800D4B10 + 8, f.from);
        mem.put_f32(race_car + 0x3B4, f.target);
        run(car_object_frame_80082D14, 2u);
        EXPECT_FLOAT_EQ(mem.f32(0x800D4B10 + 8), f.to) << f.from << " -> " << f.target;
    }
}

TEST_F(CarEffectsTest, PartEntriesOfACar) {
    FakeRoutine& show = fakes.at(views_show);
    const uint32_t record = 0x8017E440 + 308 * 3;
    for (uint32_t offset = 0; offset < 308; offset += 4) mem.put_u32(record + offset, 1000 + offset);
    mem.put_f32(clock, 7.5f);
    run(car_parts_setup_800837E0, 3u);
    run(car_parts_entry0_setup_80081E08, 3u);
    const uint32_t object = player_record::address(3);
    auto entry = [&](uint32_t j) { return mem.words(object + 0x108 + 28 * j, 7); };
    const uint32_t clock_bits = float_bits(7.5f);
    EXPECT_EQ(entry(0), (std::vector<uint32_t>{0, 0, 1000 + 0x14, 3, 0, clock_bits, 0x8005B7FC}));
    EXPECT_EQ(entry(1), (std::vector<uint32_t>{0, 0, 0, 3, 0, 0, 0x800599A0}));
    EXPECT_EQ(entry(4), (std::vector<uint32_t>{0, 0, 1000 + 0x130, 3, 0, 0, 0x80059628}));
    EXPECT_EQ(entry(8), (std::vector<uint32_t>{0, 0, 1000 + 0x24, 3, 3, clock_bits, 0x8005A598}));
    EXPECT_EQ(entry(9), (std::vector<uint32_t>(7, 0)));
    EXPECT_EQ(entry(15), (std::vector<uint32_t>{0, 0, 1000 + 0x38, 3, 4, 0, 0x8005DC98}));
    EXPECT_EQ(entry(16), (std::vector<uint32_t>{0, 0, 1000 + 0x3C, 3, 0, 0, 0x8005CFB0}));
    EXPECT_EQ(entry(17), (std::vector<uint32_t>{0, 0, 1000, 3, 0, 0, 0x8005BFD8}));
    ASSERT_EQ(show.count(), 7u);
    EXPECT_EQ(show.last().a(0), 1000u + 0x3C);
    EXPECT_EQ(show.last().a(2), 3u);

    // The single-view mode keeps entry 16 apart; the engine parts can be switched off.
    mem.put_u32(0x8010C0D0, 2);
    mem.put_u8(0x800FAE6C, 1);
    const uint32_t other = player_record::address(4);
    run(car_parts_setup_800837E0, 4u);
    EXPECT_EQ(mem.u32(0x8017C9C0 + 28 * 4 + 0x18), 0x8005CFB0u);
    EXPECT_EQ(mem.u32(other + 0x108 + 28 * 16 + 0x18), 0u);
    EXPECT_EQ(mem.u32(other + 0x108 + 28 * 2 + 0x18), 0u);
}

TEST_F(CarEffectsTest, APlacedCarLaysAndFadesAMarkOverOneHundredTwentyFrames) {
    write_handling(mem);
    const uint32_t car = car_record::address(0), object = player_record::address(0);
    mem.record(car).u16(0x7E0, 0).u16(0x7E2, 0).u8(0x7E8, 1).u8(0x7EA, 5).u16(0x6C8, 0xFFFF);
    mem.put_floats(car + 0x6E4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    mem.put_floats(car + 0x6D8, {0, 2, 0});
    run(car_handling_setup_8008DBA0, car);
    run(car_place_at_start_8008C9A8, car);
    EXPECT_EQ(mem.floats(object, 3), (std::vector<float>{0, 2, 0}));
    EXPECT_EQ(mem.floats(car + 0x230, 3), (std::vector<float>{-2, 1, 4})) << "wheel 0's body point";

    mem.put_u32(0x80023358, 1000);
    mem.put_f32(0x800CFA10, 33333.0f);
    FakeRoutine& part = fakes.at(0x80F70000);
    mem.put_u32(object + 0x108 + 0x18, 0x80F70000);
    const float start = 10.0f;
    const uint32_t state = skid_state(0, 0);
    uint32_t node = 0, quad = 0;
    std::vector<uint32_t> alphas;
    for (int frame = 0; frame < 120; ++frame) {
        write_marking_frame(mem, 0, frame, start);   // wheel 0 marks for a second
        run(car_object_frame_80082D14, 0u);
        run(effects_frame_update_80083228);
        if (frame == 0) {
            node = mem.u32(state);
            ASSERT_NE(node, 0u);
            quad = mem.u32(node + 0x0C);
        }
        if (frame < 30) {
            ASSERT_EQ(mem.u32(state), node) << "one straight segment, frame " << frame;
            ASSERT_EQ(list_length(skid_active), 0u);
        }
        if (frame == 29) {
            // The quad from the first edge to the current one, 0.75 either side of the wheel.
            EXPECT_EQ(mem.floats(quad + pr::vertices + 2 * pr::vertex_size, 3),
                      (std::vector<float>{-2.75f * 16, 0.25f * 16, (14.5f + 4) * 16}));
            EXPECT_EQ(mem.floats(quad + pr::vertices, 3), (std::vector<float>{-1.25f * 16, 0.25f * 16, 4 * 16}));
        }
        if (frame >= 30 && frame < 119) {
            ASSERT_EQ(mem.u32(skid_active), node) << "fading, frame " << frame;
            alphas.push_back(mem.u32(quad + pr::vertices + pr::vertex_color) & 0xFF);
        }
    }
    EXPECT_EQ(mem.floats(node + 0x10, 3), (std::vector<float>{-2, 0, (4 + 18.5f) / 2}));
    // D = 2 x 99 / 100 + 2 = 3.98 s: 255 each D after the last update (frame 29), from 0xC0; the
    // mark goes 3.98 x 192 / 255 = 2.997 s later, between frames 118 and 119.
    EXPECT_EQ(alphas.front(), 192u - 2);
    EXPECT_EQ(alphas[29], 192u - 64);
    EXPECT_EQ(alphas.back(), 2u);
    for (std::size_t i = 1; i < alphas.size(); ++i) ASSERT_LE(alphas[i], alphas[i - 1]);
    EXPECT_EQ(mem.u32(skid_active), 0u);
    EXPECT_EQ(list_length(skid_free), 100u);
    EXPECT_EQ(mem.u16(quad + pr::vertex_count), 0u);
    EXPECT_EQ(part.count(), 120u);
}

} // namespace
