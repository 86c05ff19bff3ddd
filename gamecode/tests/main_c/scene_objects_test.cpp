// Scenes loaded from their node tables (kinds by name, hidden kinds, callbacks, children under
// the instance of their node, a missing scene) with the track data sections, and the placed
// track objects: reset, models, the contact shapes and a car driving into a scene's objects.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/state_hash.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace ir = gamecode::instance_record;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t model_attach = 0x8005BE3C, callback_call = 0x8007FF44, bounds_set = 0x8007FC80;
constexpr uint32_t timer_node_alloc = 0x8005E7EC, vector_products = 0x80054454;
constexpr uint32_t objects = 0x800D58E0, object_count = 0x800D9C08, zone_count = 0x800D97E4;

struct Node {
    std::string name;
    int16_t next = -1, child = -1;
    std::array<float, 3> position{};
    std::array<float, 6> box{};   // corner A, corner B
};

class SceneObjectsTest : public GameCodeTest {
protected:
    // The three name tables, every unused entry on a name that matches nothing.
    void write_name_tables(std::vector<std::pair<std::string, uint32_t>> exact,
                           std::vector<std::pair<std::string, uint32_t>> prefix,
                           std::vector<std::tuple<std::string, uint32_t, uint16_t, uint16_t>> model) {
        const uint32_t unused = mem.new_text("~unused~");
        for (uint32_t k = 0; k < 23; ++k) {
            mem.row(0x800C5330, 8, k).u32(0, k < exact.size() ? mem.new_text(exact[k].first) : unused).u32(4, k < exact.size() ? exact[k].second : 0);
        }
        for (uint32_t k = 0; k < 3; ++k) {
            mem.row(0x800C53E8, 8, k).u32(0, k < prefix.size() ? mem.new_text(prefix[k].first) : unused).u32(4, k < prefix.size() ? prefix[k].second : 0);
        }
        for (uint32_t k = 0; k < 42; ++k) {
            if (k < model.size()) {
                auto [name, value, flags, number] = model[k];
                mem.row(0x800C5400, 12, k).u32(0, mem.new_text(name)).u32(4, value).u16(8, flags).u16(10, number);
            } else {
                mem.row(0x800C5400, 12, k).u32(0, unused);
            }
        }
        mem.put_text(0x800CE10C, "_A");
        mem.put_text(0x800CE110, "_B");
    }

    uint32_t write_nodes(const std::vector<Node>& nodes) {
        const uint32_t table = mem.alloc(100 * uint32_t(nodes.size()));
        for (uint32_t k = 0; k < nodes.size(); ++k) {
            const uint32_t n = table + 100 * k;
            mem.put_text(n, nodes[k].name);
            mem.put_floats(n + 0x10, {1, 0, 0, 0, 1, 0, 0, 0, 1});
            for (uint32_t i = 0; i < 3; ++i) mem.put_f32(n + 0x34 + 4 * i, nodes[k].position[i]);
            mem.record(n).u32(0x40, 0x10).u16(0x44, uint16_t(nodes[k].next)).u16(0x46, uint16_t(nodes[k].child));
            for (uint32_t i = 0; i < 6; ++i) mem.put_f32(n + 0x4C + 4 * i, nodes[k].box[i]);
        }
        return table;
    }

    // The model lookup, by name.
    FakeRoutine& models(std::map<std::string, int16_t> ids) {
        return fakes.at(model_attach).does([ids](uint8_t* rdram, GameContext* c) {
            std::string name;
            for (uint32_t a = uint32_t(c->gpr[reg::a0]); ozarur::game_byte(rdram, a) != 0; ++a) name += char(ozarur::game_byte(rdram, a));
            auto it = ids.find(name);
            ozarur::set_result(*c, uint32_t(int32_t(it == ids.end() ? -1 : it->second)));
        });
    }

    uint32_t zones() {
        GameContext scratch{};
        ozarur::set_gpr32(scratch, reg::s6, 0x800D8FC0);
        zone_buffer_triggers_hook(rdram, &scratch);
        return ozarur::arg_u32(scratch, reg::s6);
    }
    static uint32_t object(uint32_t k) { return objects + 108 * k; }
};

TEST_F(SceneObjectsTest, StringFindAndNodeKinds) {
    struct Find {
        const char* text;
        const char* pattern;
        int32_t at;   // -1: none
    };
    for (const Find& f : {Find{"ABCD", "CD", 2}, Find{"", "", 0}, Find{"", "A", -1}, Find{"ABC", "", 0}, Find{"AAB", "AB", 1},
                          Find{"AB", "ABC", -1}}) {
        const uint32_t text = mem.new_text(f.text);
        const uint32_t v0 = run(string_find_8008155C, text, mem.new_text(f.pattern)).v0();
        EXPECT_EQ(v0, f.at < 0 ? 0u : text + uint32_t(f.at)) << f.text << " / " << f.pattern;
    }

    const uint32_t lamp_model = mem.new_text("LAMPMODEL");
    write_name_tables({{"LAMP_A", 7}}, {{"FX", 9}}, {{"LAMP", lamp_model, 1, 3}, {"TREE", 0, 0, 4}, {"ARCH", 0, 2, 5}});
    struct Kind {
        const char* name;
        uint32_t kind, value;
        uint32_t result;
        int16_t prefix_number;
    };
    const Kind kinds[] = {
        {"LAMP_A", 5, 7, 0, -1},             // exact beats the model prefix
        {"FX12", 5, 9, 0, -1},
        {"LAMP_A_B", 2, 0, lamp_model, 3},   // both substrings: the second wins
        {"LAMP_A1", 3, 0, lamp_model, 3},    // an exact name matches only whole
        {"LAMPX_A", 3, 0, lamp_model, 3},
        {"LAMP", 1, 0, lamp_model, 3},
        {"TREE9", 1, 0, 0, 4},
        {"ARCH_B", 4, 0, 0, 5},              // flags 2 only: no variant
        {"ROCK", 0, 0, 0, -1},
    };
    for (const Kind& k : kinds) {
        const uint32_t out = mem.alloc(8);
        const uint32_t v0 = run(scene_node_classify_800815DC, mem.new_text(k.name), out, out + 4).v0();
        EXPECT_EQ(mem.u32(out), k.kind) << k.name;
        EXPECT_EQ(mem.u32(out + 4), k.value) << k.name;
        EXPECT_EQ(v0, k.result) << k.name;
        EXPECT_EQ(mem.s16(0x80125C54), k.prefix_number) << k.name;
    }
}

TEST_F(SceneObjectsTest, ASceneLoadsItsTreeAndTheTrackDataSections) {
    write_name_tables({{"LAMP", 7}}, {}, {{"SIGN", 0, 0, 1}, {"CONE", 0, 1, 2}});
    // ROAD and PAD make instances; NOPE has no model; LAMP is a callback; SIGN (single-player)
    // and CONE_A (variant A, hidden while the switch is 0) are PAD's children.
    const uint32_t nodes = write_nodes({
        {"ROAD", 1, -1, {1, 2, 3}, {0, 0, 0, 10, 10, 10}},
        {"PAD", 2, 3, {4, 5, 6}, {1, 1, 0, 1, 1, 9}},
        {"NOPE", 4, -1},
        {"SIGN", 5, -1, {10, 10, 10}},
        {"LAMP", -1, -1},
        {"CONE_A", -1, -1, {7, 7, 7}},
    });
    FakeRoutine& lookup = models({{"ROAD", 0x401}, {"PAD", 0x402}, {"SIGN", 0x403}, {"CONE_A", 0x404}});
    FakeRoutine& callback = fakes.at(callback_call);
    FakeRoutine& bounds = fakes.at(bounds_set);
    mem.put_u8(0x800D5788, 3);
    mem.put_u16(0x8010C3E2, 1);

    const uint32_t scenes = mem.alloc(40);
    mem.row(scenes, 20, 0).u32(0, 0x80F10000);
    mem.put_text(scenes + 4, "PIT");
    mem.row(scenes, 20, 1).u32(0, nodes);
    mem.put_text(scenes + 24, "TRACK1");
    mem.put_u32(0x800E7C30, scenes);
    mem.put_u32(0x800E7C1C, mem.new_words({2}));
    const uint32_t block = mem.alloc(0x400);
    mem.put_halves(block, {2, 3, 1, 4, 10});
    mem.put_u32(0x800D5754, block);

    // A scene that is not in the table loads nothing and changes nothing.
    mem.put_u32(0x8010C15C, 0x1234);
    mem.put_u16(0x8010C164, 77);
    const uint32_t missing = mem.new_text("NOWHERE");
    const std::initializer_list<MemoryRange> game = {{0x80000000, 0x00800000}, {0x80800000, 0x00700000}};
    const uint64_t before = state_hash(rdram, game);
    EXPECT_EQ(run(scene_load_80081B58, missing, 0xFFFFu).v0_s32(), -1);
    EXPECT_EQ(state_hash(rdram, game), before);
    EXPECT_EQ(lookup.count(), 0u);

    EXPECT_EQ(run(scene_load_80081B58, mem.new_text("TRACK1"), 0xFFFFu).v0_s32(), 0);
    EXPECT_EQ(mem.u32(0x8010C15C), nodes);
    EXPECT_EQ(lookup.count(), 4u) << "ROAD, PAD, NOPE, SIGN";
    EXPECT_EQ(lookup.last().a(2), 2u);
    EXPECT_EQ(lookup.last().a(3), 1u);
    EXPECT_EQ(mem.s16(ir::address(0) + ir::model), 0x401);
    EXPECT_EQ(mem.s16(ir::address(1) + ir::model), 0x402);
    EXPECT_EQ(mem.s16(ir::address(2) + ir::model), 0x403);
    EXPECT_EQ(mem.u32(ir::address(2) + ir::transform), nodes + 300 + 0x10);
    EXPECT_EQ(mem.s16(ir::address(1) + ir::first_child), 2) << "SIGN hangs under PAD (F + 1)";
    EXPECT_EQ(mem.u32(ir::instance_count), 3u);
    EXPECT_EQ(mem.floats(nodes + 300 + 0x34, 3), (std::vector<float>{6, 5, 4})) << "relative to PAD";
    EXPECT_EQ(mem.floats(0x800D0178, 3), (std::vector<float>{7, 7, 7})) << "the last node seen, as stored";
    EXPECT_EQ(mem.floats(nodes + 500 + 0x34, 3), (std::vector<float>{3, 2, 1}));
    ASSERT_EQ(callback.count(), 1u);
    EXPECT_EQ(callback.last().a(0), 7u);
    ASSERT_EQ(bounds.count(), 1u) << "only ROAD's box differs in x or y";
    EXPECT_EQ(bounds.last().a(0), nodes + 0x4C);
    EXPECT_EQ(bounds.last().a(2), 0u);

    // Sections A (2 x 132), B (3 x 20), C (1 x 24), D (4 x 8), E of 10 bytes.
    EXPECT_EQ(mem.u32(0x80112448), block);
    EXPECT_EQ(mem.u32(0x80110BD8), block + 12);
    EXPECT_EQ(mem.u32(0x8010D390), block + 12 + 264);
    EXPECT_EQ(mem.u32(0x8011001C), block + 12 + 264 + 60);
    EXPECT_EQ(mem.u32(0x80110050), block + 12 + 264 + 60 + 24);
    EXPECT_EQ(mem.u32(0x8011187C), block + 12 + 264 + 60 + 24 + 32);
    EXPECT_EQ(mem.u32(0x80111930), block + 12 + 264 + 60 + 24 + 32 + 10);
}

TEST_F(SceneObjectsTest, ContactShapesByKind) {
    // Every box test turns one point into the car's frame: the points are read from there.
    std::vector<std::array<float, 3>> points;
    fakes.at(vector_products).does([&points](uint8_t* rdram, GameContext* c) {
        const uint32_t v = uint32_t(c->gpr[reg::a0]), out = uint32_t(c->gpr[reg::a1]);
        points.push_back({ozarur::game_float(rdram, v), ozarur::game_float(rdram, v + 4), ozarur::game_float(rdram, v + 8)});
        for (uint32_t i = 0; i < 3; ++i) ozarur::game_float(rdram, out + 4 * i) = 100.0f;
    });
    mem.put_f64(0x800CFB98, 20.0);
    mem.put_f64(0x800CFBA0, 8.0);
    mem.put_floats(0x800C55F8, {1, 2, 3, 4, 5, 6});
    const uint32_t o = object(0);
    mem.put_floats(o + 0x08, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    mem.put_floats(o + 0x2C, {0, 0, 0});
    using P = std::vector<std::array<float, 3>>;
    const std::pair<int16_t, P> cases[] = {
        {0x755, {{0, 2, 0}, {0, 6, 0}}},
        {0x756, {{0, 1, 0}, {0, 5, 0}, {0, 9, 0}}},
        {0x730, {{0, 1, 0}, {20, 1, 0}, {-20, 1, 0}, {13, 1, 0}, {-13, 1, 0}, {6, 1, 0}, {-6, 1, 0}}},
        {0x722, {{0, 1, 0}, {8, 1, 0}, {-8, 1, 0}, {1, 1, 0}, {-1, 1, 0}}},
        {0x77F, {{1, 2, 3}, {4, 5, 6}}},
        {0x100, {{0, 0, 0}}},
    };
    for (const auto& [kind, expected] : cases) {
        points.clear();
        mem.put_u16(o + 0x52, uint16_t(kind));
        EXPECT_EQ(run(car_object_contact_8008B0CC, 0u, o).v0(), 0u);
        EXPECT_EQ(points, expected) << std::hex << kind;
    }
}

TEST_F(SceneObjectsTest, TheBoxGrowsForTheTimedKindsAndTheSphereCountsItsEdge) {
    mem.put_floats(player_record::address(0) + 0x24, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const uint32_t o = object(0);
    struct Case {
        int16_t kind;
        std::array<float, 3> car;
        uint32_t contact;
    };
    const Case cases[] = {
        {0x100, {-3.4f, 0, 0}, 1}, {0x100, {-3.6f, 0, 0}, 0}, {0x100, {0, 0, 6.9f}, 1}, {0x100, {0, 0, 7.1f}, 0},
        {0x755, {-5.4f, 0, 0}, 1}, {0x755, {-5.6f, 0, 0}, 0}, {0x756, {0, 0, 9.4f}, 1},
        {0x100, {0, 1.1f, 0}, 0},   // the point 1.1 below the car: outside -1 .. 3.5
        {0x755, {0, 4.5f, 0}, 1},   // only the point 6 above reaches the box
    };
    for (const Case& k : cases) {
        mem.put_u16(o + 0x52, uint16_t(k.kind));
        mem.put_floats(player_record::address(0), {k.car[0], k.car[1], k.car[2]});
        EXPECT_EQ(run(car_object_contact_8008B0CC, 0u, o).v0(), k.contact) << std::hex << k.kind << " " << k.car[0] << " " << k.car[1] << " " << k.car[2];
    }

    mem.put_f32(0x800CFBA8, 1.0f);
    const uint32_t point = mem.new_floats({3, 4, 0});
    const uint32_t out = mem.new_floats({-99});
    mem.put_floats(player_record::address(0), {0, 0, 0});
    EXPECT_EQ(call(car_in_radius_8008B95C).args(0u, point).freg(12, 4.0f).reg(reg::a2, out).run().v0(), 0u)
        << "a car that takes no part touches nothing";
    EXPECT_EQ(mem.f32(out), -99.0f);
    mem.put_u16(car_record::address(0) + 0x804, 1);
    EXPECT_EQ(call(car_in_radius_8008B95C).args(0u, point).freg(12, 4.0f).reg(reg::a2, out).run().v0(), 1u)
        << "exactly on the sphere (radius 4 + margin 1)";
    EXPECT_EQ(mem.f32(out), 0.0f);
    EXPECT_EQ(call(car_in_radius_8008B95C).args(0u, point).freg(12, 3.5f).reg(reg::a2, 0u).run().v0(), 0u);
}

TEST_F(SceneObjectsTest, ACarDrivesIntoTheObjectsOfALoadedScene) {
    write_name_tables({}, {}, {});
    const uint32_t nodes = write_nodes({{"GATE", 1, -1, {0, 0, 0}}, {"BARREL", -1, -1, {50, 0, 0}}});
    models({{"GATE", 0x401}, {"BARREL", 0x402}});
    mem.put_u8(0x800D5788, 1);
    const uint32_t scenes = mem.alloc(20);
    mem.put_u32(scenes, nodes);
    mem.put_text(scenes + 4, "TRACK");
    mem.put_u32(0x800E7C30, scenes);
    mem.put_u32(0x800E7C1C, mem.new_words({1}));
    mem.put_u32(0x800D5754, mem.alloc(16));
    ASSERT_EQ(run(scene_load_80081B58, mem.new_text("TRACK"), 0xFFFFu).v0_s32(), 0);

    mem.put_u16(object_count, 5);
    mem.put_u16(zone_count, 5);
    run(track_objects_reset_8008BC64);
    EXPECT_EQ(mem.u16(object_count), 0u);
    EXPECT_EQ(mem.u16(zone_count), 0u);
    EXPECT_EQ(mem.u32(0x800E79B0), 49u);
    EXPECT_EQ(mem.u32(0x800E79B4), 0x800C526Cu);
    for (uint32_t k : {0u, 129u}) {
        EXPECT_EQ(mem.s32(object(k) + 0x04), -1);
        EXPECT_EQ(mem.s16(object(k) + 0x52), -1);
        EXPECT_EQ(mem.s16(object(k) + 0x62), -1);
    }

    // The gate (a timed kind), the barrel (hidden model kind 0x717), one without an instance and
    // one that reacts to every car in its every-car zone.
    const uint32_t reaction = 0x80F80000;
    mem.put_u16(0x8010C480 + 2 * 0x755, 0x0601);
    mem.put_u16(0x8010C480 + 2 * 0x717, 0x0602);
    mem.put_f32(0x800CFB68, 0.75f);
    mem.put_f32(0x80117488, 12.5f);
    mem.record(object(0)).u32(0x04, 0).u16(0x52, 0x755).u16(0x62, 0x755).u8(0x60, 1).u32(0x5C, 0x1234).f32(0x54, 3).u32(0x58, reaction);
    mem.record(object(1)).u32(0x04, 1).u16(0x52, 0).u16(0x62, 0x717).u8(0x60, 1).f32(0x54, 5).u32(0x58, reaction);
    mem.put_floats(object(1) + 0x2C, {50, 0, 0});
    mem.record(object(2)).u16(0x52, 0).u16(0x62, 0x717).u8(0x60, 1);   // no instance: left alone
    mem.record(object(3)).u16(0x52, 0).u16(0x62, 0x73C).u8(0x60, 1).u32(0x58, reaction);
    mem.put_floats(object(3) + 0x2C, {-500, 0, 0});
    mem.put_u16(object_count, 4);
    const uint32_t node = mem.alloc(28);
    mem.put_u32(0x8011244C, 0x80F90000);
    fakes.at(timer_node_alloc).returns(node);
    run(track_objects_models_assign_8008A01C);
    EXPECT_EQ(mem.u16(ir::address(0) + ir::model), 0x0601u);
    EXPECT_EQ(mem.u16(ir::address(1) + ir::model), 0x0602u);
    EXPECT_EQ(mem.u32(ir::address(1)) & 0x8000, 0x8000u);
    EXPECT_EQ(mem.u32(ir::address(0)) & 0x8000, 0u);
    EXPECT_EQ(mem.u32(0x8011244C), node);
    EXPECT_EQ(mem.words(node, 7), (std::vector<uint32_t>{0x80F90000, 0, 0, 0, object(0), float_bits(12.5f), 0x1234}));
    EXPECT_EQ(mem.f32(object(0) + 0x48), 0.75f);

    // Model kind 0x777 stays visible while its option byte is set.
    for (uint8_t option : {1, 0}) {
        mem.put_u8(0x8010C17C, option);
        mem.put_u32(ir::address(1), 0);
        mem.record(object(1)).u16(0x62, 0x777);
        mem.record(object(0)).u8(0x60, 0);
        run(track_objects_models_assign_8008A01C);
        EXPECT_EQ(mem.u32(ir::address(1)) & 0x8000, option ? 0u : 0x8000u);
    }
    mem.record(object(1)).u16(0x62, 0x717);

    const uint32_t z = zones();
    mem.record(z).u16(0, 0).f32(4, 20).f32(8, 50).u32(0x2C, object(1));
    mem.record(z + 52).u16(0, 0x73C).f32(4, 1).f32(8, -500).u32(0x2C, object(3));
    mem.put_u16(zone_count, 2);
    FakeRoutine& react = fakes.at(reaction);
    for (uint32_t car : {0u, 1u}) {
        mem.put_u16(car_record::address(car) + 0x804, car == 0 ? 1 : 0);
        mem.put_floats(player_record::address(car), {51, 0, 0.5f});
        mem.put_floats(player_record::address(car) + 0x24, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
    run(track_object_triggers_update_8008BA68, 0u);
    ASSERT_EQ(react.count(), 2u);
    EXPECT_EQ(react.call(0).a(0), object(1));
    EXPECT_EQ(react.call(0).a(1), 0u);
    EXPECT_EQ(react.call(1).a(0), object(3));
    run(track_object_triggers_update_8008BA68, 1u);
    ASSERT_EQ(react.count(), 3u) << "a car that takes no part only meets the every-car objects";
    EXPECT_EQ(react.last().a(0), object(3));
    EXPECT_EQ(react.last().a(1), 1u);
}

} // namespace
