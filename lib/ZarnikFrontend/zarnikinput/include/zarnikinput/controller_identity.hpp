#pragma once
// A physical controller's identity across connections and runs, and the table that assigns
// controllers to input profiles.
//
// The assignment is keyed by a hash of the vendor, product, version and CRC16 numbers of the
// joystick GUID, so every controller of one model shares one assignment whatever its serial.
// The profiles file fills the table at start-up; the player assignment and the UI's player
// cards read it. One mutex guards it.
#include <SDL2/SDL_gamecontroller.h>

#include <cstdint>
#include <string>

namespace zarnik::input {

struct ControllerGuid {
    uint64_t hash = 0;  // of the four numbers; 0 when there is no controller
    std::string serial;
    uint32_t vendor = 0;
    uint32_t product = 0;
    uint32_t version = 0;
    uint32_t crc16 = 0;
};

struct ControllerAssignment {
    ControllerGuid guid;
    int32_t profile_index = -1;
};

// XXH3 64 (seed 0) of the four numbers as 32-bit little-endian integers, in this order.
uint64_t hash_controller_guid(uint32_t vendor, uint32_t product, uint32_t version, uint32_t crc16);

// All zero with an empty serial for a null controller or one without a joystick.
ControllerGuid get_controller_guid(SDL_GameController* controller);

// The position of the record with the identity's hash, or -1.
int32_t find_controller_assignment(const ControllerGuid& guid);
// Stores the profile in the record of the identity's hash (made when missing; an existing
// record keeps its serial and numbers) and returns its position.
int32_t set_controller_profile_index(const ControllerGuid& guid, int32_t profile);
// The profile assigned to the controller's model, or -1.
int32_t get_controller_profile_index(SDL_GameController* controller);
int32_t get_controller_assignment_count();
// A copy of the record at a position; an empty record outside the table.
ControllerAssignment get_controller_assignment(int32_t position);

// An empty table (tests only).
void reset_controller_assignments_for_tests();

} // namespace zarnik::input
