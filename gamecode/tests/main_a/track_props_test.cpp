// Track item bits and the prop behaviours: triggers and the frame, flight and turn steps.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/track_props.hpp"
#include "gamecode/main_b/car_record.hpp"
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
namespace cs = gamecode::car_setup_record;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t block_bitmap_mark = 0x8005'F338u;
constexpr uint32_t sound_effect_request = 0x8005'E250u;
constexpr uint32_t group_trigger = 0x8005'FA48u;

// --- Item bits ----------------------------------------------------------------------------------------

class ItemBitsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        marks = &fakes.at(block_bitmap_mark);
        profile = mem.alloc(0x40);
        mem.put_u8(tp::track_number, 4);
        mem.put_u16(tp::player_count, 2);
        // Player 0 plays with the profile in slot 1, player 1 is a guest (slot 2 has none).
        mem.put_u16(tp::profile_slot_map + 2 * 1, 0);
        mem.put_u16(tp::profile_slot_map + 2 * 2, uint16_t(-1));
        mem.record(cs::address(0)).u8(cs::port, 1).u32(cs::save_record, profile);
        mem.record(cs::address(1)).u8(cs::port, 2).u32(cs::save_record, 0x8000'0000u);
    }
    uint32_t profile_bits() { return mem.u16(profile + tp::profile_item_bits + 2 * 4); }
    uint32_t guest_bits() { return mem.u16(tp::guest_item_bits + 2 * 4); }
    bool all_found(uint32_t item) { return run(item_bits_all_found_8005F00C, item).v0() != 0; }
    void set(uint32_t item, uint32_t player) { run(item_bit_set_8005F418, item, player); }

    uint32_t profile = 0;
    FakeRoutine* marks = nullptr;
};

TEST_F(ItemBitsTest, AnItemIsFoundOnceEveryPlayerHasIt) {
    set(3, 0);
    EXPECT_EQ(profile_bits(), 1u << 3);
    ASSERT_EQ(marks->count(), 1u);
    EXPECT_EQ(marks->last().a(0), profile + tp::profile_item_bits + 2 * 4);
    EXPECT_EQ(marks->last().a(1), 2u);
    EXPECT_EQ(marks->last().gpr(reg::t1), 0u);
    EXPECT_FALSE(all_found(3));
    set(3, 1);
    EXPECT_EQ(guest_bits(), 1u << 3);
    EXPECT_EQ(marks->count(), 1u) << "a guest's find marks nothing dirty";
    EXPECT_TRUE(all_found(3));
    EXPECT_FALSE(all_found(4));
    EXPECT_TRUE(all_found(3 + 32)) << "the item number is taken modulo 32";
    EXPECT_EQ(mem.u16(tp::guest_item_bits + 2 * 3), 0u) << "only the current track's set";

    mem.put_u16(tp::player_count, 0);
    EXPECT_TRUE(all_found(9));
}

TEST_F(ItemBitsTest, ABackgroundRaceFindsEverythingAndRecordsNothingNorDoesRaceKindThree) {
    mem.put_u32(tp::race_kind, 3);
    set(6, 0);
    set(6, 1);
    EXPECT_EQ(profile_bits() | guest_bits(), 0u);
    EXPECT_FALSE(all_found(6));
    mem.put_u32(tp::race_kind, 0);
    mem.put_u8(tp::background_race, 1);
    set(6, 0);
    EXPECT_EQ(profile_bits(), 0u);
    EXPECT_TRUE(all_found(6));
    EXPECT_EQ(marks->count(), 0u);
}

// --- Prop behaviours -------------------------------------------------------------------------------------

class PropBehavioursTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        sounds = &fakes.at(sound_effect_request);
        for (uint32_t n = 0; n < 2048; ++n) {
            mem.put_u16(ep::model_id_table + 2 * n, uint16_t(20000 + n));
        }
        pool = write_effect_pool(mem, 4);
        InstanceTree tree(mem);
        instance = tree.add(1);
    }
    uint32_t flags() { return mem.u32(ir::address(instance) + ir::flags); }
    int16_t model() { return mem.s16(ir::address(instance) + ir::model); }
    // A slot running `step` on `prop`, started at `clock`.
    uint32_t start(uint32_t prop, uint32_t step, float clock = 0.0f) {
        const uint32_t slot = run(effect_slot_alloc_8005E7EC).v0();
        mem.record(slot).u32(es::frame, 0).u32(es::slot_data, prop).f32(es::last_time, clock).u32(es::callback, step);
        run(effect_slot_activate_8005E638, slot);
        return slot;
    }
    void set_clock(float t) { mem.put_f32(ep::timer_game_time, t); }
    // The node array the group trigger's hook hands out.
    uint32_t node_array() {
        ozarur::set_gpr32(ctx, reg::t8, tp::node_array);
        node_array_hook(rdram, &ctx);
        return ozarur::arg_u32(ctx, reg::t8);
    }

    FakeRoutine* sounds = nullptr;
    std::vector<uint32_t> pool;
    int16_t instance = 0;
};

TEST_F(PropBehavioursTest, AFourFramePropShowsEachFrameTwiceAndHidesOnTheSeventhCall) {
    const uint32_t prop = new_prop(mem, {.instance = instance, .first_model = 100, .current_model = 100, .frame_count = 4});
    const uint32_t slot = start(prop, 0x8005'E918u);
    std::vector<int> shown;
    for (int call = 0; call < 7; ++call) {
        run(prop_frames_once_step_8005E918, slot, 1u);
        shown.push_back(mem.s16(prop + pr::current_model) - 100);
        EXPECT_EQ(model(), 20000 + 100 + shown.back());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 2, 3, 3, 3}));
    EXPECT_EQ(flags() & 0x400, 0x400u);
    EXPECT_EQ(mem.u32(slot + es::callback), 0u);
    EXPECT_EQ(mem.u32(ep::free_list), slot);

    // A second run ends after a second whatever frame it is on.
    const uint32_t slot2 = start(prop, 0x8005'E918u);
    set_clock(1.01f);
    run(prop_frames_once_step_8005E918, slot2, 1u);
    EXPECT_EQ(mem.u32(slot2 + es::callback), 0u);
    EXPECT_EQ(mem.s16(prop + pr::current_model), 101);
}

TEST_F(PropBehavioursTest, ReverseFramesWrapFromFirstToLastEverySixteenthOfASecond) {
    const uint32_t prop = new_prop(mem, {.instance = instance, .first_model = 50, .current_model = 50, .frame_count = 3});
    const uint32_t slot = start(prop, 0x8005'F900u);
    std::vector<int> frames;
    for (int i = 1; i <= 5; ++i) {
        set_clock(0.0625f * float(i));
        run(prop_frames_reverse_step_8005F900, slot, 1u);
        run(prop_frames_reverse_step_8005F900, slot, 1u);   // too soon: nothing
        frames.push_back(mem.s32(slot + es::frame));
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 1, 0, 2, 1}));
    EXPECT_EQ(model(), 20000 + 51);
    EXPECT_EQ(mem.u8(prop + pr::armed), 0u);
}

TEST_F(PropBehavioursTest, TheSharedFrameStepTakesItsRegisterInputsAndEndsAfterASecond) {
    const uint32_t prop = new_prop(mem, {.instance = instance, .first_model = 10, .current_model = 10, .frame_count = 3});
    const uint32_t slot = start(prop, 0x8005'F8ACu);
    mem.put_u32(ir::address(instance) + ir::flags, 0x8000);
    mem.put_floats(tp::rest_orientation, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    auto frame_step = [&](uint32_t reset, float x) {
        return call(prop_frame_step_8005F718).args(1u, reset).freg(12, x).reg(reg::s1, slot).run().v0();
    };
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame_step(0, 0.0f), 0u);   // x = 0.0: a frame per call, held at the last
        frames.push_back(mem.s32(slot + es::frame));
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(flags() & 0x8000, 0x8000u) << "no reset";
    mem.put_u32(slot + es::frame, 0);
    frame_step(1, 1.0f);
    EXPECT_EQ(flags() & 0x8000, 0u) << "reset when the model changes";
    EXPECT_EQ(mem.floats(prop + pr::matrix, 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    set_clock(1.5f);
    EXPECT_EQ(frame_step(0, 1.0f), 1u);
    EXPECT_EQ(mem.u32(slot + es::callback), 0u);

    // The timed step shows frame n no earlier than n/16 s after the start.
    const uint32_t timed = start(prop, 0x8005'FB70u, 2.0f);
    mem.put_u32(timed + es::frame, 2);
    set_clock(2.1f);
    run(prop_frame_step_timed_8005FB70, timed, 1u);
    EXPECT_EQ(mem.s32(timed + es::frame), 2);
    set_clock(2.125f);
    run(prop_frame_step_timed_8005FB70, timed, 1u);
    EXPECT_EQ(mem.s32(timed + es::frame), 2) << "held at the last frame";
    EXPECT_EQ(mem.s16(prop + pr::current_model), 12);
    EXPECT_EQ(call(prop_frame_step_8005F718).args(0x10000u, 0u).reg(reg::s1, timed).run().v0(), 1u) << "run 0 releases";
    EXPECT_EQ(mem.u32(timed + es::callback), 0u);
}

TEST_F(PropBehavioursTest, AWreckTouchCrashesEachCarOnce) {
    const uint32_t wall = new_prop(mem, {.instance = instance, .first_model = 1800});
    const uint32_t bell = new_prop(mem, {.instance = instance, .first_model = 1911, .current_model = 1911});
    mem.put_u8(tp::slot_surface_records + 9 * 2, tp::surface_props_on);
    for (uint32_t k = 0; k < 11; ++k) {
        mem.put_u16(tp::prop_sound_codes + 2 * k, uint16_t(0x80 + k));
    }
    run(prop_wreck_touch_8005EF74, bell, 2u);
    EXPECT_EQ(mem.u8(car_record::address(2) + car_record::wrecked), 1u);
    EXPECT_EQ(sounds->count(), 1u);
    EXPECT_EQ(sounds->last().a(0), 0x89u);
    EXPECT_EQ(mem.u8(bell + pr::armed), 1u) << "the sounding prop stays";
    run(prop_wreck_touch_8005EF74, bell, 2u);
    EXPECT_EQ(sounds->count(), 1u) << "a wrecked car touches nothing";

    run(prop_wreck_touch_8005EF74, wall, 5u);
    EXPECT_EQ(mem.u8(car_record::address(5) + car_record::wrecked), 1u);
    EXPECT_EQ(mem.u8(wall + pr::armed), 0u);
    EXPECT_EQ(flags() & 0x400, 0x400u) << "vanished";
}

TEST_F(PropBehavioursTest, AKnockedPropVanishesWhenTheModeSaysSo) {
    mem.put_u8(tp::vanish_props, 1);
    const uint32_t cone = new_prop(mem, {.instance = instance, .step = 0x8005'EC14u});
    run(prop_knock_off_8005ED38, cone, 1u);
    EXPECT_EQ(mem.u8(player_record::address(1) + player_record::pass_flag), 1u);
    EXPECT_EQ(mem.u8(cone + pr::armed), 0u);
    EXPECT_EQ(flags() & 0x400, 0x400u);
    EXPECT_EQ(mem.u32(ep::active_list), 0u) << "no slot taken";
}

TEST_F(PropBehavioursTest, AKnockedPropLeavesWithTheMotionAndTurns) {
    mem.put_f32(tp::knock_turn_x, 0.25f);
    mem.put_f32(tp::knock_turn_y, -0.125f);
    mem.put_floats(player_record::address(0) + player_record::motion, {0, 0, 80});
    mem.put_u32(ir::address(instance) + ir::flags, 0x8000);
    const uint32_t cone = new_prop(mem, {.instance = instance, .position = {1, 2, 3}, .step = 0x8005'EC14u});
    const uint32_t sign = new_prop(mem, {.instance = instance, .step = 0x8005'EC14u, .current_model = 1911});
    run(prop_knock_off_8005ED38, cone, 0u);
    EXPECT_EQ(mem.floats(cone + pr::velocity, 3), (std::vector<float>{0, 0, 10}));
    EXPECT_EQ(mem.floats(cone + pr::turn, 3), (std::vector<float>{0.25f, -0.125f, 0.5f}));
    EXPECT_EQ(flags() & 0x8000, 0u);
    const uint32_t slot = mem.u32(ep::active_list);
    EXPECT_EQ(mem.u32(slot + es::callback), 0x8005'EC14u);
    EXPECT_EQ(mem.u32(slot + es::slot_data), cone);
    EXPECT_EQ(mem.floats(mem.u32(ir::address(instance) + ir::transform) + transform_record::position, 3),
              (std::vector<float>{1, 2, 3}));

    run(prop_knock_off_8005ED38, sign, 0u);
    EXPECT_EQ(mem.floats(sign + pr::velocity, 3), (std::vector<float>{0, 1, 10}));
    EXPECT_EQ(mem.floats(sign + pr::turn, 3), (std::vector<float>{0, 0, 0.5f}));

    // With the pool empty a knock does nothing.
    mem.put_u32(ep::free_list, 0);
    const uint32_t last = new_prop(mem, {.instance = instance, .step = 0x8005'EC14u});
    run(prop_knock_off_8005ED38, last, 0u);
    EXPECT_EQ(mem.u8(last + pr::armed), 1u);
}

TEST_F(PropBehavioursTest, AGroupTriggerFiresTheArmedPropsOfItsNodeOnce) {
    FakeRoutine& fired = fakes.at(0x8005'E870u);   // prop_effect_start
    const uint32_t nodes = node_array();
    const uint32_t head = new_prop(mem, {.trigger = group_trigger, .node = 7});
    const uint32_t a = new_prop(mem, {.trigger = 0x8005'E870u, .node = 7});
    const uint32_t b = new_prop(mem, {.trigger = 0x8005'E870u, .armed = false, .node = 7});
    const uint32_t bare = new_prop(mem, {.trigger = 0, .node = 7});
    const uint32_t c = new_prop(mem, {.trigger = 0x8005'E870u, .node = 7});
    set_node_props(mem, nodes, 7, {head, a, b, bare, c});
    run(prop_group_trigger_8005FA48, head, 1u);
    ASSERT_EQ(fired.count(), 2u);
    EXPECT_EQ(fired.call(0).a(0), a);
    EXPECT_EQ(fired.call(1).a(0), c);
    EXPECT_EQ(fired.call(1).a(1), 1u);
    for (uint32_t p : {head, a, b, c}) {
        EXPECT_EQ(mem.u8(p + pr::armed), 0u);
    }
    EXPECT_EQ(mem.u8(bare + pr::armed), 1u) << "a prop without a trigger is skipped";
    run(prop_group_trigger_8005FA48, head, 1u);
    EXPECT_EQ(fired.count(), 2u);
}

TEST_F(PropBehavioursTest, AGroupTriggerOfANodeOutsideTheArrayTriggersNothing) {
    FakeRoutine& fired = fakes.at(0x8005'E870u);
    const uint32_t nodes = node_array();
    const uint32_t a = new_prop(mem, {.trigger = 0x8005'E870u, .node = 1});
    set_node_props(mem, nodes, 1, {a});
    // Records past the 130th would hold node 130's list: nothing must read there.
    mem.put_u32(nodes + tp::node_size * 130 + tp::node_prop_list, a);
    for (int16_t node : {int16_t(130), int16_t(-1), int16_t(0x7FFF)}) {
        const uint32_t p = new_prop(mem, {.trigger = group_trigger, .node = node});
        run(prop_group_trigger_8005FA48, p, 0u);
    }
    EXPECT_EQ(fired.count(), 0u);
    EXPECT_EQ(mem.u8(a + pr::armed), 1u);
}

TEST_F(PropBehavioursTest, ATurningPropTurnsForItsStepsAndEnds) {
    const uint32_t prop = new_prop(mem, {.instance = instance, .turn = {0, 0.5f, 0}, .frame_count = 2});
    const uint32_t slot = start(prop, 0x8005'FAE0u);
    run(prop_turn_step_8005FAE0, slot, 1u);
    EXPECT_EQ(mem.s16(prop + pr::frame_count), 1);
    EXPECT_NE(mem.u32(slot + es::callback), 0u);
    EXPECT_NEAR(std::fabs(mem.f32(prop + pr::matrix + 8)), std::sin(0.5f), 1e-5f);
    run(prop_turn_step_8005FAE0, slot, 1u);
    EXPECT_EQ(mem.u32(slot + es::callback), 0u);
    EXPECT_EQ(mem.floats(mem.u32(ir::address(instance) + ir::transform), 9), mem.floats(prop + pr::matrix, 9));
}

TEST_F(PropBehavioursTest, FramesUntilStopAtModel1851AndTheHoverPointSitsSixteenAbove) {
    const uint32_t prop = new_prop(mem, {.instance = instance, .first_model = 1848, .current_model = 1848, .frame_count = 8});
    const uint32_t slot = start(prop, 0x8005'FC08u);
    int calls = 0;
    while (mem.u32(slot + es::callback) != 0 && calls < 20) {
        run(prop_frames_until_step_8005FC08, slot, 0u);   // the run flag is not tested
        ++calls;
    }
    EXPECT_EQ(calls, 5);   // frames 1, 1, 2, 2, 3
    EXPECT_EQ(mem.s16(prop + pr::current_model), 1851);

    mem.put_floats(tp::hover_point, {5, 10, 15});
    const uint32_t out = mem.alloc(12);
    run(item_hover_position_8005F0DC, out);
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{5, 26, 15}));
}

} // namespace
