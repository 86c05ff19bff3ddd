// A synthetic track's route from its path file on the cartridge to the race: loaded as a model
// bank and laid out, with crossings, branch links, lengths and race times worked by hand; four
// cars on the grid; one car driven through every gate for three laps to its finish; one dropped
// below the fall depth, aborted, put back on the route and blinking.
#include <gtest/gtest.h>

#include <vector>

#include "gamecode/boot/loaders.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/model_bank_fixtures.hpp"
#include "gamecode/testing/path_fixtures.hpp"
#include "gamecode/testing/race_fixtures.hpp"
#include "ozarur/message_queues.hpp"
#include "zarnik/game_registry.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace ga = gamecode::game_arena;
namespace pc = gamecode::path_checkpoint;
namespace rg = gamecode::route_globals;

namespace {

constexpr uint32_t path_file_id = 90;   // ids 87..110 leave their block in path_file_address
namespace main_a_sound {
constexpr uint32_t loader_lock = 0x800D3AD8;   // the one-message queue around every cartridge read
}
constexpr uint32_t clock = 0x80117488, time_limit = 0x8010C204;
uint32_t car(uint32_t k) { return car_record::address(k); }
uint32_t object(uint32_t k) { return player_record::address(k); }

// The spine: a run-in along x from 0 to 90, then a 300 x 200 rectangle from (100, 0, 0) round
// to (100, 0, 10), every point 10 from the next; the spine goes on at point 10 after point 109.
std::vector<RoutePoint> spine() {
    std::vector<RoutePoint> points;
    for (int x = 0; x <= 400; x += 10) points.push_back({int16_t(x), 0, 0});        // 0..40
    for (int z = 10; z <= 200; z += 10) points.push_back({400, 0, int16_t(z)});     // 41..60
    for (int x = 390; x >= 100; x -= 10) points.push_back({int16_t(x), 0, 200});    // 61..90
    for (int z = 190; z >= 10; z -= 10) points.push_back({100, 0, int16_t(z)});     // 91..109
    return points;
}

// Ten gates across the spine (reach 20 units): two in the run-in, the loop start and lap gate 2
// at the rectangle's corner, the arming gate 5 on its far side.
struct Gate {
    Vector3 centre, direction;
    int16_t flags;
    int16_t crossing;   // worked out: the first spine point past the gate line
};
const Gate gates[10] = {
    {{25, 0, 0}, {1, 0, 0}, 0, 3},       {{65, 0, 0}, {1, 0, 0}, 0, 7},
    {{95, 0, 0}, {1, 0, 0}, 1 | 4, 10},  {{205, 0, 0}, {1, 0, 0}, 0, 21},
    {{305, 0, 0}, {1, 0, 0}, 0, 31},     {{400, 0, 105}, {0, 0, 1}, 2, 51},
    {{305, 0, 200}, {-1, 0, 0}, 0, 70},  {{155, 0, 200}, {-1, 0, 0}, 0, 85},
    {{100, 0, 105}, {0, 0, -1}, 0, 100}, {{100, 0, 35}, {0, 0, -1}, 0, 107},
};

PathSpec track() {
    PathSpec path;
    path.spine = spine();
    for (const Gate& g : gates) {
        PathCheckpoint c{.centre = g.centre, .direction = g.direction, .reach = 400, .flags = g.flags};
        path.checkpoints.push_back(c);
    }
    // Branch 0 runs beside the spine from x = 260 to 360 at z = 10 and crosses gate 4; branch 1
    // (kept) leaves the rectangle's top side and rejoins its left side from outside.
    PathBranch bypass;
    for (int x = 260; x <= 360; x += 10) bypass.points.push_back({int16_t(x), 0, 10});
    PathBranch detour{.flag = 1, .points = {{200, 0, 215}, {150, 0, 240}, {70, 0, 240}, {70, 0, 150}, {85, 0, 150}}};
    path.branches = {bypass, detour};
    // The lanes follow the spine at heights 0 to 3, at speed 10.
    for (int k = 0; k < 4; ++k) {
        for (const RoutePoint& p : path.spine) path.lanes[size_t(k)].push_back({p.x, int16_t(k), p.z, 10});
    }
    return path;
}

class RouteRaceTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        boot_layout::write_arena(mem);
        mem.put_u32(ga::arena_high_mark, boot_layout::arena_top);
        mem.put_u32(ga::region_slot, uint32_t(-1));
        seed_deflate_tables(rdram);
        ozarur::create_mesg_queue(rdram, loaders::transfer_queue, 0x80022960, 8);
        ozarur::create_mesg_queue(rdram, main_a_sound::loader_lock, mem.alloc(4), 1);
        ozarur::send_message(rdram, main_a_sound::loader_lock, 0, 0);
        Cartridge cart;
        cart.add_file(mem, path_file_id, encode_path_file(track()));
        cart.install();
        // A lane speed byte of 10 covers 5 units a second: a 10-unit segment takes 2 s.
        write_route_constants(mem, 0.5f);
    }
    void TearDown() override {
        GameCodeTest::TearDown();
        zarnik::set_rom_contents({});
    }
    void load_route() {
        const uint32_t slot = run(model_bank_load_80086A60, path_file_id, 0u).v0();
        file = mem.u32(model_loading::slot_address(slot) + model_loading::slot::model_address);
        ASSERT_EQ(mem.u32(path_file::path_file_address), file);
        run(path_header_init_80093300);
        run(route_network_load_80093048);
    }
    int16_t crossing(uint32_t g, uint32_t slot) { return mem.s16(pc::address(g) + pc::crossings + 2 * slot); }
    uint32_t branch(uint32_t b) { return mem.u32(route_network::address + route_network::branches) + 16 * b; }
    uint32_t file = 0;
};

TEST_F(RouteRaceTest, TheTrackFromItsPathFileToTheFinish) {
    load_route();

    // --- The route laid out --------------------------------------------------------------------
    EXPECT_EQ(mem.s16(path_header::address + path_header::loop_start_checkpoint), 2);
    EXPECT_EQ(mem.s16(path_header::address + path_header::flag1_checkpoint), 2);
    EXPECT_EQ(mem.s16(path_header::address + path_header::flag2_checkpoint), 5);
    for (uint32_t g = 0; g < 10; ++g) {
        SCOPED_TRACE("gate " + std::to_string(g));
        for (uint32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(crossing(g, slot), gates[g].crossing) << "spine and lanes";
        EXPECT_EQ(crossing(g, 5), g == 4 ? 5 : -1) << "branch 0 crosses gate 4 at its sixth point (x = 310)";
        for (uint32_t slot = 6; slot < 20; ++slot) EXPECT_EQ(crossing(g, slot), -1);
    }
    // Branch links from the nearest points at their ends; the gate passed before each.
    struct Link {
        uint8_t flag;
        int8_t from_path;
        uint16_t from_index;
        int8_t to_path;
        uint16_t to_index;
        int8_t checkpoint;
    };
    const Link links[] = {{0, -1, 26, -1, 36, 3}, {1, -1, 80, -1, 95, 6}};
    for (uint32_t b = 0; b < 2; ++b) {
        const uint32_t r = branch(b);
        EXPECT_EQ(r, file + 0x33C + 16 * b);
        EXPECT_EQ(mem.u8(r), links[b].flag);
        EXPECT_EQ(mem.s8(r + 1), links[b].from_path);
        EXPECT_EQ(mem.u16(r + 2), links[b].from_index);
        EXPECT_EQ(mem.s8(r + 4), links[b].to_path);
        EXPECT_EQ(mem.u16(r + 6), links[b].to_index);
        EXPECT_EQ(mem.s8(r + 8), links[b].checkpoint) << b;
    }
    // Spine lengths gate to gate (10 a point), the run-in up to the lap gate and the lap.
    const float lengths[10] = {40, 30, 110, 100, 200, 190, 150, 150, 70, 30};
    for (uint32_t g = 0; g < 10; ++g) EXPECT_EQ(mem.f32(pc::address(g) + pc::spine_length), lengths[g]) << g;
    EXPECT_EQ(mem.f32(rg::run_in_length), 70.0f);
    EXPECT_EQ(mem.f32(rg::lap_length), 1000.0f);
    // Race times: 2 s a lane-0 segment. The first-lap pass runs from the arming gate 5 to the lap
    // gate and once round the circuit; gates 0 and 1 keep 45. The later laps add up to 200 s:
    // 6.67 s more on the lap gate (22 -> 28) and at the start (45 + 10 -> 61).
    const int16_t first_lap[10] = {45, 45, 22, 20, 40, 38, 30, 30, 14, 6};
    const int16_t later_laps[10] = {45, 45, 28, 20, 40, 38, 30, 30, 14, 6};
    for (uint32_t g = 0; g < 10; ++g) {
        EXPECT_EQ(mem.s16(pc::address(g) + pc::first_lap_time), first_lap[g]) << g;
        EXPECT_EQ(mem.s16(pc::address(g) + pc::later_lap_time), later_laps[g]) << g;
    }
    EXPECT_EQ(mem.s16(path_header::address + path_header::start_time), 61);
    EXPECT_EQ(mem.u16(rg::route_point_total), 126);
    EXPECT_EQ(mem.bytes(rg::route_bounds_max, 6), (std::vector<uint8_t>{0x01, 0x90, 0, 0, 0, 240})) << "400, 0, 240";
    EXPECT_EQ(mem.bytes(rg::route_bounds_min, 6), std::vector<uint8_t>(6, 0));

    // --- Four cars on the grid -----------------------------------------------------------------
    for (uint32_t routine : {0x8008E050u, 0x800703ECu, 0x8006942Cu, 0x80069254u}) fakes.at(routine);
    FakeRoutine& orient = fakes.at(0x8006D348);
    FakeRoutine& sound = fakes.at(0x80064908);
    FakeRoutine& finish_models = fakes.at(0x8008F080);
    mem.put_u8(0x8010C15A, 4);
    mem.put_u16(0x8010C3E2, 1);
    mem.put_u16(0x8010C0E2, 3);
    for (uint32_t k = 0; k < 4; ++k) {
        const Vector3 grid{10.0f - 5 * float(k), 0, 4.0f * float(k % 2)};
        write_car(mem, k, {.position = grid, .player = k == 0});
        mem.put_floats(0x800CC2BC + 12 * k, {0, 0, float(k)});
        mem.record(car(k)).u16(0x6D4, uint16_t(k)).floats(0x670, {grid[0], grid[1], grid[2]}).u16(0x7FE, 9).u16(0x800, 0);
        mem.put_u8(0x800D9C10 + 9 * k + 8, k < 2 ? 8 : 0);
        mem.put_u16(object(k) + 0x334, uint16_t(k));
        run(car_respawn_80090A40, car(k));
        EXPECT_EQ(mem.floats(car(k) + 0x6D8, 3), mem.floats(car(k) + 0x670, 3));
        EXPECT_EQ(mem.f32(car(k) + 0x710), float(k));
        EXPECT_EQ(mem.s16(car(k) + 0x6C8), -1);
        EXPECT_EQ(mem.s16(car(k) + 0x71C), 1);
    }

    // --- Car 1 falls below the fall depth, is aborted, put back 8 points on and blinks -----------
    mem.put_u32(0x8010C0D0, 3);
    mem.put_f32(0x800CFBB4, 0.5f);
    mem.record(car(1)).u16(0x7E6, 1).f32(0x808, 1.0f).u16(0x7FE, 4).u16(0x800, 5).floats(0x7B0, {400, -200, 0});
    mem.put_f32(object(1) + 0x004, -200.0f);
    mem.put_f32(clock, 20.0f);
    run(car_watch_update_8008CDA4);
    EXPECT_EQ(mem.u8(object(1) + 0x342), 2) << "waiting for its respawn";
    EXPECT_EQ(mem.f32(car(1) + 0x6C4), 20.0f) << "the wreck's time";
    EXPECT_EQ(mem.floats(car(1) + 0x670, 3), (std::vector<float>{400, -200, 0}));
    run(car_wreck_sequence_step_8008E40C, 1u);
    EXPECT_EQ(mem.u8(object(1) + 0x342), 2);

    // 2.5 s later: speed value 4.0 x lane 0's 10 = 40, off 4.0 s with the margin: 40 x 4 / 20 =
    // 8 points from spine point 40 (the nearest to where it fell).
    mem.put_f32(0x800CFC04, 1.0f);
    mem.put_f32(0x800CFC0C, 4.0f);
    mem.put_f32(0x800CFC14, 100.0f);
    mem.put_f32(clock, 22.5f);
    run(car_respawn_80090A40, car(1));
    EXPECT_EQ(mem.floats(car(1) + 0x664, 3), (std::vector<float>{400, 1.5f, 80})) << "spine point 48";
    EXPECT_EQ(orient.last().a(1), 48u);
    EXPECT_EQ(mem.u32(car(1) + 0x6C0), 58u);
    EXPECT_EQ(mem.s16(car(1) + 0x804), 0) << "taken from its driver until the blink ends";
    EXPECT_EQ(mem.s16(car(1) + 0x800), 5) << "no gate passed";

    // The blink: restarted while the placement runs, then (from the phase the respawn left) 3
    // frames shown and 1 hidden in the first second, faster later, and the car handed back after
    // 5 whole seconds.
    mem.put_u8(object(1) + 0xE8, 1);
    std::vector<int> shown;
    for (int frame = 0; frame < 80; ++frame) {
        mem.put_f32(clock, 22.5f + 0.1f * float(frame));
        run(cars_respawn_blink_update_8008D3F8);
        mem.put_u16(car(1) + 0x6C8, 0xFFFF);
        shown.push_back(mem.u32(car(1) + 0x7F4) & 8 ? 1 : 0);
        if (mem.s16(object(1) + 0x300) != 0) break;
    }
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 8), (std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(mem.s16(car(1) + 0x804), 1);
    EXPECT_EQ(shown.size(), 61u) << "ended at 6 s";

    // --- Car 0 driven through every gate for three laps ------------------------------------------
    mem.put_u8(0x8010C17B, 1);
    mem.put_f32(0x800CFBEC, 0.1f);
    mem.put_u8(0x8010C020, 3);
    mem.put_f32(time_limit, 61.0f);
    std::vector<uint32_t> route = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int lap = 0; lap < 2; ++lap) route.insert(route.end(), {2, 3, 4, 5, 6, 7, 8, 9});
    route.push_back(2);
    const size_t sounds_before = sound.count();
    for (size_t m = 0; m < route.size(); ++m) {
        mem.put_f32(clock, 30.0f + 5.0f * float(m + 1));
        ASSERT_EQ(mem.s16(car(0) + 0x800), int16_t(route[m])) << "pass " << m;
        if (m + 1 == route.size()) {
            // Every gate before the finish added (5 x 0.1 + 1) x its time: first-lap times on
            // the first lap (290 s), later-laps times after (2 x 206 s).
            EXPECT_EQ(mem.f32(time_limit), 61.0f + 1.5f * (290 + 2 * 206));
        }
        run(car_checkpoint_pass_8008F220, car(0));
        if (m == 10) {
            EXPECT_EQ(mem.u8(car(0) + 0x7FD), 1) << "the lap gate after the arming gate counts";
        }
    }
    EXPECT_EQ(mem.u8(car(0) + 0x7FD), 3);
    EXPECT_EQ(mem.floats(0x800D3DF8, 3), (std::vector<float>{85, 40, 40})) << "lap times";
    EXPECT_EQ(mem.u8(0x802407F0), 3);
    EXPECT_EQ(mem.u8(object(0) + 0xEA), 1);
    EXPECT_EQ(mem.s8(object(0) + 0xE9), 0) << "first place";
    EXPECT_EQ(mem.f32(object(0) + 0xEC), 165.0f);
    EXPECT_EQ(mem.u8(0x8010C0E0), 1) << "the only human player finished";
    EXPECT_EQ(mem.f32(time_limit), 1.0f);
    EXPECT_EQ(mem.u32(0x8010C038), 27u) << "gates passed";
    EXPECT_EQ(finish_models.count(), 1u) << "loaded once, on the last lap";
    std::vector<uint32_t> expected;
    for (size_t m = 0; m + 1 < route.size(); ++m) expected.insert(expected.end(), {0x4B, 0x60});
    expected.push_back(0x33);
    std::vector<uint32_t> played;
    for (size_t i = sounds_before; i < sound.count(); ++i) played.push_back(sound.call(i).a(0));
    EXPECT_EQ(played, expected);
    // 2:45.00 on the HUD.
    EXPECT_EQ(mem.bytes(0x80240760, 7), (std::vector<uint8_t>{0, 2, 4, 5, 0, 0, 0}));
}

} // namespace
