#pragma once
// Natives of the game options and cheats that the translated game code calls, and the cheat
// bytes the program's cheat table names. While the cheats page sets nothing, the game's own
// cheats and damage rule stand. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace vessik::cheats {

// The damage rule for a car record at `car_record` (plain routine, called by
// car_collision_damage): 1 spares the car, 0 damages it, -1 lets the game's own rule decide.
// Off (the no-damage cheat off): -1.
int32_t no_damage_rule(uint8_t* rdram, uint32_t car_record);

// A cheat of the program's table that car_respawn reads from a game byte (non-zero = on).
struct GameByteCheat {
    const char* key;
    uint32_t byte_address;
};
struct ResurrectInPlace {
    GameByteCheat resurrect{"cheat_resurrect_in_place", 0x8010C210};
    GameByteCheat levitation{"cheat_levitation", 0x8010C254};
};
inline constexpr ResurrectInPlace resurrect_in_place{};

} // namespace vessik::cheats

extern "C" {

// wheel_ground_probe; v1 = contact kind (7 and a player's car: 0 with the cheat). Off: nothing.
void cheat_surface_kind_filter(uint8_t* rdram, ozarur::GameContext* context);
// game_loop: the cheats page's values into the game's cheat bytes. Off: nothing.
void cheats_apply_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select: the all-cars cheat's car lists. Off: nothing.
void cheat_car_lists_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"
