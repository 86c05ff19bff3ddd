#pragma once
// This machine's players in the running online race, as the sound code asks for them. No online
// race runs yet: every query answers as it does offline.
#include <cstdint>

namespace vessik::online {

// An online race is under way.
bool race_active();
// The number of this machine's players in the running online race; 0 offline.
int32_t race_player_count();
// The race player of this machine's first player in the running online race; -1 offline.
int32_t first_local_race_player();
// The race player (the car index in a race) of local player i; -1 offline or out of range.
int32_t race_player_of_local(int32_t local);
// Online: writes the race player of local slot s (-1 when s is negative or not below the smaller
// of this machine's player count and 2) and returns true. Offline: false, nothing written.
bool local_race_player(int32_t slot, int32_t& out);

} // namespace vessik::online
