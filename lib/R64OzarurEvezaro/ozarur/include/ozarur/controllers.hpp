#pragma once
// Controllers as the game sees them: status and pad records in game memory filled from the
// host's input callbacks, the stick mapped onto the console's octagon, and the controller
// event that tells the game an answer is ready. Runs on game threads.
#include <cstdint>

#include "ozarur/game_memory.hpp"

namespace ozarur {

// Record layouts in game memory.
namespace pad_status_record {
inline constexpr uint32_t size = 4;
inline constexpr uint32_t type = 0x00;    // u16: 5 standard controller, 0 other device
inline constexpr uint32_t status = 0x02;  // u8: 1 with an accessory pak
inline constexpr uint32_t error = 0x03;   // u8: 0 connected, 8 not connected
} // namespace pad_status_record
namespace pad_record {
inline constexpr uint32_t size = 6;
inline constexpr uint32_t buttons = 0x00;  // u16
inline constexpr uint32_t stick_x = 0x02;  // s8
inline constexpr uint32_t stick_y = 0x03;  // s8
inline constexpr uint32_t error = 0x04;    // u8
} // namespace pad_record
// The rumble channel word of the game's pak record.
inline constexpr uint32_t pak_record_channel = 0x08;

inline constexpr uint8_t controller_error_none = 0;
inline constexpr uint8_t controller_error_no_response = 8;

struct StickPosition {
    int8_t x;
    int8_t y;
    bool operator==(const StickPosition&) const = default;
};

// The host's circular stick range (-1..1 per axis) onto the console's octagon: about 82 along
// the axes and 69 per axis along the diagonals. Single precision; also used by online play.
StickPosition stick_to_octagon(float x, float y);

// osContInit: 4 controllers from now on; returns 0 and fills the bit pattern and statuses.
int32_t controller_init(uint8_t* rdram, GameAddress bit_pattern, GameAddress status_array);
void controller_query(uint8_t* rdram, GameAddress status_array);
// Asks the host to poll first when `poll`; posts the controller event either way.
void controller_start(bool poll);
// Writes the pads of connected controllers; others keep their previous values.
void controller_read(uint8_t* rdram, GameAddress pad_array);
int32_t controller_count();

void reset_controllers_for_tests();

} // namespace ozarur
