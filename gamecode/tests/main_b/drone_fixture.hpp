#pragma once
// The computer drivers' test fixture: the race core's with the drivers' constants in place.
#include <cstdint>

#include "gamecode/testing/drone_fixtures.hpp"
#include "main_b/race_core_fixture.hpp"

namespace gamecode::testing {

class DroneTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        write_drone_constants(mem);
    }
    // The drone state of car i.
    static uint32_t state(const Car& car) { return car.player + player_record::drone_state; }
    uint32_t lane_point(int lane, int j) const {
        return mem.u32(drone_lane::lane(uint32_t(lane)) + drone_lane::points) + lane_point::size * uint32_t(j);
    }
};

} // namespace gamecode::testing
