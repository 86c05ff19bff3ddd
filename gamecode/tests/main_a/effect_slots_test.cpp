// The effect slot pool: release with and without unlink, the fifteen-frame animation and the
// puffs' ages, fade and drift.
#include <gtest/gtest.h>

#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/track_props.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/testing/effect_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace es = gamecode::effect_slot;
namespace ep = gamecode::effect_pool;
namespace ir = gamecode::instance_record;

namespace {

class EffectSlotsTest : public GameCodeTest {
protected:
    uint32_t flags(int16_t i) { return mem.u32(ir::address(i) + ir::flags); }
    // Takes n slots and activates them in order: the active list then runs last to first.
    std::vector<uint32_t> activate(uint32_t n) {
        std::vector<uint32_t> slots;
        for (uint32_t i = 0; i < n; ++i) {
            slots.push_back(run(effect_slot_alloc_8005E7EC).v0());
            run(effect_slot_activate_8005E638, slots.back());
        }
        return slots;
    }
    void set_clock(float t) { mem.put_f32(ep::timer_game_time, t); }
};

TEST_F(EffectSlotsTest, ReleaseUnlinksAtTheHeadOrInsideAndAlwaysPushesOnTheFreeList) {
    InstanceTree tree(mem);
    const int16_t lamp = tree.add(7);
    write_effect_pool(mem, 4);
    std::vector<uint32_t> s = activate(3);   // active: s2 -> s1 -> s0; free: the fourth
    EXPECT_EQ(mem.s16(ep::count_mark), 3);
    const uint32_t fourth = mem.u32(ep::free_list);
    mem.put_u32(s[2] + es::instance, uint32_t(lamp));
    mem.put_u32(s[2] + es::callback, 0x8005'B7FCu);

    run(effect_slot_release_8005ACC8, s[2], 1u);   // the head
    EXPECT_EQ(slot_list(mem, mem.u32(ep::active_list)), (std::vector<uint32_t>{s[1], s[0]}));
    EXPECT_EQ(slot_list(mem, mem.u32(ep::free_list)), (std::vector<uint32_t>{s[2], fourth}));
    EXPECT_EQ(mem.u32(s[2] + es::callback), 0u);
    EXPECT_EQ(mem.s32(s[2] + es::instance), -1);
    EXPECT_NE(flags(lamp) & 0x300, 0u) << "the instance is hidden";

    run(effect_slot_release_8005ACC8, s[0], 0x101u);   // the tail: only the low byte is the flag
    EXPECT_EQ(slot_list(mem, mem.u32(ep::active_list)), (std::vector<uint32_t>{s[1]}));
    EXPECT_EQ(mem.s16(ep::active_count), 1);
    EXPECT_EQ(mem.s16(ep::count_mark), 3);

    // Without unlink the slot stays reachable from the active list and still joins the free one.
    run(effect_slot_release_8005ACC8, s[1], 0x100u);
    EXPECT_EQ(mem.u32(ep::active_list), s[1]);
    EXPECT_EQ(mem.u32(ep::free_list), s[1]);
    EXPECT_EQ(mem.u32(s[1] + es::next_slot), s[0]);
    EXPECT_EQ(mem.s16(ep::active_count), 0);
}

TEST_F(EffectSlotsTest, ReleaseMarksTheCountOnlyUpward) {
    write_effect_pool(mem, 2);
    std::vector<uint32_t> s = activate(1);
    mem.put_u16(ep::active_count, 5);   // a count above the mark (slots released without alloc)
    mem.put_u16(ep::count_mark, 2);
    run(effect_slot_release_8005ACC8, s[0], 1u);
    EXPECT_EQ(mem.s16(ep::active_count), 4);
    EXPECT_EQ(mem.s16(ep::count_mark), 4);
}

TEST_F(EffectSlotsTest, AFrameAnimationRunsFifteenFramesThenHidesAndEnds) {
    InstanceTree tree(mem);
    const int16_t smoke = tree.add(1);
    for (uint32_t i = 0; i < 15; ++i) {
        mem.put_u16(ep::animation_frame_models + 2 * i, uint16_t(500 + i));
    }
    mem.put_f32(ep::animation_interval, 0.1f);
    const uint32_t slot = mem.alloc(es::size);
    mem.record(slot).u32(es::instance, uint32_t(smoke)).u32(es::callback, 0x8005'B7FCu).f32(es::last_time, 0.0f);
    mem.put_u32(ir::address(smoke) + ir::flags, 0x300);

    std::vector<int> models;
    float t = 0.0f;
    for (int call = 0; call < 40 && mem.u32(slot + es::callback) != 0; ++call) {
        t += 0.0625f;   // a frame every other call
        set_clock(t);
        run(frame_animation_step_8005B7FC, slot, 1u);
        models.push_back(mem.s16(ir::address(smoke) + ir::model));
    }
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) {
        expected.insert(expected.end(), {500 + i, 500 + i});
    }
    expected.push_back(514);
    expected.push_back(514);   // the sixteenth interval: hidden and ended, the model kept
    ASSERT_EQ(models.size(), expected.size());
    EXPECT_EQ(std::vector<int>(models.begin() + 1, models.end()), std::vector<int>(expected.begin(), expected.end() - 1));
    EXPECT_EQ(mem.u32(slot + es::callback), 0u);
    EXPECT_EQ(mem.s32(slot + es::frame), 0);
    EXPECT_EQ(mem.s32(slot + es::instance), smoke) << "the slot keeps its instance";
    EXPECT_NE(flags(smoke) & 0x300, 0u);
}

TEST_F(EffectSlotsTest, AFrameAnimationWithEnableZeroHidesAndClears) {
    InstanceTree tree(mem);
    const int16_t smoke = tree.add(1);
    const uint32_t slot = mem.alloc(es::size);
    mem.record(slot).u32(es::frame, 4).u32(es::instance, uint32_t(smoke)).u32(es::callback, 0x8005'B7FCu);
    run(frame_animation_step_8005B7FC, slot, 0x10000u);   // enable is the low half
    EXPECT_EQ(mem.u32(slot + es::callback), 0u);
    EXPECT_EQ(mem.s32(slot + es::instance), -1);
    EXPECT_EQ(mem.s32(slot + es::frame), 0);
    EXPECT_EQ(flags(smoke) & 0x300, 0x300u);
}

class PuffStepTest : public EffectSlotsTest {
protected:
    void SetUp() override {
        EffectSlotsTest::SetUp();
        InstanceTree tree(mem);
        body = tree.add(1);
        puff = tree.add(2);
        slots = write_effect_pool(mem, 1);
        slot = activate(1)[0];
        const uint32_t p = player_record::address(0);
        mem.put_u32(p + ep::body_slot_instance, uint32_t(body));
        mem.put_floats(p + player_record::motion, {8.0f, 0.0f, 0.0f});
        mem.put_f32(ep::puff_lifetime, 10.0f);
        mem.put_f32(ep::puff_growth, 1.5f);
        mem.put_f32(ep::puff_speed_unit, 5280.0f);
        mem.put_f64(ep::puff_boost_factor, 1.0);
        mem.put_f32(ep::puff_distance_step, 1.0f);
        mem.put_f64(ep::puff_distance_base, 2.0);
        mem.put_f32(ep::puff_rise, 0.0f);
        mem.put_f32(ep::puff_fade, 2.0f);
        nodes = &fakes.at(0x8005'3BE4u);
        fakes.at(0x8005'ADFCu);   // matrix_rotate_z
    }
    void start(uint32_t data, int32_t age) {
        mem.record(slot)
            .u32(es::frame, uint32_t(age))
            .u32(es::instance, uint32_t(puff))
            .u32(es::slot_data, data)
            .u32(es::callback, 0x8005'AEA4u);
    }
    uint32_t transform() { return mem.u32(ir::address(puff) + ir::transform); }

    int16_t body = 0, puff = 0;
    std::vector<uint32_t> slots;
    uint32_t slot = 0;
    FakeRoutine* nodes = nullptr;
};

TEST_F(PuffStepTest, APuffEndsWhenItsAgeRunsOut) {
    struct Case {
        uint32_t phase;
        bool short_life;
        int32_t age_before;
        bool released;
    };
    const Case cases[] = {
        {0, false, 14, false}, {0, false, 15, true},   // age 16 ends a plain puff
        {0, true, 4, false},   {0, true, 5, true},     // a short one at 6
        {4, false, 22, false}, {4, false, 23, true},   // phase 4 after 23
        {5, false, 8, false},  {5, false, 9, true},    // phase 5 at its lifetime (10.0)
    };
    for (const Case& c : cases) {
        start((c.phase << es::puff_phase_shift) | (c.short_life ? es::puff_short_life : 0) | 100u, c.age_before);
        run(puff_step_8005AEA4, slot, 1u);
        EXPECT_EQ(mem.u32(slot + es::callback) == 0, c.released)
            << "phase " << c.phase << " short " << c.short_life << " age " << c.age_before + 1;
        if (c.released) {
            EXPECT_EQ(mem.u32(ep::free_list), slot);
            EXPECT_EQ(mem.u32(ep::active_list), 0u);
            mem.put_u32(ep::free_list, 0);   // back on the active list for the next case
            mem.put_u32(ep::active_list, slot);
            mem.put_u32(slot + es::next_slot, 0);
        } else {
            EXPECT_EQ(mem.s32(slot + es::frame), c.age_before + 1);
        }
    }
}

TEST_F(PuffStepTest, APlainPuffDriftsWithThePlayersMotionAndTakesItsAgesModel) {
    for (uint32_t n = 0; n < 200; ++n) {
        mem.put_u16(ep::model_id_table + 2 * n, uint16_t(900 + n));
    }
    start(100u, 2);
    mem.put_f32(slot + es::last_time, 1.0f);
    set_clock(1.5f);
    run(puff_step_8005AEA4, slot, 1u);
    EXPECT_FLOAT_EQ(mem.f32(transform() + transform_record::position), 8.0f * 0.5f * 0.125f);
    EXPECT_EQ(mem.s16(ir::address(puff) + ir::model), 900 + 103);
    EXPECT_FLOAT_EQ(mem.f32(slot + es::last_time), 1.5f);
    EXPECT_EQ(nodes->count(), 0u) << "only phases 4 and 5 draw a picture";
}

TEST_F(PuffStepTest, APhaseFivePuffFadesAndANegativeFadeStoresFF) {
    mem.put_f32(ep::car_followers, 153.0f);   // boost 153: the full fade of 255 per fade unit
    struct Case {
        int32_t age_before;
        uint8_t alpha;
    };
    // fade = 255 - age / 2 x 255: age 1 127.5 -> 127, age 2 0, age 3 -127.5 -> 0xFF.
    const Case cases[] = {{0, 127}, {1, 0}, {2, 0xFF}};
    for (const Case& c : cases) {
        start((5u << es::puff_phase_shift) | (1u << es::puff_kind_shift) | 100u, c.age_before);
        run(puff_step_8005AEA4, slot, 1u);
        EXPECT_EQ(mem.u8(ir::address(puff) + ir::env_color + 3), c.alpha) << "age " << c.age_before + 1;
    }
    EXPECT_EQ(nodes->count(), 3u);
    EXPECT_FLOAT_EQ(mem.f32(ir::address(puff) + ir::scale), 1.5f * 1.5f * 1.5f);
}

} // namespace
