// A synthetic prop set of a two-player race run through its triggers and an active-list slot
// runner like the race core's: a knocked prop, an item that two players collect in turn, and a
// group trigger that fires the armed props of its node.
#include <gtest/gtest.h>

#include "gamecode/hook_natives.hpp"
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
namespace cs = gamecode::car_setup_record;
namespace pl = gamecode::player_record;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t fly_step = 0x8005'EC14u;
constexpr uint32_t item_fly_step = 0x8005'F118u;
constexpr uint32_t frame_step_b = 0x8005'FD3Cu;
constexpr uint32_t effect_start = 0x8005'E870u;
constexpr uint32_t group_trigger = 0x8005'FA48u;

class TrackPropsEndToEndTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        sounds = &fakes.at(0x8005'E250u);   // sound_effect_request
        fakes.at(0x8005'F338u);             // block_bitmap_mark
        for (uint32_t n = 0; n < 2048; ++n) {
            mem.put_u16(ep::model_id_table + 2 * n, uint16_t(20000 + n));
        }
        for (uint32_t k = 0; k < 11; ++k) {
            mem.put_u16(tp::prop_sound_codes + 2 * k, uint16_t(0x60 + k));
        }
        mem.put_floats(tp::fly_accel, {0, -2, 0});
        mem.put_f32(tp::fly_factor, 0.25f);
        mem.put_floats(tp::item_fly_accel, {0, 1, 0});
        mem.put_f32(tp::item_fly_factor, 0.25f);
        mem.put_f32(tp::knock_turn_x, 0.1f);
        mem.put_f32(tp::knock_turn_y, 0.2f);
        mem.put_f32(tp::item_turn_x, 0.0f);
        mem.put_f32(tp::item_turn_y, 0.3f);
        // Two players: player 0 with a profile, player 1 a guest; both may act on props.
        mem.put_u8(tp::track_number, 2);
        mem.put_u16(tp::player_count, 2);
        const uint32_t profile = mem.alloc(0x40);
        mem.put_u16(tp::profile_slot_map + 2 * 1, uint16_t(-1));
        mem.record(cs::address(0)).u8(cs::port, 0).u32(cs::save_record, profile);
        mem.record(cs::address(1)).u8(cs::port, 1);
        for (uint32_t v = 0; v < 2; ++v) {
            mem.put_u8(tp::slot_surface_records + tp::slot_surface_size * v, tp::surface_props_on);
        }
        mem.put_floats(pl::address(0) + pl::motion, {0, 0, 80});
        mem.put_floats(pl::address(1) + pl::motion, {40, 0, 0});
        write_effect_pool(mem, 8);
    }

    // One frame: the clock moves on and every active slot's step runs (the next slot is read
    // before the call, as the race core does).
    void frame() {
        ++frame_number;
        mem.put_f32(ep::timer_game_time, float(frame_number) / 60.0f);
        for (uint32_t s = mem.u32(ep::active_list); s != 0;) {
            const uint32_t next = mem.u32(s + es::next_slot);
            if (const uint32_t routine = mem.u32(s + es::callback); routine != 0) {
                call(routine).args(s, 1u).run();
            }
            s = next;
        }
    }
    void frames_until(int n) {
        while (frame_number < n) frame();
    }
    void trigger(uint32_t prop, uint32_t view) {
        ASSERT_NE(mem.u8(prop + pr::armed), 0u) << "the race core calls armed props only";
        call(mem.u32(prop + pr::trigger)).args(prop, view).run();
    }
    Vector3 placed(int16_t instance) {
        const uint32_t t = mem.u32(ir::address(instance) + ir::transform) + transform_record::position;
        return {mem.f32(t), mem.f32(t + 4), mem.f32(t + 8)};
    }
    bool hidden(int16_t instance) { return (mem.u32(ir::address(instance) + ir::flags) & 0x400) != 0; }
    bool active(uint32_t prop) {
        for (uint32_t s : slot_list(mem, mem.u32(ep::active_list))) {
            if (mem.u32(s + es::slot_data) == prop) return true;
        }
        return false;
    }

    int frame_number = 0;
    FakeRoutine* sounds = nullptr;
};

TEST_F(TrackPropsEndToEndTest, KnockedItemAndGroupPropsLiveOutTheirEffects) {
    InstanceTree tree(mem);
    const int16_t cone_i = tree.add(1), item_i = tree.add(2), a_i = tree.add(3), b_i = tree.add(4), c_i = tree.add(5);
    const uint32_t cone = new_prop(mem, {.instance = cone_i, .position = {0, 0, 50}, .trigger = 0x8005'ED38u,
                                         .step = fly_step, .current_model = 1814});
    const uint32_t item = new_prop(mem, {.instance = item_i, .position = {5, 3, 60}, .trigger = 0x8005'F508u,
                                         .current_model = 1877, .item_number = 3});
    // The item turns in place from the start: the track's set-up runs its step.
    const uint32_t item_slot = run(effect_slot_alloc_8005E7EC).v0();
    mem.record(item_slot).u32(es::frame, 0).u32(es::slot_data, item).u32(es::callback, item_fly_step);
    run(effect_slot_activate_8005E638, item_slot);
    mem.put_floats(item + pr::turn, {0, 0.3f, 0});
    // Node 5: the group's own prop, two armed props and a disarmed one, each showing frames.
    const uint32_t head = new_prop(mem, {.trigger = group_trigger, .node = 5});
    const uint32_t a = new_prop(mem, {.instance = a_i, .position = {1, 0, 0}, .trigger = effect_start, .step = frame_step_b,
                                      .first_model = 1000, .current_model = 1000, .frame_count = 4, .node = 5});
    const uint32_t b = new_prop(mem, {.instance = b_i, .position = {2, 0, 0}, .trigger = effect_start, .step = frame_step_b,
                                      .first_model = 1100, .current_model = 1100, .frame_count = 4, .node = 5});
    const uint32_t c = new_prop(mem, {.instance = c_i, .trigger = effect_start, .step = frame_step_b, .armed = false,
                                      .first_model = 1200, .current_model = 1200, .frame_count = 4, .node = 5});
    ozarur::set_gpr32(ctx, reg::t8, tp::node_array);
    node_array_hook(rdram, &ctx);
    set_node_props(mem, ozarur::arg_u32(ctx, reg::t8), 5, {head, a, b, c});

    trigger(cone, 0);
    EXPECT_TRUE(active(cone));
    const Vector3 start_item = placed(item_i);
    frames_until(10);
    trigger(item, 0);   // player 0 collects: the item stays and turns
    EXPECT_EQ(mem.u8(item + pr::armed), 0u);
    frames_until(20);
    trigger(head, 1);
    EXPECT_TRUE(active(a));
    EXPECT_TRUE(active(b));
    EXPECT_FALSE(active(c));
    EXPECT_EQ(placed(a_i), (Vector3{1, 0, 0}));
    for (uint32_t p : {head, a, b, c}) {
        EXPECT_EQ(mem.u8(p + pr::armed), 0u);
    }
    EXPECT_EQ(mem.s16(ep::count_mark), 4);

    frames_until(60);
    // The knocked cone flies along player 0's motion and falls; the group props show their frames.
    const Vector3 cone_at = placed(cone_i);
    EXPECT_GT(cone_at[2], 50.0f + 59 * 10.0f * 0.9f);
    EXPECT_LT(cone_at[1], 0.0f);
    EXPECT_EQ(mem.s16(ir::address(a_i) + ir::model), 20000 + 1003);
    EXPECT_EQ(mem.s16(ir::address(b_i) + ir::model), 20000 + 1103);
    EXPECT_EQ(placed(item_i), start_item) << "turning in place";
    const std::vector<float> turned = mem.floats(mem.u32(ir::address(item_i) + ir::transform), 9);
    EXPECT_NE(turned, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    frames_until(90);
    EXPECT_FALSE(active(a)) << "a frame effect ends after a second";
    EXPECT_FALSE(active(b));
    frames_until(298);
    EXPECT_TRUE(active(cone));
    EXPECT_FALSE(hidden(cone_i));
    frames_until(303);
    EXPECT_FALSE(active(cone)) << "hidden and released after 5 s";
    EXPECT_TRUE(hidden(cone_i));

    frames_until(309);
    EXPECT_EQ(mem.u8(item + pr::armed), 0u);
    frames_until(314);
    EXPECT_EQ(mem.u8(item + pr::armed), 1u) << "re-armed 5 s after the first find";
    EXPECT_EQ(placed(item_i), start_item);

    frames_until(320);
    trigger(item, 1);   // the guest collects it too: now every player has it and it flies off
    EXPECT_EQ(mem.floats(item + pr::velocity, 3), (std::vector<float>{5, 0, 0}));
    frames_until(380);
    EXPECT_GT(placed(item_i)[0], 5.0f + 50.0f);
    EXPECT_GT(placed(item_i)[1], 3.0f);
    EXPECT_TRUE(active(item));
    frames_until(618);
    EXPECT_TRUE(active(item));
    frames_until(625);
    EXPECT_FALSE(active(item));
    EXPECT_TRUE(hidden(item_i));
    EXPECT_EQ(mem.u32(ep::active_list), 0u);
    EXPECT_EQ(mem.s16(ep::active_count), 0);
    EXPECT_EQ(slot_list(mem, mem.u32(ep::free_list)).size(), 8u);
    EXPECT_EQ(sounds->count(), 3u) << "the cone's knock and the item's two finds";
}

} // namespace
