// Track prop effects: slot allocation, the parent-frame conversion of a prop's position, the
// effect starters and the prop sounds.
#include <gtest/gtest.h>

#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/track_props.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/testing/effect_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace es = gamecode::effect_slot;
namespace ep = gamecode::effect_pool;
namespace pr = gamecode::prop_record;
namespace tp = gamecode::track_props;
namespace ir = gamecode::instance_record;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t sound_effect_request = 0x8005'E250u;
constexpr uint32_t step_routine = 0x8005'EC14u;   // prop_fly_step

class PropEffectsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        sounds = &fakes.at(sound_effect_request);
        for (uint32_t k = 0; k < 11; ++k) {
            mem.put_u16(tp::prop_sound_codes + 2 * k, uint16_t(0x40 + k));
        }
        mem.put_u8(tp::slot_surface_records + 9 * 1, tp::surface_props_on);
    }
    Vector3 position(uint32_t prop) {
        return {mem.f32(prop + pr::position), mem.f32(prop + pr::position + 4), mem.f32(prop + pr::position + 8)};
    }
    FakeRoutine* sounds = nullptr;
};

TEST_F(PropEffectsTest, AllocTakesTheFreeHeadClearsItAndMarksTheHighestCount) {
    std::vector<uint32_t> pool = write_effect_pool(mem, 3);
    mem.record(pool[0]).u32(es::frame, 9).u32(es::car, 3).u32(es::slot_data, 5).f32(es::last_time, 2.0f).u32(es::callback, 1);
    const uint32_t first = run(effect_slot_alloc_8005E7EC).v0();
    EXPECT_EQ(first, pool[0]);
    EXPECT_EQ(mem.words(first, 7), (std::vector<uint32_t>{0, 0xFFFF'FFFFu, 0xFFFF'FFFFu, 0, 0, 0, 0}));
    EXPECT_EQ(mem.u32(ep::free_list), pool[1]);
    EXPECT_EQ(mem.u32(ep::active_list), 0u) << "not active yet";
    run(effect_slot_alloc_8005E7EC);
    EXPECT_EQ(mem.s16(ep::count_mark), 2);
    run(effect_slot_release_8005ACC8, first, 0u);
    run(effect_slot_alloc_8005E7EC);
    EXPECT_EQ(mem.s16(ep::active_count), 2);
    EXPECT_EQ(mem.s16(ep::count_mark), 2);
    run(effect_slot_alloc_8005E7EC);
    EXPECT_EQ(run(effect_slot_alloc_8005E7EC).v0(), 0u) << "the pool is empty";
    EXPECT_EQ(mem.s16(ep::active_count), 3);
    EXPECT_EQ(mem.s16(ep::count_mark), 3);
}

TEST_F(PropEffectsTest, APropLosesEveryAncestorsPositionButNotItsOwnWithoutOne) {
    InstanceTree tree(mem);
    const int16_t grand = tree.add(1, 0, new_transform(mem, identity_matrix, {100, 0, 0}));
    const int16_t parent = tree.add_child(grand, 2, 0, new_transform(mem, identity_matrix, {10, 20, 30}));
    tree.add_child(parent, 3);   // the first child, so the prop is on the sibling chain
    const int16_t deep = tree.add_child(parent, 4);
    const int16_t lone = tree.add(5);
    EXPECT_EQ(run(instance_parent_find_8005E650, uint32_t(0x10000 | uint16_t(deep))).v0_s32(), parent)
        << "the low half is the instance";
    EXPECT_EQ(run(instance_parent_find_8005E650, uint32_t(lone)).v0_s32(), -1);

    const uint32_t a = new_prop(mem, {.instance = deep, .position = {111, 22, 33}});
    run(prop_position_to_local_8005E710, a);
    EXPECT_EQ(position(a), (Vector3{1, 2, 3}));
    const uint32_t b = new_prop(mem, {.instance = lone, .position = {5, 6, 7}});
    run(prop_position_to_local_8005E710, b);
    EXPECT_EQ(position(b), (Vector3{5, 6, 7}));
}

TEST_F(PropEffectsTest, PropSoundsFollowTheModelShown) {
    struct Case {
        int16_t model;
        int32_t kind;   // -1 none
    };
    const Case cases[] = {
        {1814, 0}, {1833, 1}, {1919, 2}, {1916, 3}, {1896, 5}, {1903, 6}, {1877, 7},
        {1874, 8}, {1879, 8}, {1892, 8}, {1912, 8}, {1911, 9}, {1878, 10},
        {1900, -1}, {1817, -1}, {1893, 2}, {1913, -1},
    };
    for (const Case& c : cases) {
        const uint32_t prop = new_prop(mem, {.current_model = c.model});
        const size_t before = sounds->count();
        run(prop_sound_play_8005E388, prop, 1u);
        if (c.kind < 0) {
            EXPECT_EQ(sounds->count(), before) << c.model;
        } else {
            ASSERT_EQ(sounds->count(), before + 1) << c.model;
            EXPECT_EQ(sounds->last().a(0), uint32_t(0x40 + c.kind)) << c.model;
        }
    }
    const uint32_t prop = new_prop(mem, {.current_model = 1911});
    run(prop_sound_play_8005E388, prop, 0u);   // view 0's surface byte is not 8
    mem.put_u8(tp::background_race, 1);
    run(prop_sound_play_8005E388, prop, 1u);
    EXPECT_EQ(sounds->count(), 14u);
}

TEST_F(PropEffectsTest, StartersActivateASlotDisarmThePropAndPlaceItAsAsked) {
    InstanceTree tree(mem);
    const int16_t holder = tree.add(1, 0, new_transform(mem, identity_matrix, {1, 1, 1}));
    const int16_t lamp = tree.add_child(holder, 2);
    mem.put_f32(ep::timer_game_time, 7.5f);
    write_effect_pool(mem, 4);
    struct Case {
        GameFunction* start;
        bool placed;
    };
    const Case cases[] = {
        {prop_effect_start_8005E870, true},
        {prop_effect_start_static_8005F9D8, false},
        {prop_effect_start_b_8005FCD4, false},
    };
    for (const Case& c : cases) {
        mem.put_floats(tree.transform(lamp) + transform_record::position, {0, 0, 0});
        const uint32_t prop = new_prop(mem, {.instance = lamp, .position = {4, 5, 6}, .step = step_routine,
                                             .current_model = 1814});
        const uint32_t slot = call(c.start).args(prop, 1u).run().gpr(reg::v1);
        ASSERT_NE(slot, 0u);
        EXPECT_EQ(mem.u32(ep::active_list), slot);
        EXPECT_EQ(mem.s32(slot + es::frame), 0);
        EXPECT_EQ(mem.u32(slot + es::slot_data), prop);
        EXPECT_EQ(mem.u32(slot + es::callback), step_routine);
        EXPECT_FLOAT_EQ(mem.f32(slot + es::last_time), 7.5f);
        EXPECT_EQ(mem.u8(prop + pr::armed), 0u);
        const std::vector<float> placed = mem.floats(tree.transform(lamp) + transform_record::position, 3);
        EXPECT_EQ(placed, (c.placed ? std::vector<float>{3, 4, 5} : std::vector<float>{0, 0, 0}));
    }
    EXPECT_EQ(sounds->count(), 3u);

    // With no free slot nothing changes and nothing sounds.
    mem.put_u32(ep::free_list, 0);
    const uint32_t prop = new_prop(mem, {.instance = lamp, .position = {4, 5, 6}, .step = step_routine,
                                         .current_model = 1814});
    EXPECT_EQ(call(prop_effect_start_8005E870).args(prop, 1u).run().gpr(reg::v1), 0u);
    EXPECT_EQ(mem.u8(prop + pr::armed), 1u);
    EXPECT_EQ(position(prop), (Vector3{4, 5, 6}));
    EXPECT_EQ(sounds->count(), 3u);
}

TEST_F(PropEffectsTest, TheOrientedStarterTurnsThePropAlongThePlayersMotion) {
    InstanceTree tree(mem);
    const int16_t sign = tree.add(1, 0x8000);
    write_effect_pool(mem, 1);
    mem.put_floats(player_record::address(1) + player_record::motion, {3, 0, 4});
    const uint32_t prop = new_prop(mem, {.instance = sign, .matrix = {2, 0, 0, 0, 2, 0, 0, 0, 2}, .step = step_routine});
    ASSERT_NE(call(prop_effect_start_oriented_8005FD90).args(prop, 1u).run().gpr(reg::v1), 0u);
    EXPECT_EQ(mem.u32(ir::address(sign) + ir::flags) & 0x8000, 0u);
    // Row 2 of the built matrix is the motion's direction.
    const std::vector<float> m = mem.floats(prop + pr::matrix, 9);
    EXPECT_NEAR(m[6], 0.6f, 1e-6f);
    EXPECT_NEAR(m[8], 0.8f, 1e-6f);
    EXPECT_EQ(mem.floats(tree.transform(sign), 9), m);
}

} // namespace
