#pragma once
// A whole small race that the race frame can run frame after frame with every routine below it
// built: a flat floor of four squares, four drone lanes circling the origin, eight driving cars
// (two human players' cars holding steady pedals and steering, six computer cars on the lanes,
// all with car data and a torque table rising with the throttle), the stepping table's row for
// that field, two path movers circling outside the lanes (the second following the first) and
// the car sounds on, with the math, race, drone, car sound and control-step constants in place.
//
//   SyntheticRace race = write_synthetic_race(mem);
//   for (int n = 0; n < 60; ++n) synthetic_race_frame(mem, ctx);
//   uint64_t digest = state_hash(mem.rdram(), race.state());
//
// The game is in race mode 3 with the race running. Memory must be cleared first (the bench's
// fixtures do it); the records use the fixture heap.
#include <array>
#include <cstdint>
#include <vector>

#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/race_fixtures.hpp"
#include "gamecode/testing/state_hash.hpp"
#include "ozarur/game_context.hpp"

namespace gamecode::testing {

namespace synthetic_race {
inline constexpr uint32_t players = 2;                 // cars 0 and 1
inline constexpr uint32_t computer_cars = 6;           // cars 2 to 7
inline constexpr uint32_t movers = 2;
inline constexpr float frame_time = 1.0f / 60;
inline constexpr float lane_radius = 80;               // lane k circles at 80 + 8 k
inline constexpr int lane_points = 40;
inline constexpr uint8_t lane_speed = 30;
inline constexpr float mover_radius = 150;
inline constexpr int mover_points = 12;                // and the first again, then the restart marker
inline constexpr int16_t mover_speed = 40;
// The players' cars hold these inputs.
inline constexpr float player_throttle = 0.3f;
inline constexpr float player_steer = -0.1f;
inline constexpr float computer_speed_factor = 0.5f;  // of every speed goal: about 15 a second
inline constexpr float steer_range = 0.5f;             // radians at full lock, every car
// The stepping table's row for two players and six computer cars (9 per player, 1 per computer
// car): three computer cars a frame, so each one every other frame.
inline constexpr int16_t field_row = 9 * players + computer_cars;
} // namespace synthetic_race

struct SyntheticRace {
    std::array<Car, 8> cars;
    uint32_t mover_cars;     // the car records the movers drive, one after the other
    uint32_t mover_route;    // the movers' path points
    uint32_t torque_curve;

    // What a race frame changes and a later frame reads: the eight car records, the eight player
    // records (the drone states among them), the mover records and the car records they drive,
    // the computer-car turn (list, count, position, table row and column) and the race clock.
    std::vector<MemoryRange> state() const;
};

SyntheticRace write_synthetic_race(GameMemory& mem);

// One race frame as the controller thread gives it: the game clock moved on by the frame time,
// then `race_frame_step` with f12 = the frame time. `ctx` needs its sp on a free stack.
void synthetic_race_frame(GameMemory& mem, ozarur::GameContext& ctx);

} // namespace gamecode::testing
